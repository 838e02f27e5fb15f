// Backend: what a platform gives the runtime — frame timing, the input source, a
// renderer (or none), an audio device (or none), presenting, screenshots and the text
// input method. Runtime::Run(backend) drives it:
//   Open → for each frame: NextFrame (wait, get dt) → RunFrame (which calls PollInput
//   at its input step and Present after drawing) → ... → Close.
// Depends on render.h, audio.h.
#pragma once

#include <string>

namespace eng {

class AudioDevice;
class Renderer;
class Runtime;

class Backend {
public:
    virtual ~Backend() = default;

    // Before the first frame and after the last. False from Open ends the run.
    virtual bool Open(Runtime& runtime) { return true; }
    virtual void Close(Runtime& runtime) {}
    // Waits until the next frame is due and gives its duration in seconds; false when
    // the run is over (window closed, script ended, frame limit reached).
    virtual bool NextFrame(Runtime& runtime, float& dt) = 0;
    // Delivers the input that arrived since the last frame.
    virtual void PollInput(Runtime& runtime) = 0;
    virtual void Present() {}

    virtual Renderer* GetRenderer() { return nullptr; }
    virtual AudioDevice* GetAudio() { return nullptr; }
    // False with one log line when there is no renderer.
    virtual bool Screenshot(const std::string& path);
    // The on-screen keyboard or input method, wanted while a text field is attached.
    virtual void SetTextInputActive(bool active) {}
};

}  // namespace eng
