// The desktop back end: an SDL2 window with an OpenGL ES 2.0 context, the GL renderer,
// SDL2_mixer audio, mouse, touch and keyboard input, and scripted replay.
//
// With no display at all (no X server, no Wayland) SDL's offscreen driver renders into
// an EGL pbuffer, so drawing and screenshots work in CI. With a display the same code
// opens a real, resizable window whose pixel size is the device frame.
//
// Timing: interactive runs wait for each frame's time and pass the real frame time
// (paced). With a script, frames advance by the runtime's fixed interval and run back to
// back unless SetPaced(true) asks to watch them; the script plays exactly as on the
// headless back end (its commands, its end, the frame limit), and the user's own
// mouse, touches and keys are ignored so the run stays reproducible. Closing the
// window ends the run either way. F3 shows or hides the frame statistics, F11 switches
// full screen (both only in runs without a script).
//
// Start-up: Init decodes the images already asked for (the first scene's, when the
// program builds it before the window) while it opens the window; the first frame runs
// at once; the audio device opens when the second frame starts, so that the first
// frame is shown without waiting for it (a sound asked for before then is only
// traced; the music asked for is started then).
//
// Use: Init (before Runtime::Run, which attaches the renderer and the audio), then
// Run, then Shutdown (or let the destructor do it). One instance at a time.
// Depends on backend.h, script.h, geometry.h; the implementation on SDL2, SDL2_mixer,
// GLESv2, libpng and FreeType.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "eng/backend.h"
#include "eng/geometry.h"
#include "eng/script.h"

namespace eng {

namespace sdl {
class GlRenderer;
class MixerAudio;
}  // namespace sdl

struct SdlOptions {
    Size frame{1136, 640};  // window size in pixels: the device frame
    std::string title = "Varnoth";
    // The desktop's name for the program: the X11 window class and the Wayland app id,
    // which desktops match against the id of the program's desktop entry to find its
    // menu entry and icon. Empty: SDL's default (the executable's name). A class the
    // user set in SDL's own environment variables is kept.
    std::string appId;
    // A PNG file, found through the files' search paths, shown as the window's icon
    // where the window system takes one from the program (X11). Empty: none.
    std::string iconFile;
    bool audio = true;  // false: no mixer at all; requests are only traced
    // The buffers of the GL context, as the game's start-up asks for them (at least
    // this many bits; the driver may give more).
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
};

class SdlBackend : public Backend {
public:
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Opens the window, the GL context and the renderer, and sets the runtime's frame
    // size (a window of another shape than asked for fits the design area: see
    // runtime.h). False when there is no window (no display among them) or GL: with
    // the reason in `reason` when given, else in one log line. The mixer, if asked
    // for, opens after the first frame; a machine without sound is not a failure: it
    // runs silent.
    bool Init(const SdlOptions& options, std::string* reason = nullptr);
    void Shutdown();
    bool Ready() const;

    void SetScript(Script script);
    void SetMaxFrames(long frames);  // < 0: no limit
    void SetPaced(bool paced);
    // Keep a copy of each frame so that a screenshot shows the last presented one. On
    // by itself when the script takes screenshots.
    void SetKeepFrames(bool keep);
    // Minimising the window is the desktop's way of sending the application to the
    // background, restoring it brings it back: the handlers run once for each change
    // (the game stops and restarts its frame loop there). Mobile systems send the same
    // as their own events. Events keep being read while the loop is stopped.
    void SetLifecycleHandlers(std::function<void()> toBackground, std::function<void()> toForeground);
    bool InBackground() const { return inBackground_; }
    // Full screen at the desktop's resolution (F11 switches it); the new shape arrives
    // as a resize, so the design area fits it between bars. False with one log line
    // when the window system refuses.
    bool SetFullScreen(bool on);
    bool FullScreen() const;
    // The window resized to `pixels` as a user resizes it (tests of what follows a
    // resize); the new shape arrives as a resize at the next frame's events.
    void ResizeWindow(Size pixels);
    long FramesRun() const;
    long FramesPresented() const { return presented_; }
    const std::string& VideoDriver() const;

    bool Open(Runtime& runtime) override;
    void Close(Runtime& runtime) override;
    bool NextFrame(Runtime& runtime, float& dt) override;
    void PollInput(Runtime& runtime) override;
    void Present() override;
    Renderer* GetRenderer() override;
    AudioDevice* GetAudio() override;
    bool Screenshot(const std::string& path) override;
    void SetTextInputActive(bool active) override;
    bool TextInputActive() const { return textInput_; }

    // The parts, for tests and benchmarks.
    sdl::GlRenderer* Gl();
    sdl::MixerAudio* Mixer();

private:
    struct Parts;
    void PumpEvents(Runtime& runtime);
    void UpdateFrameSize(Runtime& runtime);
    void WaitForFrame(Runtime& runtime, float& dt);
    void EnterBackground(bool background);
    void OpenAudio();

    std::unique_ptr<Parts> parts_;
    bool scripted_ = false;
    bool paced_ = true;
    bool pacedSet_ = false;
    bool keepFrames_ = false;
    bool textInput_ = false;
    bool closed_ = false;
    bool inBackground_ = false;
    bool audioPending_ = false;  // asked for, not opened yet
    std::function<void()> toBackground_;
    std::function<void()> toForeground_;
    long maxFrames_ = -1;
    long framesRun_ = 0;
    long presented_ = 0;
    uint64_t lastFrame_ = 0;  // performance counter at the start of the last frame
};

}  // namespace eng
