#include "SceneBase.h"

#include "eng/trace.h"

void SceneBase::Enter() {
    eng::Trace::Emit("scene_enter", {{"name", Name()}});
    OnEnter();
}

void SceneBase::Leave() {
    eng::Trace::Emit("scene_leave", {{"name", Name()}});
    OnLeave();
}
