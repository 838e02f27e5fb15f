/*
 * Actions that call functions, move or fade a node, or change the pace of another action. The
 * timed ones do their work in Update from a progress value t, while the conditional call and the
 * time multiplier are driven by Step and keep their own idea of being done. Those built on
 * CCTimedActionOnNode settle in Start which node they act on, and their subclasses read its
 * starting value right after that, so the base Start has to run first. Callables are copied to a
 * local before they run, wherever the call may end or change the action.
 */
#include "CommonClasses/Ferrox/CustomActions.h"

#include <algorithm>
#include <cmath>
#include <limits>

using MorvickGames::EasingCurves;
using MorvickGames::EasingCurveType;

// --- CCCallLambda ---

CCCallLambda* CCCallLambda::Create(float duration, QFunction<void()> callable) {
    CCCallLambda* action = eng::MakeAtFrameEnd<CCCallLambda>(duration);
    action->SetCallable(callable);
    return action;
}

CCCallLambda::CCCallLambda(float duration) : eng::TimedAction(duration) {}

void CCCallLambda::Update(float t) {
    if (called_) return;
    // Progress short of the end is ignored; the tolerance, about 0.0000001, only absorbs rounding,
    // so 0.999 still waits.
    if (std::fabs(t - 1.0f) > std::numeric_limits<float>::epsilon()) return;
    // Taken out first: the callable may stop this action or destroy its node.
    QFunction<void()> callable = callable_;
    callable_.Clear();
    called_ = true;
    callable();
}

// --- CCCallLambdaInstant ---

CCCallLambdaInstant* CCCallLambdaInstant::Create(QFunction<void()> callable, bool clearAfterCall) {
    return eng::MakeAtFrameEnd<CCCallLambdaInstant>(callable, clearAfterCall);
}

CCCallLambdaInstant::CCCallLambdaInstant(QFunction<void()> callable, bool clearAfterCall)
    : eng::TimedAction(0.0f), callable_(callable), clearAfterCall_(clearAfterCall) {}

// Runs the callable at every call, whatever t is. With clearAfterCall_ the stored one is emptied
// before the call, and the local copy is what runs.
void CCCallLambdaInstant::Update(float t) {
    QFunction<void()> callable = callable_;
    if (clearAfterCall_) callable_.Clear();
    callable();
}

// --- CCCallLambdaUpdate ---

CCCallLambdaUpdate* CCCallLambdaUpdate::Create(QFunction<bool()> condition, QFunction<void()> callable) {
    return eng::MakeAtFrameEnd<CCCallLambdaUpdate>(condition, callable);
}

CCCallLambdaUpdate::CCCallLambdaUpdate(QFunction<bool()> condition, QFunction<void()> callable)
    : condition_(condition), callable_(callable) {}

// Starting again brings back the waiting step and the check of the condition.
void CCCallLambdaUpdate::Start(eng::Node* target) {
    eng::Action::Start(target);
    started_ = false;
    done_ = false;
}

void CCCallLambdaUpdate::Step(float dt) {
    if (done_) return;
    // The first step only marks the start, so the condition is asked on the second step at the
    // earliest, even if it already holds. The length of a step plays no part.
    if (!started_) {
        started_ = true;
        return;
    }
    if (!condition_()) return;  // an empty condition answers false
    QFunction<void()> callable = callable_;
    callable_.Clear();
    // Set before the call, so a Step made from inside the callable returns at once.
    done_ = true;
    callable();
}

// --- CCCallLambdaEasingUpdate ---

CCCallLambdaEasingUpdate* CCCallLambdaEasingUpdate::Create(float duration, QFunction<void(float)> function,
                                                           float from, float to) {
    return eng::MakeAtFrameEnd<CCCallLambdaEasingUpdate>(duration, function, from, to);
}

CCCallLambdaEasingUpdate::CCCallLambdaEasingUpdate(float duration, QFunction<void(float)> function,
                                                   float from, float to)
    : eng::TimedAction(duration), function_(function), from_(from), to_(to) {}

void CCCallLambdaEasingUpdate::SetEasingType(EasingCurveType type, float parameter) {
    easingType_ = type;
    easingParameter_ = parameter;
}

// The eased value is not clamped here: from 10 to 20, an eased 0.25 passes 12.5, and a value above
// 1 would pass more than 20.
void CCCallLambdaEasingUpdate::Update(float t) {
    float eased = EasingCurves::EvalWithParameter(t, easingType_, easingParameter_);
    function_(from_ + (to_ - from_) * eased);
}

// --- CCMoveAlongCircleArcPath ---

CCMoveAlongCircleArcPath* CCMoveAlongCircleArcPath::Create(float duration, eng::Vec2 centre, float radius,
                                                           float startAngle, float endAngle) {
    return eng::MakeAtFrameEnd<CCMoveAlongCircleArcPath>(duration, centre, radius, startAngle, endAngle);
}

CCMoveAlongCircleArcPath::CCMoveAlongCircleArcPath(float duration, eng::Vec2 centre, float radius,
                                                   float startAngle, float endAngle)
    : eng::TimedAction(duration),
      centre_(centre),
      radius_(radius),
      startAngle_(startAngle),
      endAngle_(endAngle) {}

void CCMoveAlongCircleArcPath::Update(float t) {
    eng::Node* node = Target();
    if (!node) return;
    // Angles are in degrees, measured from the positive x axis, and the factor is pi / 180. From 0
    // to 90 at t 0.5 the angle is 45, which with radius 100 puts the node about (70.7, 70.7) from
    // the centre. Angles are not wrapped: 350 to 10 sweeps back through 340 degrees.
    float radians = (startAngle_ + (endAngle_ - startAngle_) * t) * 0.017453292f;
    node->SetPosition(centre_ + eng::Vec2(std::cos(radians), std::sin(radians)) * radius_);
}

// --- CCTimedActionOnNode ---

CCTimedActionOnNode::CCTimedActionOnNode(float duration, eng::Node* otherNode)
    : eng::TimedAction(duration), otherNode_(otherNode) {}

// The other node, if given, takes precedence over the node the action runs on. The choice is made
// once, so a different node has to be set before Start.
void CCTimedActionOnNode::Start(eng::Node* target) {
    eng::TimedAction::Start(target);
    subject_ = otherNode_ ? otherNode_.get() : target;
}

// Both references go, so after this Subject() gives null and the Update methods of the subclasses
// return without touching a node.
void CCTimedActionOnNode::Stop() {
    subject_ = nullptr;
    otherNode_ = eng::Held<eng::Node>();
    eng::TimedAction::Stop();
}

// --- CCOpacityTo ---

CCOpacityTo* CCOpacityTo::create(float duration, uint8_t targetOpacity, eng::Node* node) {
    return eng::MakeAtFrameEnd<CCOpacityTo>(duration, targetOpacity, node);
}

CCOpacityTo::CCOpacityTo(float duration, uint8_t targetOpacity, eng::Node* node)
    : CCTimedActionOnNode(duration, node), target_(targetOpacity) {}

void CCOpacityTo::Start(eng::Node* target) {
    CCTimedActionOnNode::Start(target);
    // Read at Start rather than at creation, so the fade begins from whatever opacity the node has
    // by then.
    if (Subject()) start_ = Subject()->Opacity();
}

void CCOpacityTo::Update(float t) {
    if (!Subject()) return;
    float value = static_cast<float>(start_) + (static_cast<float>(target_) - static_cast<float>(start_)) * t;
    // The fraction is cut off, so 255 to 0 at t 0.5 gives 127. The clamp comes before the
    // narrowing: with t 1.1, a fade from 0 to 255 reaches 280, which would wrap to 24 in a byte.
    Subject()->SetOpacity(static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255)));
}

// --- CCTimeMultiplicate ---

CCTimeMultiplicate* CCTimeMultiplicate::Create(eng::Action* action, float factor) {
    return eng::MakeAtFrameEnd<CCTimeMultiplicate>(action, factor);
}

CCTimeMultiplicate::CCTimeMultiplicate(eng::Action* action, float factor)
    : action_(action), factor_(factor) {}

void CCTimeMultiplicate::Start(eng::Node* target) {
    eng::Action::Start(target);
    if (action_) action_->Start(target);
}

// The inner action gets its time only from here. Factor 2 turns a step of 0.1 into 0.2, so it ends
// in half the time; factor 0 holds it still.
void CCTimeMultiplicate::Step(float dt) {
    if (action_ && !action_->Done()) action_->Step(dt * factor_);
}

// With no inner action this counts as done at once, so it cannot hold up whatever waits for it.
bool CCTimeMultiplicate::Done() const {
    return !action_ || action_->Done();
}

void CCTimeMultiplicate::Stop() {
    // An inner action without a target is not running, so it is left alone.
    if (action_ && action_->Target()) action_->Stop();
    eng::Action::Stop();
}

// --- MoveToWithEasing ---

MoveToWithEasing* MoveToWithEasing::create(float duration, eng::Vec2 end) {
    return eng::MakeAtFrameEnd<MoveToWithEasing>(duration, end);
}

MoveToWithEasing::MoveToWithEasing(float duration, eng::Vec2 end)
    : CCTimedActionOnNode(duration, nullptr), end_(end) {}

// Returns the action itself so that settings can be chained onto create.
MoveToWithEasing* MoveToWithEasing::SetEasingType(EasingCurveType type, float parameter) {
    easingType_ = type;
    easingParameter_ = parameter;
    return this;
}

MoveToWithEasing* MoveToWithEasing::WithNode(eng::Node* node) {
    SetOtherNode(node);
    return this;
}

void MoveToWithEasing::Start(eng::Node* target) {
    CCTimedActionOnNode::Start(target);
    if (Subject()) start_ = Subject()->Position();
}

void MoveToWithEasing::Update(float t) {
    if (!Subject()) return;
    // Progress is capped at 1 before easing, so a late step cannot push the curve past its end.
    // The curve's own result is not capped and may carry the node beyond end_ on the way.
    float eased = EasingCurves::EvalWithParameter(std::min(t, 1.0f), easingType_, easingParameter_);
    Subject()->SetPosition(start_ + (end_ - start_) * eased);
}

// --- CCAnimateWithCallback ---

CCAnimateWithCallback* CCAnimateWithCallback::Create(eng::Flipbook* flipbook) {
    return eng::MakeAtFrameEnd<CCAnimateWithCallback>(flipbook);
}

// The stored function is read afresh for each frame, so one replaced during a call takes effect
// from the next frame shown.
void CCAnimateWithCallback::OnFrameShown(int index) {
    // A copy: the function may replace itself or end the action.
    QFunction<void(int)> function = onFrameChanged_;
    function(index);
}
