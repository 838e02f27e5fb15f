// GlobalUpdater: the game's first per-frame handler. It runs ahead of every screen
// (engine priority -100, where ordinary handlers run at 0) and, in this order, counts
// the frame in TotalTimeCounter, advances the running button effects (CEffectManager)
// and notifies the bus's per-frame event, keyed by this type and carrying dt:
//   EventLocator::Inst()->RegisterCallback<GlobalUpdater, float>(owner, &Owner::OnTick);
// A process-wide engine object, created on first use and never destroyed.
// Depends on eng/runtime.h, eng/object.h, TotalTimeCounter, CEffectManager, EventLocator.
#pragma once

#include "eng/object.h"
#include "eng/runtime.h"

class GlobalUpdater : public eng::Object {
public:
    static constexpr int kPriority = -100;

    // The first call registers the per-frame handler with the engine, not paused.
    static GlobalUpdater* Inst();

    // One frame's work; the engine calls it through the handler.
    void update(float dt);

    // Registers the handler again: eng::Runtime::Reset drops every handler, so tests
    // that reset the engine call this afterwards. Never leaves two handlers behind.
    void Reinstall();

    eng::Runtime::HandlerId GetHandlerId() const { return m_handler; }

private:
    GlobalUpdater() = default;

    eng::Runtime::HandlerId m_handler = 0;
};
