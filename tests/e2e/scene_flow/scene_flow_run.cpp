// scene_flow_run: a scripted run of the scene flow on the headless back end, for the
// end-to-end test. Start-up sizes the virtual screen and brings up the per-frame
// services as the game does; the first screen holds one button in its middle whose
// click replaces it, through the default fade, with a second, empty screen.
//
//   scene_flow_run --assets DIR --data-dir DIR --script FILE --trace FILE
//                  [--frames N] [--size WxH]
//
// The asset folder holds "button.png" and the click sound; the data folder is the
// writable folder (the progress store and the settings file land there). Exit status 0 after a normal run, 2
// with one line on standard error for bad arguments, a missing folder, script or trace.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/ProcessHome.h"
#include "CommonClasses/CorePlatform/ScreenViewHelper.h"
#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/TouchableLayerBase.h"
#include "Utility/SoundManager.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "eng/files.h"
#include "eng/headless.h"
#include "eng/runtime.h"
#include "eng/script.h"
#include "eng/trace.h"

namespace {

const int kNextTag = 1;

class FlowSecondLayer : public TouchableLayerBase {
public:
    static SceneBase* GetScene() {
        return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, new FlowSecondLayer);
    }
};

class FlowFirstLayer : public TouchableLayerBase, public ig_interface::IBtnDelegate {
public:
    static SceneBase* GetScene() {
        return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, new FlowFirstLayer);
    }

    void OnEnter() override {
        TouchableLayerBase::OnEnter();
        eng::Size screen = InputHelper::GetUnscaledWindowSize();
        ig_interface::Button* next = ig_interface::Button::MakeButtonWithTextures("button.png", "", this, "");
        AddChild(next);
        next->SetButtonDownScale(0.95f);
        next->SetScale(1.0f);
        next->SetPosition(screen.width * 0.5f, screen.height * 0.5f);
        next->SetTag(kNextTag);
    }

    void onTouch(ig_interface::Button* button, const ig_interface::TouchEvent& event) override {
        if (event.type == ig_interface::TouchEvent::kBegan) SoundManager::Inst()->PlayButtonClick();
    }

    void onClickAction(ig_interface::Button* button) override {
        eng::Trace::Emit("click", {{"tag", button->Tag()}});
        if (button->Tag() == kNextTag)
            SceneManager::Inst()->ReplaceSceneWithDefaultTransition(FlowSecondLayer::GetScene());
    }
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "scene_flow_run: %s\n", message.c_str());
    return 2;
}

bool ParseSize(const std::string& text, eng::Size& size) {
    int width = 0, height = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) != 2 || width <= 0 || height <= 0)
        return false;
    size = eng::Size(static_cast<float>(width), static_cast<float>(height));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets, dataDir, scriptFile, traceFile;
    long frames = -1;
    eng::Size frameSize(1136, 640);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return Fail("missing value after " + arg);
        std::string value = argv[++i];
        if (arg == "--assets") {
            assets = value;
        } else if (arg == "--data-dir") {
            dataDir = value;
        } else if (arg == "--script") {
            scriptFile = value;
        } else if (arg == "--trace") {
            traceFile = value;
        } else if (arg == "--frames") {
            char* end = nullptr;
            frames = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || frames < 0)
                return Fail("--frames takes a number, not " + value);
        } else if (arg == "--size") {
            if (!ParseSize(value, frameSize)) return Fail("--size takes WxH, not " + value);
        } else {
            return Fail("unknown argument " + arg);
        }
    }
    if (assets.empty() || dataDir.empty() || scriptFile.empty() || traceFile.empty()) {
        return Fail("--assets, --data-dir, --script and --trace are needed");
    }
    std::error_code error;
    if (!std::filesystem::is_directory(assets, error)) return Fail("no asset folder " + assets);
    if (!std::filesystem::is_directory(dataDir, error)) return Fail("no data folder " + dataDir);

    eng::Script script;
    std::string why;
    if (!eng::Script::Load(scriptFile, script, why)) return Fail(why);
    if (!eng::Trace::Open(traceFile)) return Fail("cannot write the trace " + traceFile);

    eng::Files::Inst().SetSearchPaths({assets});
    eng::Files::Inst().SetWritablePath(dataDir);
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.SetFrameSize(frameSize);
    ScreenViewHelper::SetupScreenSizesOnAllPlatforms(false);
    runtime.SetFrameInterval(1.0 / 60.0);

    eng::HeadlessBackend backend;
    backend.SetScript(script);
    if (frames >= 0) backend.SetMaxFrames(frames);

    // The start-up services with this run's own first screen instead of the main menu.
    SceneManager::Inst()->RunAtFirst(&FlowFirstLayer::GetScene);
    runtime.Run(backend);

    SceneManager::Inst()->Destroy();
    runtime.Reset();
    ProcessHome::Current().TakeDown();
    eng::Trace::Close();
    return 0;
}
