// Sizing the virtual screen from the device frame: the doubling of small frames, the
// halving of very large ones, the 640-unit height, and what reaches the engine.
#include "CommonClasses/CorePlatform/ScreenViewHelper.h"

#include <gtest/gtest.h>

#include "CommonClasses/CorePlatform/CommonProperties.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "eng/runtime.h"
#include "world.h"

namespace {

// The sizes, scale and flag are static and shared by the process, so they are set at both ends of
// a test. Otherwise the last frame of one test would be the starting point of the next.
class ScreenViewHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::DropWorld();
        CommonProperties::SetNodeScale(1.0f);
        CommonProperties::SetIsSmallImages(false);
    }
    void TearDown() override {
        InputHelper::SetUnscaledWindowSize({960.0f, 640.0f});
        InputHelper::SetDesktopWindowSize(0, 0);
        CommonProperties::SetNodeScale(1.0f);
        CommonProperties::SetIsSmallImages(false);
        testsupport::DropWorld();
    }
};

// The frame is the input, and the other fields are what must come out of it. The desktop size is
// the frame after doubling or halving; the virtual size is the design area handed to the engine.
struct SizeCase {
    const char* name;
    eng::Size frame;
    int desktopWidth, desktopHeight;
    float virtualWidth, virtualHeight;
    bool small;
    bool fitted;  // a shape the screens are not laid out for: shown whole between bars
};

TEST_F(ScreenViewHelperTest, TheHeightIsFixedAt640AndTheWidthFollowsTheFrameWithinTheShapesOfTheScreens) {
    // About 853.33, the narrowest virtual width; portrait and square frames end up here too.
    const float kFourThree = 640.0f * 4.0f / 3.0f;
    const SizeCase cases[] = {
        {"800x480: small, doubled", {800, 480}, 1600, 960, 1066.6666f, 640, true, false},
        {"1280x720: as it is", {1280, 720}, 1280, 720, 1137.7778f, 640, false, false},
        {"2560x1600: large, halved", {2560, 1600}, 1280, 800, 1024, 640, false, false},
        {"1136x640: the desktop default", {1136, 640}, 1136, 640, 1136, 640, false, false},
        {"1024x768: 4:3, the squarest shape laid out for",
         {1024, 768},
         1024,
         768,
         kFourThree,
         640,
         false,
         false},
        {"2560x1080: an ultrawide 21:9", {2560, 1080}, 2560, 1080, 1517.0370f, 640, false, false},
        {"1536x640: 2.4:1, the widest shape laid out for", {1536, 640}, 1536, 640, 1536, 640, false, false},
        {"1280x1024: 5:4, squarer than 4:3", {1280, 1024}, 1280, 1024, kFourThree, 640, false, true},
        {"3840x1080: 32:9, wider than 2.4:1", {3840, 1080}, 3840, 1080, 1536, 640, false, true},
        {"480x800 portrait: doubled by its shorter side", {480, 800}, 960, 1600, kFourThree, 640, true, true},
        {"640x1136 portrait", {640, 1136}, 640, 1136, kFourThree, 640, false, true},
        {"square 1000: its width is the shorter side",
         {1000, 1000},
         1000,
         1000,
         kFourThree,
         640,
         false,
         true},
        {"square 480: still small", {480, 480}, 960, 960, kFourThree, 640, true, true},
        {"square 481: no longer small", {481, 481}, 481, 481, kFourThree, 640, false, true},
        {"square 1535: not yet large", {1535, 1535}, 1535, 1535, kFourThree, 640, false, true},
        {"square 1536: large", {1536, 1536}, 768, 768, kFourThree, 640, false, true},
    };
    eng::Runtime& runtime = eng::Runtime::Inst();
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A small frame leaves 2.4 and true behind. Without this reset, a set-up that wrote
        // nothing could pass on the values of the case before.
        CommonProperties::SetNodeScale(1.0f);
        CommonProperties::SetIsSmallImages(false);
        // Whatever the policy was before, start-up decides it.
        runtime.SetScalePolicy(c.fitted ? eng::Runtime::ScalePolicy::Cover : eng::Runtime::ScalePolicy::Fit);
        // The set-up takes its sizes from this frame, so the frame must be in place before the
        // call.
        runtime.SetFrameSize(c.frame);

        ScreenViewHelper::SetupScreenSizesOnAllPlatforms(false);

        EXPECT_EQ(InputHelper::GetDesktopWindowSize().width, c.desktopWidth);
        EXPECT_EQ(InputHelper::GetDesktopWindowSize().height, c.desktopHeight);
        eng::Size virtualSize = InputHelper::GetUnscaledWindowSize();
        EXPECT_NEAR(virtualSize.width, c.virtualWidth, 0.001f);
        EXPECT_FLOAT_EQ(virtualSize.height, c.virtualHeight);
        EXPECT_EQ(runtime.DesignSize(), virtualSize);
        EXPECT_EQ(runtime.GetScalePolicy(),
                  c.fitted ? eng::Runtime::ScalePolicy::Fit : eng::Runtime::ScalePolicy::Cover);
        // All of the design area shows: exactly, when it has the frame's aspect;
        // otherwise with more beside it along one side (the bars).
        const eng::Size visible = runtime.VisibleSize();
        EXPECT_GE(visible.width, virtualSize.width - 0.01f);
        EXPECT_GE(visible.height, virtualSize.height - 0.01f);
        // The visible area has the frame's aspect. For 1280x1024 the design area is 853.33x640,
        // and at 5:4 a width of 853.33 goes with a height of 682.67, so only the height shows
        // more. For 3840x1080 it is the width. The 0.01 margin absorbs float rounding.
        const bool widthShowsMore = visible.width > virtualSize.width + 0.01f;
        const bool heightShowsMore = visible.height > virtualSize.height + 0.01f;
        EXPECT_EQ(widthShowsMore || heightShowsMore, c.fitted);
        EXPECT_FALSE(widthShowsMore && heightShowsMore);
        EXPECT_EQ(CommonProperties::IsSmallImages(), c.small);
        // Only small frames change the scale; a large frame that is halved keeps 1.
        EXPECT_FLOAT_EQ(CommonProperties::GetNodeScale(), c.small ? 2.4f : 1.0f);
    }
}

// True fixes the width at 960 instead of the height at 640, so 800x480 gives a height of 960 * 480
// / 800 = 576. The desktop window is still doubled, from 800 to 1600.
TEST_F(ScreenViewHelperTest, WithTheFixedWidthTheHeightFollowsTheFrame) {
    eng::Runtime::Inst().SetFrameSize({800, 480});
    ScreenViewHelper::SetupScreenSizesOnAllPlatforms(true);
    EXPECT_FLOAT_EQ(InputHelper::GetUnscaledWindowSize().width, 960.0f);
    EXPECT_FLOAT_EQ(InputHelper::GetUnscaledWindowSize().height, 576.0f);
    EXPECT_EQ(InputHelper::GetDesktopWindowSize().width, 1600);
}

}  // namespace
