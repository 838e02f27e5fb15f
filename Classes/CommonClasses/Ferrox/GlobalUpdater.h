// GlobalUpdater: the game's first per-frame handler. It runs ahead of every screen
// (engine priority -100, where ordinary handlers run at 0) and, in this order, sizes the
// virtual screen again after the frame changed shape and says so on the bus
// (Event_ScreenShapeChanged), counts the frame in TotalTimeCounter, advances the running button effects
// (CEffectManager) and notifies the bus's per-frame event, keyed by this type and carrying dt:
//   EventLocator::Inst()->RegisterCallback<GlobalUpdater, float>(owner, &Owner::OnTick);
// A process-wide engine object kept by the process's home (ProcessHome): it registers its
// handler when it is made and removes it when the home takes it down.
// Depends on eng/runtime.h, eng/object.h, ScreenViewHelper, TotalTimeCounter, CEffectManager,
// EventLocator.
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

    eng::Runtime::HandlerId GetHandlerId() const { return handler_; }

private:
    friend class ProcessHome;  // makes the one instance
    GlobalUpdater();
    ~GlobalUpdater() override;

    eng::Runtime::HandlerId handler_ = 0;
};
