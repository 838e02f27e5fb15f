/*
 * Runs time-based changes on a node by turning frame times into a progress value from 0 to 1.
 * Start binds the target and resets the clock, Step computes the progress and passes it to Update,
 * and Stop clears the target. Sequences and easings drive the actions they wrap through Start,
 * Update and Stop directly, so an inner action's own Step and clock play no part. Both retain what
 * they wrap until they are destroyed.
 */
#include "eng/action.h"

#include <algorithm>
#include <cmath>

namespace eng {

// --- Action ---

void Action::Start(Node* target) {
    target_ = target;
}

void Action::Stop() {
    target_ = nullptr;
}

// --- TimedAction ---

TimedAction::TimedAction(float duration) : duration_(duration) {}

void TimedAction::Start(Node* target) {
    Action::Start(target);
    elapsed_ = 0.0;
    firstStep_ = true;
    finished_ = false;
}

void TimedAction::Step(float dt) {
    if (finished_) return;
    float t;
    if (firstStep_) {
        // The first step reports 0 whatever the frame time: the action has just begun.
        firstStep_ = false;
        t = duration_ > 0.0f ? 0.0f : 1.0f;
    } else {
        elapsed_ += dt;
        t = duration_ > 0.0f ? static_cast<float>(std::min(1.0, elapsed_ / duration_)) : 1.0f;
    }
    // Set before Update, so that a callback run by Update already sees Done() as true, and one
    // that calls Start again keeps its reset.
    if (t >= 1.0f) finished_ = true;
    Update(t);
}

bool TimedAction::Done() const {
    return finished_;
}

// --- Sequence ---

Sequence::Sequence(std::vector<TimedAction*> actions) : TimedAction(0.0f) {
    float total = 0.0f;
    for (TimedAction* action : actions) {
        if (!action) continue;
        action->Retain();
        // Each part begins where the durations before it end: lengths 0.5, 0, 0.5 give begins 0,
        // 0.5, 0.5 and a total of 1. Null entries are skipped and negative durations count as 0.
        parts_.push_back({action, total, false, false});
        total += std::max(0.0f, action->Duration());
    }
    SetDuration(total);
}

Sequence::~Sequence() {
    for (Part& part : parts_) part.action->Release();
}

Sequence* Sequence::Create(std::initializer_list<TimedAction*> actions) {
    return MakeAtFrameEnd<Sequence>(std::vector<TimedAction*>(actions));
}

void Sequence::Start(Node* target) {
    TimedAction::Start(target);
    for (Part& part : parts_) {
        part.started = false;
        part.finished = false;
    }
}

void Sequence::Stop() {
    for (Part& part : parts_) {
        // Finished parts were already stopped by Update, and parts not yet started have nothing to
        // undo.
        if (part.started && !part.finished) part.action->Stop();
    }
    TimedAction::Stop();
}

void Sequence::Update(float t) {
    // Every part whose time has come is brought up to date, in order, so a step that
    // jumps over a short part still runs it (and an instant one calls once).
    double now = static_cast<double>(t) * Duration();
    for (Part& part : parts_) {
        if (!Target()) return;  // a part's callback stopped this sequence
        if (part.finished) continue;
        float length = std::max(0.0f, part.action->Duration());
        // The last step completes every remaining part, even if rounding leaves `now` just short
        // of a part's begin.
        bool lastStep = t >= 1.0f;
        if (now < part.begin && !lastStep) return;
        if (!part.started) {
            part.started = true;
            part.action->Start(Target());
        }
        float local = 1.0f;
        // With lengths 0.5, 0, 0.5 and `now` at 0.6, the first two parts get 1 and the third gets
        // 0.2.
        if (length > 0.0f && !lastStep)
            local = static_cast<float>(std::clamp((now - part.begin) / length, 0.0, 1.0));
        // Marked before Update so that a callback stopping the sequence doesn't make Stop end this
        // part too; it is stopped once, below.
        if (local >= 1.0f) part.finished = true;
        part.action->Update(local);
        if (part.finished) part.action->Stop();
        if (!part.finished) return;
    }
}

// --- Delay, MoveTo, FadeTo, CallNode ---

Delay* Delay::Create(float duration) {
    return MakeAtFrameEnd<Delay>(duration);
}

MoveTo::MoveTo(float duration, Vec2 end) : TimedAction(duration), end_(end) {}

MoveTo* MoveTo::Create(float duration, Vec2 end) {
    return MakeAtFrameEnd<MoveTo>(duration, end);
}

void MoveTo::Start(Node* target) {
    TimedAction::Start(target);
    // Read at start rather than at creation, so a move later in a sequence sets out from where the
    // earlier parts left the node.
    if (target) start_ = target->Position();
}

void MoveTo::Update(float t) {
    if (Node* node = Target()) node->SetPosition(start_ + (end_ - start_) * t);
}

FadeTo::FadeTo(float duration, uint8_t opacity) : TimedAction(duration), end_(opacity) {}

FadeTo* FadeTo::Create(float duration, uint8_t opacity) {
    return MakeAtFrameEnd<FadeTo>(duration, opacity);
}

void FadeTo::Start(Node* target) {
    TimedAction::Start(target);
    if (target) start_ = target->Opacity();
}

void FadeTo::Update(float t) {
    Node* node = Target();
    if (!node) return;
    float value = static_cast<float>(start_) + (static_cast<float>(end_) - static_cast<float>(start_)) * t;
    // Clamping keeps the conversion to uint8_t in range, and rounding takes 127.5 to 128.
    node->SetOpacity(static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))));
}

CallNode::CallNode(std::function<void(Node*)> fn) : TimedAction(0.0f), fn_(std::move(fn)) {}

CallNode* CallNode::Create(std::function<void(Node*)> fn) {
    return MakeAtFrameEnd<CallNode>(std::move(fn));
}

void CallNode::Update(float t) {
    if (called_ || t < 1.0f) return;
    // Set before the call, so that an Update reached from within the callback can't run it again.
    called_ = true;
    if (fn_) fn_(Target());
}

// --- easing ---

EaseAction::EaseAction(TimedAction* inner) : TimedAction(inner ? inner->Duration() : 0.0f), inner_(inner) {
    if (inner_) inner_->Retain();
}

EaseAction::~EaseAction() {
    if (inner_) inner_->Release();
}

void EaseAction::Start(Node* target) {
    TimedAction::Start(target);
    if (inner_) inner_->Start(target);
}

void EaseAction::Stop() {
    if (inner_) inner_->Stop();
    TimedAction::Stop();
}

void EaseAction::Update(float t) {
    if (inner_) inner_->Update(Ease(t));
}

EaseExpoOut* EaseExpoOut::Create(TimedAction* inner) {
    return MakeAtFrameEnd<EaseExpoOut>(inner);
}

float EaseExpoOut::Ease(float t) const {
    // The formula alone gives about 0.999 at t = 1, which would leave a wrapped sequence or call
    // unfinished, so the end is returned exactly.
    return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
}

EaseOutRate::EaseOutRate(TimedAction* inner, float rate) : EaseAction(inner), rate_(rate) {}

EaseOutRate* EaseOutRate::Create(TimedAction* inner, float rate) {
    return MakeAtFrameEnd<EaseOutRate>(inner, rate);
}

float EaseOutRate::Ease(float t) const {
    // A rate of 0 would divide by zero, so such rates leave progress linear. With rate 2, t = 0.25
    // becomes 0.5.
    if (rate_ <= 0.0f) return t;
    return std::pow(t, 1.0f / rate_);
}

}  // namespace eng
