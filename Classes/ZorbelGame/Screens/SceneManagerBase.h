// SceneManagerBase: keeps the stack of the game's scenes and swaps them, telling each
// screen when to build its content (OnEnter) and when to tear it down (OnLeave).
//
//   RunFirstScene(s)                      s runs at once, then s->OnEnter().
//   ReplaceSceneWithNoTransition(s)       old->OnLeave(), the engine switches to s at
//                                         its next frame, s->OnEnter(); during that
//                                         OnEnter the stack still ends with the old scene.
//   ReplaceSceneWithDefaultTransition(s)  a 1 s fade through black (CCTransitionFadeChild):
//                                         old->OnLeave() then s->OnEnter() run in the
//                                         black middle, never earlier than 0.51 s after
//                                         the request.
//
// Changes may overlap: a second change asked for while a fade still runs goes to the
// newer screen. Before the fade's black middle the fade itself is redirected (the
// screen on show stays in view and leaves in that middle; the screen asked for first is
// never entered); after it, the new fade starts as dark as the cut one was. Whatever
// the order, each screen that is entered is left exactly once, and the screen on show
// always leaves before the next one enters (SceneBase).
//
// The stack's last entry is the current scene. The stack owns each scene's creation
// reference: hand a scene from GetSceneWithLayer straight to one of the calls above and
// do not release it yourself. A scene change asked for from inside a screen's OnEnter
// during a change without transition is refused with one log line (defer it with a
// CCCallLambda, as the screens do).
// One manager per process: the constructor records the instance.
// Depends on eng/runtime.h, SceneBase, CCTransitionFadeChild, IScenesHideOutShowIn, DebugLog.
#pragma once

#include <vector>

#include "ZorbelGame/Screens/IScenesHideOutShowIn.h"
#include "ZorbelGame/Screens/SceneBase.h"

class SceneManagerBase {
public:
    static constexpr float kDefaultTransitionDuration = 1.0f;

    SceneManagerBase();
    virtual ~SceneManagerBase();
    SceneManagerBase(const SceneManagerBase&) = delete;
    SceneManagerBase& operator=(const SceneManagerBase&) = delete;

    // Hands the scene to the engine directly or, with `withTransition`, through the
    // fade, which tells `observer` (may be null) when the scenes swap. The stack is left
    // as it is and the scene's creation reference is dropped. The game does not use it.
    virtual void ReplaceSceneInternal(SceneBase* scene, bool withTransition, IScenesHideOutShowIn* observer);
    // Drops the stack's reference to every scene, the last first, and empties it.
    virtual void Destroy();
    // The OnLeave of the screen on show, then the engine's run ends.
    virtual void Exit();
    virtual void ReplaceSceneWithDefaultTransition(SceneBase* next);
    virtual void OnFocusedOn() {}
    virtual void OnFocusedOff() {}
    virtual void OnEnterForeground() {}
    virtual void OnEnterBackground() {}

    void RunFirstScene(SceneBase* scene);
    void ReplaceSceneWithNoTransition(SceneBase* next);

    // The last stack entry, or null.
    SceneBase* GetCurrentScene() const { return scenes_.empty() ? nullptr : scenes_.back(); }
    const std::vector<SceneBase*>& GetScenes() const { return scenes_; }

    // The manager of this process, or null before one is made.
    static SceneManagerBase* GetInstance() { return ms_instance; }

protected:
    // False, with one log line, for a null scene or during a change without transition
    // (the refused scene is released then).
    bool MayReplace(const char* operation, SceneBase* next);
    // Pops `old` when it is still the last entry, then pushes `next`.
    void SwapTop(SceneBase* old, SceneBase* next);

    std::vector<SceneBase*> scenes_;

private:
    bool enteringWithoutTransition_ = false;
    static SceneManagerBase* ms_instance;
};
