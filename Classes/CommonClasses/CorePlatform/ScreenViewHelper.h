// ScreenViewHelper: sizes the virtual screen once at start-up from the device frame.
// Small frames are treated as twice their size and very large ones as half, then the
// virtual screen gets the reference height of 640 units and the frame's aspect, and the
// engine's design resolution is set to it (scaled uniformly to cover the frame).
// The engine refuses frames without area, so both sides are positive here.
// Depends on eng/runtime.h (frame size, design resolution), InputHelper and
// CommonProperties (which it sets).
#pragma once

class ScreenViewHelper {
public:
    ScreenViewHelper() = delete;

    // With false (the game's choice) the height is fixed at 640 and the width follows
    // the aspect; with true the width is fixed at 960 and the height follows.
    static void SetupScreenSizesOnAllPlatforms(bool fixedWidth);
};
