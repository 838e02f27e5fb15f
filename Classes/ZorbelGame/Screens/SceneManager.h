// SceneManager: the game's scene manager (SceneManagerBase) as one process-wide
// instance, and the last step of start-up, RunAtFirst, which brings up the per-frame
// services and the first screen.
// Depends on SceneManagerBase and, for start-up, CEffectManager, GlobalUpdater,
// LevelProgress and CurrentGameState.
#pragma once

#include "SceneManagerBase.h"

class SceneManager : public SceneManagerBase {
public:
    // Made on first use, destroyed at process exit.
    static SceneManager* Inst();

    // Once, from the launch hook; see the .cpp for the steps in order.
    void RunAtFirst();

private:
    SceneManager() = default;
};
