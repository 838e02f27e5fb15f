// NodeEffectButtonScale: the buttons' press and release animation. It moves a node's
// scale from where it is when the effect is made to a target over a duration, along the
// press curve or along an easing curve of EasingCurves.h.
//
// The press curve, with u the elapsed fraction of the duration, is
// 0.5 * (21u - 37u^2 + 18u^3): it leaves at once, overshoots to about 1.82 of the way
// near u = 0.4, swings back just under 1 near u = 0.97 and ends on 1. That overshoot is
// what makes a pressed button dip below its pressed size and spring past its normal one.
// Depends on IGameEffect.h, Ferrox/EasingCurves.h, eng/node.h.
#pragma once

#include "CommonClasses/Ferrox/EasingCurves.h"
#include "CommonClasses/Ferrox/effects/IGameEffect.h"
#include "eng/node.h"

class NodeEffectButtonScale : public INodeEffect {
public:
    // The press curve's share of the way at u (0 at 0, 1 at 1).
    static float PressCurve(float u);

    // Starts from the node's current scale.
    NodeEffectButtonScale(eng::Node* node, float targetScaleX, float targetScaleY, float duration);

    // -1 (the default) selects the press curve; `parameter`, when not 0, is the
    // overshoot for the other curves.
    void SetEasingType(MorvickGames::EasingCurveType type, float parameter);
    // One scale for both axes (from and to taken from x).
    void SetUniform(bool uniform) { uniform_ = uniform; }

    void onStart() override;
    void onUpdate(float dt) override;
    bool isComplete() const override { return remaining_ < 0.0f; }
    // Puts the target scale exactly, tells the notifier, and on the last loop runs the
    // on-finished callback.
    void onFinish() override;
    IGameEffect* clone() const override;

    float GetRemaining() const { return remaining_; }
    float GetDuration() const { return duration_; }
    float GetProgress() const { return progress_; }

private:
    // The scale between `from` and `to` at the current time.
    float Value(float from, float to) const;

    float remaining_ = 0.0f;
    float startX_ = 1.0f;
    float startY_ = 1.0f;
    float targetX_ = 1.0f;
    float targetY_ = 1.0f;
    float duration_ = 0.0f;
    MorvickGames::EasingCurveType easingType_ = MorvickGames::EASING_PRESS_CURVE;
    float easingParameter_ = 0.0f;
    float progress_ = 0.0f;
    bool uniform_ = false;
};
