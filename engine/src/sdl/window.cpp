#include "window.h"

#include <SDL.h>

#include "eng/log.h"

namespace eng::sdl {

Window::~Window() {
    Close();
}

bool Window::TryOpen(const SdlOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, options.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, options.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, options.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, options.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               static_cast<int>(options.frame.width), static_cast<int>(options.frame.height),
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!window_ || !context_) {
        error = SDL_GetError();
        Close();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    driver_ = driver ? driver : "";
    return true;
}

bool Window::Open(const SdlOptions& options, std::string* reason) {
    if (window_) return true;
    // Touches are touches and the mouse is the mouse: no events made up from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    std::string error;
    const bool named = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
    if (!named) {
        // Only the drivers that can show a window here, so that a machine without a
        // display says so in one line (a display library tried for nothing prints its
        // own complaint).
        std::string drivers;
        if (SDL_getenv("DISPLAY")) drivers += "x11,";
        if (SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("XDG_RUNTIME_DIR")) drivers += "wayland,";
        drivers += "kmsdrm";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    const bool opened = TryOpen(options, error);
    if (!named) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!opened && !named && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set; SDL: " + error + ")";
    } else if (!opened) {
        error = "no window with an OpenGL ES 2.0 context (" + error + ")";
    } else if (!named && (driver_ == "offscreen" || driver_ == "dummy")) {
        // A driver that shows nothing is used only when asked for by name: a program
        // that finds no display must say so, not run on unseen (with its music playing).
        Close();
        error = "no display (DISPLAY and WAYLAND_DISPLAY reach none)";
    } else {
        return true;
    }
    if (reason) {
        *reason = error;
    } else {
        log::Console("Window: " + error, log::Priority::Error);
    }
    return false;
}

void Window::Close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    driver_.clear();
}

void Window::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

bool Window::SetVsync(bool on) {
    return window_ && SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

bool Window::SetFullScreen(bool on) {
    if (!window_) return false;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::Console(std::string("Window: cannot ") + (on ? "go full screen" : "leave full screen") + " (" +
                         SDL_GetError() + ")",
                     log::Priority::Warn);
        return false;
    }
    return true;
}

bool Window::FullScreen() const {
    return window_ &&
           (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::DrawableSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Window::WindowSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

uint32_t Window::Id() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

}  // namespace eng::sdl
