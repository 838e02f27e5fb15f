// ScreenViewHelper: sizes the virtual screen at start-up from the device frame, and
// again whenever the frame changes (FollowFrame: a resized window, full screen).
// Small frames are treated as twice their size and very large ones as half, then the
// virtual screen gets the reference height of 640 units and the frame's aspect, and the
// engine's design resolution is set to it (scaled uniformly to cover the frame). The
// screens are laid out for shapes from 4:3 to 2.4:1; a frame outside that range (a
// portrait window, a very wide one) gets the nearest of them, and the engine fits it
// whole into the frame with bars beside it, so that nothing is cut off or pushed
// together.
// The engine refuses frames without area, so both sides are positive here.
// Depends on eng/runtime.h (frame size, design resolution), InputHelper and
// CommonProperties (which it sets).
#pragma once

#include "eng/geometry.h"

class ScreenViewHelper {
public:
    ScreenViewHelper() = delete;

    // The range of width : height the screens are laid out for.
    static const float kNarrowestAspect;
    static const float kWidestAspect;

    // With false (the game's choice) the height is fixed at 640 and the width follows
    // the aspect; with true the width is fixed at 960 and the height follows.
    static void SetupScreenSizesOnAllPlatforms(bool fixedWidth);

    // Sizes the virtual screen again, as the last sizing did, when the engine's frame is
    // no longer the one it was sized for; true when it did (the screens then lay
    // themselves out anew). Nothing before the first sizing.
    static bool FollowFrame();

private:
    static bool ms_sized;
    static bool ms_fixedWidth;
    static eng::Size ms_sizedFrame;
};
