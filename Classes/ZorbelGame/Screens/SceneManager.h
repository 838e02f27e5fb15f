// SceneManager: the game's scene manager (SceneManagerBase) as one process-wide
// instance, and the last step of start-up, RunAtFirst, which brings up the game's
// long-lived services (StartServices) and the first screen.
// Depends on SceneManagerBase, the process's home (ProcessHome) and, for start-up,
// CEffectManager, GlobalUpdater, IconsHolder, LevelProgress, CurrentGameState,
// SoundManager and ZorbelMainMenuLayer.
#pragma once

#include "ZorbelGame/Screens/SceneBase.h"
#include "ZorbelGame/Screens/SceneManagerBase.h"

class SceneManager : public SceneManagerBase {
public:
    // Kept by the process's home (ProcessHome).
    static SceneManager* Inst();

    // The services start-up brings up, in this order (see the .cpp); they live in the
    // process's home until it is taken down. Tests build their world with it too.
    static void StartServices();

    // Once, from the launch hook; see the .cpp for the steps in order. The first
    // screen is the main menu.
    void RunAtFirst();
    // The same with another first screen, made once the services are up (the level
    // editor's, a test's own); null runs no first screen.
    void RunAtFirst(SceneBase* (*makeFirstScene)());

    // The entered screen lays itself out for the new shape of the virtual screen.
    void OnScreenShapeChanged();

private:
    friend class ProcessHome;  // makes the one instance
    SceneManager() = default;
};
