// The level editor run as a designer runs it: `varnoth --editor --headless` plays a
// script that builds a target, shuffles a start from it and saves it, then tries a
// name that would leave the data folder. The saved file is read back with the game's
// own loader, and the trace tells what was saved and refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "LevelInfo.h"
#include "temp_dir.h"
#include "tool_run.h"

namespace {

using testsupport::TempDir;

struct Column {
    int x, y;
    std::vector<int> gems;  // bottom up
};

// A 5-layer, 10-side grid holding exactly these columns.
LevelArray3D GridOf(const std::vector<Column>& columns) {
    LevelArray3D grid;
    grid.Init(5, 10);
    for (const Column& column : columns)
        for (std::size_t layer = 0; layer < column.gems.size(); ++layer)
            grid.Set(static_cast<int>(layer), column.x, column.y, column.gems[layer]);
    return grid;
}

class LevelEditorProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "xdg-data").c_str(), 1);
        std::filesystem::create_directories(dir / "data");
    }

    std::vector<std::string> TraceOf(const std::string& type) const {
        std::vector<std::string> lines;
        std::istringstream in(TempDir::Read(dir / "trace.jsonl"));
        std::string line;
        while (std::getline(in, line))
            if (line.find("\"type\":\"" + type + "\"") != std::string::npos) lines.push_back(line);
        return lines;
    }

    TempDir dir;
};

TEST_F(LevelEditorProgramTest, BuildsShufflesAndSavesALevelAndRefusesANameOutsideTheFolder) {
    const testsupport::ToolRun run = testsupport::RunTool(
        VARNOTH_PROGRAM,
        {"--editor", "--headless", "--script", std::string(VARNOTH_SCRIPTS) + "/editor_build_shuffle_save.txt",
         "--data-dir", dir / "data", "--trace", dir / "trace.jsonl"},
        dir);
    ASSERT_EQ(run.status, 0) << run.err;

    // The target as built, and the start after two moves: the top yellow gem of (4, 4)
    // to (0, 9) and the top pink gem of (7, 7) to (9, 0).
    const LevelArray3D target = GridOf({{4, 4, {4, 4, 4}}, {2, 5, {7, 7}}, {6, 3, {3}}, {7, 7, {1, 1, 1, 1}},
                                        {2, 1, {2, 2}}});
    const LevelArray3D start = GridOf({{4, 4, {4, 4}}, {0, 9, {4}}, {2, 5, {7, 7}}, {6, 3, {3}}, {7, 7, {1, 1, 1}},
                                       {9, 0, {1}}, {2, 1, {2, 2}}});
    LevelInfo saved;
    ASSERT_TRUE(saved.LoadFromPath(dir / "data/castle.lvl", "castle.lvl", -1));
    EXPECT_EQ(saved.maxLayerCount, 5);
    EXPECT_EQ(saved.sideSize, 10);
    EXPECT_TRUE(saved.targetGrid.IsEqualTo(target));
    EXPECT_TRUE(saved.startGrid.IsEqualTo(start));

    // The file is the canonical text: 2 sizes, 50 target rows, 50 start rows.
    const std::string text = TempDir::Read(dir / "data/castle.lvl");
    EXPECT_EQ(text.rfind("MaxLayerCount = 5\nSideSize = 10\nL0_0 = { ", 0), 0u) << text.substr(0, 80);
    int lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 102);
    EXPECT_EQ(text, saved.ToText());

    EXPECT_EQ(TraceOf("move").size(), 2u);
    const std::vector<std::string> saves = TraceOf("level_save");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_NE(saves[0].find("\"name\":\"castle.lvl\",\"ok\":true"), std::string::npos) << saves[0];
    EXPECT_NE(saves[1].find("\"name\":\"../escape.lvl\",\"ok\":false"), std::string::npos) << saves[1];

    // Nothing landed outside the data folder, and nothing else inside it.
    EXPECT_FALSE(std::filesystem::exists(dir / "escape.lvl"));
    std::vector<std::string> levelFiles;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        if (entry.path().extension() == ".lvl") levelFiles.push_back(entry.path().string());
    EXPECT_EQ(levelFiles, std::vector<std::string>{dir / "data/castle.lvl"});
    EXPECT_NE(run.err.find("Error saving file ../escape"), std::string::npos) << run.err;
}

}  // namespace
