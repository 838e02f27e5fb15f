// The process-wide runner of effects (IGameEffect.h): it owns every effect handed to it,
// advances them once per frame from the game's per-frame handler, restarts looping ones
// and destroys the finished ones. The buttons' press and release animations run here.
//
// Effects added or removed while the runner is updating take effect through its
// newly-added and removal lists: an effect added during an update is first advanced at
// the next update, and one removed during an update is destroyed at the next update.
// Depends on IGameEffect.h and eng/node.h. Main thread only.
#pragma once

#include <vector>

#include "CommonClasses/Ferrox/effects/IGameEffect.h"
#include "eng/node.h"

class CEffectManager {
public:
    // The one runner, kept by the process's home (ProcessHome). A node destroyed after
    // the home was taken down finds a fresh, empty runner.
    static CEffectManager* Inst();

    CEffectManager() = default;
    ~CEffectManager();
    CEffectManager(const CEffectManager&) = delete;
    CEffectManager& operator=(const CEffectManager&) = delete;

    // Takes ownership of `effect`, sets its target to `node`, starts it (onStart) and
    // queues it to run from the next update on. Returns the effect; null when none given.
    IGameEffect* addGameEffect(eng::Node* node, IGameEffect* effect);

    // Advances every running effect by dt (see the .cpp for the order of the steps).
    void update(float dt);

    // An effect that has not run yet is destroyed at once, without any callback.
    // A running one is told OnBeforeDestroy, finished first when `finish` is true, and
    // destroyed at the next update; it is never advanced again.
    void RemoveEffect(IGameEffect* effect, bool finish);
    void RemoveEffectsWithParent(eng::Node* node, bool finish);
    // A paused effect is not advanced (it may still complete and be finished).
    void PauseEffectsWithParent(eng::Node* node);
    void ResumeEffectsWithParent(eng::Node* node);

    // Destroys every effect: those that never ran at once, without callbacks; the running
    // ones as RemoveEffect does (the last first, finished first when `finish` is true),
    // destroyed at once, or at the next update when called while updating so that the
    // effect being advanced stays alive.
    void clearAllEffects(bool finish);

    // Whether the runner still runs or is about to run `effect` (not removed, not
    // destroyed). Only compares the pointer, so it is safe on a destroyed effect.
    bool Holds(const IGameEffect* effect) const;
    // How many effects the runner holds, those waiting to be destroyed included.
    std::size_t EffectCount() const { return active_.size() + newlyAdded_.size(); }
    bool IsUpdating() const { return updating_; }

private:
    void DestroyQueuedForRemoval();
    // The effects of `node` in both lists, in order.
    std::vector<IGameEffect*> EffectsOf(const eng::Node* node) const;

    std::vector<IGameEffect*> active_;
    std::vector<IGameEffect*> newlyAdded_;
    std::vector<IGameEffect*> toRemove_;
    bool updating_ = false;
};
