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
    if (m_called) return;
    if (std::fabs(t - 1.0f) > std::numeric_limits<float>::epsilon()) return;
    // Taken out first: the callable may stop this action or destroy its node.
    QFunction<void()> callable = m_callable;
    m_callable.Clear();
    m_called = true;
    callable();
}

// --- CCCallLambdaInstant ---

CCCallLambdaInstant* CCCallLambdaInstant::Create(QFunction<void()> callable, bool clearAfterCall) {
    return eng::MakeAtFrameEnd<CCCallLambdaInstant>(callable, clearAfterCall);
}

CCCallLambdaInstant::CCCallLambdaInstant(QFunction<void()> callable, bool clearAfterCall)
    : eng::TimedAction(0.0f), m_callable(callable), m_clearAfterCall(clearAfterCall) {}

void CCCallLambdaInstant::Update(float t) {
    QFunction<void()> callable = m_callable;
    if (m_clearAfterCall) m_callable.Clear();
    callable();
}

// --- CCCallLambdaUpdate ---

CCCallLambdaUpdate* CCCallLambdaUpdate::Create(QFunction<bool()> condition, QFunction<void()> callable) {
    return eng::MakeAtFrameEnd<CCCallLambdaUpdate>(condition, callable);
}

CCCallLambdaUpdate::CCCallLambdaUpdate(QFunction<bool()> condition, QFunction<void()> callable)
    : m_condition(condition), m_callable(callable) {}

void CCCallLambdaUpdate::Start(eng::Node* target) {
    eng::Action::Start(target);
    m_started = false;
    m_done = false;
}

void CCCallLambdaUpdate::Step(float dt) {
    if (m_done) return;
    if (!m_started) {
        m_started = true;
        return;
    }
    if (!m_condition()) return;  // an empty condition answers false
    QFunction<void()> callable = m_callable;
    m_callable.Clear();
    m_done = true;
    callable();
}

// --- CCCallLambdaEasingUpdate ---

CCCallLambdaEasingUpdate* CCCallLambdaEasingUpdate::Create(float duration, QFunction<void(float)> function,
                                                           float from, float to) {
    return eng::MakeAtFrameEnd<CCCallLambdaEasingUpdate>(duration, function, from, to);
}

CCCallLambdaEasingUpdate::CCCallLambdaEasingUpdate(float duration, QFunction<void(float)> function,
                                                   float from, float to)
    : eng::TimedAction(duration), m_function(function), m_from(from), m_to(to) {}

void CCCallLambdaEasingUpdate::SetEasingType(EasingCurveType type, float parameter) {
    m_easingType = type;
    m_easingParameter = parameter;
}

void CCCallLambdaEasingUpdate::Update(float t) {
    float eased = EasingCurves::EvalWithParameter(t, m_easingType, m_easingParameter);
    m_function(m_from + (m_to - m_from) * eased);
}

// --- CCMoveAlongCircleArcPath ---

CCMoveAlongCircleArcPath* CCMoveAlongCircleArcPath::Create(float duration, eng::Vec2 centre, float radius,
                                                           float startAngle, float endAngle) {
    return eng::MakeAtFrameEnd<CCMoveAlongCircleArcPath>(duration, centre, radius, startAngle, endAngle);
}

CCMoveAlongCircleArcPath::CCMoveAlongCircleArcPath(float duration, eng::Vec2 centre, float radius,
                                                   float startAngle, float endAngle)
    : eng::TimedAction(duration),
      m_centre(centre),
      m_radius(radius),
      m_startAngle(startAngle),
      m_endAngle(endAngle) {}

void CCMoveAlongCircleArcPath::Update(float t) {
    eng::Node* node = Target();
    if (!node) return;
    float radians = (m_startAngle + (m_endAngle - m_startAngle) * t) * 0.017453292f;
    node->SetPosition(m_centre + eng::Vec2(std::cos(radians), std::sin(radians)) * m_radius);
}

// --- CCTimedActionOnNode ---

CCTimedActionOnNode::CCTimedActionOnNode(float duration, eng::Node* otherNode)
    : eng::TimedAction(duration), m_otherNode(otherNode) {}

void CCTimedActionOnNode::Start(eng::Node* target) {
    eng::TimedAction::Start(target);
    m_subject = m_otherNode ? m_otherNode.get() : target;
}

void CCTimedActionOnNode::Stop() {
    m_subject = nullptr;
    m_otherNode = eng::Held<eng::Node>();
    eng::TimedAction::Stop();
}

// --- CCOpacityTo ---

CCOpacityTo* CCOpacityTo::create(float duration, uint8_t targetOpacity, eng::Node* node) {
    return eng::MakeAtFrameEnd<CCOpacityTo>(duration, targetOpacity, node);
}

CCOpacityTo::CCOpacityTo(float duration, uint8_t targetOpacity, eng::Node* node)
    : CCTimedActionOnNode(duration, node), m_target(targetOpacity) {}

void CCOpacityTo::Start(eng::Node* target) {
    CCTimedActionOnNode::Start(target);
    if (Subject()) m_start = Subject()->Opacity();
}

void CCOpacityTo::Update(float t) {
    if (!Subject()) return;
    float value =
        static_cast<float>(m_start) + (static_cast<float>(m_target) - static_cast<float>(m_start)) * t;
    Subject()->SetOpacity(static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255)));
}

// --- CCTimeMultiplicate ---

CCTimeMultiplicate* CCTimeMultiplicate::Create(eng::Action* action, float factor) {
    return eng::MakeAtFrameEnd<CCTimeMultiplicate>(action, factor);
}

CCTimeMultiplicate::CCTimeMultiplicate(eng::Action* action, float factor)
    : m_action(action), m_factor(factor) {}

void CCTimeMultiplicate::Start(eng::Node* target) {
    eng::Action::Start(target);
    if (m_action) m_action->Start(target);
}

void CCTimeMultiplicate::Step(float dt) {
    if (m_action && !m_action->Done()) m_action->Step(dt * m_factor);
}

bool CCTimeMultiplicate::Done() const {
    return !m_action || m_action->Done();
}

void CCTimeMultiplicate::Stop() {
    if (m_action && m_action->Target()) m_action->Stop();
    eng::Action::Stop();
}

// --- MoveToWithEasing ---

MoveToWithEasing* MoveToWithEasing::create(float duration, eng::Vec2 end) {
    return eng::MakeAtFrameEnd<MoveToWithEasing>(duration, end);
}

MoveToWithEasing::MoveToWithEasing(float duration, eng::Vec2 end)
    : CCTimedActionOnNode(duration, nullptr), m_end(end) {}

MoveToWithEasing* MoveToWithEasing::SetEasingType(EasingCurveType type, float parameter) {
    m_easingType = type;
    m_easingParameter = parameter;
    return this;
}

MoveToWithEasing* MoveToWithEasing::WithNode(eng::Node* node) {
    SetOtherNode(node);
    return this;
}

void MoveToWithEasing::Start(eng::Node* target) {
    CCTimedActionOnNode::Start(target);
    if (Subject()) m_start = Subject()->Position();
}

void MoveToWithEasing::Update(float t) {
    if (!Subject()) return;
    float eased = EasingCurves::EvalWithParameter(std::min(t, 1.0f), m_easingType, m_easingParameter);
    Subject()->SetPosition(m_start + (m_end - m_start) * eased);
}

// --- CCAnimateWithCallback ---

CCAnimateWithCallback* CCAnimateWithCallback::Create(eng::Flipbook* flipbook) {
    return eng::MakeAtFrameEnd<CCAnimateWithCallback>(flipbook);
}

void CCAnimateWithCallback::OnFrameShown(int index) {
    // A copy: the function may replace itself or end the action.
    QFunction<void(int)> function = m_onFrameChanged;
    function(index);
}
