// The one way a test builds and drops the process-wide state it runs in. DropWorld takes
// everything down that a test may have left: the running scene and everything the engine
// runs, then the game's long-lived services, the last made first (ProcessHome: the scene
// manager lets go of its scenes, the per-frame handler leaves the engine, the bridges and
// the progress keeper go), then the engine's caches, sinks and store (ResetEngine). A
// service asked for afterwards is made afresh, as in a new process. Tests call it in
// SetUp, before they set up what they need, and in TearDown; the game's scene tests
// build on it through game_world.h.
#pragma once

#include "CommonClasses/CorePlatform/ProcessHome.h"
#include "eng/object.h"
#include "eng/runtime.h"
#include "engine_reset.h"

namespace testsupport {

inline void DropWorld() {
    eng::Runtime::Inst().Reset();
    eng::Object::ReleasePending();
    ProcessHome::Current().TakeDown();
    ResetEngine();
}

}  // namespace testsupport
