#include "CommonClasses/CorePlatform/ScreenViewHelper.h"

#include <algorithm>

#include "CommonClasses/CorePlatform/CommonProperties.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "eng/runtime.h"

namespace {

// A frame whose shorter side is at most this many pixels counts as twice its size...
const int kSmallScreenSide = 480;
// ...and one whose shorter side exceeds this, as half its size.
const int kLargeScreenSide = 1535;
const float kSmallScreenNodeScale = 2.4f;

}  // namespace

// Level selection's wide buttons stop fitting side by side below about 1.26, and the
// drifting background (1601 units wide) stops covering the screen past 2.5.
const float ScreenViewHelper::kNarrowestAspect = 4.0f / 3.0f;
const float ScreenViewHelper::kWidestAspect = 2.4f;

bool ScreenViewHelper::ms_sized = false;
bool ScreenViewHelper::ms_fixedWidth = false;
eng::Size ScreenViewHelper::ms_sizedFrame;

bool ScreenViewHelper::FollowFrame() {
    if (!ms_sized) return false;
    const eng::Size frame = eng::Runtime::Inst().FrameSize();
    if (frame.width == ms_sizedFrame.width && frame.height == ms_sizedFrame.height) return false;
    SetupScreenSizesOnAllPlatforms(ms_fixedWidth);
    return true;
}

void ScreenViewHelper::SetupScreenSizesOnAllPlatforms(bool fixedWidth) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    eng::Size frame = runtime.FrameSize();
    ms_sized = true;
    ms_fixedWidth = fixedWidth;
    ms_sizedFrame = frame;
    float width = frame.width;
    float height = frame.height;

    int shorterSide = static_cast<int>(height < width ? height : width);
    if (shorterSide <= kSmallScreenSide) {
        width *= 2.0f;
        height *= 2.0f;
        CommonProperties::SetNodeScale(kSmallScreenNodeScale);
        CommonProperties::SetIsSmallImages(true);
    } else if (shorterSide > kLargeScreenSide) {
        width /= 2.0f;
        height /= 2.0f;
    }
    InputHelper::SetDesktopWindowSize(static_cast<int>(width), static_cast<int>(height));

    InputHelper::IntSize reference = InputHelper::GetLandscapeReferenceSize();
    // A frame of a shape the screens are not laid out for gets the nearest shape they
    // are, shown whole between bars.
    const float aspect = width / height;
    const float laidOut = std::clamp(aspect, kNarrowestAspect, kWidestAspect);
    eng::Size virtualSize;
    if (fixedWidth) {
        virtualSize.width = static_cast<float>(reference.width);
        virtualSize.height = static_cast<float>(reference.width) / laidOut;
    } else {
        virtualSize.height = static_cast<float>(reference.height);
        virtualSize.width = static_cast<float>(reference.height) * laidOut;
    }
    InputHelper::SetUnscaledWindowSize(virtualSize);
    runtime.SetDesignResolution(virtualSize);
    runtime.SetScalePolicy(laidOut == aspect ? eng::Runtime::ScalePolicy::Cover
                                             : eng::Runtime::ScalePolicy::Fit);
}
