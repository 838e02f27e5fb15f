/*
 * Shows a list of frames on a sprite at a fixed rate. Flipbook holds the frames, the time for each
 * and the loop count; PlayFlipbook is the timed action that runs it. Start notes the sprite's
 * current frame, Update picks one from the elapsed time, and Stop puts the noted one back if the
 * flipbook asks for it.
 */
#include "eng/flipbook.h"

#include <algorithm>
#include <cmath>

#include "eng/log.h"

namespace eng {

// --- Flipbook ---

Flipbook* Flipbook::Create(const std::vector<Frame*>& frames, float secondsPerFrame, int loops) {
    return MakeAtFrameEnd<Flipbook>(frames, secondsPerFrame, loops);
}

Flipbook::Flipbook(const std::vector<Frame*>& frames, float secondsPerFrame, int loops)
    : secondsPerFrame_(std::max(0.0f, secondsPerFrame)), loops_(std::max(1, loops)) {
    // Null frames are skipped and so add nothing to Duration.
    for (Frame* frame : frames) {
        if (frame) frames_.emplace_back(frame);
    }
}

float Flipbook::Duration() const {
    // Four frames of 0.1 s played twice last 0.8 s.
    return secondsPerFrame_ * static_cast<float>(frames_.size()) * static_cast<float>(loops_);
}

// --- PlayFlipbook ---

PlayFlipbook* PlayFlipbook::Create(Flipbook* flipbook) {
    return MakeAtFrameEnd<PlayFlipbook>(flipbook);
}

PlayFlipbook::PlayFlipbook(Flipbook* flipbook)
    : TimedAction(flipbook ? flipbook->Duration() : 0.0f), flipbook_(flipbook) {}

void PlayFlipbook::Start(Node* target) {
    TimedAction::Start(target);
    // -1 matches no step or index, so the first Update sets a frame.
    shownStep_ = -1;
    shown_ = -1;
    sprite_ = dynamic_cast<Sprite*>(target);
    if (!sprite_) {
        log::Console("PlayFlipbook: frames can only be shown on a sprite", log::Priority::Warn);
        return;
    }
    original_ = Held<Frame>(sprite_->GetFrame());
}

void PlayFlipbook::Update(float t) {
    if (!sprite_ || !flipbook_ || flipbook_->GetFrames().empty()) return;
    const auto& frames = flipbook_->GetFrames();
    const int count = static_cast<int>(frames.size());
    const int steps = count * flipbook_->Loops();
    // The last step stands when time is up or frames take no time.
    int step = steps - 1;
    if (t < 1.0f && flipbook_->SecondsPerFrame() > 0.0f) {
        // From the elapsed time itself: t, a float fraction, lands a hair short of the
        // frame boundaries that the fixed steps of a frame hit exactly.
        const double ratio = Elapsed() / flipbook_->SecondsPerFrame();
        // The small addition lifts a ratio like 2.9999999 to step 3. With four frames and two
        // loops, step 5 shows index 1.
        step = std::min(steps - 1, static_cast<int>(std::floor(ratio + 1e-6)));
    }
    if (step == shownStep_) return;
    shownStep_ = step;
    const int index = step % count;
    if (index == shown_) return;  // one frame in the list, shown again on the next loop
    shown_ = index;
    sprite_->SetFrame(frames[static_cast<std::size_t>(index)].get());
    OnFrameShown(index);
}

void PlayFlipbook::Stop() {
    if (sprite_ && flipbook_ && flipbook_->RestoresFrame() && original_) sprite_->SetFrame(original_.get());
    sprite_ = nullptr;
    original_ = Held<Frame>();
    TimedAction::Stop();
}

}  // namespace eng
