#include "ScreenViewHelper.h"

#include "CommonProperties.h"
#include "InputHelper.h"
#include "eng/runtime.h"

namespace {

// A frame whose shorter side is at most this many pixels counts as twice its size...
const int kSmallScreenSide = 480;
// ...and one whose shorter side exceeds this, as half its size.
const int kLargeScreenSide = 1535;
const float kSmallScreenNodeScale = 2.4f;

}  // namespace

void ScreenViewHelper::SetupScreenSizesOnAllPlatforms(bool fixedWidth) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    eng::Size frame = runtime.FrameSize();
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
    eng::Size virtualSize;
    if (fixedWidth) {
        virtualSize.width = static_cast<float>(reference.width);
        virtualSize.height = static_cast<float>(reference.width) * height / width;
    } else {
        virtualSize.height = static_cast<float>(reference.height);
        virtualSize.width = static_cast<float>(reference.height) * width / height;
    }
    InputHelper::SetUnscaledWindowSize(virtualSize);
    runtime.SetDesignResolution(virtualSize);
}
