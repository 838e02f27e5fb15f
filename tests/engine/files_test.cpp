#include "eng/files.h"

#include <gtest/gtest.h>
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
}

TEST_F(FilesTest, WritablePathIsCreatedAndEndsWithSeparator) {
    Files::Inst().SetWritablePath(dir / "deep/data");
    std::string w = Files::Inst().WritablePath();
    EXPECT_EQ(w, dir / "deep/data/");
    EXPECT_TRUE(std::filesystem::is_directory(w));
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
    std::vector<std::string> names{"kept"};
    ASSERT_TRUE(Files::ListRegularFiles(dir.path(), names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "one.lvl", "two.txt"}));
    EXPECT_FALSE(Files::ListRegularFiles(dir / "missing", names));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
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
    std::vector<std::string> names;
    Files::ListRegularFiles(dir.path(), names);
    EXPECT_EQ(names, std::vector<std::string>{"keep.lvl"});
}

// The temporary name no longer grows the target's: every name the folder takes can
// be written, the longest one included.
TEST_F(FilesTest, AnyNameTheFolderTakesCanBeWrittenAtomically) {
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
    if (child == 0) _exit(0);
    ::waitpid(child, nullptr, 0);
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
