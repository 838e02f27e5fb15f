// The varnoth program: its command line (parsed, and refused with one line and exit
// status 2), the asset folder next to the program or given, and whole scripted
// play-throughs on the headless back end, checked on the trace they leave.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramOptions.h"
#include "png_pixels.h"
#include "temp_dir.h"
#include "tool_run.h"

namespace {

using testsupport::TempDir;
using testsupport::ToolRun;

TEST(ProgramOptions, ReadsEveryOption) {
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(
        ParseProgramOptions({"--editor", "--size", "800x480", "--data-dir", "d", "--assets", "a",
                             "--headless", "--no-motion", "--script", "s", "--trace", "t", "--frames", "25"},
                            options, error))
        << error;
    EXPECT_TRUE(options.editor);
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.noMotion);
    EXPECT_EQ(options.width, 800);
    EXPECT_EQ(options.height, 480);
    EXPECT_EQ(options.dataDir, "d");
    EXPECT_EQ(options.assets, "a");
    EXPECT_EQ(options.script, "s");
    EXPECT_EQ(options.trace, "t");
    EXPECT_EQ(options.frames, 25);
    EXPECT_FALSE(options.help);
    EXPECT_FALSE(options.version);

    ProgramOptions level;
    ASSERT_TRUE(ParseProgramOptions({"--level", "my level.lvl", "--headless"}, level, error)) << error;
    EXPECT_EQ(level.levelFile, "my level.lvl");
    EXPECT_FALSE(level.editor);

    ProgramOptions defaults;
    ASSERT_TRUE(ParseProgramOptions({}, defaults, error));
    EXPECT_EQ(defaults.levelFile, "");
    EXPECT_EQ(defaults.width, 1136);
    EXPECT_EQ(defaults.height, 640);
    EXPECT_FALSE(defaults.headless);
    EXPECT_FALSE(defaults.noMotion);
    EXPECT_EQ(defaults.frames, -1);
}

TEST(ProgramOptions, RefusesWhatIsNotAnOption) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--fullscreen"}, "unknown argument --fullscreen"},
        {{"level1.lvl"}, "unknown argument level1.lvl"},
        {{"--size"}, "--size needs a value"},
        {{"--size", "1136"}, "--size takes WxH"},
        {{"--size", "0x640"}, "--size takes WxH"},
        {{"--size", "1136x640x2"}, "--size takes WxH"},
        {{"--size", "-5x5"}, "--size takes WxH"},
        {{"--size", "99999x640"}, "--size takes WxH"},
        {{"--frames", "-1"}, "--frames takes a whole number"},
        {{"--frames", "ten"}, "--frames takes a whole number"},
        {{"--frames", "12abc"}, "--frames takes a whole number"},
        {{"--frames", "99999999999999999999"}, "--frames takes a whole number"},
        {{"--script", ""}, "--script needs a value"},
        {{"--headless", "--trace"}, "--trace needs a value"},
        {{"--level"}, "--level needs a value"},
        {{"--editor", "--level", "a.lvl"}, "--editor and --level each choose the first screen"},
        {{"--level", "a.lvl", "--editor"}, "--editor and --level each choose the first screen"},
    };
    for (const Case& c : cases) {
        ProgramOptions options;
        std::string error;
        EXPECT_FALSE(ParseProgramOptions(c.args, options, error)) << c.args[0];
        EXPECT_NE(error.find(c.says), std::string::npos) << c.args[0] << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(ProgramOptions, FindsTheAssetFolderBesideOrAboveTheProgram) {
    TempDir dir;
    std::filesystem::create_directories(dir / "build/app");
    std::filesystem::create_directories(dir / "build/assets");
    std::filesystem::create_directories(dir / "install/assets");
    std::filesystem::create_directories(dir / "art");
    std::filesystem::create_directories(dir / "prefix/bin");
    std::filesystem::create_directories(dir / "prefix/share/varnoth");
    struct Case {
        std::string given, executable;
        bool found;
        std::string folder;
    } cases[] = {
        {"", dir / "build/app/varnoth", true, dir / "build/assets"},
        {"", dir / "install/varnoth", true, dir / "install/assets"},
        {"", dir / "prefix/bin/varnoth", true, dir / "prefix/share/varnoth"},
        {"", dir / "elsewhere/varnoth", false, ""},
        {dir / "art", dir / "elsewhere/varnoth", true, dir / "art"},
        {dir / "missing", dir / "build/app/varnoth", false, ""},
    };
    for (const Case& c : cases) {
        std::string folder, error;
        EXPECT_EQ(FindAssetFolder(c.given, c.executable, folder, error), c.found)
            << c.executable << " " << c.given;
        if (c.found) {
            EXPECT_EQ(std::filesystem::path(folder), std::filesystem::path(c.folder).lexically_normal());
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
}

// One trace line with its type and the raw text.
struct Line {
    std::string type;
    std::string text;
    bool Has(const std::string& needle) const { return text.find(needle) != std::string::npos; }
};

class VarnothProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host reads the user's settings; the test has its own (none), and no real
        // browser or mailer may start.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "xdg-data").c_str(), 1);
        setenv("VARNOTH_OPEN", "true", 1);
        setenv("VARNOTH_EMAIL", (dir / "no-email-program").c_str(), 1);
    }

    ToolRun Run(const std::vector<std::string>& args) {
        return testsupport::RunTool(VARNOTH_PROGRAM, args, dir);
    }

    // A run with a window: the SDL back end on its offscreen driver, frames advancing by
    // the fixed step. In the sanitizer build what Mesa's driver keeps until exit is
    // reported from a library already unloaded, so it cannot be told apart from ours by
    // name: the leak check is off for this run (the headless runs check the program's
    // own memory).
    ToolRun RunWindowed(const std::vector<std::string>& args) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "1", 0);
        const char* asanOptions = std::getenv("ASAN_OPTIONS");
        const std::string savedAsanOptions = asanOptions ? asanOptions : "";
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        ToolRun run = Run(args);
        unsetenv("SDL_VIDEODRIVER");
        if (asanOptions) {
            setenv("ASAN_OPTIONS", savedAsanOptions.c_str(), 1);
        } else {
            unsetenv("ASAN_OPTIONS");
        }
        return run;
    }

    // A headless run of a script with its own data folder and trace.
    ToolRun Play(const std::string& script, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--headless", "--data-dir", dir / "data",       "--script",
                                         script,       "--trace",    dir / "trace.jsonl"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    }

    std::vector<Line> Trace() const {
        std::vector<Line> lines;
        std::istringstream in(TempDir::Read(dir / "trace.jsonl"));
        std::string text;
        while (std::getline(in, text)) {
            EXPECT_EQ(text.rfind("{\"frame\":", 0), 0u) << text;
            std::size_t at = text.find("\"type\":\"");
            std::string type =
                at == std::string::npos ? "" : text.substr(at + 8, text.find('"', at + 8) - at - 8);
            lines.push_back({type, text});
        }
        return lines;
    }
    std::vector<Line> Of(const std::string& type) const {
        std::vector<Line> lines;
        for (const Line& line : Trace()) {
            if (line.type == type) lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> ScreensEntered() const {
        std::vector<std::string> names;
        for (const Line& line : Of("scene_enter")) {
            std::size_t at = line.text.find("\"name\":\"") + 8;
            names.push_back(line.text.substr(at, line.text.find('"', at) - at));
        }
        return names;
    }

    static int Lines(const std::string& text) {
        int count = 0;
        for (char c : text) count += c == '\n';
        return count;
    }

    TempDir dir;
};

TEST_F(VarnothProgramTest, BadArgumentsExitWithTwoAndOneLine) {
    dir.Write("bad.script", "frames 3\njump 1 2\n");
    dir.Write("no-pack/levels/level1.lvl", "MaxLayerCount = 1\nSideSize = 4\n");
    dir.Write("bad-pack/levels/pack.txt", "level1.lvl\nlevel1.lvl\n");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--bogus"}, "unknown argument --bogus"},
        {{"--headless", "--size", "wide"}, "--size takes WxH"},
        {{"--headless", "--frames"}, "--frames needs a value"},
        {{"--headless", "--script", dir / "missing.script"}, "missing.script"},
        {{"--headless", "--script", dir / "bad.script"}, "line 2"},
        {{"--headless", "--frames", "1", "--trace", dir / "no/such/folder/trace.jsonl"}, "trace"},
        {{"--headless", "--assets", dir / "no-assets"}, "no asset folder"},
        {{"--headless", "--assets", dir / "no-pack"}, "no level pack: cannot read"},
        {{"--headless", "--assets", dir / "bad-pack"}, "pack.txt: line 2: level1.lvl is in the pack already"},
    };
    for (const Case& c : cases) {
        ToolRun run = Run(c.args);
        EXPECT_EQ(run.status, 2) << c.args.back() << "\n" << run.err;
        EXPECT_EQ(run.err.rfind("varnoth: ", 0), 0u) << run.err;
        EXPECT_EQ(Lines(run.err), 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST_F(VarnothProgramTest, HelpAndVersionPrintOnStandardOutputAndExitWithZero) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> says;
    } cases[] = {
        // Every option of the usage line is explained, and so are the window's keys.
        {{"--help"},
         {"usage: varnoth ", "--editor", "--size WxH", "--data-dir DIR", "--assets DIR", "--headless",
          "--no-motion", "--script FILE", "--trace FILE", "--frames N", "--version", "F3", "F11",
          "Exit status"}},
        {{"-h"}, {"usage: varnoth "}},
        // Before anything else: no asset folder or window is needed to answer.
        {{"--assets", dir / "no-assets", "--help"}, {"usage: varnoth "}},
        {{"--version"}, {"varnoth " VARNOTH_PROJECT_VERSION "\n"}},
    };
    for (const Case& c : cases) {
        ToolRun run = Run(c.args);
        EXPECT_EQ(run.status, 0) << c.args[0] << "\n" << run.err;
        EXPECT_EQ(run.err, "") << c.args[0];
        for (const std::string& part : c.says)
            EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    }
    EXPECT_EQ(Run({"--version"}).out, "varnoth " VARNOTH_PROJECT_VERSION "\n");
    // Usage comes once, and nothing of the usage line is left unexplained below it.
    std::string help = Run({"--help"}).out;
    EXPECT_EQ(help.rfind("usage: varnoth ", 0), 0u);
    EXPECT_EQ(help.find("usage:", 1), std::string::npos);
}

TEST_F(VarnothProgramTest, AHelpRequestBesideABadArgumentIsStillRefused) {
    ToolRun run = Run({"--help", "--bogus"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("unknown argument --bogus"), std::string::npos) << run.err;
}

TEST_F(VarnothProgramTest, AProgramWithoutAssetsBesideItSaysSo) {
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::copy_file(VARNOTH_PROGRAM, dir / "bin/varnoth");
    std::filesystem::permissions(dir / "bin/varnoth", std::filesystem::perms::owner_all);
    ToolRun run = testsupport::RunTool(dir / "bin/varnoth", {"--headless", "--frames", "1"}, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("no asset folder next to the program"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--assets"), std::string::npos) << run.err;
}

TEST_F(VarnothProgramTest, AFrameLimitEndsANormalRunOnTheMainMenu) {
    ToolRun run =
        Run({"--headless", "--data-dir", dir / "data", "--trace", dir / "trace.jsonl", "--frames", "5"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ScreensEntered(), std::vector<std::string>{"ZorbelMainMenuLayer"});
    ASSERT_FALSE(Of("music").empty());
    EXPECT_TRUE(Of("music")[0].Has("sound/music.ogg"));
    // The store lives in the data folder the program was given.
    EXPECT_TRUE(std::filesystem::exists(dir / "data/store.db"));
    EXPECT_FALSE(std::filesystem::exists(dir / "xdg-data/varnoth/store.db"));
}

TEST_F(VarnothProgramTest, TheEditorSwitchStartsTheLevelEditorInsteadOfTheMenu) {
    ToolRun run = Run({"--headless", "--editor", "--data-dir", dir / "data", "--trace", dir / "trace.jsonl",
                       "--frames", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ScreensEntered(), std::vector<std::string>{"LevelEditorLayer"});
    ASSERT_FALSE(Of("scene").empty());
    EXPECT_TRUE(Of("scene")[0].Has("\"transition\":false"));
}

// The window path: the SDL back end without a display (its offscreen driver), a
// scripted run advancing by the fixed step, and a picture of the main menu.
TEST_F(VarnothProgramTest, AWindowedRunTakesAScreenshotOfTheMainMenu) {
    dir.Write("shot.script", "frames 20\nscreenshot " + (dir / "menu.png") + "\nquit\n");
    ToolRun run = RunWindowed({"--size", "960x640", "--data-dir", dir / "data", "--script",
                               dir / "shot.script", "--trace", dir / "trace.jsonl"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ScreensEntered(), std::vector<std::string>{"ZorbelMainMenuLayer"});
    ASSERT_EQ(Of("screenshot").size(), 1u);
    EXPECT_TRUE(Of("screenshot")[0].Has("\"written\":true"));
    // A PNG of the window's size: the signature, then IHDR with width and height.
    std::string png = TempDir::Read(dir / "menu.png");
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&png](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 960u);
    EXPECT_EQ(be32(20), 640u);
}

TEST_F(VarnothProgramTest, TheWritableFolderDefaultsToTheUsersDataFolder) {
    ToolRun run = Run({"--headless", "--frames", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "xdg-data/varnoth/store.db"));
}

TEST_F(VarnothProgramTest, LevelOneFromTheMainMenuToThePanelAndOnToLevelTwo) {
    ToolRun run = Play(std::string(VARNOTH_SCRIPTS) + "/play_levels_1_2.txt");
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_EQ(ScreensEntered(), (std::vector<std::string>{"ZorbelMainMenuLayer", "ZorbelSelectLevelLayer",
                                                          "ZorbelGameplayLayer", "ZorbelGameplayLayer",
                                                          "ZorbelSelectLevelLayer", "ZorbelGameplayLayer"}));
    std::vector<Line> wins = Of("win");
    ASSERT_EQ(wins.size(), 2u);
    EXPECT_TRUE(wins[0].Has("\"level\":0"));
    EXPECT_TRUE(wins[1].Has("\"level\":1"));
    EXPECT_EQ(Of("move").size(), 7u);
    EXPECT_TRUE(Of("denied").empty());

    // Progress after each win, as stored: the level and its score in one change.
    std::vector<Line> progress = Of("progress");
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_TRUE(progress[0].Has("\"unlocked_level_index\":1,\"total_score\":100"));
    EXPECT_TRUE(progress[1].Has("\"unlocked_level_index\":2,\"total_score\":200"));

    // In order: the win, its sound, the panel's next-level click, the level started.
    std::vector<Line> all = Trace();
    auto find = [&all](const std::string& type, const std::string& needle, std::size_t from) {
        for (std::size_t i = from; i < all.size(); ++i) {
            if (all[i].type == type && all[i].Has(needle)) return i;
        }
        return all.size();
    };
    std::size_t win = find("win", "\"level\":0", 0);
    std::size_t sound = find("effect", "sound/win.ogg", win);
    std::size_t next = find("button", "\"phase\":\"clicked\",\"tag\":2001", sound);
    std::size_t level2 = find("scene_enter", "ZorbelGameplayLayer", next);
    ASSERT_LT(win, all.size());
    ASSERT_LT(sound, all.size());
    ASSERT_LT(next, all.size());
    ASSERT_LT(level2, all.size());
    // The desktop host was asked to set up the video network at start-up.
    EXPECT_LT(find("host", "sharedInitAdColony", 0), all.size());
}

TEST_F(VarnothProgramTest, MotionChangesNothingButThePictures) {
    // The same play-through with the boards in motion and with them still leaves the
    // same trace, line for line and frame for frame: every screen, tap, selection,
    // move, sound, win and progress change at the same frame.
    // The variant of a gem's move sound is drawn at random in each run, seeded from the
    // clock: only its number may differ.
    const std::regex variant("(sound/gem_move/[a-z_]+/)[0-9]+\\.ogg");
    auto traceRead = [&] {
        return std::regex_replace(TempDir::Read(dir / "trace.jsonl"), variant, "$1N.ogg");
    };
    const std::string script = std::string(VARNOTH_SCRIPTS) + "/play_levels_1_2.txt";
    ToolRun moving = Play(script);
    ASSERT_EQ(moving.status, 0) << moving.err;
    const std::string withMotion = traceRead();
    std::filesystem::remove_all(dir / "data");
    ToolRun still = Play(script, {"--no-motion"});
    ASSERT_EQ(still.status, 0) << still.err;
    const std::string withoutMotion = traceRead();
    ASSERT_NE(withMotion.find("gem_move/green_pink_cerulean/N.ogg"), std::string::npos);
    ASSERT_GT(Lines(withMotion), 100);
    EXPECT_EQ(withMotion, withoutMotion);
    EXPECT_EQ(Of("move").size(), 7u);
}

TEST_F(VarnothProgramTest, ProgressCarriesOverToTheNextRun) {
    ToolRun first = Play(std::string(VARNOTH_SCRIPTS) + "/play_levels_1_2.txt");
    ASSERT_EQ(first.status, 0) << first.err;
    // The next run opens level selection on level 3's page (page 1, level 3 on its
    // left), with level 3 open: the left preview's place starts it.
    dir.Write("next.script", "frames 10\ntap 568 464\nframes 100\ntap 341 352\nframes 100\nquit\n");
    ToolRun second = Play(dir / "next.script");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(ScreensEntered(), (std::vector<std::string>{"ZorbelMainMenuLayer", "ZorbelSelectLevelLayer",
                                                          "ZorbelGameplayLayer"}));
    bool level3 = false;
    for (const Line& line : Of("services"))
        level3 = level3 || line.Has("\"level_started\",\"level\":\"GlobalWorld_level3\"");
    EXPECT_TRUE(level3);
    EXPECT_TRUE(Of("progress").empty()) << "nothing changed in this run";
}

// The store's failures reach standard error, not only the device log (which the
// desktop program hands to the system log): a player with no system log sees them.
TEST_F(VarnothProgramTest, StoreFailuresReachStandardError) {
    dir.Write("damaged/store.db", "level1 = 3, not a database at all\n");
    dir.Write("not-a-folder", "a file where the data folder should be");
    struct Case {
        std::string dataDir;
        std::vector<std::string> says;
    } cases[] = {
        {dir / "damaged", {"store: " + (dir / "damaged/store.db") + " is damaged", "moved it to"}},
        {dir / "not-a-folder/data", {"store: cannot open " + (dir / "not-a-folder/data/store.db")}},
    };
    for (const Case& c : cases) {
        ToolRun run = Run({"--headless", "--data-dir", c.dataDir, "--frames", "3"});
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string& says : c.says) EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    }
}

// A data folder that cannot be written (read-only here; a full disk looks the same to
// the store) still shows the progress kept there, and the player is told once, on
// standard error and on screen, that nothing new is kept.
TEST_F(VarnothProgramTest, AReadOnlyDataFolderShowsItsProgressAndSaysOnceThatNothingIsKept) {
    ToolRun first = Play(std::string(VARNOTH_SCRIPTS) + "/play_levels_1_2.txt");
    ASSERT_EQ(first.status, 0) << first.err;
    std::filesystem::permissions(dir / "data",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    // OK on the notice, PLAY, then level 3 (open after the first run's two wins).
    dir.Write("read-only.script",
              "frames 10\ntap 568 226\nframes 10\ntap 568 464\nframes 100\ntap 341 352\n"
              "frames 100\nquit\n");
    std::vector<std::string> args = {VARNOTH_PROGRAM, "--headless",       "--data-dir",
                                     dir / "data",    "--script",         dir / "read-only.script",
                                     "--trace",       dir / "trace.jsonl"};
    // Root writes anywhere by its capability to override permissions: run without it.
    std::string program = VARNOTH_PROGRAM;
    if (::geteuid() == 0) {
        program = "setpriv";
        args.insert(args.begin(), {"--inh-caps=-dac_override", "--bounding-set=-dac_override"});
    } else {
        args.erase(args.begin());
    }
    ToolRun run = testsupport::RunTool(program, args, dir);
    std::filesystem::permissions(dir / "data", std::filesystem::perms::owner_all);
    ASSERT_EQ(run.status, 0) << run.err;

    auto count = [](const std::string& text, const std::string& needle) {
        int n = 0;
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(run.err, "opened it read-only: progress is shown but not saved"), 1) << run.err;
    EXPECT_EQ(count(run.err, "store: "), 1) << "nothing else of the store's:\n" << run.err;
    int notices = 0;
    for (const Line& line : Of("message")) notices += line.Has("\"event\":\"shown\"");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(ScreensEntered(), (std::vector<std::string>{"ZorbelMainMenuLayer", "ZorbelSelectLevelLayer",
                                                          "ZorbelGameplayLayer"}));
    bool level3 = false;
    for (const Line& line : Of("services"))
        level3 = level3 || line.Has("\"level_started\",\"level\":\"GlobalWorld_level3\"");
    EXPECT_TRUE(level3) << "level 3 is open, as the store holds";
}

TEST_F(VarnothProgramTest, ASlipTakenBackAndAWinAtParEarnThreeStarsThatTheNextRunShows) {
    ToolRun run = Play(std::string(VARNOTH_SCRIPTS) + "/level_one_undo_par.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Line> undos = Of("undo");
    ASSERT_EQ(undos.size(), 1u);
    EXPECT_TRUE(undos[0].Has(R"("from_x":2,"from_y":2,"from_layer":0,"to_x":2,"to_y":0,"to_layer":0)"))
        << undos[0].text;
    EXPECT_EQ(Of("move").size(), 4u) << "the slip and the three moves of par";
    std::vector<Line> wins = Of("win");
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_TRUE(wins[0].Has(R"("level":0,"moves":3,"par":3,"stars":3})")) << wins[0].text;

    // The next run, with a window, on the same data folder: level selection shows the
    // three gold stars under level 1's caption and none under level 2's.
    dir.Write("stars.script",
              "frames 10\ntap 568 464\nframes 100\nscreenshot " + (dir / "select.png") + "\nquit\n");
    ToolRun second = RunWindowed(
        {"--data-dir", dir / "data", "--script", dir / "stars.script", "--trace", dir / "trace2.jsonl"});
    ASSERT_EQ(second.status, 0) << second.err;
    testsupport::Pixels shot;
    ASSERT_TRUE(testsupport::ReadPng(dir / "select.png", shot));
    ASSERT_EQ(shot.width, 1136);
    // Level 1's node is at (341, 352) of the 1136 x 640 screen, level 2's at (795, 352);
    // the stars are 27 apart, 74 above the node: 214 pixels from the top.
    auto gold = [](eng::Color4 c) {
        return c.r > 190 && c.g > 120 && c.g < 230 && c.b < 150 && c.r > c.b + 80;
    };
    for (int dx : {-27, 0, 27}) {
        EXPECT_TRUE(gold(shot.At(341 + dx, 214)))
            << "level 1, star at " << dx << ": " << int(shot.At(341 + dx, 214).r) << ","
            << int(shot.At(341 + dx, 214).g) << "," << int(shot.At(341 + dx, 214).b);
        EXPECT_FALSE(gold(shot.At(795 + dx, 214))) << "level 2 was never won";
    }
}

}  // namespace
