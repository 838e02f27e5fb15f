// SceneManager: the game's scene manager (SceneManagerBase) as one process-wide
// instance, and the last step of start-up, RunAtFirst, which brings up the per-frame
// services and the first screen.
// Depends on SceneManagerBase and, for start-up, CEffectManager, GlobalUpdater,
// IconsHolder, LevelProgress, CurrentGameState and ZorbelMainMenuLayer.
#pragma once

#include "ZorbelGame/Screens/SceneBase.h"
#include "ZorbelGame/Screens/SceneManagerBase.h"

class SceneManager : public SceneManagerBase {
public:
    // Made on first use, destroyed at process exit.
    static SceneManager* Inst();

    // Once, from the launch hook; see the .cpp for the steps in order. The first
    // screen is the main menu.
    void RunAtFirst();
    // The same with another first screen, made once the services are up (the level
    // editor's, a test's own); null runs no first screen.
    void RunAtFirst(SceneBase* (*makeFirstScene)());

private:
    SceneManager() = default;
};
