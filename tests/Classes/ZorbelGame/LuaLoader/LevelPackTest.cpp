// The level pack: the game's levels are the names of levels/pack.txt in its order, read
// through the asset search paths; a pack is used whole or not at all, and a refused or
// missing one leaves the game without levels after one line saying why. The shipped
// pack names each shipped level file once.
#include "ZorbelGame/LuaLoader/LevelPack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "asset_root.h"
#include "level_pack.h"
#include "log_capture.h"
#include "temp_dir.h"
#include "world.h"

using testsupport::Level;

namespace {

// Checks the level pack from three sides. The fixture's tests write a pack file into a temporary
// asset root and ask LevelInfo for the levels, so the path from file to names and log is covered.
// The parameterised tests hand text straight to LevelPack::Parse and compare its error word for
// word, and the last test parses the shipped pack against the files on disk. The pack is reached
// through a shared instance that reports a fault once, so the world is dropped before and after
// each fixture test.
class LevelPackTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::DropWorld(); }
    void TearDown() override { testsupport::DropWorld(); }

    testsupport::TempDir dir;
    // Built from dir.path(), so it has to stay declared after dir: members are constructed in this
    // order and destroyed in reverse.
    testsupport::ScopedAssetRoot assets{dir.path(), {"assets"}};
    testsupport::LogCapture log;
};

TEST_F(LevelPackTest, TheGamesLevelsAreThePacksNamesInItsOrder) {
    dir.Write("assets/levels/pack.txt",
              "# the first three\n"
              "intro.lvl\n"
              "\n"
              "  level2.lvl  \r\n"
              "# a comment between names\n"
              "château.lvl");
    // Six lines give three names: the two comments and the blank line are skipped, the spaces and
    // the carriage return around level2.lvl are trimmed, and the last name counts without a line
    // end.
    EXPECT_EQ(LevelInfo::GetLevelCount(), 3);
    // Starts with a name in it to show that GetLevelNames appends and does not clear the caller's
    // list.
    std::vector<std::string> names{"mine.lvl"};
    LevelInfo::GetLevelNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"mine.lvl", "intro.lvl", "level2.lvl", "château.lvl"}));
    EXPECT_EQ(LevelPack::Inst()->Error(), "");
    EXPECT_FALSE(log.Has(Level::Error, "")) << log.All();
}

TEST_F(LevelPackTest, AMissingPackLeavesNoLevelsAndSaysSo) {
    EXPECT_EQ(LevelInfo::GetLevelCount(), 0);
    EXPECT_TRUE(log.Has(Level::Error, "there is no levels/pack.txt")) << log.All();
    // Asked again, it says nothing more.
    log.Clear();
    EXPECT_EQ(LevelInfo::GetLevelCount(), 0);
    EXPECT_EQ(log.All(), "");
}

struct BadPack {
    const char* what;
    std::string text;
    const char* says;
};

class LevelPackRefusedTest : public ::testing::TestWithParam<BadPack> {};

TEST_P(LevelPackRefusedTest, IsRefusedWholeWithTheLineAtFault) {
    const BadPack& c = GetParam();
    std::vector<std::string> names{"kept.lvl"};
    std::string error;
    EXPECT_FALSE(LevelPack::Parse(c.text, names, error));
    EXPECT_EQ(error, c.says);
    EXPECT_EQ(names, std::vector<std::string>{"kept.lvl"}) << "nothing is taken from a refused pack";
}

std::string ManyNames(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "level" + std::to_string(i) + ".lvl\n";
    return text;
}

// The limits are tested one step past their edge: 61 letters and ".lvl" make 65 bytes against 64,
// ManyNames gives 1001 names against 1000, and the big text is 65537 bytes against 65536.
INSTANTIATE_TEST_SUITE_P(
    Packs, LevelPackRefusedTest,
    ::testing::Values(
        BadPack{"empty", "", "it names no level"},
        BadPack{"only comments", "# none yet\n\n", "it names no level"},
        BadPack{"twice", "a.lvl\nb.lvl\na.lvl\n", "line 3: a.lvl is in the pack already"},
        BadPack{"a folder", "a.lvl\n../secret.lvl\n",
                "line 2: a name is a file of the levels folder, without a folder"},
        BadPack{"a backslash", "x\\y.lvl\n",
                "line 1: a name is a file of the levels folder, without a folder"},
        BadPack{"hidden", ".hidden.lvl\n", "line 1: a name does not start with \".\""},
        BadPack{"no extension", "level1\n", "line 1: a name is a level file ending in \".lvl\""},
        BadPack{"only the extension", ".lvl\n", "line 1: a name does not start with \".\""},
        BadPack{"control character", "a\x01.lvl\n", "line 1: a name holds no control character"},
        BadPack{"long name", std::string(61, 'n') + ".lvl\n", "line 1: a name is at most 64 bytes"},
        BadPack{"too many", ManyNames(1001), "more than 1000 levels"},
        BadPack{"too big", std::string(64 * 1024 + 1, '#'), "the file is over 64 KiB"}),
    [](const ::testing::TestParamInfo<BadPack>& param) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "a
        // folder" becomes a_folder. Each what must also stay unique, since it names the test.
        for (char c : std::string(param.param.what)) name += c == ' ' ? '_' : c;
        return name;
    });

TEST_F(LevelPackTest, ARefusedPackFileLeavesNoLevelsAndNamesItsFault) {
    dir.Write("assets/levels/pack.txt", "level1.lvl\nlevel1.lvl\n");
    EXPECT_EQ(LevelInfo::GetLevelCount(), 0);
    EXPECT_TRUE(log.Has(Level::Error, "line 2: level1.lvl is in the pack already")) << log.All();
}

TEST(ShippedLevelPack, NamesEveryShippedLevelFileOnce) {
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(LevelPack::Parse(testsupport::ShippedLevelPack(), names, error)) << error;
    // A set would hide a name listed twice, but Parse refuses such a pack, so the assertion above
    // already covers the "once".
    std::set<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(VARNOTH_SOURCE_DIR) + "/assets/levels"))
        if (entry.path().extension() == ".lvl") files.insert(entry.path().filename().string());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), files)
        << "every shipped level is in the pack, and the pack names no file that is not there";
}

}  // namespace
