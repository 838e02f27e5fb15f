// The headless back end: no window, no renderer, no audio device. Every frame lasts the
// runtime's frame interval (1/60 s unless changed) and frames run as fast as they can
// be computed. Input comes from a Script; audio requests are recorded in order.
//
// A run ends at the first of: a `quit` command that the game does not hold
// (Runtime::RequestQuit), the end of the script (after the frames its last command asked
// for), the frame limit, Runtime::Quit(). Without a script and without a frame limit it
// runs a single frame.
// Depends on backend.h, script.h, audio.h, runtime.h.
#pragma once

#include <string>
#include <vector>

#include "eng/audio.h"
#include "eng/backend.h"
#include "eng/script.h"

namespace eng {

// Records every audio request, in order.
class RecordingAudio : public AudioDevice {
public:
    struct Request {
        std::string
            kind{};  // "music", "stop_music", "music_volume", "effect", "stop_effect", "effects_volume"
        std::string path{};
        bool loop = false;  // for "stop_music": whether the music was released
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        float volume = 0.0f;
        int id = 0;
    };
    void PlayMusic(const std::string& path, bool loop) override;
    void StopMusic(bool release) override;
    void SetMusicVolume(float volume) override;
    void PlayEffect(int id, const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void StopEffect(int id) override;
    void SetEffectsVolume(float volume) override;

    const std::vector<Request>& Requests() const { return requests_; }
    void Clear() { requests_.clear(); }

private:
    std::vector<Request> requests_;
};

class HeadlessBackend : public Backend {
public:
    HeadlessBackend() = default;
    void SetScript(Script script) {
        script_ = std::move(script);
        hasScript_ = true;
    }
    void SetMaxFrames(long frames) { maxFrames_ = frames; }  // < 0: no limit
    long FramesRun() const { return framesRun_; }
    RecordingAudio& AudioLog() { return audio_; }

    bool Open(Runtime& runtime) override;
    void Close(Runtime& runtime) override;
    bool NextFrame(Runtime& runtime, float& dt) override;
    void PollInput(Runtime& runtime) override;
    AudioDevice* GetAudio() override { return &audio_; }

protected:
    // How the script's `wait` waits for the work other threads do for the game: here by
    // blocking until it is done (a minute at most). A back end whose work is answered
    // through events of its own thread (a page's workers) cannot block; it says false,
    // and the script looks again each frame, for as many frames as a minute has.
    virtual bool WaitBlocks() const { return true; }

private:
    bool ScriptFinished() const;

    Script script_;
    bool hasScript_ = false;
    std::size_t next_ = 0;    // next command
    long resumeAt_ = 0;       // frame number at which the script goes on
    long framesWaited_ = 0;   // by a `wait` that does not block, so far
    bool upPending_ = false;  // the second half of a tap
    Vec2 upPoint_;
    long maxFrames_ = -1;
    long framesRun_ = 0;
    RecordingAudio audio_;
};

}  // namespace eng
