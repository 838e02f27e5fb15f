// Actions: changes that run on a node over time, advanced once per frame by the runtime
// (after the frame handlers) while the node is in the running scene and not paused.
//
// Action is the open-ended base (Step until Done). TimedAction has a duration and is
// told the elapsed fraction t: its first step reports t = 0 whatever the frame time, each
// later step reports the elapsed time over the duration, clamped to 1, and the step that
// reports 1 is its last. So a 0.01 s action finishes on the second frame it is stepped
// and a 1.5 s one on the first frame at which 1.5 s have elapsed. A duration of 0 makes
// an instant action: its first step reports 1.
//
// The runtime keeps one reference to every running action and drops it when the action
// is done or stopped; a node that is destroyed or cleaned up stops its actions first.
// Depends on object.h, geometry.h, node.h.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "eng/geometry.h"
#include "eng/node.h"
#include "eng/object.h"

namespace eng {

class Action : public Object {
public:
    static constexpr int kNoTag = -1;

    // Called when the action is run on `target` (and by a sequence when it reaches it).
    virtual void Start(Node* target);
    virtual void Step(float dt) = 0;
    virtual bool Done() const = 0;
    // Called when the action is done or stopped; the target is forgotten.
    virtual void Stop();

    Node* Target() const { return target_; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

private:
    Node* target_ = nullptr;
    int tag_ = kNoTag;
};

class TimedAction : public Action {
public:
    explicit TimedAction(float duration);

    float Duration() const { return duration_; }
    void SetDuration(float duration) { duration_ = duration; }
    double Elapsed() const { return elapsed_; }

    void Start(Node* target) override;
    void Step(float dt) override;
    bool Done() const override;
    // The elapsed fraction, 0 to 1. Subclasses do their work here.
    virtual void Update(float t) = 0;

private:
    float duration_;
    double elapsed_ = 0.0;  // double: 90 steps of 1/60 s must add up to 1.5 s exactly enough
    bool firstStep_ = true;
    bool finished_ = false;
};

// Runs timed actions one after the other as one timed action of their total duration;
// each child is told the fraction of its own part of the time.
class Sequence : public TimedAction {
public:
    explicit Sequence(std::vector<TimedAction*> actions);  // retains each
    ~Sequence() override;
    static Sequence* Create(std::initializer_list<TimedAction*> actions);

    void Start(Node* target) override;
    void Stop() override;
    void Update(float t) override;

private:
    struct Part {
        TimedAction* action;
        float begin;
        bool started;
        bool finished;
    };
    std::vector<Part> parts_;
};

class Delay : public TimedAction {
public:
    using TimedAction::TimedAction;
    static Delay* Create(float duration);
    void Update(float) override {}
};

class MoveTo : public TimedAction {
public:
    MoveTo(float duration, Vec2 end);
    static MoveTo* Create(float duration, Vec2 end);
    void Start(Node* target) override;
    void Update(float t) override;

private:
    Vec2 start_;
    Vec2 end_;
};

class FadeTo : public TimedAction {
public:
    FadeTo(float duration, uint8_t opacity);
    static FadeTo* Create(float duration, uint8_t opacity);
    void Start(Node* target) override;
    void Update(float t) override;

private:
    uint8_t start_ = 255;
    uint8_t end_;
};

// An instant action that calls a function with the node it runs on, once.
class CallNode : public TimedAction {
public:
    explicit CallNode(std::function<void(Node*)> fn);
    static CallNode* Create(std::function<void(Node*)> fn);
    void Update(float t) override;

private:
    std::function<void(Node*)> fn_;
    bool called_ = false;
};

// Base of the easing wrappers: runs `inner` over its own duration with the fraction
// bent by Ease().
class EaseAction : public TimedAction {
public:
    explicit EaseAction(TimedAction* inner);  // retains it
    ~EaseAction() override;
    void Start(Node* target) override;
    void Stop() override;
    void Update(float t) override;
    virtual float Ease(float t) const = 0;
    TimedAction* Inner() const { return inner_; }

private:
    TimedAction* inner_;
};

// 1 − 2^(−10 t), exactly 1 at t = 1.
class EaseExpoOut : public EaseAction {
public:
    using EaseAction::EaseAction;
    static EaseExpoOut* Create(TimedAction* inner);
    float Ease(float t) const override;
};

// t^(1 / rate).
class EaseOutRate : public EaseAction {
public:
    EaseOutRate(TimedAction* inner, float rate);
    static EaseOutRate* Create(TimedAction* inner, float rate);
    float Ease(float t) const override;

private:
    float rate_;
};

}  // namespace eng
