#include "CommonClasses/Ferrox/GlobalUpdater.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"
#include "CommonClasses/CorePlatform/ScreenViewHelper.h"
#include "CommonClasses/CorePlatform/TotalTimeCounter.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"

GlobalUpdater* GlobalUpdater::Inst() {
    return &ProcessHome::Current().Get<GlobalUpdater>();
}

GlobalUpdater::GlobalUpdater() {
    handler_ = eng::Runtime::Inst().AddFrameHandler(kPriority, [this](float dt) { update(dt); });
}

GlobalUpdater::~GlobalUpdater() {
    eng::Runtime::Inst().RemoveFrameHandler(handler_);
}

void GlobalUpdater::update(float dt) {
    // Before anything of the frame is drawn: a window resized since the last frame shows
    // its screen laid out for the new shape at once.
    if (ScreenViewHelper::FollowFrame()) EventLocator::Inst()->Notify<Event_ScreenShapeChanged>();
    TotalTimeCounter::Update(dt);
    CEffectManager::Inst()->update(dt);
    EventLocator::Inst()->Notify<GlobalUpdater, float>(dt);
}
