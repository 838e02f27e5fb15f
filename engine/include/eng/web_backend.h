// The browser back end: a page's canvas with a WebGL 1 context and the OpenGL ES 2
// renderer of the desktop (WebGL 1 is GL ES 2 under another name), Web Audio, touch,
// mouse and keys through emscripten's HTML5 API, the browser's animation frames as the
// frame loop, and the page's storage of the writable folder.
//
// The canvas fills the page; its pixels are its CSS size times the device pixel ratio,
// so it is sharp on a phone, and a resize or an orientation change gives the runtime
// the new frame (shown whole between bars, as a resized desktop window). The first
// finger down plays, as touch 1, 2, ... (an id stays with its finger from down to up);
// fingers that land while it is down are not the game's. The mouse is touch 0;
// the page never scrolls, zooms or selects under a finger. A hidden tab sends the game
// to the background and back.
//
// Timing: each animation frame runs one frame with the real time since the last (at
// most 0.25 s). With a script, frames advance by the runtime's fixed interval and play
// exactly as on the headless back end; the user's own input is then ignored.
//
// Input can be held (SetInputHeld): it is kept in order and delivered once released,
// while frames go on. The page holds it while the assets that the first frame does
// not show are still arriving.
//
// Use: Init, then RunInBrowser, which returns at once; the browser calls the frames.
// Depends on backend.h, script.h, geometry.h; the implementation on emscripten's HTML5
// and WebGL APIs, the GL ES 2 renderer and the page's script (web/site).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "eng/backend.h"
#include "eng/geometry.h"
#include "eng/script.h"

namespace eng {

class Runtime;

namespace sdl {
class GlRenderer;
}

struct WebOptions {
    std::string canvas = "#canvas";  // CSS selector of the canvas element
    bool audio = true;
    bool alpha = false, depth = true, stencil = true;  // what the game's start-up asks of the surface
};

class WebBackend : public Backend {
public:
    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // Makes the WebGL context on the canvas and the renderer, sizes the canvas and
    // gives the runtime its frame size. False with one log line without WebGL.
    bool Init(const WebOptions& options);
    bool Ready() const;

    void SetScript(Script script);
    void SetMaxFrames(long frames);  // < 0: no limit
    void SetLifecycleHandlers(std::function<void()> toBackground, std::function<void()> toForeground);
    bool InBackground() const { return inBackground_; }
    void SetInputHeld(bool held);
    bool InputHeld() const { return inputHeld_; }

    // Starts the run: Runtime::Start now, one Runtime::Step per animation frame, then
    // Runtime::Finish and `ended` when the back end has no more frames.
    void RunInBrowser(Runtime& runtime, std::function<void()> ended);
    long FramesRun() const;
    sdl::GlRenderer* Gl();
    // Where a world point shows on the page, in CSS pixels from the canvas's top left:
    // what a finger or the mouse must touch to reach it.
    Vec2 WorldToPage(Vec2 world) const;

    bool Open(Runtime& runtime) override;
    void Close(Runtime& runtime) override;
    bool NextFrame(Runtime& runtime, float& dt) override;
    void PollInput(Runtime& runtime) override;
    void Present() override;
    Renderer* GetRenderer() override;
    AudioDevice* GetAudio() override;
    bool Screenshot(const std::string& path) override;
    void SetTextInputActive(bool active) override;

    // --- called from the browser's event handlers (the implementation's) ---
    struct Parts;
    Parts& GetParts() { return *parts_; }
    void Resized();
    void VisibilityChanged(bool hidden);
    bool Frame(double now);  // one animation frame; false stops the loop

private:
    std::unique_ptr<Parts> parts_;
    bool scripted_ = false;
    bool inBackground_ = false;
    bool inputHeld_ = false;
    long maxFrames_ = -1;
    long framesRun_ = 0;
    double lastFrame_ = -1.0;  // ms, the browser's clock at the last frame
    std::function<void()> toBackground_, toForeground_;
    std::function<void()> ended_;
};

}  // namespace eng
