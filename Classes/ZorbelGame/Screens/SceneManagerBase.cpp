#include "ZorbelGame/Screens/SceneManagerBase.h"

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "ZorbelGame/Screens/CCTransitionFadeChild.h"
#include "eng/runtime.h"

SceneManagerBase* SceneManagerBase::ms_instance = nullptr;

SceneManagerBase::SceneManagerBase() {
    MY_ASSERT(ms_instance == nullptr, "a second scene manager was made; use SceneManager::Inst()");
    ms_instance = this;
}

SceneManagerBase::~SceneManagerBase() {
    // The stack's references go with the manager that held them.
    Destroy();
    if (ms_instance == this) ms_instance = nullptr;
}

void SceneManagerBase::ReplaceSceneInternal(SceneBase* scene, bool withTransition,
                                            IScenesHideOutShowIn* observer) {
    if (!scene) {
        MY_LOG_ERROR("ReplaceSceneInternal: no scene given");
        return;
    }
    eng::Runtime& runtime = eng::Runtime::Inst();
    if (withTransition) {
        CCTransitionFadeChild* fade =
            CCTransitionFadeChild::Create(kDefaultTransitionDuration, scene, observer);
        runtime.ReplaceScene(fade);
        fade->Release();
    } else {
        runtime.ReplaceScene(scene);
    }
    scene->Release();
}

void SceneManagerBase::Destroy() {
    while (!scenes_.empty()) {
        SceneBase* scene = scenes_.back();
        scenes_.pop_back();
        scene->Release();
    }
}

void SceneManagerBase::Exit() {
    // The screen on show: during a fade the stack may already end with one not entered.
    if (SceneBase* shown = SceneBase::EnteredScreen()) shown->Leave();
    eng::Runtime::Inst().Quit();
}

void SceneManagerBase::RunFirstScene(SceneBase* scene) {
    if (!scene) {
        MY_LOG_ERROR("RunFirstScene: no scene given");
        return;
    }
    eng::Runtime::Inst().RunWithScene(scene);
    scenes_.push_back(scene);
    scene->Enter();
}

void SceneManagerBase::ReplaceSceneWithNoTransition(SceneBase* next) {
    if (!MayReplace("ReplaceSceneWithNoTransition", next)) return;
    SceneBase* old = GetCurrentScene();
    // The screen on show leaves, which is not the stack's last one while a fade that
    // has not swapped yet is running.
    if (SceneBase* shown = SceneBase::EnteredScreen()) shown->Leave();
    if (old) old->Release();  // the engine keeps it until it has switched
    eng::Runtime::Inst().ReplaceScene(next);
    enteringWithoutTransition_ = true;
    next->Enter();
    enteringWithoutTransition_ = false;
    SwapTop(old, next);
}

void SceneManagerBase::ReplaceSceneWithDefaultTransition(SceneBase* next) {
    if (!MayReplace("ReplaceSceneWithDefaultTransition", next)) return;
    SceneBase* old = GetCurrentScene();
    // The engine (or the fade running now) keeps the old scene alive until the new
    // fade has let it go; its OnLeave comes in the fade's black middle.
    if (old) old->Release();
    eng::Runtime& runtime = eng::Runtime::Inst();
    auto* running = dynamic_cast<CCTransitionFadeChild*>(runtime.RunningScene());
    if (running && !runtime.PendingScene() && running->CanRedirect()) {
        // A change of mind before the running fade's black middle: that fade goes to
        // the newer screen, and the one asked for first is never entered.
        running->Redirect(next);  // retains it; the stack keeps the creation reference
        SwapTop(old, next);
        return;
    }
    CCTransitionFadeChild* fade = CCTransitionFadeChild::Create(kDefaultTransitionDuration, next);
    // Cutting a fade that is fading out starts the new one as dark as the screen is.
    if (running && running->GetFadeLayer()) fade->SetStartOpacity(running->GetFadeLayer()->Opacity());
    runtime.ReplaceScene(fade);
    fade->Release();
    SwapTop(old, next);
}

bool SceneManagerBase::MayReplace(const char* operation, SceneBase* next) {
    if (!next) {
        MY_LOG_ERROR("%s: no scene given", operation);
        return false;
    }
    if (enteringWithoutTransition_) {
        // The stack still ends with a scene whose reference is already gone.
        MY_LOG_ERROR("%s: refused during a screen's OnEnter; defer the change with a CCCallLambda",
                     operation);
        next->Release();
        return false;
    }
    return true;
}

void SceneManagerBase::SwapTop(SceneBase* old, SceneBase* next) {
    // Compared by address only: the stack no longer holds `old`, which may be gone.
    if (!scenes_.empty() && scenes_.back() == old) scenes_.pop_back();
    scenes_.push_back(next);
}
