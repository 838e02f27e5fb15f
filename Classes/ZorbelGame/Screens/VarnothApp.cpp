#include "ZorbelGame/Screens/VarnothApp.h"

#include "Bridges/GameMetadata.h"
#include "CommonClasses/CorePlatform/CommonProperties.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/ScreenViewHelper.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "eng/files.h"
#include "eng/runtime.h"
#include "eng/store.h"

bool VarnothApp::OnLaunch(SceneBase* (*makeFirstScene)()) {
    if (launched_) {
        MY_LOG_ERROR("VarnothApp: the launch hook runs once per process");
        return false;
    }
    launched_ = true;
    // First, so that the services hear the level count of the level pack, an asset.
    eng::Files::Inst().AddSearchPath("assets");
    gamemetadata::initSkServices();
    gamemetadata::initSkAds();
    CommonProperties::SetIsLoadHDImages(true);
    ScreenViewHelper::SetupScreenSizesOnAllPlatforms(false);
    eng::Runtime::Inst().SetStatsShown(false);
    ScreenParts::StyleDialogs();
    eng::Runtime::Inst().SetFrameInterval(kFrameInterval);
    if (makeFirstScene) {
        SceneManager::Inst()->RunAtFirst(makeFirstScene);
    } else {
        SceneManager::Inst()->RunAtFirst();
    }
    // A store that cannot keep anything has said so on the console; the player, who
    // would otherwise find every win undone at the next start, hears it here, once.
    if (!eng::Store::Inst().CanSave()) {
        eng::Runtime::Inst().GetDialogs().ShowMessage(kCannotSaveMessage, kCannotSaveTitle);
    }
    return true;
}

void VarnothApp::OnEnterBackground() {
    eng::Runtime::Inst().Stop();
}

void VarnothApp::OnEnterForeground() {
    eng::Runtime::Inst().Resume();
}
