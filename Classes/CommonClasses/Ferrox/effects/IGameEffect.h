// Small timed effects that the effect runner (CEffectManager.h) advances once per frame:
// IGameEffect (the base with its loop count, pause and removal flags), INodeEffect (an
// effect that changes one node) and IGameEffectNotifier (how an effect tells its owner
// that it started or finished; the buttons implement it).
//
// An effect does not hold its node: whoever starts effects on a node removes them before
// the node dies (the buttons do it in their destructor).
// Depends on eng/node.h and Ferrox/QFunction.h.
#pragma once

#include <cstdint>

#include "CommonClasses/Ferrox/QFunction.h"
#include "eng/node.h"

class IGameEffect;

class IGameEffectNotifier {
public:
    virtual ~IGameEffectNotifier() = default;
    virtual void OnEffectStart(IGameEffect* effect) = 0;
    virtual void OnEffectFinish(IGameEffect* effect) = 0;
};

class IGameEffect {
public:
    static constexpr int32_t kLoopForever = -1;

    IGameEffect() = default;
    virtual ~IGameEffect() = default;
    IGameEffect(const IGameEffect&) = default;
    IGameEffect& operator=(const IGameEffect&) = delete;

    // Called when the runner takes the effect and at the start of every further loop.
    virtual void onStart() {}
    // Called when the effect completes, or when it is removed with finishing.
    virtual void onFinish() {}
    // Called when the effect is removed, before the runner destroys it.
    virtual void OnBeforeDestroy() {}
    virtual void onUpdate(float dt) = 0;
    virtual bool isComplete() const = 0;
    // A fresh copy with the same settings, not yet started.
    virtual IGameEffect* clone() const = 0;

    eng::Node* GetTarget() const { return target_; }
    void SetTarget(eng::Node* target) { target_ = target; }

    // Runs once, when the effect finishes with no loop left.
    void SetOnFinished(QFunction<void()> callback) { onFinished_ = callback; }
    IGameEffectNotifier* GetNotifier() const { return notifier_; }
    void SetNotifier(IGameEffectNotifier* notifier) { notifier_ = notifier; }

    bool IsPaused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    // 1 plays once; n plays n times; kLoopForever never ends by itself.
    int32_t GetLoopCount() const { return loopCount_; }
    void SetLoopCount(int32_t loops) { loopCount_ = loops; }
    bool IsFinishing() const { return finishing_; }
    void SetFinishing(bool finishing) { finishing_ = finishing; }
    bool IsRemoved() const { return removed_; }
    void SetRemoved(bool removed) { removed_ = removed; }
    int32_t GetTag() const { return tag_; }
    void SetTag(int32_t tag) { tag_ = tag; }

protected:
    // Runs the on-finished callback when no loop is left, and only once.
    void RunOnFinishedIfLastLoop();

    eng::Node* target_ = nullptr;
    QFunction<void()> onFinished_;
    IGameEffectNotifier* notifier_ = nullptr;
    bool paused_ = false;
    int32_t loopCount_ = 1;
    bool finishing_ = false;
    bool removed_ = false;
    int32_t tag_ = 0;
};

// An effect on one node, given when the effect is made.
class INodeEffect : public IGameEffect {
public:
    explicit INodeEffect(eng::Node* node) { target_ = node; }
    eng::Node* GetNode() const { return target_; }
};
