/*
 * Turns elapsed time into a node's scale, with the effect runner driving the calls. onStart
 * rewinds the clock, each onUpdate spends dt and writes the scale that Value computes, and once
 * the remaining time is negative the runner calls onFinish, which sets the exact target. The start
 * scale is read only in the constructor, so every loop replays from the same scale.
 */
#include "CommonClasses/Ferrox/effects/NodeEffectButtonScale.h"

#include <algorithm>

using MorvickGames::EasingCurves;
using MorvickGames::EasingCurveType;

float NodeEffectButtonScale::PressCurve(float u) {
    return 0.5f * (21.0f * u - 37.0f * u * u + 18.0f * u * u * u);
}

NodeEffectButtonScale::NodeEffectButtonScale(eng::Node* node, float targetScaleX, float targetScaleY,
                                             float duration)
    : INodeEffect(node), targetX_(targetScaleX), targetY_(targetScaleY), duration_(duration) {
    if (node) {
        startX_ = node->ScaleX();
        startY_ = node->ScaleY();
    }
}

void NodeEffectButtonScale::SetEasingType(EasingCurveType type, float parameter) {
    easingType_ = type;
    easingParameter_ = parameter;
}

void NodeEffectButtonScale::onStart() {
    remaining_ = duration_;
    progress_ = 0.0f;
    if (notifier_) notifier_->OnEffectStart(this);
}

float NodeEffectButtonScale::Value(float from, float to) const {
    if (easingType_ == MorvickGames::EASING_PRESS_CURVE) {
        // The last update leaves the remaining time negative, so the clamp holds the curve at its
        // end; a zero duration goes straight there. With duration 0.2 and 0.15 remaining, t is
        // 0.75 and PressCurve(0.25) is about 1.61, so a move from 1.0 to 0.9 gives about 0.84.
        float t = duration_ > 0.0f ? std::clamp(remaining_ / duration_, 0.0f, 1.0f) : 0.0f;
        return from + (to - from) * PressCurve(1.0f - t);
    }
    return from + (to - from) * EasingCurves::EvalWithParameter(progress_, easingType_, easingParameter_);
}

void NodeEffectButtonScale::onUpdate(float dt) {
    remaining_ -= dt;
    if (easingType_ != MorvickGames::EASING_PRESS_CURVE) {
        float step = duration_ > 0.0f ? dt / duration_ : 1.0f;
        progress_ = std::clamp(progress_ + step, 0.0f, 1.0f);
    }
    eng::Node* node = GetNode();
    if (!node) return;
    if (uniform_) {
        node->SetScale(Value(startX_, targetX_));
    } else {
        node->SetScale(Value(startX_, targetX_), Value(startY_, targetY_));
    }
}

void NodeEffectButtonScale::onFinish() {
    if (eng::Node* node = GetNode()) {
        if (uniform_) {
            node->SetScale(targetX_);
        } else {
            node->SetScale(targetX_, targetY_);
        }
    }
    // The notifier may destroy the node: nothing below touches it.
    if (notifier_) notifier_->OnEffectFinish(this);
    RunOnFinishedIfLastLoop();
}

IGameEffect* NodeEffectButtonScale::clone() const {
    auto* copy = new NodeEffectButtonScale(GetNode(), targetX_, targetY_, duration_);
    // The constructor has just read the node's present scale, which may be mid-animation, so the
    // original start is put back.
    copy->startX_ = startX_;
    copy->startY_ = startY_;
    copy->SetEasingType(easingType_, easingParameter_);
    copy->SetUniform(uniform_);
    copy->SetNotifier(notifier_);
    copy->SetLoopCount(loopCount_);
    copy->SetTag(tag_);
    copy->onFinished_ = onFinished_;
    return copy;
}
