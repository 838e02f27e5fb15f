/*
 * Checks how a level record is written as text and read back, and which files the reader refuses.
 * A level file is a Lua chunk: two sizes, then one global table per row, named L or S for the
 * target or start grid, followed by layer and x, with y as the position in the row. The fixture
 * sends saves to a temporary writable folder and loads to a temporary asset root, so a saved file
 * has to be moved before LoadFrom can find it. Log captures are set up just before the load they
 * watch, since several tests count warnings.
 */
#include "ZorbelGame/LuaLoader/LevelInfo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../../../support/asset_root.h"
#include "../../../support/level_text.h"
#include "../../../support/log_capture.h"
#include "../../../support/temp_dir.h"
#include "CommonClasses/CoreFerrox/LuaStateContext.h"
#include "CommonClasses/CorePlatform/FileHelper.h"

using testsupport::Level;
using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

// A value for every cell of a 4-side, 5-layer level, different in each grid.
int Cell(char grid, int layer, int x, int y) {
    // The result stays in 0 to 7, the range the loader accepts. The start grid is one ahead of the
    // target, modulo 8, so mixing up the two grids shows: layer 4, x 3, y 0 gives 28 + 9 = 37,
    // which is 5 in L and 6 in S.
    return (layer * 7 + x * 3 + y + (grid == 'S' ? 1 : 0)) % 8;
}

LevelInfo FilledLevel(int layers, int side) {
    LevelInfo level;
    level.maxLayerCount = layers;
    level.sideSize = side;
    level.targetGrid.Init(layers, side);
    level.startGrid.Init(layers, side);
    for (int l = 0; l < layers; ++l)
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) {
                level.targetGrid.Set(l, x, y, Cell('L', l, x, y));
                level.startGrid.Set(l, x, y, Cell('S', l, x, y));
            }
    return level;
}

// A temporary asset root with levels/ on the search path and a writable folder.
class LevelInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileHelper::SetWritablePath(dir / "writable/");
        std::filesystem::create_directories(dir / "writable");
    }
    // The writable path is not held by the fixture, so it has to be cleared here, before dir is
    // destroyed, or the next test would inherit it.
    void TearDown() override { FileHelper::SetWritablePath(""); }
    std::string WriteLevel(const std::string& name, const std::string& text) {
        return dir.Write("assets/levels/" + name, text);
    }
    // Saves into the writable folder and moves the file where LoadFrom looks.
    bool SaveAndInstall(const LevelInfo& level, const std::string& name) {
        if (!level.SaveTo(name)) return false;
        // rename creates no folders, so the target folder has to exist first. It replaces a file
        // of the same name, which lets a loop install one name repeatedly, and it throws on
        // failure instead of returning false.
        std::filesystem::create_directories(dir / "assets/levels");
        std::filesystem::rename(dir / ("writable/" + name), dir / ("assets/levels/" + name));
        return true;
    }

    // dir has to stay before assets: members are built in declaration order, and assets takes its
    // path from dir. Destruction runs the other way round, so assets goes first.
    TempDir dir;
    testsupport::ScopedAssetRoot assets{dir.path(), {"assets"}};
};

TEST(LevelInfoRecord, FreshRecord) {
    LevelInfo level;
    EXPECT_EQ(level.targetGrid.LayerCount(), 0);
    EXPECT_EQ(level.startGrid.LayerCount(), 0);
    EXPECT_EQ(level.GetWorkingGrid(), nullptr);
    EXPECT_EQ(level.fileName, "");
    EXPECT_EQ(level.levelIndex, 0);
    EXPECT_EQ(level.maxLayerCount, 0);
    EXPECT_EQ(level.sideSize, 0);
}

// GetWorkingGrid has to answer with the address of the copy's own member, for either choice. If a
// copy carried over a pointer to the original's grid, an edit of the copy would change the
// original.
TEST(LevelInfoRecord, CopiesAreDeepAndSelectTheirOwnGrid) {
    LevelInfo original = FilledLevel(2, 4);
    original.fileName = "level3.lvl";
    original.levelIndex = 2;
    struct Case {
        LevelInfo::WorkingGrid choice;
    } cases[] = {
        {LevelInfo::WorkingGrid::Target}, {LevelInfo::WorkingGrid::Start}, {LevelInfo::WorkingGrid::None}};
    for (const auto& c : cases) {
        original.workingGrid = c.choice;
        LevelInfo copy = original;
        EXPECT_EQ(copy.fileName, "level3.lvl");
        EXPECT_EQ(copy.levelIndex, 2);
        EXPECT_EQ(copy.sideSize, 4);
        EXPECT_TRUE(copy.targetGrid.IsEqualTo(original.targetGrid));
        if (c.choice == LevelInfo::WorkingGrid::None) {
            EXPECT_EQ(copy.GetWorkingGrid(), nullptr);
            continue;
        }
        LevelArray3D* mine = copy.GetWorkingGrid();
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine, c.choice == LevelInfo::WorkingGrid::Target ? &copy.targetGrid : &copy.startGrid);
        mine->Set(0, 0, 0, 7);
        mine->Set(1, 3, 3, 6);
        EXPECT_FALSE(mine->IsEqualTo(*original.GetWorkingGrid())) << "the original is untouched";
    }
}

TEST_F(LevelInfoTest, SavesTheFortyTwoLineFileByteForByte) {
    LevelInfo level = FilledLevel(5, 4);
    ASSERT_TRUE(level.SaveTo("four.lvl"));
    std::string text = TempDir::Read(dir / "writable/four.lvl");
    EXPECT_EQ(text, testsupport::CanonicalLevelText(5, 4, Cell));
    // Two size lines, then 2 grids of 5 layers with 4 rows each: 2 + 2 * 5 * 4 = 42.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 42);
    // The 59 characters are the two size lines (18 and 13), the first row with its newline (23)
    // and the 5 that begin the second row.
    EXPECT_EQ(text.substr(0, 59), "MaxLayerCount = 5\nSideSize = 4\nL0_0 = { 0, 1, 2, 3, }\nL0_1 ");
    EXPECT_NE(text.find("\nL4_3 = { 5, 6, 7, 0, }\nS0_0 = { 1, 2, 3, 4, }\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 23), "S4_3 = { 6, 7, 0, 1, }\n");
}

TEST_F(LevelInfoTest, SaveThenLoadGivesTheSameLevel) {
    for (auto [layers, side] : {std::pair{5, 4}, {1, 10}, {10, 10}, {0, 0}}) {
        LevelInfo saved = FilledLevel(layers, side);
        ASSERT_TRUE(SaveAndInstall(saved, "round.lvl"));
        LevelInfo loaded;
        loaded.workingGrid = LevelInfo::WorkingGrid::Start;
        ASSERT_TRUE(loaded.LoadFrom("round.lvl", 7)) << layers << "x" << side;
        EXPECT_TRUE(loaded.targetGrid.IsEqualTo(saved.targetGrid));
        EXPECT_TRUE(loaded.startGrid.IsEqualTo(saved.startGrid));
        EXPECT_EQ(loaded.maxLayerCount, layers);
        EXPECT_EQ(loaded.sideSize, side);
        EXPECT_EQ(loaded.fileName, "round.lvl");
        EXPECT_EQ(loaded.levelIndex, 7);
        EXPECT_EQ(loaded.workingGrid, LevelInfo::WorkingGrid::Start) << "loading never picks the grid";
    }
}

// A row that the file leaves out reads as zeros, and both grids still get their full size from the
// two numbers.
TEST_F(LevelInfoTest, SizesAloneGiveTwoEmptyGrids) {
    WriteLevel("sizes.lvl", "MaxLayerCount = 2\nSideSize = 4\n");
    LevelInfo level;
    ASSERT_TRUE(level.LoadFrom("sizes.lvl", 0));
    EXPECT_EQ(level.targetGrid.LayerCount(), 2);
    EXPECT_EQ(level.targetGrid.Side(), 4);
    EXPECT_EQ(level.startGrid.LayerCount(), 2);
    EXPECT_TRUE(level.targetGrid.IsEmpty());
    EXPECT_TRUE(level.startGrid.IsEmpty());
    EXPECT_TRUE(level.targetGrid.IsEqualTo(level.startGrid));
}

// The round trip is not exact here: the file still says 2 layers, so the loaded start grid has 2
// layers of zeros where the saved one had none. IsEqualTo would tell them apart, so the test asks
// for size and emptiness instead.
TEST_F(LevelInfoTest, AStartGridWithoutLayersSavesNoStartRows) {
    LevelInfo level = FilledLevel(2, 4);
    level.startGrid.Clear();
    EXPECT_EQ(level.ToText(), testsupport::CanonicalLevelText(2, 4, Cell, false));
    ASSERT_TRUE(SaveAndInstall(level, "nostart.lvl"));
    LevelInfo loaded;
    ASSERT_TRUE(loaded.LoadFrom("nostart.lvl", 0));
    EXPECT_EQ(loaded.startGrid.LayerCount(), 2) << "full size, not a grid without layers";
    EXPECT_EQ(loaded.startGrid.Side(), 4);
    EXPECT_TRUE(loaded.startGrid.IsEmpty());
}

TEST_F(LevelInfoTest, TheReaderIgnoresOrderSpacingAndExtraGlobals) {
    // The file runs as a Lua chunk and its globals are read afterwards, so a row may come before
    // the sizes, 5 + 1 arrives as 6, and a local or an unknown global has no effect.
    WriteLevel("loose.lvl",
               "S0_1={0,0,0,0}  L0_0 = {1,2,\n3,4}\nSideSize=4 MaxLayerCount=1 Author = 'someone'\n"
               "local unused = 3\nL0_1 = { 5 + 1, 7, 0, 0 }");
    LevelInfo level;
    ASSERT_TRUE(level.LoadFrom("loose.lvl", 0));
    EXPECT_EQ(level.targetGrid[0][0], (LevelArray3D::Row{1, 2, 3, 4}));
    EXPECT_EQ(level.targetGrid[0][1], (LevelArray3D::Row{6, 7, 0, 0}));
    EXPECT_EQ(level.targetGrid[0][2], (LevelArray3D::Row{0, 0, 0, 0}));
}

TEST_F(LevelInfoTest, RowsOfTheWrongLengthAreCutOrPaddedWithOneWarning) {
    WriteLevel("ragged.lvl",
               "MaxLayerCount = 1\nSideSize = 4\nL0_0 = { 1, 2 }\nL0_1 = { 1, 2, 3, 4, 5, 6 }\nL0_2 = {}\n");
    LogCapture log;
    LevelInfo level;
    ASSERT_TRUE(level.LoadFrom("ragged.lvl", 0));
    EXPECT_EQ(level.targetGrid[0][0], (LevelArray3D::Row{1, 2, 0, 0}));
    EXPECT_EQ(level.targetGrid[0][1], (LevelArray3D::Row{1, 2, 3, 4}));
    EXPECT_EQ(level.targetGrid[0][2], (LevelArray3D::Row{0, 0, 0, 0}));
    // The short row and the long row share one warning. The empty table L0_2 and the absent L0_3
    // become zeros without being counted, which is why the text says 2 rows.
    EXPECT_EQ(log.Count(Level::Warning), 1) << log.All();
    EXPECT_TRUE(log.Has(Level::Warning, "ragged.lvl: 2 rows not of length 4")) << log.All();
}

// A size that is not a number was read as 0 (a word, NaN: "side 0") or as the largest
// int (an infinity): the file is refused, saying what the size is.
TEST_F(LevelInfoTest, SizesThatAreNotNumbersAreRefused) {
    // Lua divides by zero without raising an error: 0/0 gives NaN and 1/0 an infinity. These
    // chunks therefore run to their end, and it takes a check of the sizes afterwards to refuse
    // them.
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"MaxLayerCount = 'three'\nSideSize = 4", "MaxLayerCount is a string, not a number"},
        {"MaxLayerCount = true\nSideSize = 4", "MaxLayerCount is a boolean, not a number"},
        {"MaxLayerCount = 2\nSideSize = { 4 }", "SideSize is a table, not a number"},
        {"MaxLayerCount = 2\nSideSize = 0/0", "SideSize is not a number (NaN)"},
        {"MaxLayerCount = 0/0\nSideSize = 4", "MaxLayerCount is not a number (NaN)"},
        {"MaxLayerCount = 2\nSideSize = 1/0", "SideSize is not a number (infinite)"},
        {"MaxLayerCount = -1/0\nSideSize = 4", "MaxLayerCount is not a number (infinite)"},
    };
    for (const auto& c : cases) {
        WriteLevel("words.lvl", c.text);
        LogCapture log;
        LevelInfo level;
        LevelInfo::LoadReport report;
        EXPECT_FALSE(level.LoadFrom("words.lvl", 0, &report)) << c.text;
        EXPECT_EQ(report.error, c.reason) << c.text;
        EXPECT_TRUE(log.Has(Level::Error, std::string("Error loading file words.lvl: ") + c.reason))
            << log.All();
    }
}

// A number that is not whole loses its fraction, as before, but no longer silently.
TEST_F(LevelInfoTest, SizesAndCellsThatAreNotWholeAreCutWithAWarning) {
    // Each case gives one warning, however many cells it concerns: the NaN cells are 1 in L0_0 and
    // 2 in S0_1, so 3 over both grids. A side of 2.9 is cut to 2 before rows are measured, so { 4,
    // 5 } fits and adds no warning about its length.
    struct Case {
        const char* what;
        std::string text;
        int layers, side;
        LevelArray3D::Row firstRow;
        const char* warning;
    } cases[] = {
        {"fractional cell",
         "MaxLayerCount = 1\nSideSize = 2\nL0_0 = { 2.5, 1 }",
         1,
         2,
         {2, 1},
         "fraction.lvl: 1 cells were not whole numbers"},
        {"NaN cells",
         "MaxLayerCount = 1\nSideSize = 2\nL0_0 = { 0/0, 3 }\nS0_1 = { 0/0, 0/0 }",
         1,
         2,
         {0, 3},
         "fraction.lvl: 3 cells were not whole numbers"},
        {"fractional side",
         "MaxLayerCount = 1\nSideSize = 2.9\nL0_0 = { 4, 5 }",
         1,
         2,
         {4, 5},
         "fraction.lvl: SideSize is 2.9, not a whole number; read as 2"},
    };
    for (const auto& c : cases) {
        WriteLevel("fraction.lvl", c.text);
        LogCapture log;
        LevelInfo level;
        LevelInfo::LoadReport report;
        ASSERT_TRUE(level.LoadFrom("fraction.lvl", 0, &report)) << c.what << "\n" << log.All();
        ASSERT_EQ(report.warnings.size(), 1u) << c.what;
        // rfind with position 0 can match only at the start, so this is a prefix test. The
        // report's text carries no file name, so it is added here to match the logged form.
        EXPECT_EQ((std::string("fraction.lvl: ") + report.warnings[0]).rfind(c.warning, 0), 0u)
            << c.what << ": the caller is told too: " << report.warnings[0];
        EXPECT_EQ(level.maxLayerCount, c.layers) << c.what;
        EXPECT_EQ(level.sideSize, c.side) << c.what;
        if (!c.firstRow.empty()) {
            EXPECT_EQ(level.targetGrid[0][0], c.firstRow) << c.what;
        }
        EXPECT_TRUE(log.Has(Level::Warning, c.warning)) << c.what << "\n" << log.All();
        EXPECT_EQ(log.Count(Level::Warning), 1) << c.what << "\n" << log.All();
    }
    // Whole numbers written with a fraction part are whole: no warning.
    WriteLevel("whole.lvl", "MaxLayerCount = 1.0\nSideSize = 2\nL0_0 = { 2.0, 1e0 }");
    LogCapture log;
    LevelInfo level;
    ASSERT_TRUE(level.LoadFrom("whole.lvl", 0));
    EXPECT_EQ(level.targetGrid[0][0], (LevelArray3D::Row{2, 1}));
    EXPECT_EQ(log.Count(Level::Warning), 0) << log.All();
}

TEST_F(LevelInfoTest, RefusedFilesLeaveTheRecordAsItWas) {
    // The expected text is only a piece of the reason, as some reasons come from Lua itself. The
    // chunk runs without an os table and under an instruction limit, so a call to os.execute ends
    // in an error and an endless loop is cut off. A side of 1e300 is clamped to the largest int
    // before the range check, hence 2147483647 in the message, while 1e9 fits an int and is named
    // as it is.
    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    } cases[] = {
        {"empty file", "", "is empty"},
        {"colliding keys", testsupport::CollidingKeysChunk(), "for one table or string"},
        {"syntax error", "MaxLayerCount = = 2", "unexpected symbol"},
        {"truncated", "MaxLayerCount = 1\nSideSize = 4\nL0_0 = { 1, 0, 2", "'}' expected"},
        {"hostile", "os.execute('rm -rf /')", "attempt to index global 'os'"},
        {"endless loop", "MaxLayerCount = 1 while true do end", "instruction limit"},
        {"negative layers", "MaxLayerCount = -1\nSideSize = 4", "MaxLayerCount is -1, allowed 0 to 10"},
        {"too many layers", "MaxLayerCount = 11\nSideSize = 4", "MaxLayerCount is 11, allowed 0 to 10"},
        {"huge side", "MaxLayerCount = 1\nSideSize = 1e9", "SideSize is 1000000000, allowed 0 to 10"},
        {"side past int", "MaxLayerCount = 1\nSideSize = 1e300", "SideSize is 2147483647"},
        {"negative side", "MaxLayerCount = 1\nSideSize = -4", "SideSize is -4"},
        {"row is a number", "MaxLayerCount = 1\nSideSize = 2\nL0_1 = 5", "L0_1 is not a table"},
        {"row is a string", "MaxLayerCount = 1\nSideSize = 2\nS0_0 = '1, 2'", "S0_0 is not a table"},
        {"value above 7", "MaxLayerCount = 1\nSideSize = 2\nL0_0 = { 1, 8 }", "L0_0 holds 8, allowed 0 to 7"},
        {"negative value", "MaxLayerCount = 1\nSideSize = 2\nS0_1 = { -1, 0 }", "S0_1 holds -1"},
        {"string in a row", "MaxLayerCount = 1\nSideSize = 2\nL0_0 = { 1, 'x' }",
         "L0_0 holds something other"},
        {"table in a row", "MaxLayerCount = 1\nSideSize = 2\nL0_0 = { {}, 1 }", "L0_0 holds something other"},
        // The array's length could no longer be read: a table of it is larger than a
        // data file's largest block.
        {"row longer than an array may be",
         "MaxLayerCount = 1\nSideSize = 2\nL0_0 = {} for i = 1, 5000 do L0_0[i] = 1 end",
         "for one table or string"},
    };
    LevelInfo good = FilledLevel(2, 4);
    ASSERT_TRUE(SaveAndInstall(good, "good.lvl"));
    for (const auto& c : cases) {
        // Each case starts from a record that already holds a good level. The bad file is then
        // loaded with index 9, so a field written before the refusal would show, such as 9 in
        // place of 4.
        LevelInfo level;
        ASSERT_TRUE(level.LoadFrom("good.lvl", 4));
        level.workingGrid = LevelInfo::WorkingGrid::Target;
        WriteLevel("bad.lvl", c.text);
        LogCapture log;
        LevelInfo::LoadReport report;
        // An entry from an earlier load must not survive: the report is started afresh even when
        // the load fails.
        report.warnings = {"left over"};
        EXPECT_FALSE(level.LoadFrom("bad.lvl", 9, &report)) << c.what;
        EXPECT_TRUE(log.Has(Level::Error, "Error loading file bad.lvl")) << c.what << "\n" << log.All();
        bool reasonLogged = log.Has(Level::Info, c.logged) || log.Has(Level::Error, c.logged);
        EXPECT_TRUE(reasonLogged) << c.what << "\n" << log.All();
        // The caller learns why from the load itself, not by listening to the log.
        EXPECT_NE(report.error.find(c.logged), std::string::npos) << c.what << ": " << report.error;
        EXPECT_TRUE(report.warnings.empty()) << c.what;
        // A refusal also prints an assertion message to the console, yet the load returns false
        // and the program carries on.
        EXPECT_TRUE(log.HasConsole("Assertion failed")) << c.what;
        EXPECT_EQ(level.fileName, "good.lvl") << c.what;
        EXPECT_EQ(level.levelIndex, 4) << c.what;
        EXPECT_EQ(level.maxLayerCount, 2) << c.what;
        EXPECT_EQ(level.sideSize, 4) << c.what;
        EXPECT_TRUE(level.targetGrid.IsEqualTo(good.targetGrid)) << c.what;
        EXPECT_TRUE(level.startGrid.IsEqualTo(good.startGrid)) << c.what;
        EXPECT_EQ(level.GetWorkingGrid(), &level.targetGrid) << c.what;
    }
}

TEST_F(LevelInfoTest, MissingFileIsRefused) {
    LogCapture log;
    LevelInfo level;
    EXPECT_FALSE(level.LoadFrom("level99.lvl", 98));
    // LoadFrom looks under levels/ on the search path, so this message names that folder, while
    // the next one gives the name as it was passed.
    EXPECT_TRUE(log.Has(Level::Error, "Can't find 'levels/level99.lvl'")) << log.All();
    EXPECT_TRUE(log.Has(Level::Error, "Error loading file level99.lvl")) << log.All();
    EXPECT_EQ(level.fileName, "");
}

TEST_F(LevelInfoTest, NegativeValuesAreWrittenWithAMinusButNoLevelHoldsThem) {
    LevelInfo level = FilledLevel(1, 2);
    // Layer 0, x 1, y 0 is the first value of row L0_1. Set takes the -3 as it is, and so does
    // saving; the range 0 to 7 is enforced on loading.
    level.targetGrid.Set(0, 1, 0, -3);
    std::string text = level.ToText();
    EXPECT_NE(text.find("L0_1 = { -3, "), std::string::npos) << text;
    // The data reader gives the value back unchanged; the level loader refuses it,
    // since no gem has that colour.
    LuaStateContext reader;
    ASSERT_TRUE(reader.LoadLuaStateFromCode(text, false));
    std::vector<int> row;
    reader.GetPropertyArrayInt("L0_1", row);
    EXPECT_EQ(row[0], -3);
    ASSERT_TRUE(SaveAndInstall(level, "minus.lvl"));
    LogCapture log;
    LevelInfo loaded;
    EXPECT_FALSE(loaded.LoadFrom("minus.lvl", 0));
    EXPECT_TRUE(log.Has(Level::Error, "L0_1 holds -3")) << log.All();
}

TEST_F(LevelInfoTest, LoadFromPathReadsAnyFile) {
    // LoadFromPath takes a full path, here outside levels/, and gets the name and index to store
    // as separate arguments. An index of -1 is kept unchanged rather than refused.
    std::string path = dir.Write("elsewhere/x.lvl", testsupport::LargestLevelText());
    LevelInfo level;
    ASSERT_TRUE(level.LoadFromPath(path, "x.lvl", -1));
    EXPECT_EQ(level.sideSize, 10);
    EXPECT_EQ(level.maxLayerCount, 10);
    EXPECT_EQ(level.levelIndex, -1);
    EXPECT_EQ(level.ToText(), testsupport::LargestLevelText()) << "the largest level is canonical text";
}

TEST_F(LevelInfoTest, FailedSaveReturnsFalseAndSaysWhere) {
    // Nothing creates this folder, and saving does not make it either, so the file cannot be
    // written. TearDown clears the path again.
    FileHelper::SetWritablePath(dir / "no/such/folder/");
    LogCapture log;
    EXPECT_FALSE(FilledLevel(1, 4).SaveTo("x.lvl"));
    EXPECT_TRUE(log.Has(Level::Error, "Error saved at '" + dir / "no/such/folder/x.lvl'")) << log.All();
}

}  // namespace
