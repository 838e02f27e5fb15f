// The framework's own actions on the engine's action system (eng/action.h): delayed and
// conditional calls of a QFunction, eased values, moves along a circle arc or an eased
// path, an opacity change of another node, a time-scaled wrapper, and a frame animation
// that reports each frame it shows.
//
// CCCallLambda is the one the screens use everywhere: it calls its callable once its
// duration has elapsed. The engine reports t = 0 on an action's first step, so a 0.01 s
// delay calls on the second frame after it was run. If the node it runs on is destroyed
// (or cleaned up) first, the callable is never called.
//
//     node->RunAction(CCCallLambda::Create(0.01f, [this] { ... }));
//
// Every Create hands the creation reference to the frame-end release, like the engine's.
// Depends on eng/action.h, eng/flipbook.h, eng/node.h, Ferrox/QFunction.h,
// Ferrox/EasingCurves.h.
#pragma once

#include <cstdint>

#include "CommonClasses/Ferrox/EasingCurves.h"
#include "CommonClasses/Ferrox/QFunction.h"
#include "eng/action.h"
#include "eng/flipbook.h"
#include "eng/geometry.h"
#include "eng/node.h"
#include "eng/object.h"

// Calls the callable once, on the step at which the elapsed fraction reaches 1.
class CCCallLambda : public eng::TimedAction {
public:
    static CCCallLambda* Create(float duration, QFunction<void()> callable);
    explicit CCCallLambda(float duration);

    void SetCallable(QFunction<void()> callable) { callable_ = callable; }
    bool WasCalled() const { return called_; }
    void Update(float t) override;

private:
    QFunction<void()> callable_;
    bool called_ = false;
};

// An instant action: calls the callable when run; with clear-after-call (the default)
// it forgets the callable afterwards, so running the action again calls nothing.
class CCCallLambdaInstant : public eng::TimedAction {
public:
    static CCCallLambdaInstant* Create(QFunction<void()> callable, bool clearAfterCall = true);
    CCCallLambdaInstant(QFunction<void()> callable, bool clearAfterCall);

    void Update(float t) override;

private:
    QFunction<void()> callable_;
    bool clearAfterCall_;
};

// Open-ended: waits until the condition holds (an absent condition never does), then
// calls the callable once and is done. The first step only marks the start.
class CCCallLambdaUpdate : public eng::Action {
public:
    static CCCallLambdaUpdate* Create(QFunction<bool()> condition, QFunction<void()> callable);
    CCCallLambdaUpdate(QFunction<bool()> condition, QFunction<void()> callable);

    void Start(eng::Node* target) override;
    void Step(float dt) override;
    bool Done() const override { return done_; }

private:
    QFunction<bool()> condition_;
    QFunction<void()> callable_;
    bool started_ = false;
    bool done_ = false;
};

// Calls the function with the value eased from `from` to `to` at each step.
class CCCallLambdaEasingUpdate : public eng::TimedAction {
public:
    static CCCallLambdaEasingUpdate* Create(float duration, QFunction<void(float)> function, float from,
                                            float to);
    CCCallLambdaEasingUpdate(float duration, QFunction<void(float)> function, float from, float to);

    // Linear until set; `parameter`, when not 0, is the overshoot of the back curves.
    void SetEasingType(MorvickGames::EasingCurveType type, float parameter);
    void Update(float t) override;

private:
    QFunction<void(float)> function_;
    float from_;
    float to_;
    MorvickGames::EasingCurveType easingType_ = MorvickGames::EASING_LINEAR;
    float easingParameter_ = 0.0f;
};

// Moves the node along an arc of a circle, angles in degrees, counter-clockwise from
// the positive x axis for increasing angles.
class CCMoveAlongCircleArcPath : public eng::TimedAction {
public:
    static CCMoveAlongCircleArcPath* Create(float duration, eng::Vec2 centre, float radius, float startAngle,
                                            float endAngle);
    CCMoveAlongCircleArcPath(float duration, eng::Vec2 centre, float radius, float startAngle,
                             float endAngle);

    void Update(float t) override;

private:
    eng::Vec2 centre_;
    float radius_;
    float startAngle_;
    float endAngle_;
};

// A timed action that changes another node than the one it runs on, when one is named,
// or else the node it runs on. A named node is held until the action stops.
class CCTimedActionOnNode : public eng::TimedAction {
public:
    void Start(eng::Node* target) override;
    void Stop() override;

protected:
    CCTimedActionOnNode(float duration, eng::Node* otherNode);
    void SetOtherNode(eng::Node* node) { otherNode_ = eng::Held<eng::Node>(node); }
    // The node to change; null before the start and after the stop.
    eng::Node* Subject() const { return subject_; }

private:
    eng::Held<eng::Node> otherNode_;
    eng::Node* subject_ = nullptr;
};

// Fades a node (the given one, or the node it runs on) from its opacity at the start to
// a target.
class CCOpacityTo : public CCTimedActionOnNode {
public:
    static CCOpacityTo* create(float duration, uint8_t targetOpacity, eng::Node* node);
    CCOpacityTo(float duration, uint8_t targetOpacity, eng::Node* node);

    void Start(eng::Node* target) override;
    void Update(float t) override;

private:
    uint8_t target_;
    uint8_t start_ = 255;
};

// Runs another action on the same node with its time multiplied by a factor (2 plays
// it twice as fast); done when the wrapped action is done. Holds the wrapped action.
class CCTimeMultiplicate : public eng::Action {
public:
    static CCTimeMultiplicate* Create(eng::Action* action, float factor);
    CCTimeMultiplicate(eng::Action* action, float factor);

    void SetTimeMultiplication(float factor) { factor_ = factor; }
    float GetTimeMultiplication() const { return factor_; }
    void Start(eng::Node* target) override;
    void Step(float dt) override;
    bool Done() const override;
    void Stop() override;

private:
    eng::Held<eng::Action> action_;
    float factor_;
};

// Moves a node (the one it runs on, or the one named with WithNode) from where it is at
// the start to an end position along an easing curve.
class MoveToWithEasing : public CCTimedActionOnNode {
public:
    static MoveToWithEasing* create(float duration, eng::Vec2 end);
    MoveToWithEasing(float duration, eng::Vec2 end);

    // Linear until set; `parameter`, when not 0, is the overshoot of the back curves.
    MoveToWithEasing* SetEasingType(MorvickGames::EasingCurveType type, float parameter);
    // Moves `node` instead of the node the action runs on.
    MoveToWithEasing* WithNode(eng::Node* node);

    void Start(eng::Node* target) override;
    void Update(float t) override;

private:
    eng::Vec2 end_;
    eng::Vec2 start_;
    MorvickGames::EasingCurveType easingType_ = MorvickGames::EASING_LINEAR;
    float easingParameter_ = 0.0f;
};

// Plays a flipbook on the sprite it runs on, as the engine's PlayFlipbook does, and
// calls the function with the index (in the flipbook's list) of each frame as it comes
// on: the first frame on the action's first step, each later one on the step at which
// its time has come. A frame skipped by a long step is not reported; the function may
// stop the action or remove its sprite.
class CCAnimateWithCallback : public eng::PlayFlipbook {
public:
    static CCAnimateWithCallback* Create(eng::Flipbook* flipbook);
    explicit CCAnimateWithCallback(eng::Flipbook* flipbook) : eng::PlayFlipbook(flipbook) {}

    void SetOnFrameChanged(QFunction<void(int)> function) { onFrameChanged_ = function; }

protected:
    void OnFrameShown(int index) override;

private:
    QFunction<void(int)> onFrameChanged_;
};
