// Sizing the virtual screen from the device frame: the doubling of small frames, the
// halving of very large ones, the 640-unit height, and what reaches the engine.
#include "ScreenViewHelper.h"

#include <gtest/gtest.h>

#include "CommonProperties.h"
#include "InputHelper.h"
#include "eng/runtime.h"

namespace {

class ScreenViewHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Runtime::Inst().Reset();
        CommonProperties::SetNodeScale(1.0f);
        CommonProperties::SetIsSmallImages(false);
    }
    void TearDown() override {
        InputHelper::SetUnscaledWindowSize({960.0f, 640.0f});
        InputHelper::SetDesktopWindowSize(0, 0);
        CommonProperties::SetNodeScale(1.0f);
        CommonProperties::SetIsSmallImages(false);
        eng::Runtime::Inst().Reset();
    }
};

struct SizeCase {
    const char* name;
    eng::Size frame;
    int desktopWidth, desktopHeight;
    float virtualWidth, virtualHeight;
    bool small;
};

TEST_F(ScreenViewHelperTest, TheHeightIsFixedAt640AndTheWidthFollowsTheFrame) {
    const SizeCase cases[] = {
        {"800x480: small, doubled", {800, 480}, 1600, 960, 1066.6666f, 640, true},
        {"1280x720: as it is", {1280, 720}, 1280, 720, 1137.7778f, 640, false},
        {"2560x1600: large, halved", {2560, 1600}, 1280, 800, 1024, 640, false},
        {"1136x640: the desktop default", {1136, 640}, 1136, 640, 1136, 640, false},
        {"480x800 portrait: the shorter side is the width", {480, 800}, 960, 1600, 384, 640, true},
        {"square 1000: its width is the shorter side", {1000, 1000}, 1000, 1000, 640, 640, false},
        {"square 480: still small", {480, 480}, 960, 960, 640, 640, true},
        {"square 481: no longer small", {481, 481}, 481, 481, 640, 640, false},
        {"square 1535: not yet large", {1535, 1535}, 1535, 1535, 640, 640, false},
        {"square 1536: large", {1536, 1536}, 768, 768, 640, 640, false},
    };
    eng::Runtime& runtime = eng::Runtime::Inst();
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CommonProperties::SetNodeScale(1.0f);
        CommonProperties::SetIsSmallImages(false);
        runtime.SetFrameSize(c.frame);

        ScreenViewHelper::SetupScreenSizesOnAllPlatforms(false);

        EXPECT_EQ(InputHelper::GetDesktopWindowSize().width, c.desktopWidth);
        EXPECT_EQ(InputHelper::GetDesktopWindowSize().height, c.desktopHeight);
        eng::Size virtualSize = InputHelper::GetUnscaledWindowSize();
        EXPECT_NEAR(virtualSize.width, c.virtualWidth, 0.001f);
        EXPECT_FLOAT_EQ(virtualSize.height, c.virtualHeight);
        EXPECT_EQ(runtime.DesignSize(), virtualSize);
        // The design area has the frame's aspect, so all of it shows.
        EXPECT_NEAR(runtime.VisibleSize().width, virtualSize.width, 0.01f);
        EXPECT_NEAR(runtime.VisibleSize().height, virtualSize.height, 0.01f);
        EXPECT_EQ(CommonProperties::IsSmallImages(), c.small);
        EXPECT_FLOAT_EQ(CommonProperties::GetNodeScale(), c.small ? 2.4f : 1.0f);
    }
}

TEST_F(ScreenViewHelperTest, WithTheFixedWidthTheHeightFollowsTheFrame) {
    eng::Runtime::Inst().SetFrameSize({800, 480});
    ScreenViewHelper::SetupScreenSizesOnAllPlatforms(true);
    EXPECT_FLOAT_EQ(InputHelper::GetUnscaledWindowSize().width, 960.0f);
    EXPECT_FLOAT_EQ(InputHelper::GetUnscaledWindowSize().height, 576.0f);
    EXPECT_EQ(InputHelper::GetDesktopWindowSize().width, 1600);
}

}  // namespace
