// The varnoth program: its command line (parsed, and refused with one line and exit
// status 2), the asset folder next to the program or given, and whole scripted
// play-throughs on the headless back end, checked on the trace they leave.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramOptions.h"
#include "png_pixels.h"
#include "puzzle/DailyLevel.h"
#include "puzzle/Par.h"
#include "temp_dir.h"
#include "tool_run.h"

namespace {

using testsupport::TempDir;
using testsupport::ToolRun;

TEST(ProgramOptions, ReadsEveryOption) {
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(ParseProgramOptions(
        {"--editor", "--size", "800x480", "--data-dir", "d", "--assets", "a", "--headless", "--no-motion",
         "--no-guide", "--script", "s", "--trace", "t", "--frames", "25"},
        options, error))
        << error;
    EXPECT_TRUE(options.editor);
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.noMotion);
    EXPECT_TRUE(options.noGuide);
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

    ProgramOptions dated;
    ASSERT_TRUE(ParseProgramOptions({"--date", "2024-02-29"}, dated, error)) << error;
    EXPECT_EQ(dated.date, (CalendarDate{2024, 2, 29}));

    // --opt=value is --opt value; a file alone is the level to play, also after "--",
    // which ends the options.
    struct Form {
        std::vector<std::string> args;
        std::string levelFile;
        int width;
        long frames;
        std::string dataDir;
        bool verbose;
    } forms[] = {
        {{"--size=800x480", "--frames=25", "--data-dir=d=e"}, "", 800, 25, "d=e", false},
        {{"--level=my level.lvl", "--verbose"}, "my level.lvl", 1136, -1, "", true},
        {{"my level.lvl", "--headless"}, "my level.lvl", 1136, -1, "", false},
        {{"--headless", "--", "-odd.lvl"}, "-odd.lvl", 1136, -1, "", false},
        {{"--", "--size"}, "--size", 1136, -1, "", false},
        {{"-"}, "-", 1136, -1, "", false},
    };
    for (const Form& f : forms) {
        ProgramOptions read;
        ASSERT_TRUE(ParseProgramOptions(f.args, read, error)) << f.args[0] << ": " << error;
        EXPECT_EQ(read.levelFile, f.levelFile) << f.args[0];
        EXPECT_EQ(read.width, f.width) << f.args[0];
        EXPECT_EQ(read.frames, f.frames) << f.args[0];
        EXPECT_EQ(read.dataDir, f.dataDir) << f.args[0];
        EXPECT_EQ(read.verbose, f.verbose) << f.args[0];
    }
    ProgramOptions datedInline;
    ASSERT_TRUE(ParseProgramOptions({"--date=2025-03-07"}, datedInline, error)) << error;
    EXPECT_EQ(datedInline.date, (CalendarDate{2025, 3, 7}));

    ProgramOptions defaults;
    ASSERT_TRUE(ParseProgramOptions({}, defaults, error));
    EXPECT_FALSE(defaults.date.has_value());
    EXPECT_EQ(defaults.levelFile, "");
    EXPECT_EQ(defaults.width, 1136);
    EXPECT_EQ(defaults.height, 640);
    EXPECT_FALSE(defaults.headless);
    EXPECT_FALSE(defaults.noMotion);
    EXPECT_FALSE(defaults.noGuide);
    EXPECT_EQ(defaults.frames, -1);
}

TEST(ProgramOptions, RefusesWhatIsNotAnOption) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--fullscreen"}, "unknown option --fullscreen"},
        {{"--fullscreen=yes"}, "unknown option --fullscreen"},
        {{"-x"}, "unknown option -x"},
        {{"--headless=no"}, "--headless takes no value"},
        {{"--size"}, "--size needs a value"},
        {{"--size="}, "--size needs a value"},
        {{"--size=1136"}, "--size takes WxH"},
        {{"a.lvl", "b.lvl"}, "give one level file, not a.lvl and b.lvl"},
        {{"--level", "a.lvl", "b.lvl"}, "give one level file, not a.lvl and b.lvl"},
        {{"--level", "a.lvl", "--level", "b.lvl"}, "give one level file"},
        {{"--", ""}, "an empty name is no level file"},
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
        {{"--date"}, "--date needs a value"},
        {{"--date", "2025-02-30"}, "--date takes a day as YYYY-MM-DD"},
        {{"--date", "7 March"}, "--date takes a day as YYYY-MM-DD"},
        {{"--editor", "--level", "a.lvl"}, "--editor and a level file each choose the first screen"},
        {{"--level", "a.lvl", "--editor"}, "--editor and a level file each choose the first screen"},
        {{"a.lvl", "--editor"}, "--editor and a level file each choose the first screen"},
    };
    for (const Case& c : cases) {
        ProgramOptions options;
        std::string error;
        EXPECT_FALSE(ParseProgramOptions(c.args, options, error)) << c.args[0];
        EXPECT_NE(error.find(c.says), std::string::npos) << c.args[0] << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(ProgramOptions, FindsTheAssetFolderBesideOrAboveTheProgramOrWhereItWasInstalled) {
    TempDir dir;
    // An asset folder holds at least the level pack and the font.
    auto assets = [&dir](const std::string& folder) {
        dir.Write(folder + "/levels/pack.txt", "level1.lvl\n");
        dir.Write(folder + "/fonts/font.fnt", "info\n");
    };
    std::filesystem::create_directories(dir / "build/app");
    assets("build/assets");
    assets("install/assets");
    assets("art");
    std::filesystem::create_directories(dir / "prefix/bin");
    assets("prefix/share/varnoth");
    std::filesystem::create_directories(dir / "debian/games");
    assets("debian/share/games/varnoth");
    assets("opt/assets");
    // An empty "assets" beside the program is passed over for the one above it.
    std::filesystem::create_directories(dir / "other/app/assets");
    assets("other/assets");
    const std::string gnu = "../share/varnoth", debian = "../share/games/varnoth";
    struct Case {
        std::string given, executable, installed;
        bool found;
        std::string folder;
    } cases[] = {
        {"", dir / "build/app/varnoth", gnu, true, dir / "build/assets"},
        {"", dir / "install/varnoth", gnu, true, dir / "install/assets"},
        {"", dir / "prefix/bin/varnoth", gnu, true, dir / "prefix/share/varnoth"},
        // Debian's layout for games: the program in games/, its assets in share/games/.
        {"", dir / "debian/games/varnoth", debian, true, dir / "debian/share/games/varnoth"},
        // Each install looks where it put its own assets, not where another layout would.
        {"", dir / "debian/games/varnoth", gnu, false, ""},
        {"", dir / "prefix/bin/varnoth", debian, false, ""},
        // An install whose asset folder was given as an absolute path.
        {"", dir / "elsewhere/varnoth", dir / "opt/assets", true, dir / "opt/assets"},
        {"", dir / "elsewhere/varnoth", gnu, false, ""},
        {dir / "art", dir / "elsewhere/varnoth", gnu, true, dir / "art"},
        {dir / "missing", dir / "build/app/varnoth", gnu, false, ""},
        {"", dir / "other/app/varnoth", gnu, true, dir / "other/assets"},
        {dir / "other/app/assets", dir / "build/app/varnoth", gnu, false, ""},
    };
    for (const Case& c : cases) {
        std::string folder, error;
        EXPECT_EQ(FindAssetFolder(c.given, c.executable, c.installed, folder, error), c.found)
            << c.executable << " " << c.given << " " << c.installed;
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

    // A run that may not write where file permissions forbid it: root writes anywhere
    // by its capability to override them, so it runs without that.
    ToolRun RunWithoutOverride(std::vector<std::string> args) {
        std::string program = VARNOTH_PROGRAM;
        if (::geteuid() == 0) {
            args.insert(args.begin(), {"--inh-caps=-dac_override", "--bounding-set=-dac_override", program});
            program = "setpriv";
        }
        return testsupport::RunTool(program, args, dir);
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

// A mistake in the arguments is one line and where to look, not the whole usage glued
// to it; a file that cannot be used is one line that says why.
TEST_F(VarnothProgramTest, BadArgumentsExitWithTwoAndOneLine) {
    dir.Write("bad.script", "frames 3\njump 1 2\n");
    const std::string tryHelp = "Try 'varnoth --help'\n";
    // Asset folders whose level pack the game cannot read.
    dir.Write("bad-pack/levels/pack.txt", "level1.lvl\nlevel1.lvl\n");
    dir.Write("bad-pack/fonts/font.fnt", "info\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--bogus"}, "varnoth: unknown option --bogus\n" + tryHelp},
        {{"--headless", "--size", "wide"},
         "varnoth: --size takes WxH in pixels (such as 1136x640), not wide\n" + tryHelp},
        {{"--headless", "--frames"}, "varnoth: --frames needs a value\n" + tryHelp},
        {{"--headless=yes"}, "varnoth: --headless takes no value\n" + tryHelp},
        {{"--headless", "--script", dir / "missing.script"},
         "varnoth: cannot read script " + (dir / "missing.script") + ": no such file\n"},
        {{"--headless", "--script", dir.path()},
         "varnoth: cannot read script " + dir.path() + ": it is a folder, not a regular file\n"},
        {{"--headless", "--script", dir / "bad.script"},
         "varnoth: script line 2: unknown command \"jump\"\n"},
        {{"--headless", "--frames", "1", "--trace", dir / "no/such/folder/trace.jsonl"},
         "varnoth: cannot write the trace file " + (dir / "no/such/folder/trace.jsonl") +
             ": No such file or directory\n"},
        {{"--headless", "--assets", dir / "no-assets"},
         "varnoth: no asset folder at " + (dir / "no-assets") + "\n"},
        {{"--headless", "--assets", dir / "bad-pack"},
         "varnoth: no level pack: " + (dir / "bad-pack/levels/pack.txt") +
             ": line 2: level1.lvl is in the pack already\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = Run(c.args);
        EXPECT_EQ(run.status, 2) << c.args.back() << "\n" << run.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

// Started well, the program says nothing on standard error; what the game notes as it
// starts (the services' settings, the gates it opens) is for --verbose.
TEST_F(VarnothProgramTest, ANormalStartPrintsNothingAndVerboseTellsWhatItNotes) {
    ToolRun quiet = Run({"--headless", "--data-dir", dir / "data", "--frames", "30"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    ToolRun verbose = Run({"--headless", "--data-dir", dir / "data", "--frames", "30", "--verbose"});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_NE(verbose.err.find("SWProfile: Profile has initialized"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("INFO - No services settings file"), std::string::npos) << verbose.err;
}

// A file manager opens a level with the file alone: it plays as --level does, its name
// however it is written (after "--" even one that starts with a dash).
TEST_F(VarnothProgramTest, ALevelFileAloneIsPlayedAsWithLevel) {
    const std::string level1 = TempDir::Read(std::string(VARNOTH_SOURCE_DIR) + "/assets/levels/level1.lvl");
    ASSERT_FALSE(level1.empty());
    const std::string play = TempDir::Read(std::string(VARNOTH_SCRIPTS) + "/level_one_undo_par.txt");
    // The moves of level 1 from its gameplay screen, without the way there from the menu.
    const std::size_t from = play.find("frames 100\n", play.find("tap 341 352"));
    ASSERT_NE(from, std::string::npos);
    dir.Write("play.script", "frames 10\n" + play.substr(from));
    for (const std::vector<std::string>& named :
         {std::vector<std::string>{dir.Write("my level.lvl", level1)},
          std::vector<std::string>{"--", dir.Write("-dashed.lvl", level1)}}) {
        std::vector<std::string> args = {"--headless",        "--data-dir", dir / "data",       "--script",
                                         dir / "play.script", "--trace",    dir / "trace.jsonl"};
        args.insert(args.end(), named.begin(), named.end());
        ToolRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ASSERT_FALSE(ScreensEntered().empty());
        EXPECT_EQ(ScreensEntered()[0], "ZorbelGameplayLayer") << named.back();
        EXPECT_EQ(Of("win").size(), 1u) << named.back();
        EXPECT_TRUE(Of("progress").empty()) << "a level file changes nothing of the progress";
    }
}

// Mistakes that ran on (a black window, the same line 22 times, a window 1 pixel
// wide, an unseen window with music, progress in whatever folder the program started
// from): each is one line naming the cause, and exit 2, or 1 when there is no display.
TEST_F(VarnothProgramTest, CommandLineMistakesGiveOneLineNamingTheCauseAndTheirStatus) {
    std::filesystem::create_directories(dir / "empty-assets");
    dir.Write("levels-only/levels/pack.txt", "level1.lvl\n");
    dir.Write("a-file", "not a folder");
    ASSERT_EQ(::mkfifo((dir / "a-fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(dir / "locked");
    std::filesystem::permissions(dir / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line;
    } cases[] = {
        {{"--headless", "--assets", dir / "empty-assets"},
         2,
         "no game assets in " + (dir / "empty-assets") + ": it is empty"},
        {{"--headless", "--assets", dir / "levels-only"},
         2,
         "no game assets in " + (dir / "levels-only") + ": it holds no fonts/font.fnt"},
        {{"--headless", "--data-dir", dir / "a-file"},
         2,
         "--data-dir " + (dir / "a-file") + " is a regular file, not a folder"},
        {{"--headless", "--data-dir", "/proc/version"},
         2,
         "--data-dir /proc/version is a regular file, not a folder"},
        {{"--headless", "--data-dir", dir / "a-fifo"},
         2,
         "--data-dir " + (dir / "a-fifo") + " is a FIFO, not a folder"},
        {{"--headless", "--data-dir", dir / "a-file/data"},
         2,
         "cannot make the data folder " + (dir / "a-file/data") + ": " + (dir / "a-file") +
             " is not a folder"},
        {{"--headless", "--data-dir", dir / "locked/data"},
         2,
         "cannot make the data folder " + (dir / "locked/data") + ": cannot make " + (dir / "locked/data") +
             ": Permission denied"},
        {{"--headless", "--size", "4294967297x640"},
         2,
         "--size takes WxH in pixels (such as 1136x640), not 4294967297x640"},
        {{"--headless", "--size", "1136x4294967936"},
         2,
         "--size takes WxH in pixels (such as 1136x640), not 1136x4294967936"},
    };
    for (const Case& c : cases) {
        ToolRun run = RunWithoutOverride(c.args);
        EXPECT_EQ(run.status, c.status) << c.line << "\n" << run.err;
        // A value of the wrong form is a mistake in the arguments: where to look follows.
        const std::string tryHelp = c.args[1] == "--size" ? "Try 'varnoth --help'\n" : "";
        EXPECT_EQ(run.err, "varnoth: " + c.line + "\n" + tryHelp);
        EXPECT_FALSE(std::filesystem::exists(dir / "locked/data"));
    }
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
}

// Without a display the program exits 1 saying so, instead of running on unseen. The
// offscreen driver serves only when asked for by name.
TEST_F(VarnothProgramTest, WithoutADisplayTheProgramSaysSoAndExitsWithOne) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
    ToolRun run = Run({"--data-dir", dir / "data", "--frames", "5", "--trace", dir / "trace.jsonl"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(
        run.err.find("varnoth: cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set"),
        std::string::npos)
        << run.err;
    EXPECT_TRUE(Of("music").empty() || Of("frame").empty());
}

// With HOME unset the data folder comes from the user database; a relative
// XDG_DATA_HOME is ignored, said once, and never makes a folder where the program was
// started.
TEST_F(VarnothProgramTest, ARelativeXdgDataHomeIsIgnoredAndSaidOnce) {
    setenv("XDG_DATA_HOME", "relative-data", 1);
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome ? savedHome : "";
    setenv("HOME", (dir / "home").c_str(), 1);
    ToolRun run = Run({"--headless", "--frames", "3"});
    if (savedHome) {
        setenv("HOME", home.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    setenv("XDG_DATA_HOME", (dir / "xdg-data").c_str(), 1);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string notice =
        "varnoth: XDG_DATA_HOME (relative-data) is not an absolute path; it is ignored\n";
    EXPECT_EQ(run.err.rfind(notice, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("XDG_DATA_HOME", notice.size()), std::string::npos) << "said once:\n" << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "home/.local/share/varnoth/store.db"));
    EXPECT_FALSE(std::filesystem::exists(dir / "relative-data"));
    EXPECT_FALSE(std::filesystem::exists("relative-data"));
}

TEST_F(VarnothProgramTest, HelpAndVersionPrintOnStandardOutputAndExitWithZero) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> says;
    } cases[] = {
        // Every option of the usage line is explained, and so are the window's keys.
        {{"--help"},
         {"usage: varnoth ", "--editor", "--size WxH", "--data-dir DIR", "--assets DIR", "--headless",
          "--no-motion", "--no-guide", "--script FILE", "--trace FILE", "--frames N", "--verbose",
          "--version", "FILE.lvl", "--opt=VALUE", "F3", "F11", "Exit status"}},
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
    // Every line fits a terminal of 80 columns.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST_F(VarnothProgramTest, AHelpRequestBesideABadArgumentIsStillRefused) {
    ToolRun run = Run({"--help", "--bogus"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "varnoth: unknown option --bogus\nTry 'varnoth --help'\n");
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
    std::filesystem::create_directories(dir / "folder-store/store.db");
    // A FIFO blocked the open for good, before the window was there; now the game goes on
    // as for a folder it cannot write.
    std::filesystem::create_directories(dir / "fifo-store");
    ASSERT_EQ(::mkfifo((dir / "fifo-store/store.db").c_str(), 0600), 0);
    struct Case {
        std::string dataDir;
        std::vector<std::string> says;
        size_t wins;  // level 2 opens only when level 1's win is kept
    } cases[] = {
        {dir / "damaged", {"store: " + (dir / "damaged/store.db") + " is damaged", "moved it to"}, 2},
        {dir / "folder-store",
         {"store: cannot open " + (dir / "folder-store/store.db") + ": it is a folder"},
         1},
        {dir / "fifo-store", {"store: cannot open " + (dir / "fifo-store/store.db") + ": it is a FIFO"}, 1},
    };
    // A whole session of wins and opened levels (after OK on the notice that nothing is
    // kept), each of which tries the store again: the failure is said once, not at
    // every try, and nothing that follows from it is said at every try either.
    dir.Write("session.script", "frames 10\ntap 568 226\n" +
                                    TempDir::Read(std::string(VARNOTH_SCRIPTS) + "/play_levels_1_2.txt"));
    for (const Case& c : cases) {
        ToolRun run = Run({"--headless", "--data-dir", c.dataDir, "--script", dir / "session.script",
                           "--trace", dir / "trace.jsonl"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Of("win").size(), c.wins) << c.dataDir;
        EXPECT_EQ(run.err.find("not kept"), std::string::npos) << run.err;
        for (const std::string& says : c.says) EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
        int storeLines = 0;
        for (std::size_t at = run.err.find("store: "); at != std::string::npos;
             at = run.err.find("store: ", at + 1))
            ++storeLines;
        EXPECT_EQ(storeLines, 1) << run.err;
    }
}

// The player who just lost the progress shown on screen hears why: a damaged progress
// file, put aside, and another copy of the game on the same data folder (which both
// keep their wins) are each told once, in a message box and in one line.
TEST_F(VarnothProgramTest, ADamagedProgressFileAndASecondCopyAreToldInAMessageBox) {
    dir.Write("damaged/store.db", "level1 = 3, not a database at all\n");
    std::filesystem::create_directories(dir / "shared");
    // The first copy, as far as the second can tell: the lock each running copy holds.
    const int firstCopy = ::open((dir / "shared/store.db.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(firstCopy, 0);
    ASSERT_EQ(::flock(firstCopy, LOCK_SH), 0);
    struct Case {
        std::string dataDir;
        std::string title;
        std::string line;
    } cases[] = {
        {dir / "damaged", "PROGRESS FILE DAMAGED", "store: " + (dir / "damaged/store.db") + " is damaged"},
        {dir / "shared", "ANOTHER COPY IS RUNNING",
         "WARNING - Another copy of the game is running on the data folder " + (dir / "shared/")},
    };
    for (const Case& c : cases) {
        ToolRun run =
            Run({"--headless", "--data-dir", c.dataDir, "--trace", dir / "trace.jsonl", "--frames", "5"});
        EXPECT_EQ(run.status, 0) << run.err;
        int shown = 0, titled = 0;
        for (const Line& line : Of("message")) {
            shown += line.Has("\"event\":\"shown\"");
            titled += line.Has("\"event\":\"shown\"") && line.Has("\"title\":\"" + c.title + "\"");
        }
        EXPECT_EQ(titled, 1) << c.title;
        EXPECT_EQ(shown, 1) << "no other message";
        int lines = 0;
        for (std::size_t at = run.err.find(c.line); at != std::string::npos;
             at = run.err.find(c.line, at + 1))
            ++lines;
        EXPECT_EQ(lines, 1) << run.err;
    }
    ::close(firstCopy);
    ToolRun alone =
        Run({"--headless", "--data-dir", dir / "shared", "--trace", dir / "trace.jsonl", "--frames", "5"});
    EXPECT_EQ(alone.status, 0);
    EXPECT_TRUE(Of("message").empty()) << "the first copy has gone";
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
    ToolRun run = RunWithoutOverride({"--headless", "--data-dir", dir / "data", "--script",
                                      dir / "read-only.script", "--trace", dir / "trace.jsonl"});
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

TEST_F(VarnothProgramTest, TheDailyLevelIsTheSameInEveryRunOfADayAndAnotherTheNextDay) {
    // The "daily" line of a run: the day, par, two-star limit and fingerprint.
    auto daily = [this](const std::string& date) {
        std::filesystem::remove_all(dir / "data");
        ToolRun run = Play(std::string(VARNOTH_SCRIPTS) + "/daily_level.txt", {"--date", date});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ScreensEntered(), (std::vector<std::string>{"ZorbelMainMenuLayer", "ZorbelGameplayLayer"}));
        const std::vector<Line> lines = Of("daily");
        EXPECT_EQ(lines.size(), 1u);
        if (lines.empty()) return std::string();
        const std::string& text = lines[0].text;
        return text.substr(text.find("\"date\""));
    };
    const std::string first = daily("2025-03-07");
    EXPECT_EQ(daily("2025-03-07"), first);
    const std::string next = daily("2025-03-08");
    EXPECT_NE(next.substr(next.find("\"fingerprint\"")), first.substr(first.find("\"fingerprint\"")));

    // What the game made is the day's level, and its par the solver's.
    const auto level = MakeDailyLevel({2025, 3, 7});
    ASSERT_TRUE(level);
    const SolveResult solved = SolveLevel(level->start, level->target, level->maxLayerCount, level->side);
    ASSERT_EQ(solved.status, SolveStatus::Solved);
    EXPECT_EQ(first, "\"date\":\"2025-03-07\",\"par\":" + std::to_string(solved.moves.size()) +
                         ",\"two\":" + std::to_string(level->stars.two) + ",\"fingerprint\":\"" +
                         FingerprintText(LevelFingerprint(level->start, level->target, level->maxLayerCount,
                                                          level->side)) +
                         "\"}");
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

// Level 3 to its win with the keyboard alone: no touch at all, the cursor moved by the
// arrows and W A S D, picks and puts with Space and Return, a move taken back with Z, a
// turn with Q. Played from the command line (--level), so no progress is needed first.
TEST_F(VarnothProgramTest, LevelThreePlaysToAWinWithTheKeyboardAlone) {
    // The script's keys were chosen on level 3 as it first shipped.
    const std::string level =
        std::string(VARNOTH_SOURCE_DIR) + "/tests/tools/levels/reference_levels/level3.lvl";
    ToolRun run = Play(std::string(VARNOTH_SCRIPTS) + "/level_three_keyboard.txt", {"--level", level});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Of("touch").empty()) << "not one touch";
    EXPECT_GT(Of("cursor").size(), 20u);
    EXPECT_EQ(Of("select").size(), 9u);
    EXPECT_EQ(Of("move").size(), 9u) << "the slip and the eight moves of par";
    ASSERT_EQ(Of("undo").size(), 1u);
    EXPECT_TRUE(Of("denied").empty());
    std::vector<Line> wins = Of("win");
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_TRUE(wins[0].Has(R"("moves":8,"par":8,"stars":3})")) << wins[0].text;
    EXPECT_EQ(ScreensEntered(), (std::vector<std::string>{"ZorbelGameplayLayer", "ZorbelSelectLevelLayer"}));
}

// Level 1 with drag and drop alone: every move a press on a gem, a drag and a lift over
// the column it goes onto; the guide, on by default, follows the moves and takes no
// touch, and --no-guide leaves level 1 as it always was.
TEST_F(VarnothProgramTest, LevelOnePlaysToAWinWithDragAndDrop) {
    const std::string script = std::string(VARNOTH_SCRIPTS) + "/level_one_drag.txt";
    for (bool guide : {true, false}) {
        SCOPED_TRACE(guide ? "with the guide" : "--no-guide");
        std::filesystem::remove_all(dir / "data");
        ToolRun run =
            Play(script, guide ? std::vector<std::string>{} : std::vector<std::string>{"--no-guide"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Of("select").size(), 3u);
        EXPECT_EQ(Of("move").size(), 3u);
        EXPECT_TRUE(Of("denied").empty());
        std::vector<Line> wins = Of("win");
        ASSERT_EQ(wins.size(), 1u);
        EXPECT_TRUE(wins[0].Has(R"("level":0,"moves":3,"par":3,"stars":3})")) << wins[0].text;
        std::vector<Line> steps = Of("guide");
        if (guide) {
            ASSERT_GE(steps.size(), 2u);
            EXPECT_TRUE(steps[0].Has(R"("step":"pick")")) << steps[0].text;
            EXPECT_TRUE(steps[1].Has(R"("step":"put")")) << steps[1].text;
        } else {
            EXPECT_TRUE(steps.empty());
        }
    }
}

}  // namespace
