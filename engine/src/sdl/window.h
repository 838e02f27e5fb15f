// The SDL window and its GL context: OpenGL ES 2.0 with the buffers the options ask
// for (by default 8 bits each of red, green, blue and alpha, a 24-bit depth and an
// 8-bit stencil buffer), resizable. A driver that shows nothing (SDL's offscreen
// driver, which draws into an EGL pbuffer on Mesa, or its dummy) is used only when
// SDL_VIDEODRIVER names it, as the tests do: with no display reachable the open fails.
// The window carries the program's class and icon, as the options name them.
// Knows nothing of the renderer. Depends on SDL2, sdl_backend.h (the options),
// eng/files.h and png_io.h (the icon).
#pragma once

#include <cstdint>
#include <string>

#include "eng/sdl_backend.h"

struct SDL_Window;

namespace eng::sdl {

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False when no window with a GL ES 2.0 context can be made: with the reason in
    // `reason` when given, else in one log line.
    bool Open(const SdlOptions& options, std::string* reason = nullptr);
    void Close();
    bool IsOpen() const { return window_ != nullptr; }

    void Swap();
    // Waits for the display between swaps (true) or not; false when it cannot.
    bool SetVsync(bool on);
    // Full screen at the desktop's resolution, or back to the window it was. False with
    // one log line when the window system refuses.
    bool SetFullScreen(bool on);
    bool FullScreen() const;
    // Asks the window system for this size in window units, as a user's drag of the
    // window's edge does; the new size arrives as an event.
    void Resize(int width, int height);
    void DrawableSize(int& width, int& height) const;  // pixels
    void WindowSize(int& width, int& height) const;    // the units mouse events use
    uint32_t Id() const;
    const std::string& Driver() const { return driver_; }

private:
    bool TryOpen(const SdlOptions& options, std::string& error);
    void SetIcon(const std::string& file);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;  // this window's start of SDL's video subsystem is open
    std::string driver_;
};

}  // namespace eng::sdl
