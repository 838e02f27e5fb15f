// The engine's start-up, for the start-up benchmark: the SDL back end with its window
// and renderer (its mixer opens after the first frame), a trivial scene (one coloured
// layer), one frame through the runtime, and exit once that frame is presented.
#include "eng/layer.h"
#include "eng/runtime.h"
#include "first_frame_backend.h"

int main(int, char**) {
    firstframe::FirstFrameBackend backend;
    eng::SdlOptions options;
    options.frame = eng::Size(1136, 640);
    if (!backend.Init(options)) return 1;
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.SetDesignResolution({1136, 640});
    eng::Scene* scene = eng::Scene::Create();
    scene->AddChild(eng::SolidLayer::Create(eng::Color4{20, 30, 60, 255}));
    runtime.RunWithScene(scene);
    backend.SetPaced(false);
    backend.SetMaxFrames(1);
    runtime.Run(backend);
    backend.Shutdown();
    return 0;
}
