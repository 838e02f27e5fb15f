#include "eng/headless.h"

#include "eng/runtime.h"

namespace eng {

// --- RecordingAudio ---

void RecordingAudio::PlayMusic(const std::string& path, bool loop) {
    Request r;
    r.kind = "music";
    r.path = path;
    r.loop = loop;
    requests_.push_back(r);
}

void RecordingAudio::StopMusic(bool release) {
    Request r;
    r.kind = "stop_music";
    r.loop = release;
    requests_.push_back(r);
}

void RecordingAudio::SetMusicVolume(float volume) {
    Request r;
    r.kind = "music_volume";
    r.volume = volume;
    requests_.push_back(r);
}

void RecordingAudio::PlayEffect(int id, const std::string& path, bool loop, float pitch, float pan, float gain) {
    Request r;
    r.kind = "effect";
    r.id = id;
    r.path = path;
    r.loop = loop;
    r.pitch = pitch;
    r.pan = pan;
    r.gain = gain;
    requests_.push_back(r);
}

void RecordingAudio::StopEffect(int id) {
    Request r;
    r.kind = "stop_effect";
    r.id = id;
    requests_.push_back(r);
}

void RecordingAudio::SetEffectsVolume(float volume) {
    Request r;
    r.kind = "effects_volume";
    r.volume = volume;
    requests_.push_back(r);
}

// --- HeadlessBackend ---

bool HeadlessBackend::Open(Runtime& runtime) {
    next_ = 0;
    resumeAt_ = 0;
    upPending_ = false;
    framesRun_ = 0;
    return true;
}

void HeadlessBackend::Close(Runtime& runtime) {}

bool HeadlessBackend::ScriptFinished() const {
    // Finished once every command ran and the frames the last one asked for have passed.
    return next_ >= script_.Commands().size() && !upPending_ && framesRun_ + 1 >= resumeAt_;
}

bool HeadlessBackend::NextFrame(Runtime& runtime, float& dt) {
    if (maxFrames_ >= 0 && framesRun_ >= maxFrames_) return false;
    if (hasScript_ && ScriptFinished()) return false;
    if (!hasScript_ && maxFrames_ < 0 && framesRun_ >= 1) return false;
    ++framesRun_;
    dt = static_cast<float>(runtime.FrameInterval());
    return true;
}

void HeadlessBackend::PollInput(Runtime& runtime) {
    if (!hasScript_) return;
    // Script coordinates are world units; touches travel in view units.
    auto toView = [&](Vec2 world) { return runtime.WorldToView(world); };
    if (framesRun_ < resumeAt_) return;
    if (upPending_) {
        upPending_ = false;
        runtime.InjectTouch(TouchPhase::Ended, 0, toView(upPoint_));
    }
    const auto& commands = script_.Commands();
    while (next_ < commands.size()) {
        const ScriptCommand& command = commands[next_++];
        switch (command.kind) {
            case ScriptCommand::Kind::Frames:
                // This frame is the first of the N; the script goes on N frames later.
                resumeAt_ = framesRun_ + command.frames;
                if (command.frames > 0) return;
                break;
            case ScriptCommand::Kind::Tap:
                runtime.InjectTouch(TouchPhase::Began, 0, toView(command.point));
                upPending_ = true;
                upPoint_ = command.point;
                resumeAt_ = framesRun_ + 1;
                return;
            case ScriptCommand::Kind::Down: runtime.InjectTouch(TouchPhase::Began, 0, toView(command.point)); break;
            case ScriptCommand::Kind::Move: runtime.InjectTouch(TouchPhase::Moved, 0, toView(command.point)); break;
            case ScriptCommand::Kind::Up: runtime.InjectTouch(TouchPhase::Ended, 0, toView(command.point)); break;
            case ScriptCommand::Kind::Text: runtime.InjectText(command.text); break;
            case ScriptCommand::Kind::Key: runtime.InjectKey(command.key); break;
            case ScriptCommand::Kind::Screenshot: Screenshot(command.text); break;
            case ScriptCommand::Kind::Quit:
                next_ = commands.size();
                runtime.Quit();
                return;
        }
    }
}

}  // namespace eng
