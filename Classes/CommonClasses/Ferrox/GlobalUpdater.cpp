#include "CommonClasses/Ferrox/GlobalUpdater.h"

#include "CommonClasses/CorePlatform/TotalTimeCounter.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"

GlobalUpdater* GlobalUpdater::Inst() {
    // Never destroyed: the engine may still hold the handler while the process exits.
    static GlobalUpdater* instance = [] {
        auto* updater = new GlobalUpdater;
        updater->Reinstall();
        return updater;
    }();
    return instance;
}

void GlobalUpdater::update(float dt) {
    TotalTimeCounter::Update(dt);
    CEffectManager::Inst()->update(dt);
    EventLocator::Inst()->Notify<GlobalUpdater, float>(dt);
}

void GlobalUpdater::Reinstall() {
    eng::Runtime& runtime = eng::Runtime::Inst();
    if (m_handler != 0) runtime.RemoveFrameHandler(m_handler);
    m_handler = runtime.AddFrameHandler(kPriority, [this](float dt) { update(dt); });
}
