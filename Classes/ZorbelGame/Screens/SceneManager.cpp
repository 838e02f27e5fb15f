#include "ZorbelGame/Screens/SceneManager.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "CommonClasses/Ferrox/GlobalUpdater.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "Utility/SoundManager.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "ZorbelGame/Screens/ZorbelMainMenuLayer.h"

SceneManager* SceneManager::Inst() {
    return &ProcessHome::Current().Get<SceneManager>();
}

// The order matters: the effect runner exists before the per-frame handler advances
// it, and the progress keeper has read the store before the settings are loaded and
// before the first screen reads either.
//   1. CEffectManager: the per-frame runner of the buttons' effects;
//   2. GlobalUpdater::Inst(): the per-frame time keeping starts;
//   3. IconsHolder::Inst()->Init(): the GUI icon frames;
//   4. LevelProgress::Inst(): the progress keeper reads the store; a reward plays the
//      sound manager's buy sound;
//   5. CurrentGameState::Inst()->Init(): the settings, which ScreenParts::ApplySettings
//      then carries out (reduced motion, the gem set).
void SceneManager::StartServices() {
    CEffectManager::Inst();
    GlobalUpdater::Inst();
    IconsHolder::Inst()->Init();
    LevelProgress::Inst()->SetRewardSound([] { SoundManager::Inst()->PlayBuySound(); });
    CurrentGameState::Inst()->Init();
    ScreenParts::ApplySettings();
    // Only the entered screen has content to lay out; one that enters later lays
    // itself out for the size it finds.
    EventLocator::Inst()->UnregisterAllCallbacks(Inst());
    EventLocator::Inst()->RegisterCallback<Event_ScreenShapeChanged>(Inst(),
                                                                     &SceneManager::OnScreenShapeChanged);
}

void SceneManager::OnScreenShapeChanged() {
    if (SceneBase* screen = SceneBase::EnteredScreen()) screen->OnScreenResized();
}

// Then RunFirstScene(ZorbelMainMenuLayer::GetScene()): the main menu, without a fade.
void SceneManager::RunAtFirst() {
    RunAtFirst(&ZorbelMainMenuLayer::GetScene);
}

void SceneManager::RunAtFirst(SceneBase* (*makeFirstScene)()) {
    StartServices();
    if (makeFirstScene) RunFirstScene(makeFirstScene());
}
