// The web program: the game in a page, on the browser back end. The page's script
// (site/varnoth-page.js) has by now put the assets under /assets, the kept files of
// the writable folder under /data (from the browser's storage) and a script, if the
// page was given one, under /script.txt; it passes the page's parameters as the
// desktop program's options (?editor is --editor, ?trace is --trace, ...).
//
// Start-up is the desktop program's: the options, the store in the writable folder,
// the host, the game's launch hook, then the frames, which the browser calls.
// The trace goes to the console (standard output), one JSON line each.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CommonClasses/CorePlatform/ProcessHome.h"
#include "ZorbelGame/Gameplay/BoardMotion.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Screens/LevelEditorLayer.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/VarnothApp.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "app/ProgramOptions.h"
#include "eng/dialogs.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/runtime.h"
#include "eng/script.h"
#include "eng/store.h"
#include "eng/trace.h"
#include "eng/web_backend.h"
#include "web/WebHost.h"

eng::WebBackend& WebProgramBackend() {
    static eng::WebBackend* backend = new eng::WebBackend;  // lives until the page closes
    return *backend;
}

namespace {

constexpr const char* kDataFolder = "/data/";

VarnothApp& App() {
    static VarnothApp* app = new VarnothApp;  // lives until the page closes
    return *app;
}

eng::WebBackend& Backend() {
    return WebProgramBackend();
}

bool g_cannotSaveShown = false;

SceneBase* MakeEditorScene() {
    return LevelEditorLayer::GetScene();
}

// The level of ?level=FILE, played first; back, or the win, goes to level selection.
MemoryManagement::shared_ptr<LevelInfo>& PageLevel() {
    static MemoryManagement::shared_ptr<LevelInfo> level;
    return level;
}

SceneBase* MakePageLevelScene() {
    return ZorbelGameplayLayer::GetScene(PageLevel(),
                                         ZorbelGameplayLayer::ReturnScene(&ZorbelSelectLevelLayer::GetScene));
}

// Reads the level as the game reads its levels and checks that it can be played.
bool ReadPageLevel(const std::string& path, std::string& error) {
    PageLevel() = ZorbelGameplayLayer::ReadLevelToPlay(path, error);
    return static_cast<bool>(PageLevel());
}

// JavaScript, not C++:
// clang-format off
EM_JS(int, js_input_held, (), {
    const page = Module["varnothPage"];
    return page && page.inputHeld ? 1 : 0;
});
// clang-format on

// JavaScript, not C++:
// clang-format off
EM_JS(void, js_program_ended, (int status), {
    const page = Module["varnothPage"];
    if (page && page.programEnded) page.programEnded(status);
});
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ProgramOptions options;
    std::string error;
    if (!ParseProgramOptions(args, options, error)) {
        std::fprintf(stderr, "varnoth: %s\n", error.c_str());
        js_program_ended(2);
        return 2;
    }
    eng::Script script;
    if (!options.script.empty() && !eng::Script::Load(options.script, script, error)) {
        std::fprintf(stderr, "varnoth: %s\n", error.c_str());
        js_program_ended(2);
        return 2;
    }
    if (!options.trace.empty() && !eng::Trace::Open("/dev/stdout")) {
        std::fprintf(stderr, "varnoth: cannot write the trace to the console\n");
    }
    // One line each on the console; the browser keeps no separate device log.
    eng::log::SetSink(
        [](eng::log::Channel channel, eng::log::Priority, const std::string& tag, const std::string& text) {
            if (channel == eng::log::Channel::Console) {
                std::fprintf(stderr, "%s\n", text.c_str());
            } else {
                std::fprintf(stderr, "%s: %s\n", tag.c_str(), text.c_str());
            }
        });

    eng::Files& files = eng::Files::Inst();
    files.SetResourceRoot("/");
    files.SetSearchPaths({});
    files.SetWritablePath(kDataFolder);
    eng::Store::Inst().Open(files.WritablePath() + "store.db");
    BoardMotion::SetAllowed(!options.noMotion);

    eng::WebBackend& backend = Backend();
    const VarnothApp::ContextAttributes context = VarnothApp::GetContextAttributes();
    eng::WebOptions web;
    web.alpha = false;  // the page behind the canvas never shows through, whatever the game asks
    web.depth = context.depthBits > 0;
    web.stencil = context.stencilBits > 0;
    if (!backend.Init(web)) {
        std::fprintf(stderr, "varnoth: this browser gives no WebGL\n");
        js_program_ended(1);
        return 1;
    }
    if (!options.levelFile.empty() && !ReadPageLevel(options.levelFile, error)) {
        std::fprintf(stderr, "varnoth: %s\n", error.c_str());
        js_program_ended(2);
        return 2;
    }
    host::InstallWebHost();
    SceneBase* (*firstScene)() = nullptr;
    if (options.editor) firstScene = &MakeEditorScene;
    if (PageLevel()) firstScene = &MakePageLevelScene;
    App().OnLaunch(firstScene);
    backend.SetLifecycleHandlers([] { App().OnEnterBackground(); }, [] { App().OnEnterForeground(); });
    if (!script.Empty()) backend.SetScript(script);
    backend.SetMaxFrames(options.frames);
    backend.SetInputHeld(js_input_held() != 0);
    backend.RunInBrowser(eng::Runtime::Inst(), [] {
        // As the desktop program ends: the screens, then the game's services, the last
        // made first. The page stays, showing the last frame.
        SceneManager::Inst()->Destroy();
        PageLevel().reset();
        eng::Runtime::Inst().Reset();
        ProcessHome::Current().TakeDown();
        eng::Trace::Close();
        js_program_ended(0);
    });
    return 0;  // the page goes on; the browser calls the frames
}

// The assets that the first frame did not need have all arrived: input goes to the game.
extern "C" EMSCRIPTEN_KEEPALIVE void varnoth_web_assets_ready() {
    Backend().SetInputHeld(false);
}

// What the browser's storage made of the writable folder's latest change: kept
// (durable from now on) or refused (the page keeps the files, but a new visit will not
// see them). The player hears of a refusal once, as of a folder that cannot be written.
extern "C" EMSCRIPTEN_KEEPALIVE void varnoth_web_storage(int kept, int generation, const char* why) {
    if (kept) {
        eng::Trace::Emit("storage", {{"state", "kept"}, {"generation", generation}});
        return;
    }
    eng::Trace::Emit("storage", {{"state", "refused"}, {"generation", generation}, {"why", why ? why : ""}});
    if (g_cannotSaveShown || !eng::Store::Inst().CanSave()) return;  // said at the launch already
    g_cannotSaveShown = true;
    eng::Runtime::Inst().GetDialogs().ShowMessage(VarnothApp::kCannotSaveMessage,
                                                  VarnothApp::kCannotSaveTitle);
}
