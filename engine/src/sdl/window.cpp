#include "window.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "png_io.h"

namespace eng::sdl {

Window::~Window() {
    Close();
}

bool Window::TryOpen(const SdlOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    videoStarted_ = true;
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

namespace {

// SDL reads the window class from these variables of the environment when it starts its
// video driver and makes the window. They are set only for that time, and only when the
// user has not set them, so that the programs the game starts later do not inherit them.
class WindowClassEnvironment {
public:
    explicit WindowClassEnvironment(const std::string& appId) {
        if (appId.empty()) return;
        for (const char* name : kNames) {
            if (std::getenv(name)) continue;
            ::setenv(name, appId.c_str(), 0);
            set_.push_back(name);
        }
    }
    ~WindowClassEnvironment() {
        for (const char* name : set_) ::unsetenv(name);
    }
    WindowClassEnvironment(const WindowClassEnvironment&) = delete;
    WindowClassEnvironment& operator=(const WindowClassEnvironment&) = delete;

private:
    static constexpr const char* kNames[] = {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"};
    std::vector<const char*> set_;
};

}  // namespace

bool Window::Open(const SdlOptions& options, std::string* reason) {
    if (window_) return true;
    // Touches are touches and the mouse is the mouse: no events made up from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The name the sound server and the screen saver's inhibitor show for the program.
    SDL_SetHint(SDL_HINT_APP_NAME, options.title.c_str());
    WindowClassEnvironment windowClass(options.appId);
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
        if (!options.iconFile.empty()) SetIcon(options.iconFile);
        return true;
    }
    if (reason) {
        *reason = error;
    } else {
        log::Console("Window: " + error, log::Priority::Error);
    }
    return false;
}

// A window without its icon still works: the reason is logged and the window stays.
void Window::SetIcon(const std::string& file) {
    std::string bytes, error;
    Image icon;
    const Files& files = Files::Inst();
    if (!files.ReadAll(files.FullPath(file), bytes)) {
        log::Console("Window: no icon " + file);
        return;
    }
    if (!DecodePng(bytes, icon, error)) {
        log::Console("Window: the icon " + file + " cannot be read (" + error + ")");
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                              icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log::Console(std::string("Window: no icon (") + SDL_GetError() + ")");
        return;
    }
    SDL_SetWindowIcon(window_, surface);  // SDL keeps its own copy of the pixels
    SDL_FreeSurface(surface);
}

void Window::Close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    // SDL counts its subsystems' users: only a window that started video may stop it,
    // or a window that never opened would close every other one on its way out.
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted_ = false;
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

void Window::Resize(int width, int height) {
    if (window_) SDL_SetWindowSize(window_, width, height);
}

// Size in pixels, as GL draws; WindowSize gives the units of window coordinates, and the two can
// differ on a high-density display.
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
