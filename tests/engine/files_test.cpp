#include "eng/files.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "../support/kill_child.h"
#include "../support/temp_dir.h"

using eng::Files;
using testsupport::TempDir;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both settings live in the shared instance. TearDown runs even after a failed ASSERT, so
        // the next test starts from the same values.
        saved_ = Files::Inst().SearchPaths();
        savedRoot_ = Files::Inst().ResourceRoot();
    }
    void TearDown() override {
        Files::Inst().SetSearchPaths(saved_);
        Files::Inst().SetResourceRoot(savedRoot_);
    }
    TempDir dir;
    std::vector<std::string> saved_;
    std::string savedRoot_;
};

TEST_F(FilesTest, FirstSearchPathHoldingTheFileWins) {
    dir.Write("a/levels/level1.lvl", "A");
    dir.Write("b/levels/level1.lvl", "B");
    dir.Write("b/levels/level2.lvl", "B2");
    Files::Inst().SetResourceRoot(dir.path());
    Files::Inst().SetSearchPaths({"a", "b"});

    struct Case {
        std::string name, expected;
    } cases[] = {
        {"levels/level1.lvl", dir / "a/levels/level1.lvl"},
        {"levels/level2.lvl", dir / "b/levels/level2.lvl"},
        {"levels/missing.lvl", "levels/missing.lvl"},  // unchanged when nothing matches
        {"levels", "levels"},                          // folders are not files
    };
    for (const auto& c : cases) EXPECT_EQ(Files::Inst().FullPath(c.name), c.expected) << c.name;
}

TEST_F(FilesTest, AbsoluteSearchPathsAndAbsoluteNames) {
    std::string file = dir.Write("abs/x.txt", "X");
    // With a root that does not exist, x.txt can only be found if the absolute search path is used
    // as it stands, not joined to the root.
    Files::Inst().SetResourceRoot("/nonexistent-root");
    Files::Inst().SetSearchPaths({dir / "abs"});
    EXPECT_EQ(Files::Inst().FullPath("x.txt"), file);
    EXPECT_EQ(Files::Inst().FullPath(file), file);
}

TEST_F(FilesTest, ReadAllDistinguishesMissingFromEmpty) {
    std::string empty = dir.Write("empty.txt", "");
    std::string full = dir.Write("full.bin", std::string("a\0b", 3));
    std::string out = "junk";
    EXPECT_TRUE(Files::Inst().ReadAll(empty, out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(Files::Inst().ReadAll(full, out));
    EXPECT_EQ(out, std::string("a\0b", 3));
    EXPECT_FALSE(Files::Inst().ReadAll(dir / "nope", out));
    EXPECT_FALSE(Files::Inst().ReadAll(dir.path(), out));  // a folder
    // Larger than the blocks it is read in, and not a whole number of them.
    std::string large(200'003, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    EXPECT_TRUE(Files::Inst().ReadAll(dir.Write("large.bin", large), out));
    EXPECT_TRUE(out == large) << out.size() << " bytes read of " << large.size();
}

TEST_F(FilesTest, ReadStartReadsAtMostTheBytesAskedFor) {
    // A big file read whole takes more than one block of the reading loop.
    const std::string big(300000, 'x');
    const std::string bigFile = dir.Write("big.png", big);
    const std::string shortFile = dir.Write("short", "abc");
    const struct {
        std::string path;
        std::size_t count;
        bool ok;
        std::string expected;
    } cases[] = {
        {shortFile, 2, true, "ab"},
        {shortFile, 3, true, "abc"},
        {shortFile, 100, true, "abc"},
        {shortFile, 0, true, ""},
        {bigFile, 29, true, big.substr(0, 29)},
        {bigFile, std::string::npos, true, big},
        {dir / "nope", 10, false, ""},
        {dir.path(), 10, false, ""},  // a folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.count));
        std::string out = "old";
        EXPECT_EQ(Files::Inst().ReadStart(c.path, c.count, out), c.ok);
        EXPECT_EQ(out, c.expected);
    }
    std::string all;
    EXPECT_TRUE(Files::Inst().ReadAll(bigFile, all));
    EXPECT_EQ(all, big);
}

TEST_F(FilesTest, WritablePathIsCreatedAndEndsWithSeparator) {
    // Neither deep nor data exists yet, so both levels have to be created.
    Files::Inst().SetWritablePath(dir / "deep/data");
    std::string w = Files::Inst().WritablePath();
    EXPECT_EQ(w, dir / "deep/data/");
    EXPECT_TRUE(std::filesystem::is_directory(w));
}

// Sets an environment variable (or unsets it, for null) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// The user's data folder follows the XDG rules: an absolute XDG_DATA_HOME, else the
// home folder, from HOME or (HOME unset, as for a service) the user database; a
// relative XDG_DATA_HOME is ignored, with a notice, never taken as a folder below
// wherever the program was started.
TEST_F(FilesTest, TheDefaultDataFolderFollowsTheXdgRules) {
    passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    Files::Inst().SetDataFolderName("varnoth");
    const std::string databaseHome = std::string(user->pw_dir) + "/.local/share/varnoth/";
    struct Case {
        const char* xdg;
        const char* home;
        std::string folder;
        bool notice;
    } cases[] = {
        {"/srv/data", "/home/ann", "/srv/data/varnoth/", false},
        {nullptr, "/home/ann", "/home/ann/.local/share/varnoth/", false},
        {"", "/home/ann", "/home/ann/.local/share/varnoth/", false},
        {"relative/data", "/home/ann", "/home/ann/.local/share/varnoth/", true},
        {nullptr, nullptr, databaseHome, false},
        {"relative/data", nullptr, databaseHome, true},
        {nullptr, "not/absolute", databaseHome, false},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        std::string notice;
        EXPECT_EQ(Files::Inst().DefaultWritablePath(&notice), c.folder)
            << (c.xdg ? c.xdg : "(no XDG)") << " " << (c.home ? c.home : "(no HOME)");
        EXPECT_EQ(!notice.empty(), c.notice) << notice;
        if (c.notice) {
            EXPECT_NE(notice.find("relative/data"), std::string::npos) << notice;
        }
    }
    Files::Inst().SetDataFolderName("");
}

// A folder that cannot be made says which and why.
TEST_F(FilesTest, AFolderThatCannotBeMadeSaysWhy) {
    dir.Write("file", "a file where a folder should be");
    std::string error;
    EXPECT_FALSE(Files::MakeDirs(dir / "file/data/more", &error));
    EXPECT_EQ(error, dir / "file is not a folder");
    EXPECT_FALSE(Files::MakeDirs("/proc/self/no/such", &error));
    EXPECT_EQ(error, "cannot make /proc/self/no: No such file or directory");
    EXPECT_TRUE(Files::MakeDirs(dir / "a/b/c", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
}

// What a trace publishes of a file: its name in the asset folder, never the machine's
// path to it.
TEST_F(FilesTest, AnAssetIsNamedWithoutTheFolderItWasFoundIn) {
    Files& files = Files::Inst();
    files.SetResourceRoot(dir / "root");
    files.SetSearchPaths({"assets", dir / "extra"});
    const struct {
        std::string path, name;
    } cases[] = {
        {dir / "root/assets/sound/win.ogg", "sound/win.ogg"},
        {dir / "extra/levels/level1.lvl", "levels/level1.lvl"},
        {dir / "root/other/file.png", "other/file.png"},                // directly under the root
        {dir / "root/assets2/sound/win.ogg", "assets2/sound/win.ogg"},  // not inside "assets"
        {"/elsewhere/sound/win.ogg", "/elsewhere/sound/win.ogg"},       // under no asset folder
        {"sound/win.ogg", "sound/win.ogg"},
    };
    for (const auto& c : cases) EXPECT_EQ(files.AssetName(c.path), c.name) << c.path;
    dir.Write("root/assets/sound/win.ogg", "OggS");
    EXPECT_EQ(files.AssetName(files.FullPath("sound/win.ogg")), "sound/win.ogg");
}

// The engine names no program: the default folder is the one the program names, else
// the one the process was started as.
TEST_F(FilesTest, TheDefaultWritableFolderIsNamedByTheProgram) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    Files& files = Files::Inst();
    files.SetWritablePath("");
    files.SetDataFolderName("a-game");
    EXPECT_EQ(files.WritablePath(), dir / "xdg/a-game/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg/a-game"));

    files.SetWritablePath("");
    files.SetDataFolderName("");
    EXPECT_EQ(files.WritablePath(), dir / ("xdg/" + std::string(program_invocation_short_name) + "/"));

    if (saved) {
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    files.SetWritablePath("");
}

TEST_F(FilesTest, ListingHoldsRegularFilesOnly) {
    dir.Write("one.lvl", "1");
    dir.Write("two.txt", "2");
    dir.Write("sub/three.lvl", "3");
    // The earlier entry must survive: a listing appends to the vector. The sort is needed because
    // a folder is read in no fixed order.
    std::vector<std::string> names{"kept"};
    ASSERT_TRUE(Files::ListRegularFiles(dir.path(), names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "one.lvl", "two.txt"}));
    EXPECT_FALSE(Files::ListRegularFiles(dir / "missing", names));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    // The old text is longer on purpose: writing over it in place without cutting it would leave
    // "new content that is longer".
    std::string target = dir.Write("state.lua", "old content that is longer");
    ASSERT_TRUE(Files::WriteAtomic(target, "new"));
    EXPECT_EQ(TempDir::Read(target), "new");
    std::vector<std::string> names;
    Files::ListRegularFiles(dir.path(), names);
    EXPECT_EQ(names, std::vector<std::string>{"state.lua"});
}

TEST_F(FilesTest, FailedAtomicWriteReportsAndKeepsTheOldFile) {
    std::string target = dir.Write("keep.lvl", "old");
    std::string error;
    EXPECT_FALSE(Files::WriteAtomic(dir / "no/such/folder/x.lvl", "new", &error));
    EXPECT_FALSE(error.empty());
    // A target that is a folder cannot be replaced by a file.
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(Files::WriteAtomic(dir / "folder", "new", &error));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_EQ(TempDir::Read(target), "old");
    // Only keep.lvl is listed, so the failed attempt on the folder left no temporary beside it.
    std::vector<std::string> names;
    Files::ListRegularFiles(dir.path(), names);
    EXPECT_EQ(names, std::vector<std::string>{"keep.lvl"});
}

// The rename at the end of a write would replace whatever stands at the target: only a
// regular file may be replaced, in a folder that exists. A link stays a link (and the
// file it points to is not written through it), a FIFO stays a FIFO, and the reason
// comes back in one line.
TEST_F(FilesTest, AnAtomicWriteReplacesOnlyARegularFileInAFolderThatExists) {
    std::string pointedTo = dir.Write("real.lvl", "real");
    ASSERT_EQ(::symlink(pointedTo.c_str(), (dir / "link.lvl").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling.lvl").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo.lvl").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.lvl");
    dir.Write("file", "a file where a folder should be");
    struct Case {
        std::string path;
        std::string says;
    } cases[] = {
        {dir / "link.lvl", dir / "link.lvl is a symbolic link, not a regular file"},
        {dir / "dangling.lvl", dir / "dangling.lvl is a symbolic link, not a regular file"},
        {dir / "fifo.lvl", dir / "fifo.lvl is a FIFO, not a regular file"},
        {dir / "folder.lvl", dir / "folder.lvl is a folder, not a regular file"},
        {dir / "device.lvl", dir / "device.lvl is a character device, not a regular file"},
        {dir / "missing/x.lvl", "the folder " + (dir / "missing") + " does not exist"},
        {dir / "file/x.lvl", dir / "file is not a folder"},
    };
    // A device of its own (a null device), never one of the system's: with the fault
    // back, a write run as root would replace it. Only root may make one.
    const bool device = ::mknod((dir / "device.lvl").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    for (const Case& c : cases) {
        if (!device && c.path == dir / "device.lvl") continue;
        std::string error;
        EXPECT_FALSE(Files::WriteAtomic(c.path, "new", &error)) << c.path;
        EXPECT_EQ(error, c.says);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.lvl"));
    EXPECT_EQ(TempDir::Read(pointedTo), "real");
    EXPECT_EQ(std::filesystem::status(dir / "fifo.lvl").type(), std::filesystem::file_type::fifo);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    std::vector<std::string> names;
    Files::ListRegularFiles(dir.path(), names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"file", "link.lvl", "real.lvl"})) << "no temporary is left";
}

// The temporary name no longer grows the target's: every name the folder takes can
// be written, the longest one included.
TEST_F(FilesTest, AnyNameTheFolderTakesCanBeWrittenAtomically) {
    // 255 bytes is the usual limit for one name on Linux file systems, so a temporary named after
    // its target plus a suffix could not be created there.
    for (std::size_t length : {241u, 251u, 255u}) {
        std::string name = std::string(length - 4, 'n') + ".lvl";
        ASSERT_EQ(name.size(), length);
        std::string error;
        EXPECT_TRUE(Files::WriteAtomic(dir / name, "level", &error)) << length << ": " << error;
        EXPECT_EQ(TempDir::Read(dir / name), "level") << length;
    }
    std::vector<std::string> names;
    Files::ListRegularFiles(dir.path(), names);
    EXPECT_EQ(names.size(), 3u);
}

// A process id that belonged to a process that has ended (reaped, so not reused yet).
pid_t EndedProcessId() {
    pid_t child = ::fork();
    // _exit skips the exit handlers and the buffered output that the child copied from the test
    // program.
    if (child == 0) _exit(0);
    ::waitpid(child, nullptr, 0);
    // Without the wait the child would stay a zombie, and its id would still exist.
    return child;
}

// Temporary files that killed writers left behind go when the folder is first used
// as the writable folder; a running writer's, and files that only look alike, stay.
TEST_F(FilesTest, TheWritableFolderLosesTheTemporariesOfWritersThatAreGone) {
    const std::string dead = std::to_string(EndedProcessId());
    const std::string alive = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {".wr-" + dead + "-0", true},       {".wr-" + dead + "-17", true},
        {"my level.lvl.tmp-" + dead, true},  // what earlier versions left
        {".wr-" + alive + "-0", false},     {"my level.lvl.tmp-" + alive, false},
        {"notes.tmp-draft", false},         {".wr-" + dead, false},
        {".wr-" + dead + "-x", false},      {"level.lvl", false},
    };
    std::string folder = dir / "data";
    for (const Case& c : cases) dir.Write("data/" + c.name, "x");
    Files::Inst().SetWritablePath(folder);
    EXPECT_EQ(Files::Inst().WritablePath(), folder + "/");
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(folder + "/" + c.name), !c.removed) << c.name;
    Files::Inst().SetWritablePath("");
}

// A writer killed at any moment leaves the old file or the new one whole, and at most
// a temporary that the next use of the folder removes.
TEST_F(FilesTest, AWriterKilledAtAnyMomentLeavesAWholeFileAndNoTemporaryForLong) {
    const std::string target = dir / "level.lvl";
    const std::string older(200 * 1024, 'a');
    const std::string newer(300 * 1024, 'b');
    for (int round = 0; round < 8; ++round) {
        ASSERT_TRUE(Files::WriteAtomic(target, older));
        std::vector<char> reports;
        std::string why;
        ASSERT_TRUE(testsupport::KillChildAfter(
            [&](int fd) {
                for (;;) {
                    Files::WriteAtomic(target, newer);
                    char done = 1;
                    if (::write(fd, &done, 1) != 1) _exit(1);
                    Files::WriteAtomic(target, older);
                }
            },
            false, 500 * round, reports, why))
            << why;
        std::string content = TempDir::Read(target);
        EXPECT_TRUE(content == older || content == newer)
            << "round " << round << ": " << content.size() << " bytes";
        Files::RemoveStaleTemporaries(dir.path());
        std::vector<std::string> names;
        Files::ListRegularFiles(dir.path(), names);
        EXPECT_EQ(names, std::vector<std::string>{"level.lvl"}) << "round " << round;
    }
}

}  // namespace
