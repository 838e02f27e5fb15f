#include "input.h"

#include "eng/runtime.h"
#include "eng/text_input.h"

namespace eng::sdl {

Vec2 WindowToPixel(Vec2 point, Size window, Size drawable) {
    if (window.width <= 0 || window.height <= 0) return point;
    return Vec2(point.x * drawable.width / window.width, point.y * drawable.height / window.height);
}

bool KeyPressOf(const SDL_KeyboardEvent& event, KeyPress& press) {
    const SDL_Keycode sym = event.keysym.sym;
    Key key = Key::Return;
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
            default:
                return false;
        }
    }
    press = KeyPress(key, (event.keysym.mod & KMOD_CTRL) != 0, (event.keysym.mod & KMOD_SHIFT) != 0);
    return true;
}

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
            return true;
        default:
            return false;
    }
}

int Input::FingerId(SDL_FingerID finger) const {
    for (const Finger& f : fingers_) {
        if (f.finger == finger) return f.id;
    }
    return -1;
}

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
        return runtime.PixelToView(Vec2(x * drawable.width, y * drawable.height));
    };

    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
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
            // Held down, BackSpace repeats as in any text field; every other key acts once
            // per press.
            if (event.key.repeat && press.key != Key::BackSpace) return;
            runtime.InjectKey(press);
            return;
        }
        default:
            return;
    }
}

void Input::CancelAll(Runtime& runtime) {
    if (mouseDown_) {
        mouseDown_ = false;
        runtime.InjectTouch(TouchPhase::Cancelled, 0, mouseView_);
    }
    std::vector<Finger> fingers;
    fingers.swap(fingers_);
    for (const Finger& f : fingers) runtime.InjectTouch(TouchPhase::Cancelled, f.id, f.view);
}

}  // namespace eng::sdl
