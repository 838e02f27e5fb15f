/*
 * Stands in for sound and window when the engine runs without either: audio calls are only written
 * down in order, and frames and touches come from a script. The run loop's NextFrame decides
 * whether another frame happens and counts it in framesRun_, and PollInput then plays the commands
 * due in that frame. Both work from resumeAt_, the frame number before which the script stays
 * silent. Commands run one after another within a frame until one of them asks for a later frame.
 */
#include "eng/headless.h"

#include "eng/log.h"
#include "eng/runtime.h"

namespace eng {
namespace {

// How long a script's "wait" waits for work on other threads before it goes on.
constexpr double kLongestWait = 60.0;

}  // namespace

// --- RecordingAudio ---

void RecordingAudio::PlayMusic(const std::string& path, bool loop) {
    requests_.push_back({.kind = "music", .path = path, .loop = loop});
}

// The request has no field of its own for `release`, so it is kept in `loop`; readers of a
// "stop_music" entry must take it from there.
void RecordingAudio::StopMusic(bool release) {
    requests_.push_back({.kind = "stop_music", .loop = release});
}

void RecordingAudio::SetMusicVolume(float volume) {
    requests_.push_back({.kind = "music_volume", .volume = volume});
}

void RecordingAudio::PlayEffect(int id, const std::string& path, bool loop, float pitch, float pan,
                                float gain) {
    requests_.push_back(
        {.kind = "effect", .path = path, .loop = loop, .pitch = pitch, .pan = pan, .gain = gain, .id = id});
}

void RecordingAudio::StopEffect(int id) {
    requests_.push_back({.kind = "stop_effect", .id = id});
}

void RecordingAudio::SetEffectsVolume(float volume) {
    requests_.push_back({.kind = "effects_volume", .volume = volume});
}

// --- HeadlessBackend ---

bool HeadlessBackend::Open(Runtime& runtime) {
    // Only the progress is reset. The script and the frame limit stay as set, so opening again
    // plays from the first command.
    next_ = 0;
    resumeAt_ = 0;
    framesWaited_ = 0;
    upPending_ = false;
    framesRun_ = 0;
    return true;
}

void HeadlessBackend::Close(Runtime& runtime) {}

// Asked before the frame is counted, hence the + 1. After `frames 3` in frame 1, resumeAt_ is 4:
// the run goes on at framesRun_ 1 and 2 and ends at 3, so frames 1 to 3 all ran.
bool HeadlessBackend::ScriptFinished() const {
    // Finished once every command ran and the frames the last one asked for have passed.
    return next_ >= script_.Commands().size() && !upPending_ && framesRun_ + 1 >= resumeAt_;
}

bool HeadlessBackend::NextFrame(Runtime& runtime, float& dt) {
    // The limit comes first, so it also ends a script that is still waiting. A negative limit
    // means none, and 0 runs no frame.
    if (maxFrames_ >= 0 && framesRun_ >= maxFrames_) return false;
    if (hasScript_ && ScriptFinished()) return false;
    // With neither script nor limit, a single frame runs.
    if (!hasScript_ && maxFrames_ < 0 && framesRun_ >= 1) return false;
    ++framesRun_;
    dt = static_cast<float>(runtime.FrameInterval());
    return true;
}

void HeadlessBackend::PollInput(Runtime& runtime) {
    if (!hasScript_) return;
    // Script coordinates are world units; touches travel in view units.
    auto toView = [&](Vec2 world) { return runtime.WorldToView(world); };
    // This test must precede the pending release: a tap sets resumeAt_ one frame on, which keeps
    // its Began and Ended in different frames.
    if (framesRun_ < resumeAt_) return;
    if (upPending_) {
        upPending_ = false;
        runtime.InjectTouch(TouchPhase::Ended, 0, toView(upPoint_));
    }
    const auto& commands = script_.Commands();
    while (next_ < commands.size()) {
        // Already moved past the command when it runs, so a return from any case resumes with the
        // one after it.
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
            case ScriptCommand::Kind::Down:
                runtime.InjectTouch(TouchPhase::Began, 0, toView(command.point));
                break;
            case ScriptCommand::Kind::Move:
                runtime.InjectTouch(TouchPhase::Moved, 0, toView(command.point));
                break;
            case ScriptCommand::Kind::Up:
                runtime.InjectTouch(TouchPhase::Ended, 0, toView(command.point));
                break;
            case ScriptCommand::Kind::Text:
                runtime.InjectText(command.text);
                break;
            case ScriptCommand::Kind::Key:
                runtime.InjectKey(command.key);
                break;
            case ScriptCommand::Kind::Screenshot:
                Screenshot(command.text);
                break;
            case ScriptCommand::Kind::Wait:
                // Where blocking is not possible, the wait is spread over frames by repeating the
                // command. At an interval of 1/60 s the limit is about 3600 frames.
                if (!WaitBlocks()) {
                    const bool busy = runtime.BackgroundWorkCount() > 0;
                    if (busy && framesWaited_ < static_cast<long>(kLongestWait / runtime.FrameInterval())) {
                        ++framesWaited_;
                        --next_;  // this `wait` again with the next frame
                        resumeAt_ = framesRun_ + 1;
                        return;
                    }
                    // Each `wait` gets the full allowance, so the count must not carry over.
                    framesWaited_ = 0;
                    if (busy)
                        log::Console("script line " + std::to_string(command.line) +
                                         ": wait gave up after a minute; work elsewhere is still running",
                                     log::Priority::Warn);
                } else if (!runtime.WaitForBackgroundWork(kLongestWait))
                    log::Console("script line " + std::to_string(command.line) +
                                     ": wait gave up after a minute; work on other threads is still running",
                                 log::Priority::Warn);
                resumeAt_ = framesRun_ + 1;
                return;
            case ScriptCommand::Kind::Quit:
                // As closing the window: a game that asks about unsaved work first holds
                // the end, and the script goes on (to answer it).
                if (runtime.RequestQuit()) {
                    // Skips the remaining commands; resumeAt_ is not moved on, so the next
                    // NextFrame ends the run.
                    next_ = commands.size();
                    return;
                }
                resumeAt_ = framesRun_ + 1;
                return;
        }
    }
}

}  // namespace eng
