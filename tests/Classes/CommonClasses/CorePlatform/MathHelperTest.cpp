// Math::EasyInOut: the ease of the floating play board.
#include <gtest/gtest.h>

#include "CommonClasses/CorePlatform/MathHelper.h"

namespace {

TEST(MathHelper, EasyInOutIsSlowAtBothEndsAndSymmetric) {
    struct Case {
        float from, to, t, power, expected;
    } cases[] = {
        {-5, 5, 0.0f, 2, -5.0f},  {-5, 5, 0.25f, 2, -3.75f}, {-5, 5, 0.5f, 2, 0.0f},
        {-5, 5, 0.75f, 2, 3.75f}, {-5, 5, 1.0f, 2, 5.0f},    {0, 1, 0.1f, 2, 0.02f},
        {0, 1, 0.9f, 2, 0.98f},   {0, 1, 0.25f, 3, 0.0625f}, {10, 0, 0.25f, 2, 8.75f},
        {-5, 5, -1.0f, 2, -5.0f}, {-5, 5, 2.0f, 2, 5.0f},    {3, 3, 0.4f, 2, 3.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Math::EasyInOut(c.from, c.to, c.t, c.power), c.expected, 1e-5f)
            << c.from << " " << c.to << " " << c.t << " " << c.power;
    }
    // Mirror image around the middle: f(t) + f(1 - t) = from + to.
    for (float t = 0.0f; t <= 1.0f; t += 0.125f)
        EXPECT_NEAR(Math::EasyInOut(-5, 5, t, 2) + Math::EasyInOut(-5, 5, 1.0f - t, 2), 0.0f, 1e-5f) << t;
}

}  // namespace
