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

    eng::Node* GetTarget() const { return m_target; }
    void SetTarget(eng::Node* target) { m_target = target; }

    // Runs once, when the effect finishes with no loop left.
    void SetOnFinished(QFunction<void()> callback) { m_onFinished = callback; }
    IGameEffectNotifier* GetNotifier() const { return m_notifier; }
    void SetNotifier(IGameEffectNotifier* notifier) { m_notifier = notifier; }

    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    // 1 plays once; n plays n times; kLoopForever never ends by itself.
    int32_t GetLoopCount() const { return m_loopCount; }
    void SetLoopCount(int32_t loops) { m_loopCount = loops; }
    bool IsFinishing() const { return m_finishing; }
    void SetFinishing(bool finishing) { m_finishing = finishing; }
    bool IsRemoved() const { return m_removed; }
    void SetRemoved(bool removed) { m_removed = removed; }
    int32_t GetTag() const { return m_tag; }
    void SetTag(int32_t tag) { m_tag = tag; }

protected:
    // Runs the on-finished callback when no loop is left, and only once.
    void RunOnFinishedIfLastLoop();

    eng::Node* m_target = nullptr;
    QFunction<void()> m_onFinished;
    IGameEffectNotifier* m_notifier = nullptr;
    bool m_paused = false;
    int32_t m_loopCount = 1;
    bool m_finishing = false;
    bool m_removed = false;
    int32_t m_tag = 0;
};

// An effect on one node, given when the effect is made.
class INodeEffect : public IGameEffect {
public:
    explicit INodeEffect(eng::Node* node) { m_target = node; }
    eng::Node* GetNode() const { return m_target; }
};
