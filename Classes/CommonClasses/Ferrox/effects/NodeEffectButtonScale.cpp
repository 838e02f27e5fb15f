#include "CommonClasses/Ferrox/effects/NodeEffectButtonScale.h"

#include <algorithm>

using MorvickGames::EasingCurves;
using MorvickGames::EasingCurveType;

float NodeEffectButtonScale::PressCurve(float u) {
    return 0.5f * (21.0f * u - 37.0f * u * u + 18.0f * u * u * u);
}

NodeEffectButtonScale::NodeEffectButtonScale(eng::Node* node, float targetScaleX, float targetScaleY,
                                             float duration)
    : INodeEffect(node), m_targetX(targetScaleX), m_targetY(targetScaleY), m_duration(duration) {
    if (node) {
        m_startX = node->ScaleX();
        m_startY = node->ScaleY();
    }
}

void NodeEffectButtonScale::SetEasingType(EasingCurveType type, float parameter) {
    m_easingType = type;
    m_easingParameter = parameter;
}

void NodeEffectButtonScale::onStart() {
    m_remaining = m_duration;
    m_progress = 0.0f;
    if (m_notifier) m_notifier->OnEffectStart(this);
}

float NodeEffectButtonScale::Value(float from, float to) const {
    if (m_easingType == MorvickGames::EASING_PRESS_CURVE) {
        float t = m_duration > 0.0f ? std::clamp(m_remaining / m_duration, 0.0f, 1.0f) : 0.0f;
        return from + (to - from) * PressCurve(1.0f - t);
    }
    return from + (to - from) * EasingCurves::EvalWithParameter(m_progress, m_easingType, m_easingParameter);
}

void NodeEffectButtonScale::onUpdate(float dt) {
    m_remaining -= dt;
    if (m_easingType != MorvickGames::EASING_PRESS_CURVE) {
        float step = m_duration > 0.0f ? dt / m_duration : 1.0f;
        m_progress = std::clamp(m_progress + step, 0.0f, 1.0f);
    }
    eng::Node* node = GetNode();
    if (!node) return;
    if (m_uniform) {
        node->SetScale(Value(m_startX, m_targetX));
    } else {
        node->SetScale(Value(m_startX, m_targetX), Value(m_startY, m_targetY));
    }
}

void NodeEffectButtonScale::onFinish() {
    if (eng::Node* node = GetNode()) {
        if (m_uniform) {
            node->SetScale(m_targetX);
        } else {
            node->SetScale(m_targetX, m_targetY);
        }
    }
    // The notifier may destroy the node: nothing below touches it.
    if (m_notifier) m_notifier->OnEffectFinish(this);
    RunOnFinishedIfLastLoop();
}

IGameEffect* NodeEffectButtonScale::clone() const {
    auto* copy = new NodeEffectButtonScale(GetNode(), m_targetX, m_targetY, m_duration);
    copy->m_startX = m_startX;
    copy->m_startY = m_startY;
    copy->SetEasingType(m_easingType, m_easingParameter);
    copy->SetUniform(m_uniform);
    copy->SetNotifier(m_notifier);
    copy->SetLoopCount(m_loopCount);
    copy->SetTag(m_tag);
    copy->m_onFinished = m_onFinished;
    return copy;
}
