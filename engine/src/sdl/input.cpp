/*
 * Turns SDL events into calls on the runtime: one switch in Deliver reads the fields of each event
 * type and forwards a touch, a pointer position, text or a key. Between events the class remembers
 * what it needs to judge the next one: whether the mouse is held, which fingers are down, how the
 * left stick leans and which pads are open. Held touches keep their last position, so CancelAll
 * can close them without an event to read one from. Keyboard and pad have separate translations
 * but end in the same KeyPress, so both reach the runtime through InjectKey.
 */
#include "input.h"

#include "eng/runtime.h"
#include "eng/text_input.h"

namespace eng::sdl {

// Scales each axis by the ratio of drawable to window: x = 100 in a window 800 wide with a
// drawable 1600 wide gives 200. A window without width or height would mean dividing by zero, so
// the point then comes back unchanged.
Vec2 WindowToPixel(Vec2 point, Size window, Size drawable) {
    if (window.width <= 0 || window.height <= 0) return point;
    return Vec2(point.x * drawable.width / window.width, point.y * drawable.height / window.height);
}

// Writes press only on success, so a caller must test the result before using it. The codes are
// SDL keycodes, not scancodes, so letters follow the user's keyboard layout rather than the place
// of the key.
bool KeyPressOf(const SDL_KeyboardEvent& event, KeyPress& press) {
    const SDL_Keycode sym = event.keysym.sym;
    Key key = Key::Return;
    // SDL gives letter keys their lower-case ASCII codes, which are contiguous, so the distance
    // from SDLK_a is the distance from 'a': SDLK_s lies 18 further on and yields 's'. Shift does
    // not change the code; it arrives in the modifiers read below.
    if (sym >= SDLK_a && sym <= SDLK_z) {
        KeyFromLetter(static_cast<char>('a' + (sym - SDLK_a)), key);
    } else {
        switch (sym) {
            case SDLK_BACKSPACE:
                key = Key::BackSpace;
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                key = Key::Return;
                break;
            case SDLK_ESCAPE:
                key = Key::Escape;
                break;
            case SDLK_SPACE:
                key = Key::Space;
                break;
            case SDLK_UP:
                key = Key::Up;
                break;
            case SDLK_DOWN:
                key = Key::Down;
                break;
            case SDLK_LEFT:
                key = Key::Left;
                break;
            case SDLK_RIGHT:
                key = Key::Right;
                break;
            default:
                return false;
        }
    }
    // KMOD_CTRL and KMOD_SHIFT each cover the left and the right key, so a nonzero mask means that
    // at least one of the two is held.
    press = KeyPress(key, (event.keysym.mod & KMOD_CTRL) != 0, (event.keysym.mod & KMOD_SHIFT) != 0);
    return true;
}

bool KeyPressOfControllerButton(Uint8 button, KeyPress& press) {
    Key key = Key::Return;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            key = Key::Up;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            key = Key::Down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            key = Key::Left;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            key = Key::Right;
            break;
        case SDL_CONTROLLER_BUTTON_A:
            key = Key::Return;
            break;
        case SDL_CONTROLLER_BUTTON_B:
            key = Key::Escape;
            break;
        case SDL_CONTROLLER_BUTTON_X:
            key = Key::Z;
            break;
        case SDL_CONTROLLER_BUTTON_Y:
            key = Key::H;
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            key = Key::Q;
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            key = Key::E;
            break;
        case SDL_CONTROLLER_BUTTON_BACK:
            key = Key::R;
            break;
        default:
            return false;
    }
    // As in KeyPressOf, press stays untouched when there is no key for the input.
    press = KeyPress(key);
    return true;
}

// The list matches the cases of Deliver one for one. A type added there must be added here too, or
// a caller that filters with this test drops the event before it gets there. Key releases are in
// neither, since keys are delivered as presses only.
bool Input::IsInput(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION:
            return true;
        default:
            return false;
    }
}

// Finger ids start at 1 and 0 is the mouse, so -1 cannot be mistaken for either.
int Input::FingerId(SDL_FingerID finger) const {
    for (const Finger& f : fingers_) {
        if (f.finger == finger) return f.id;
    }
    return -1;
}

// With ids 1 and 3 held, a new finger gets 2. The entry goes to the back of the list, where
// Deliver then fills in its position. The finger must not be listed already, or FingerId would
// keep finding the older entry.
int Input::NewFingerId(SDL_FingerID finger) {
    // The smallest id from 1 up that no finger holds: ids stay small, as on a phone.
    auto taken = [&](int id) {
        for (const Finger& f : fingers_) {
            if (f.id == id) return true;
        }
        return false;
    };
    int id = 1;
    while (taken(id)) ++id;
    fingers_.push_back({finger, id, Vec2()});
    return id;
}

// Only forgets the finger, which frees its id; telling the runtime is left to the caller. An
// unknown finger changes nothing.
void Input::ReleaseFinger(SDL_FingerID finger) {
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        if (fingers_[i].finger == finger) {
            fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void Input::Deliver(const SDL_Event& event, Runtime& runtime, Size window, Size drawable) {
    auto mouseToView = [&](int x, int y) {
        return runtime.PixelToView(
            WindowToPixel(Vec2(static_cast<float>(x), static_cast<float>(y)), window, drawable));
    };
    // Finger positions are fractions of the window.
    auto fingerToView = [&](float x, float y) {
        // Half way across a drawable 1920 pixels wide is pixel 960, so the window size plays no
        // part here.
        return runtime.PixelToView(Vec2(x * drawable.width, y * drawable.height));
    };

    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report touches as mouse events, marked SDL_TOUCH_MOUSEID. The finger
            // cases deliver those touches already, so letting the copies through would turn one
            // tap into two touches.
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) return;
            mouseDown_ = true;
            mouseView_ = mouseToView(event.button.x, event.button.y);
            runtime.InjectTouch(TouchPhase::Began, 0, mouseView_);
            return;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            mouseView_ = mouseToView(event.motion.x, event.motion.y);
            // With no button down the mouse only points (the editor shows the cell under it).
            if (!mouseDown_) {
                runtime.InjectPointer(mouseView_);
                return;
            }
            runtime.InjectTouch(TouchPhase::Moved, 0, mouseView_);
            return;
        case SDL_MOUSEBUTTONUP:
            // A release counts only after a press that was seen: once CancelAll has ended a drag,
            // letting go of the button must not end touch 0 a second time.
            if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_ ||
                event.button.which == SDL_TOUCH_MOUSEID)
                return;
            mouseDown_ = false;
            runtime.InjectTouch(TouchPhase::Ended, 0, mouseToView(event.button.x, event.button.y));
            return;
        case SDL_FINGERDOWN: {
            if (FingerId(event.tfinger.fingerId) >= 0) ReleaseFinger(event.tfinger.fingerId);  // a lost up
            int id = NewFingerId(event.tfinger.fingerId);
            Vec2 view = fingerToView(event.tfinger.x, event.tfinger.y);
            fingers_.back().view = view;
            runtime.InjectTouch(TouchPhase::Began, id, view);
            return;
        }
        case SDL_FINGERMOTION: {
            int id = FingerId(event.tfinger.fingerId);
            if (id < 0) return;
            Vec2 view = fingerToView(event.tfinger.x, event.tfinger.y);
            for (Finger& f : fingers_)
                if (f.id == id) f.view = view;
            runtime.InjectTouch(TouchPhase::Moved, id, view);
            return;
        }
        case SDL_FINGERUP: {
            // The id is read before the release, which erases it with the entry. A finger dropped
            // by CancelAll is no longer listed, so its late up is ignored.
            int id = FingerId(event.tfinger.fingerId);
            if (id < 0) return;
            ReleaseFinger(event.tfinger.fingerId);
            runtime.InjectTouch(TouchPhase::Ended, id, fingerToView(event.tfinger.x, event.tfinger.y));
            return;
        }
        case SDL_TEXTINPUT:
            runtime.InjectText(event.text.text);
            return;
        case SDL_KEYDOWN: {
            // F3 and F11 belong to the desktop window, not to the game.
            if (event.key.keysym.sym == SDLK_F3 || event.key.keysym.sym == SDLK_F11) {
                if (event.key.repeat) return;
                if (event.key.keysym.sym == SDLK_F3) {
                    runtime.SetStatsShown(!runtime.StatsShown());
                } else if (fullScreenToggle_) {
                    fullScreenToggle_();
                }
                return;
            }
            KeyPress press;
            if (!KeyPressOf(event.key, press)) return;
            // Held down, BackSpace repeats as in any text field and an arrow walks on as a
            // cursor does; every other key acts once per press.
            const bool repeats = press.key == Key::BackSpace || press.key == Key::Up ||
                                 press.key == Key::Down || press.key == Key::Left || press.key == Key::Right;
            if (event.key.repeat && !repeats) return;
            runtime.InjectKey(press);
            return;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // A pad SDL has no mapping for is no game controller: it stays closed.
            if (SDL_IsGameController(event.cdevice.which)) {
                if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which))
                    controllers_.push_back(pad);
            }
            return;
        // Here SDL puts a joystick instance id in cdevice.which, while for an added pad it is a
        // device index. The pad is therefore found by asking each open one for its instance id.
        case SDL_CONTROLLERDEVICEREMOVED:
            for (std::size_t i = 0; i < controllers_.size(); ++i) {
                SDL_Joystick* stick = SDL_GameControllerGetJoystick(controllers_[i]);
                if (stick && SDL_JoystickInstanceID(stick) == event.cdevice.which) {
                    SDL_GameControllerClose(controllers_[i]);
                    controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
            return;
        case SDL_CONTROLLERBUTTONDOWN: {
            KeyPress press;
            if (KeyPressOfControllerButton(event.cbutton.button, press)) runtime.InjectKey(press);
            return;
        }
        case SDL_CONTROLLERAXISMOTION:
            StickMoved(event.caxis, runtime);
            return;
        default:
            return;
    }
}

// Turns a continuous axis into single key presses by latching each axis on its own. Values 17000,
// 9000, 7000, 17000 on x give Right, nothing (still at least 8000), nothing (the latch opens),
// then Right again. The event that opens the latch never presses a key itself, so a jump straight
// to the other side needs one more event beyond the threshold there. Axes other than the left
// stick's two are ignored.
void Input::StickMoved(const SDL_ControllerAxisEvent& axis, Runtime& runtime) {
    const bool across = axis.axis == SDL_CONTROLLER_AXIS_LEFTX;
    if (!across && axis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    int& lean = stickLean_[across ? 0 : 1];
    const int value = axis.value;
    if (lean != 0) {
        // Back near the middle before it counts again, so that a stick held out or
        // trembling at the edge is one press.
        if (value * lean < kStickPress / 2) lean = 0;
        return;
    }
    if (value > -kStickPress && value < kStickPress) return;
    lean = value > 0 ? 1 : -1;
    // SDL's stick y grows downwards.
    const Key key = across ? (lean > 0 ? Key::Right : Key::Left) : (lean > 0 ? Key::Down : Key::Up);
    runtime.InjectKey(KeyPress(key));
}

// The class has no destructor that does this, so its owner has to call it. Clearing the list makes
// a second call harmless.
void Input::CloseControllers() {
    for (SDL_GameController* pad : controllers_) SDL_GameControllerClose(pad);
    controllers_.clear();
}

void Input::CancelAll(Runtime& runtime) {
    if (mouseDown_) {
        mouseDown_ = false;
        runtime.InjectTouch(TouchPhase::Cancelled, 0, mouseView_);
    }
    // The list is emptied before the runtime hears of the first cancel, so FingersDown already
    // reports none during those calls. Later motion or up events of these fingers find no id and
    // are dropped.
    std::vector<Finger> fingers;
    fingers.swap(fingers_);
    for (const Finger& f : fingers) runtime.InjectTouch(TouchPhase::Cancelled, f.id, f.view);
}

}  // namespace eng::sdl
