/*
 * Exercises saving and level listing on a real temporary directory, reading results back from disk
 * and messages from a LogCapture. The fixture points FileHelper's writable path at that directory;
 * the listing tests go through it, while the save tests pass full paths. A failed save must leave
 * the old content and no extra file behind. A folder that can't be listed is reported in the log,
 * and the call still finishes its filtering.
 */
#include "CommonClasses/CorePlatform/FileHelper.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <algorithm>
#include <csignal>
#include <filesystem>

#include "../../../support/log_capture.h"
#include "../../../support/temp_dir.h"
#include "eng/files.h"

using testsupport::Level;
using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

// gtest builds a new fixture object for each test, so each one starts with its own directory. The
// directory is still there in TearDown, because members are destroyed after it.
class FileHelperTest : public ::testing::Test {
protected:
    void SetUp() override { FileHelper::SetWritablePath(dir.path() + "/"); }
    // The path is static and would otherwise still name this test's directory when the next test
    // runs.
    void TearDown() override { FileHelper::SetWritablePath(""); }
    TempDir dir;
};

// With the override cleared, the engine's path is used. It is set as "engine" and comes back as
// "engine/", so callers can append a file name directly.
TEST_F(FileHelperTest, WritablePathOverrideAndEngineDefault) {
    EXPECT_EQ(FileHelper::GetWritablePath(), dir.path() + "/");
    FileHelper::SetWritablePath("");
    eng::Files::Inst().SetWritablePath(dir / "engine");
    EXPECT_EQ(FileHelper::GetWritablePath(), dir / "engine/");
}

TEST_F(FileHelperTest, SaveReplacesTheFileAndSaysSo) {
    // The old content is longer than the new, so a save that wrote over it without cutting the
    // file would leave a tail after "new".
    std::string path = dir.Write("x.lvl", "a much longer old content");
    LogCapture log;
    ASSERT_TRUE(FileHelper::SaveContentToFile(path, "new", true, false));
    EXPECT_EQ(TempDir::Read(path), "new");
    EXPECT_TRUE(log.Has(Level::Info, "'" + path + "' saved ")) << log.All();

    // Binary mode writes exactly the same bytes, NUL and line feeds included.
    std::string bytes("a\0b\r\n", 5);
    // The second of the five bytes is NUL, so a save that treated the text as a C string would
    // write only "a".
    ASSERT_TRUE(FileHelper::SaveContentToFile(path, bytes, true, true));
    EXPECT_EQ(TempDir::Read(path), bytes);

    // An empty text makes an empty file.
    ASSERT_TRUE(FileHelper::SaveContentToFile(path, "", true, false));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(FileHelperTest, FailedSaveReportsAndKeepsWhatWasThere) {
    std::string keep = dir.Write("keep.lvl", "old");
    // The folder that serves as a target is not empty, so the check at the end can tell that its
    // content survived.
    std::filesystem::create_directories(dir / "folder/inside");
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing folder", dir / "no/such/x.lvl"},
        {"target is a folder", dir / "folder"},
        {"path ends in a separator", dir.path() + "/"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(FileHelper::SaveContentToFile(c.path, "new", true, false)) << c.what;
        EXPECT_TRUE(log.Has(Level::Error, "Error saved at '" + c.path + "'")) << c.what << "\n" << log.All();
        // The console too: on the desktop that is standard error.
        EXPECT_TRUE(log.HasConsole("ERROR - Error saved at '" + c.path + "'")) << c.what;
        EXPECT_TRUE(log.HasConsole("Assertion failed")) << c.what;
        // The error text contains "saved " too, so it is the Info level that marks a reported
        // success.
        EXPECT_FALSE(log.Has(Level::Info, "saved ")) << c.what;
    }
    EXPECT_EQ(TempDir::Read(keep), "old");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder/inside"));
    std::vector<std::string> names;
    // Only regular files are listed, so "folder" does not appear, but a temporary file left beside
    // keep.lvl would.
    eng::Files::ListRegularFiles(dir.path(), names);
    EXPECT_EQ(names, std::vector<std::string>{"keep.lvl"}) << "no temporary file is left behind";
}

TEST_F(FileHelperTest, AFullDiskLeavesTheOldFile) {
    // A file-size limit makes writes past 16 bytes fail as they do on a full disk.
    std::string path = dir.Write("state.lua", "old state");
    std::string big(4096, 'x');
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error that the save can report.
    auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise the soft limit
    // again without privileges.
    tiny.rlim_cur = 16;
    // Starts as true, so the test fails, rather than passes unnoticed, if the limit can't be set
    // and the save never runs.
    bool wrote = true;
    LogCapture log;
    // The limit holds for the whole process, so it surrounds the save alone and is lifted before
    // gtest or anything else writes a file.
    if (::setrlimit(RLIMIT_FSIZE, &tiny) == 0) {
        wrote = FileHelper::SaveContentToFile(path, big, true, false);
        ::setrlimit(RLIMIT_FSIZE, &saved);
    }
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(log.Has(Level::Error, "Error saved at '" + path + "' (cannot write")) << log.All();
    EXPECT_EQ(TempDir::Read(path), "old state");
    std::vector<std::string> names;
    eng::Files::ListRegularFiles(dir.path(), names);
    EXPECT_EQ(names, std::vector<std::string>{"state.lua"}) << "no temporary file is left behind";
}

// With "a" and ".lvl", "b.lvl" fails on the prefix and "a" and "abc.txt" on the postfix.
// "afolder.lvl" fits both but is a folder.
TEST_F(FileHelperTest, ListsUserLevelsByPrefixAndPostfix) {
    for (const char* name : {"a.lvl", "abc.lvl", ".lvl", "a", "abc.txt", "b.lvl"}) dir.Write(name, "x");
    std::filesystem::create_directory(dir / "afolder.lvl");
    std::vector<std::string> names{"already.lvl", "adopted.lvl"};  // kept only when they pass too
    LogCapture log;
    FileHelper::GetAllLevelsFromUserPath(names, "a", ".lvl");
    // A directory is read in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.lvl", "abc.lvl", "adopted.lvl", "already.lvl"}));
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    // The editor's panel passes an empty prefix; ".lvl" alone is not longer than the postfix.
    names.clear();
    FileHelper::GetAllLevelsFromUserPath(names, "", ".lvl");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.lvl", "abc.lvl", "b.lvl"}));
}

// The missing folder adds no names, yet "a.txt" is removed from the list passed in, which shows
// that the filter runs after the failure.
TEST_F(FileHelperTest, UnlistableFolderIsReportedAndFilteringStillRuns) {
    FileHelper::SetWritablePath(dir / "missing/");
    std::vector<std::string> names{"a.lvl", "a.txt"};
    LogCapture log;
    FileHelper::GetAllLevelsFromUserPath(names, "a", ".lvl");
    EXPECT_EQ(names, std::vector<std::string>{"a.lvl"});
    EXPECT_TRUE(log.Has(Level::Error, "Can't find folder " + dir / "missing/")) << log.All();
    EXPECT_TRUE(log.HasConsole("Assertion failed"));
}

}  // namespace
