// The events that cross the game's subsystems. Each is an empty tag type: the type
// alone says what happened, no data travels with it. Depends on nothing.
#pragma once

// The board controller has applied a move; the gameplay screen tests for the win.
struct Event_GameplayBlockMoved {};

// The unlock-points balance changed; level selection refreshes its balance label.
struct Event_UnlockPointsChanged {};

// The frame changed shape (a resized window, full screen) and the virtual screen was
// sized again for it; the entered screen lays itself out anew.
struct Event_ScreenShapeChanged {};
