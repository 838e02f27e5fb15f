/*
 * Pins down the isometric projection and the geometry helpers beside it: the way back to the
 * world, interval overlap, point in polygon and mean point. The projection is held to exact float
 * results twice, by a second implementation of its rounding rules and by literal values worked out
 * by hand. Tolerances appear only where float error cannot be avoided, in differences of projected
 * x values and on the way back. The tests share nothing but constant data, so their order does not
 * matter.
 */
#include "ZorbelGame/Gameplay/MathIsometric.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The projection written out again from its rules, independently of the code under
// test: single-precision products and sums, then the double-precision multiply and
// add, one rounding per coordinate, and a float subtraction from h.
eng::Vec2 ProjectByTheRules(float h, eng::Vec2 o, Point3 p, float s) {
    // Storing the products and sums in float variables forces single precision here, before
    // anything is widened to double.
    float sx = s * p.x, sy = s * p.y, sz = s * p.z;
    float minus = sx - sy, plus = sx + sy;
    // The factors are the cosine and sine of 30 degrees. For o = (100, 200), p = (1, 0, 0), s = 1
    // and h = 640, minus and plus are both 1, so x is 100.866..., down is 200.5 and the screen y
    // is 640 - 200.5 = 439.5.
    double x = double(o.x) + double(minus) * 0.8660254037844386;
    double down = double(o.y) + double(plus) * 0.5 - double(sz);
    return {float(x), h - float(down)};
}

struct ProjectionCase {
    float h;
    eng::Vec2 origin;
    Point3 p;
    float scale;
};

// The last case feeds in negative zeros at scale 2 and has to land exactly on the projected
// origin.
const ProjectionCase kProjectionCases[] = {
    {640.0f, {568.0f, 420.0f}, {-161.72f, -35.08f, 34.4f}, 1.3f},
    {640.0f, {568.0f, 420.0f}, {-132.10f, -16.90f, 79.9f}, 0.7f},
    {640.0f, {100.5f, 300.25f}, {-101.7939453125f, -0.27046361565589905f, 18.892826080322266f}, 1.0f},
    {640.0f, {100.0f, 200.0f}, {1.0f, 0.0f, 0.0f}, 1.0f},
    {1024.0f, {0.0f, 0.0f}, {-375.0f, -12.5f, 8.25f}, 1.0f},
    {640.0f, {568.0f, 571.6f}, {-0.0f, 0.0f, -0.0f}, 2.0f},
};

TEST(MathIsometric, ProjectionFollowsItsRoundingRules) {
    for (const ProjectionCase& c : kProjectionCases) {
        const eng::Vec2 expected = ProjectByTheRules(c.h, c.origin, c.p, c.scale);
        const eng::Vec2 got = MathIsometric::GetProjection2D(c.h, c.origin, c.p, c.scale);
        // Exact comparison is intended: a change in where the code rounds shows up only in the
        // last bit, which a tolerance would hide.
        EXPECT_EQ(got.x, expected.x) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(got.y, expected.y) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
}

TEST(MathIsometric, ProjectionOfHandCheckedPoints) {
    // o + (c, -0.5) for one step along x: 100 + 0.8660254... rounds to 100.86602783203125.
    eng::Vec2 p = MathIsometric::GetProjection2D(640.0f, {100.0f, 200.0f}, {1.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(p.x, 100.86602783203125f);
    EXPECT_EQ(p.y, 439.5f);
    // A point where rounding every step to float, or rounding only at the very end,
    // gives a different last bit (425.42449951171875, 392.6399841308594).
    p = MathIsometric::GetProjection2D(640.0f, {568.0f, 420.0f}, {-161.72f, -35.08f, 34.4f}, 1.3f);
    EXPECT_EQ(p.x, 425.4245300292969f);
    EXPECT_EQ(p.y, 392.6400146484375f);
}

TEST(MathIsometric, ProjectionIdentities) {
    const float h = 640.0f;
    const eng::Vec2 o(568.0f, 213.5f);
    const eng::Vec2 at0 = MathIsometric::GetProjection2D(h, o, {0, 0, 0}, 1.0f);
    EXPECT_EQ(at0.x, o.x);
    // Screen y grows upward while o.y is measured downward from h, hence the subtraction.
    EXPECT_EQ(at0.y, h - o.y);

    const Point3 base(-40.0f, -24.0f, 6.0f);
    const eng::Vec2 b = MathIsometric::GetProjection2D(h, o, base, 1.0f);
    const eng::Vec2 up = MathIsometric::GetProjection2D(h, o, {base.x, base.y, base.z + 1}, 1.0f);
    EXPECT_EQ(up.x, b.x);
    EXPECT_EQ(up.y, b.y + 1.0f);
    const eng::Vec2 alongX = MathIsometric::GetProjection2D(h, o, {base.x + 1, base.y, base.z}, 1.0f);
    // Floats near 554 are about 0.00006 apart, so this difference cannot be exact. The y values
    // here are multiples of one half, which floats hold exactly, so those are compared with
    // EXPECT_EQ.
    EXPECT_NEAR(alongX.x - b.x, 0.8660254f, 1e-4);
    EXPECT_EQ(alongX.y - b.y, -0.5f);
    const eng::Vec2 alongY = MathIsometric::GetProjection2D(h, o, {base.x, base.y + 1, base.z}, 1.0f);
    EXPECT_NEAR(alongY.x - b.x, -0.8660254f, 1e-4);
    EXPECT_EQ(alongY.y - b.y, -0.5f);
}

TEST(MathIsometric, ProjectionBackToTheWorldAtTheSameHeight) {
    const float h = 640.0f;
    const eng::Vec2 o(568.0f, 571.6f);
    const Point3 points[] = {
        {0, 0, 0}, {-375.0f, -12.5f, 8.25f}, {-3.5f, -290.0f, 41.0f}, {-123.4f, -56.7f, 0.0f}};
    for (const Point3& p : points) {
        const eng::Vec2 screen = MathIsometric::GetProjection2D(h, o, p, 1.0f);
        // A screen point stands for a whole line of world points, so the height has to be passed
        // in to pick one. It comes back unchanged, while x and y carry rounding error.
        const Point3 back = MathIsometric::GetProjection3D(h, o, screen, p.z);
        EXPECT_NEAR(back.x, p.x, 1e-3) << p.x << "," << p.y;
        EXPECT_NEAR(back.y, p.y, 1e-3) << p.x << "," << p.y;
        EXPECT_EQ(back.z, p.z);
    }
}

TEST(MathIsometric, ConvertToProjectionProjectsEachPointAtScaleOne) {
    const Point3 points[3] = {{1, 2, 3}, {-4, 5, 0}, {0, 0, 7}};
    eng::Vec2 out[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-9, -9}};
    MathIsometric::ConvertToProjection2D(640.0f, {10.0f, 20.0f}, points, 3, out);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], MathIsometric::GetProjection2D(640.0f, {10.0f, 20.0f}, points[i], 1.0f));
    EXPECT_EQ(out[3], eng::Vec2(-9, -9)) << "only `count` points are written";
}

TEST(MathIsometric, IntervalsOverlap) {
    // Touching ends do not count as overlap. An empty interval at a shared start makes the result
    // depend on argument order: (0,1) against (0,0) overlaps, (0,0) against (0,1) does not.
    struct Case {
        float a, b, c, d;
        bool overlap;
        const char* why;
    } cases[] = {
        {0, 1, 1, 2, false, "touching ends"},
        {1, 2, 0, 1, false, "touching ends, the other way round"},
        {1, 0, 0.5f, 3, true, "ends in either order"},
        {0, 1, 2, 3, false, "apart"},
        {0.5f, 0.5f, 0, 1, true, "an empty interval strictly inside"},
        {0, 1, 0.5f, 0.5f, true, "an empty interval strictly inside, second"},
        {0, 1, 0, 0, true, "equal starts: the first interval's end decides"},
        {0, 0, 0, 1, false, "equal starts, the first is empty"},
        {-3, -1, -2, 5, true, "negative values"},
        {2, 2, 2, 2, false, "two equal points"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathIsometric::IsInvervalsOverlap(c.a, c.b, c.c, c.d), c.overlap) << c.why;
}

TEST(MathIsometric, PolygonContainsPoint) {
    const eng::Vec2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // A concave "U": the notch between x = 1 and 2 above y = 1 is outside.
    const eng::Vec2 u[8] = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    // Left and bottom edges belong to the square, right and top edges do not. A point on the edge
    // between two adjoining squares therefore falls into just one of them: (1, 0.5) is outside
    // this one and would be on the left edge of the next.
    struct Case {
        const eng::Vec2* polygon;
        int count;
        eng::Vec2 p;
        bool inside;
        const char* why;
    } cases[] = {
        {square, 4, {0.5f, 0.5f}, true, "centre"},
        {square, 4, {1.5f, 0.5f}, false, "to the right"},
        {square, 4, {-0.5f, 0.5f}, false, "to the left"},
        {square, 4, {0.0f, 0.5f}, true, "on the left edge"},
        {square, 4, {1.0f, 0.5f}, false, "on the right edge"},
        {square, 4, {0.5f, 0.0f}, true, "on the bottom edge"},
        {square, 4, {0.5f, 1.0f}, false, "on the top edge"},
        {u, 8, {1.5f, 2.0f}, false, "in the notch of a concave polygon"},
        {u, 8, {0.5f, 2.0f}, true, "in the left arm"},
        {u, 8, {1.5f, 0.5f}, true, "below the notch"},
        {square, 0, {0.5f, 0.5f}, false, "no points"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathIsometric::IsPolygonContainsPoint(c.count, c.polygon, c.p), c.inside) << c.why;
}

TEST(MathIsometric, MeanPoint) {
    const eng::Vec2 points[4] = {{1, 2}, {3, 4}, {5, -6}, {7, 8}};
    // x is (1 + 3 + 5 + 7) / 4 = 4 and y is (2 + 4 - 6 + 8) / 4 = 2.
    EXPECT_EQ(MathIsometric::GetMeanPoint(points, 4), eng::Vec2(4.0f, 2.0f));
    EXPECT_EQ(MathIsometric::GetMeanPoint(points, 1), eng::Vec2(1.0f, 2.0f));
    // No points must give the origin and not a division by zero.
    EXPECT_EQ(MathIsometric::GetMeanPoint(points, 0), eng::Vec2(0.0f, 0.0f));
}

}  // namespace
