#include "VarnothApp.h"

#include "CommonProperties.h"
#include "DebugLog.h"
#include "GameMetadata.h"
#include "SceneManager.h"
#include "ScreenParts.h"
#include "ScreenViewHelper.h"
#include "eng/files.h"
#include "eng/runtime.h"
#include "eng/store.h"

bool VarnothApp::OnLaunch(SceneBase* (*makeFirstScene)()) {
    if (m_launched) {
        MY_LOG_ERROR("VarnothApp: the launch hook runs once per process");
        return false;
    }
    m_launched = true;
    gamemetadata::initSkServices();
    gamemetadata::initSkAds();
    eng::Files::Inst().AddSearchPath("assets");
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
