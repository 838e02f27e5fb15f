/*
 * Starts the virtual window at the reference size, the desktop at zero.
 */
#include "CommonClasses/CorePlatform/InputHelper.h"

const InputHelper::IntSize InputHelper::ms_landscapeReferenceSize{960, 640};
InputHelper::IntSize InputHelper::ms_desktopWindowSize{0, 0};
eng::Size InputHelper::ms_unscaledWindowSize{960.0f, 640.0f};
