// SceneBase: the engine scene of one screen of the game. Besides the engine's own
// joining and leaving of the running scene, a screen has the game's enter and leave
// steps: the scene manager calls OnEnter when the screen is to build its content and
// OnLeave when it is to tear it down (with the fade, both while the screen is black).
// The scene manager and the fade call Enter and Leave, which also write
// "scene_enter" / "scene_leave" with the scene's name to the trace.
//
// One screen at a time is entered, and each is left exactly once: entering a screen
// first leaves the one entered before it, if that one has not been left yet; entering
// an entered screen again, or leaving one that is not entered, does nothing. However
// scene changes overlap (a second change asked for while a fade is still running), a
// screen never builds its content over another's and never tears down what it did not
// build.
// Depends on eng/node.h, eng/trace.h.
#pragma once

#include <cstdint>

#include "eng/node.h"

class SceneBase : public eng::Scene {
public:
    // Every screen of the game passes -1.
    explicit SceneBase(int32_t sceneType) : sceneType_(sceneType) {}
    ~SceneBase() override;

    int32_t GetSceneType() const { return sceneType_; }

    virtual void OnLeave() {}
    virtual void OnEnter() {}
    virtual void OnSchedule() {}
    // The virtual screen took another size while the screen is entered.
    virtual void OnScreenResized() {}

    // Trace, then the step.
    void Enter();
    void Leave();
    bool IsEntered() const { return entered_; }
    // The screen entered and not yet left, or null.
    static SceneBase* EnteredScreen() { return ms_entered; }

private:
    int32_t sceneType_;
    bool entered_ = false;
    static SceneBase* ms_entered;
};
