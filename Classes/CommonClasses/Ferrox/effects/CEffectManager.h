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

#include "IGameEffect.h"
#include "eng/node.h"

class CEffectManager {
public:
    // Created on first use and never destroyed, so that nodes destroyed late in the
    // process can still remove their effects.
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

    // Destroys every effect, the last first, finishing each first when `finish` is true.
    // Called while updating, the effects are removed instead and destroyed at the next
    // update, so that the effect being advanced stays alive.
    void clearAllEffects(bool finish);

    // How many effects the runner holds (running, newly added, or waiting to be destroyed).
    std::size_t EffectCount() const { return m_active.size() + m_newlyAdded.size(); }
    bool IsUpdating() const { return m_updating; }

private:
    void DestroyQueuedForRemoval();

    std::vector<IGameEffect*> m_active;
    std::vector<IGameEffect*> m_newlyAdded;
    std::vector<IGameEffect*> m_toRemove;
    std::vector<IGameEffect*> m_scratch;
    bool m_updating = false;
};
