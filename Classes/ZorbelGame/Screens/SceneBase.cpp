#include "ZorbelGame/Screens/SceneBase.h"

#include "eng/trace.h"

SceneBase* SceneBase::ms_entered = nullptr;

SceneBase::~SceneBase() {
    // A screen dropped while entered (the process or a test ending) is simply forgotten.
    if (ms_entered == this) ms_entered = nullptr;
}

void SceneBase::Enter() {
    if (entered_) return;
    if (ms_entered) ms_entered->Leave();
    entered_ = true;
    ms_entered = this;
    eng::Trace::Emit("scene_enter", {{"name", Name()}});
    OnEnter();
}

void SceneBase::Leave() {
    if (!entered_) return;
    entered_ = false;
    if (ms_entered == this) ms_entered = nullptr;
    eng::Trace::Emit("scene_leave", {{"name", Name()}});
    OnLeave();
}
