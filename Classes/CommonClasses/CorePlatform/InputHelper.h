// InputHelper: the sizes of the screen that every screen lays itself out in. The
// virtual ("unscaled") window is 640 units high with a width that follows the device's
// aspect; ScreenViewHelper sets it once at start-up and screens read it through
// GetUnscaledWindowSize. Class-wide values, no instances. Depends on eng/geometry.h.
#pragma once

#include "eng/geometry.h"

class InputHelper {
public:
    InputHelper() = delete;

    struct IntSize {
        int width = 0;
        int height = 0;
    };

    // The landscape layout the screens were designed for: 960 x 640.
    static IntSize GetLandscapeReferenceSize() { return ms_landscapeReferenceSize; }

    // The device frame after the start-up doubling or halving, in whole pixels.
    static IntSize GetDesktopWindowSize() { return ms_desktopWindowSize; }
    static void SetDesktopWindowSize(int width, int height) { ms_desktopWindowSize = {width, height}; }

    // The virtual screen W x H (960 x 640 until start-up sizes it).
    static eng::Size GetUnscaledWindowSize() { return ms_unscaledWindowSize; }
    static void SetUnscaledWindowSize(eng::Size size) { ms_unscaledWindowSize = size; }

private:
    static const IntSize ms_landscapeReferenceSize;
    static IntSize ms_desktopWindowSize;
    static eng::Size ms_unscaledWindowSize;
};
