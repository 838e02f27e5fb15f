#include "app/DesktopProgram.h"

#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/ProcessHome.h"
#include "ZorbelGame/Gameplay/BoardMotion.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/LuaLoader/LevelPack.h"
#include "ZorbelGame/Screens/DailyChallenge.h"
#include "ZorbelGame/Screens/LevelEditorLayer.h"
#include "ZorbelGame/Screens/LevelGuide.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/VarnothApp.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "app/ProgramOptions.h"
#include "eng/files.h"
#include "eng/headless.h"
#include "eng/log.h"
#include "eng/runtime.h"
#include "eng/script.h"
#include "eng/store.h"
#include "eng/trace.h"
#include "host/DesktopHost.h"

#if VARNOTH_HAVE_SDL
#include "eng/sdl_backend.h"
#endif

namespace {

// The writable folder's name under $XDG_DATA_HOME or ~/.local/share.
constexpr const char* kDataFolderName = "varnoth";

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "varnoth: %s\n", message.c_str());
    return status;
}

std::string ExecutablePath(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(argv0) : self.string();
}

// The resource root is the asset folder's parent, so that the launch hook's "assets"
// search path finds it; a folder of another name is searched first by its own path.
void UseAssetFolder(const std::string& folder) {
    std::filesystem::path path(folder);
    if (!path.has_filename()) path = path.parent_path();
    eng::Files& files = eng::Files::Inst();
    files.SetResourceRoot(path.parent_path().string());
    files.SetSearchPaths({});
    if (path.filename() != "assets") files.AddSearchPath(path.string());
}

// The console log goes to standard error: what went wrong always, what the game only
// notes as it goes (its INFO lines, the services' notes) with --verbose, so that a
// normal start prints nothing. The device log, which a phone keeps apart from the
// console, goes to the system log here, so that a terminal shows each line once.
void UseDesktopLogs(bool verbose) {
    ::openlog("varnoth", LOG_PID, LOG_USER);
    eng::log::SetSink([verbose](eng::log::Channel channel, eng::log::Priority priority,
                                const std::string& tag, const std::string& text) {
        if (channel == eng::log::Channel::Console) {
            if (verbose || priority != eng::log::Priority::Info) std::fprintf(stderr, "%s\n", text.c_str());
            return;
        }
        const int level = priority == eng::log::Priority::Error  ? LOG_ERR
                          : priority == eng::log::Priority::Warn ? LOG_WARNING
                                                                 : LOG_INFO;
        ::syslog(level, "%s: %s", tag.c_str(), text.c_str());
    });
}

// The level of --level, read before the launch; the first scene plays it.
MemoryManagement::shared_ptr<LevelInfo>& CommandLineLevel() {
    static MemoryManagement::shared_ptr<LevelInfo> level;
    return level;
}

SceneBase* MakeCommandLineLevelScene() {
    return ZorbelGameplayLayer::GetScene(CommandLineLevel(),
                                         ZorbelGameplayLayer::ReturnScene(&ZorbelSelectLevelLayer::GetScene));
}

SceneBase* MakeEditorScene() {
    return LevelEditorLayer::GetScene();
}

// Reads the level file of --level as the game reads its levels and checks that it can
// be played; false with the reason in `error` (one line). The loader's log lines are
// kept out of the terminal: the reason carries what they say.
bool ReadCommandLineLevel(const std::string& path, std::string& error) {
    eng::log::SetSink([](eng::log::Channel, eng::log::Priority, const std::string&, const std::string&) {});
    CommandLineLevel() = ZorbelGameplayLayer::ReadLevelToPlay(path, error);
    eng::log::SetSink({});
    return static_cast<bool>(CommandLineLevel());
}

// The data folder: --data-dir, else the user's (Files::DefaultWritablePath). False
// with the reason in one line when there is none, something else stands there (a
// file, a FIFO, a pseudo-file), or it cannot be made; `notice` gets what a run that
// goes on says once.
bool PrepareDataFolder(const std::string& given, std::string& folder, std::string& notice,
                       std::string& error) {
    const std::string what = given.empty() ? "the data folder " : "--data-dir ";
    folder = given.empty() ? eng::Files::Inst().DefaultWritablePath(&notice) : given;
    if (folder.empty()) {
        error = "no data folder: HOME is not set and the user has no home folder; give --data-dir DIR";
        return false;
    }
    const std::string kind = eng::Files::KindOf(folder, true);
    if (kind == eng::Files::kFolder) return true;
    if (!kind.empty()) {
        error = what + folder + " is " + kind + ", not a folder";
        return false;
    }
    std::string why;
    if (!eng::Files::MakeDirs(folder, &why)) {
        error = "cannot make the data folder " + folder + ": " + why;
        return false;
    }
    return true;
}

}  // namespace

int RunDesktopProgram(const std::vector<std::string>& args, const char* argv0, eng::SdlBackend* window) {
    ProgramOptions options;
    std::string error;
    if (!ParseProgramOptions(args, options, error)) {
        Fail(2, error);
        std::fprintf(stderr, "%s\n", ProgramTryHelp());
        return 2;
    }
    if (options.help || options.version) {
        std::fputs(options.help ? ProgramHelp().c_str() : (ProgramVersion() + "\n").c_str(), stdout);
        return 0;
    }
#if !VARNOTH_HAVE_SDL
    if (!options.headless) return Fail(2, "this build has no window; run it with --headless");
#endif
    std::string assets;
    if (!FindAssetFolder(options.assets, ExecutablePath(argv0), VARNOTH_INSTALLED_ASSETS, assets, error))
        return Fail(2, error);
    // A game without its levels says so here rather than show an empty level selection.
    std::vector<std::string> levels;
    if (!LevelPack::Read(assets + "/" + LevelPack::kPath, levels, error))
        return Fail(2, "no level pack: " + error);
    if (!options.levelFile.empty() && !ReadCommandLineLevel(options.levelFile, error)) return Fail(2, error);

    eng::Script script;
    if (!options.script.empty() && !eng::Script::Load(options.script, script, error)) return Fail(2, error);
    if (!options.trace.empty()) {
        // Tried here first so that a bad path is this program's one line, not the
        // engine's log line followed by ours.
        std::FILE* probe = std::fopen(options.trace.c_str(), "w");
        if (!probe)
            return Fail(2, "cannot write the trace file " + options.trace + ": " + std::strerror(errno));
        std::fclose(probe);
        if (!eng::Trace::Open(options.trace)) return Fail(2, "cannot write the trace file " + options.trace);
    }

    eng::Files& files = eng::Files::Inst();
    // The engine names no program: the data folder's name is the program's.
    files.SetDataFolderName(kDataFolderName);
    std::string dataFolder, notice;
    if (!PrepareDataFolder(options.dataDir, dataFolder, notice, error)) return Fail(2, error);
    if (!notice.empty()) std::fprintf(stderr, "varnoth: %s\n", notice.c_str());

    UseDesktopLogs(options.verbose);
    UseAssetFolder(assets);
    files.SetWritablePath(dataFolder);
    // A store that cannot be opened has said why; each later change tries again.
    eng::Store::Inst().Open(files.WritablePath() + "store.db");

    BoardMotion::SetAllowed(!options.noMotion);
    LevelGuide::SetAllowed(!options.noGuide);
    if (options.date) DailyChallenge::Inst()->SetToday(*options.date);
    eng::Runtime& runtime = eng::Runtime::Inst();
    VarnothApp app;
    eng::HeadlessBackend headless;
#if VARNOTH_HAVE_SDL
    eng::SdlBackend ownWindow;
    eng::SdlBackend& sdl = window ? *window : ownWindow;
#else
    (void)window;
#endif
    eng::Backend* backend = &headless;
    // The device frame as asked for; the window, once open, reports the one it got.
    runtime.SetFrameSize(eng::Size(static_cast<float>(options.width), static_cast<float>(options.height)));
    host::InstallDesktopHost();
    // The launch runs before the window opens: the first screen's images are then known,
    // and they decode while the window and its GL context are made.
    SceneBase* (*firstScene)() = nullptr;
    if (options.editor) firstScene = &MakeEditorScene;
    if (CommandLineLevel()) firstScene = &MakeCommandLineLevelScene;
    app.OnLaunch(firstScene);

    int status = 0;
    if (options.headless) {
        if (!script.Empty()) headless.SetScript(script);
        headless.SetMaxFrames(options.frames);
    } else {
#if VARNOTH_HAVE_SDL
        eng::SdlOptions windowOptions;
        windowOptions.frame = runtime.FrameSize();
        // The desktop entry's id names the window too, so that desktops match the two.
        windowOptions.appId = VARNOTH_APP_ID;
        windowOptions.iconFile = "icons/window.png";
        // The game's hook that runs before the GL surface is made.
        const VarnothApp::ContextAttributes context = VarnothApp::GetContextAttributes();
        windowOptions.redBits = context.redBits;
        windowOptions.greenBits = context.greenBits;
        windowOptions.blueBits = context.blueBits;
        windowOptions.alphaBits = context.alphaBits;
        windowOptions.depthBits = context.depthBits;
        windowOptions.stencilBits = context.stencilBits;
        std::string why;
        if (sdl.Init(windowOptions, &why)) {
            // Minimising the window sends the game to the background, as a phone does.
            sdl.SetLifecycleHandlers([&app] { app.OnEnterBackground(); },
                                     [&app] { app.OnEnterForeground(); });
            if (!script.Empty()) sdl.SetScript(script);
            sdl.SetMaxFrames(options.frames);
            backend = &sdl;
        } else {
            status = Fail(1, "cannot open a window: " + why + "; --headless runs without one");
            backend = nullptr;
        }
#endif
    }
    if (backend) runtime.Run(*backend);

    SceneManager::Inst()->Destroy();
    CommandLineLevel().reset();
    runtime.Reset();
    // The game's services go after the screens that used them, the last made first.
    ProcessHome::Current().TakeDown();
    eng::Trace::Close();
    return status;
}
