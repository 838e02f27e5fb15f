#include "ZorbelGame/Screens/VarnothApp.h"

#include "Bridges/GameMetadata.h"
#include "CommonClasses/CorePlatform/CommonProperties.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/ScreenViewHelper.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "eng/dialogs.h"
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
    // A store that cannot keep anything, or that had to put a damaged file aside, has
    // said so on the console; the player, who would otherwise find every win undone
    // at the next start or the progress gone without a word, hears it here, once.
    eng::Store& store = eng::Store::Inst();
    eng::Dialogs& dialogs = eng::Runtime::Inst().GetDialogs();
    if (!store.CanSave()) dialogs.ShowMessage(kCannotSaveMessage, kCannotSaveTitle);
    if (!store.MovedAsidePath().empty()) dialogs.ShowMessage(kDamagedMessage, kDamagedTitle);
    if (store.SharedWithAnotherProcess()) {
        const std::string folder = store.Path().substr(0, store.Path().find_last_of('/') + 1);
        MY_LOG_WARNING("Another copy of the game is running on the data folder %s; both keep what they win",
                       folder.c_str());
        dialogs.ShowMessage(kSharedMessage, kSharedTitle);
    }
    return true;
}

void VarnothApp::OnEnterBackground() {
    eng::Runtime::Inst().Stop();
}

void VarnothApp::OnEnterForeground() {
    eng::Runtime::Inst().Resume();
}
