// Input from SDL to the runtime: the left mouse button as touch 0 (down, drag, up),
// touch-screen fingers as touches 1, 2, ... (an id stays with its finger from down to
// up and is then free again), typed text, and key presses (Return, BackSpace, Escape,
// Space, the arrows and the letters, with Control or without) for the attached text
// field or the key handlers. A game controller (SDL's game-controller mapping, so any
// pad SDL knows has the same buttons) plays as the keyboard does: its buttons and its
// left stick are key presses (KeyPressOfControllerButton); pads are opened as they are
// plugged in and closed as they go.
// Two keys belong to the desktop window, not to the game: F3 shows or hides the frame
// statistics, F11 asks for full screen or back. Positions go from window units to
// pixels to design units with the runtime's design-resolution scale.
// Depends on SDL2, runtime.h.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "eng/geometry.h"
#include "eng/keys.h"

namespace eng {
class Runtime;
}

namespace eng::sdl {

// The press of a key the engine knows; false for any other key.
bool KeyPressOf(const SDL_KeyboardEvent& event, KeyPress& press);

// The key a game-controller button stands for: the pad's arrows are the arrow keys, A
// is Return (pick up and put down, a dialog's default), B is Escape (back, a dialog's
// cancel), X is Z (undo), Y is H (hint), the shoulders are Q and E (the turns), Back is R
// (restart). False for a button with no key.
bool KeyPressOfControllerButton(Uint8 button, KeyPress& press);
// How far the left stick must lean (of 32767) to count as an arrow; it counts once
// each time it crosses, and again only after it came back under half of it.
constexpr int kStickPress = 16000;

// Window units (what mouse events report) to drawable pixels; they differ on screens
// that scale windows.
Vec2 WindowToPixel(Vec2 point, Size window, Size drawable);

class Input {
public:
    // Whether the event is one this class delivers (to queue it for the input step).
    static bool IsInput(const SDL_Event& event);

    // Delivers one input event. `window` and `drawable` are the window's sizes now.
    void Deliver(const SDL_Event& event, Runtime& runtime, Size window, Size drawable);
    // Ends every touch that is down (focus lost): they are cancelled.
    void CancelAll(Runtime& runtime);
    // Closes every pad still open (at shutdown).
    void CloseControllers();
    std::size_t ControllersOpen() const { return controllers_.size(); }
    // What F11 does: the back end switches its window.
    void SetFullScreenToggle(std::function<void()> toggle) { fullScreenToggle_ = std::move(toggle); }

    bool MouseDown() const { return mouseDown_; }
    std::size_t FingersDown() const { return fingers_.size(); }

private:
    int FingerId(SDL_FingerID finger) const;  // -1 when that finger is not down
    int NewFingerId(SDL_FingerID finger);
    void ReleaseFinger(SDL_FingerID finger);

    std::function<void()> fullScreenToggle_;
    bool mouseDown_ = false;
    Vec2 mouseView_;
    struct Finger {
        SDL_FingerID finger;
        int id;
        Vec2 view;
    };
    std::vector<Finger> fingers_;
    void StickMoved(const SDL_ControllerAxisEvent& axis, Runtime& runtime);
    std::vector<SDL_GameController*> controllers_;
    // Per stick axis (x, y): -1 or 1 while it leans far that way, else 0.
    int stickLean_[2] = {0, 0};
};

}  // namespace eng::sdl
