#include "eng/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

    struct Case { std::string name, expected; } cases[] = {
        {"levels/level1.lvl", dir / "a/levels/level1.lvl"},
        {"levels/level2.lvl", dir / "b/levels/level2.lvl"},
        {"levels/missing.lvl", "levels/missing.lvl"},  // unchanged when nothing matches
        {"levels", "levels"},                            // folders are not files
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

}  // namespace
