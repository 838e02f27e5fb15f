// The engine's process-wide state back to what a fresh process has: no running scene,
// frame handler, task, action or transition (eng::Runtime::Reset), nothing waiting for
// the end-of-frame release, no trace file or sink, no audio device and nothing playing,
// empty font, sprite-frame, texture and shader caches, the store closed. The one list of
// what a test resets in the engine; world.h adds the game's services to it.
#pragma once

#include "eng/audio.h"
#include "eng/label.h"
#include "eng/object.h"
#include "eng/render.h"
#include "eng/runtime.h"
#include "eng/store.h"
#include "eng/texture.h"
#include "eng/trace.h"

namespace testsupport {

inline void ResetEngine() {
    eng::Runtime::Inst().Reset();
    eng::Object::ReleasePending();
    eng::Trace::SetSink(nullptr);
    eng::Trace::Close();
    eng::Audio::Inst().SetDevice(nullptr);
    eng::Audio::Inst().Reset();
    eng::BitmapFont::ClearCache();
    eng::Frames::Inst().Clear();
    eng::Textures::Inst().Clear();
    eng::Programs::Clear();
    eng::Store::Inst().Close();
}

}  // namespace testsupport
