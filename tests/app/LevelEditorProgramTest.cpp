// The level editor run as a designer runs it: `varnoth --editor --headless` plays a
// script that builds a target, shuffles a start from it and saves it, then tries a
// name that would leave the data folder; and the designer's whole loop, from a column
// of mixed colours to a test-play won, the level saved and played again with
// `varnoth --level`. Saved files are read back with the game's own loader and the level
// tool, and the trace tells what was shown, played, saved and refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ZorbelGame/LuaLoader/LevelInfo.h"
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

    std::vector<std::string> TraceOf(const std::string& type, const std::string& file = "trace.jsonl") const {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(file))
            if (line.find("\"type\":\"" + type + "\"") != std::string::npos) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> Lines(const std::string& file) const {
        std::vector<std::string> lines;
        std::istringstream in(TempDir::Read(dir / file));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The index of the first line at or after `from` that holds every needle, or -1.
    static int Find(const std::vector<std::string>& lines, const std::vector<std::string>& needles,
                    int from = 0) {
        for (int i = std::max(0, from); i < static_cast<int>(lines.size()); ++i) {
            bool all = true;
            for (const std::string& needle : needles)
                all = all && lines[static_cast<size_t>(i)].find(needle) != std::string::npos;
            if (all) return i;
        }
        return -1;
    }

    // data/mixed.lvl holds the column of yellow, pink and blue at (4, 4) and the white gem
    // at (2, 5), shuffled by the blue gem to (0, 9) and the pink one to (9, 0).
    void ExpectTheMixedLevelSaved() const {
        const LevelArray3D target = GridOf({{4, 4, {4, 1, 3}}, {2, 5, {7}}});
        const LevelArray3D start = GridOf({{4, 4, {4}}, {0, 9, {3}}, {9, 0, {1}}, {2, 5, {7}}});
        LevelInfo saved;
        ASSERT_TRUE(saved.LoadFromPath(dir / "data/mixed.lvl", "mixed.lvl", -1));
        EXPECT_TRUE(saved.targetGrid.IsEqualTo(target));
        EXPECT_TRUE(saved.startGrid.IsEqualTo(start));
    }
    // The screens a trace file says were entered, in order, by name.
    std::vector<std::string> ScenesEntered(const std::string& file) const {
        std::vector<std::string> scenes;
        for (const std::string& line : TraceOf("scene_enter", file)) {
            const std::size_t at = line.find("\"name\":\"") + 8;
            scenes.push_back(line.substr(at, line.find('"', at) - at));
        }
        return scenes;
    }
    // `varnoth --editor --headless` playing a script of tests/app/scripts, with its
    // trace in trace.jsonl and the data folder data/.
    testsupport::ToolRun RunEditorScript(const std::string& script) const {
        return testsupport::RunTool(
            VARNOTH_PROGRAM,
            {"--editor", "--headless", "--script", std::string(VARNOTH_SCRIPTS) + "/" + script, "--data-dir",
             dir / "data", "--trace", dir / "trace.jsonl"},
            dir);
    }

    TempDir dir;
};

TEST_F(LevelEditorProgramTest, BuildsShufflesAndSavesALevelAndRefusesANameOutsideTheFolder) {
    const testsupport::ToolRun run = RunEditorScript("editor_build_shuffle_save.txt");
    ASSERT_EQ(run.status, 0) << run.err;

    // The target as built, and the start after two moves: the top yellow gem of (4, 4)
    // to (0, 9) and the top pink gem of (7, 7) to (9, 0).
    const LevelArray3D target =
        GridOf({{4, 4, {4, 4, 4}}, {2, 5, {7, 7}}, {6, 3, {3}}, {7, 7, {1, 1, 1, 1}}, {2, 1, {2, 2}}});
    const LevelArray3D start = GridOf({{4, 4, {4, 4}},
                                       {0, 9, {4}},
                                       {2, 5, {7, 7}},
                                       {6, 3, {3}},
                                       {7, 7, {1, 1, 1}},
                                       {9, 0, {1}},
                                       {2, 1, {2, 2}}});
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

TEST_F(LevelEditorProgramTest,
       TheDesignersLoopFromAMixedColumnToATestPlayWonSavedAndPlayedFromTheCommandLine) {
    const testsupport::ToolRun run = RunEditorScript("editor_mixed_play_save.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines("trace.jsonl");

    // The live line answers once the shuffle is made, before PLAY leaves the editor.
    const int solvable = Find(lines, {"\"type\":\"editor_solver\"", "\"result\":\"solvable\",\"moves\":2"});
    const int play = Find(lines, {"\"type\":\"scene_enter\"", "ZorbelGameplayLayer"});
    ASSERT_GE(solvable, 0);
    ASSERT_GT(play, solvable);
    EXPECT_GE(Find(lines, {"\"result\":\"unsolvable\"", "\"reason\":\"no start grid\""}), 0);
    // Two moves win the test-play; no progress is recorded for it; the editor comes back
    // in the mode it was left in and answers again.
    const int win = Find(lines, {"\"type\":\"win\"", "\"level\":-1"}, play);
    const int back = Find(lines, {"\"type\":\"scene_enter\"", "LevelEditorLayer"}, win);
    ASSERT_GT(win, play);
    ASSERT_GT(back, win);
    EXPECT_EQ(Find(lines, {"\"type\":\"move\""}, play),
              Find(lines, {"\"to_x\":4,\"to_y\":4,\"to_layer\":1"}, play));
    EXPECT_EQ(TraceOf("move").size(), 4u);  // two to shuffle, two to win
    EXPECT_TRUE(TraceOf("denied").empty());
    EXPECT_TRUE(TraceOf("progress").empty());
    EXPECT_TRUE(TraceOf("stats").empty());
    EXPECT_GT(Find(lines, {"\"type\":\"editor_mode\"", "\"mode\":\"gem\""}, back), back);
    EXPECT_GT(Find(lines, {"\"type\":\"editor_solver\"", "\"moves\":2"}, back), back);
    const int save = Find(lines, {"\"type\":\"level_save\"", "\"name\":\"mixed.lvl\",\"ok\":true"}, back);
    EXPECT_GT(save, back);

    // The file holds the mixed column and the shuffle as they were built.
    ExpectTheMixedLevelSaved();
    const testsupport::ToolRun check =
        testsupport::RunTool(VARNOTH_LEVELS_TOOL, {"check", dir / "data/mixed.lvl"}, dir);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find(": OK side 10, layers 5, target 4 gems, start 4 gems, solved in 2 moves"),
              std::string::npos)
        << check.out;

    // The saved file played from the command line: the same two moves win it, and the
    // win leads to level selection.
    const testsupport::ToolRun level =
        testsupport::RunTool(VARNOTH_PROGRAM,
                             {"--level", dir / "data/mixed.lvl", "--headless", "--script",
                              std::string(VARNOTH_SCRIPTS) + "/play_mixed_level.txt", "--data-dir",
                              dir / "data", "--trace", dir / "level.jsonl"},
                             dir);
    ASSERT_EQ(level.status, 0) << level.err;
    EXPECT_EQ(ScenesEntered("level.jsonl"),
              (std::vector<std::string>{"ZorbelGameplayLayer", "ZorbelSelectLevelLayer"}));
    EXPECT_EQ(TraceOf("move", "level.jsonl").size(), 2u);
    EXPECT_EQ(TraceOf("win", "level.jsonl").size(), 1u);
    EXPECT_TRUE(TraceOf("progress", "level.jsonl").empty());
}

// A designer's whole loop, with the guards and the history: build, shuffle, take
// three changes back and make one again, test-play and win, BACK asked and cancelled with
// nothing lost, save, quit with nothing asked; then the level added to a copy of the
// game's assets as the first of the pack, and played from level selection.
TEST_F(LevelEditorProgramTest, TheDesignersLoopFromTheEditorIntoTheLevelPack) {
    const testsupport::ToolRun run = RunEditorScript("editor_designer_loop.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines("trace.jsonl");

    // Three taken back, one made again, in that order.
    std::vector<std::string> history;
    for (const std::string& line : TraceOf("editor_history"))
        history.push_back(line.substr(line.find("\"action\"")));
    EXPECT_EQ(history, (std::vector<std::string>{
                           R"x("action":"undo","change":"a move of the shuffle"})x",
                           R"x("action":"undo","change":"a move of the shuffle"})x",
                           R"x("action":"undo","change":"column (2, 5)"})x",
                           R"x("action":"redo","change":"column (2, 5)"})x",
                       }));
    const int play = Find(lines, {"\"type\":\"scene_enter\"", "ZorbelGameplayLayer"});
    const int win = Find(lines, {"\"type\":\"win\"", "\"level\":-1,\"moves\":2"}, play);
    const int back = Find(lines, {"\"type\":\"scene_enter\"", "LevelEditorLayer"}, win);
    ASSERT_GT(play, 0);
    ASSERT_GT(win, play);
    ASSERT_GT(back, win);

    // BACK asked; CANCEL kept the editor; the save came after, and then nothing asked.
    const int asked = Find(lines, {"\"type\":\"dialog\"", "\"event\":\"shown\"", "UNSAVED CHANGES"}, back);
    const int cancelled =
        Find(lines, {"\"type\":\"dialog\"", "\"event\":\"answered\"", "\"text\":\"CANCEL\""}, asked);
    const int save =
        Find(lines, {"\"type\":\"level_save\"", "\"name\":\"mixed.lvl\",\"ok\":true"}, cancelled);
    ASSERT_GT(asked, back);
    ASSERT_GT(cancelled, asked);
    ASSERT_GT(save, cancelled);
    EXPECT_EQ(Find(lines, {"\"type\":\"scene_enter\"", "ZorbelSelectLevelLayer"}), -1) << "BACK never left";
    EXPECT_EQ(Find(lines, {"\"type\":\"dialog\"", "\"event\":\"shown\""}, save), -1)
        << "the quit after the save asked";

    // Nothing was lost: the file holds the whole level and its shuffle.
    ExpectTheMixedLevelSaved();

    // A copy of the game's assets whose pack puts mixed.lvl first: level selection opens
    // on it, and the same two moves win it.
    namespace fs = std::filesystem;
    const fs::path built = fs::path(VARNOTH_BINARY_DIR) / "assets";
    const fs::path copy = fs::path(dir / "assets");
    fs::create_directories(copy / "levels");
    for (const auto& entry : fs::directory_iterator(built))
        if (entry.path().filename() != "levels")
            fs::create_directory_symlink(entry.path(), copy / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(built / "levels"))
        if (entry.path().filename() != "pack.txt")
            fs::create_symlink(entry.path(), copy / "levels" / entry.path().filename());
    fs::copy_file(dir / "data/mixed.lvl", copy / "levels/mixed.lvl");
    dir.Write("assets/levels/pack.txt", "# the designer's level first\nmixed.lvl\n" +
                                            TempDir::Read((built / "levels/pack.txt").string()));
    fs::create_directories(dir / "player");
    const testsupport::ToolRun packed =
        testsupport::RunTool(VARNOTH_PROGRAM,
                             {"--headless", "--assets", copy.string(), "--script",
                              std::string(VARNOTH_SCRIPTS) + "/play_first_packed_level.txt", "--data-dir",
                              dir / "player", "--trace", dir / "packed.jsonl"},
                             dir);
    ASSERT_EQ(packed.status, 0) << packed.err;
    const std::vector<std::string> scenes = ScenesEntered("packed.jsonl");
    ASSERT_GE(scenes.size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(scenes.begin(), scenes.begin() + 3),
        (std::vector<std::string>{"ZorbelMainMenuLayer", "ZorbelSelectLevelLayer", "ZorbelGameplayLayer"}));
    const std::vector<std::string> wins = TraceOf("win", "packed.jsonl");
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_NE(wins[0].find("\"level\":0,\"moves\":2"), std::string::npos) << wins[0];
}

TEST_F(LevelEditorProgramTest, ALevelFileThatCannotBePlayedIsRefusedWithOneLine) {
    const std::string noStart =
        dir.Write("data/nostart.lvl", "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 0, 0, 0, }\n");
    const std::string broken = dir.Write("data/broken.lvl", "MaxLayerCount = = 2\n");
    const std::string failing = dir.Write("data/failing.lvl", "MaxLayerCount = 2\nSideSize = nil + 4\n");
    const std::string looping = dir.Write("data/looping.lvl", "MaxLayerCount = 2\nwhile true do end\n");
    const std::string empty = dir.Write("data/empty.lvl", "");
    const std::string words = dir.Write("data/words.lvl", "MaxLayerCount = 'three'\nSideSize = 4\n");
    // Each gives the loader's own reason, Lua's line for what Lua refuses.
    struct Case {
        std::string file;
        std::string says;
    } cases[] = {
        {noStart, "cannot play " + noStart + ": no start grid\n"},
        {broken, "cannot play " + broken + ": " + broken + ":1: unexpected symbol near '='\n"},
        {failing,
         "cannot play " + failing + ": " + failing + ":2: attempt to perform arithmetic on a nil value\n"},
        {looping, "cannot play " + looping + ": instruction limit of 1000000 reached\n"},
        {empty, "cannot play " + empty + ": the file is empty\n"},
        {words, "cannot play " + words + ": MaxLayerCount is a string, not a number\n"},
        {dir / "data/missing.lvl", "cannot play " + (dir / "data/missing.lvl") + ": no such file\n"},
    };
    for (const Case& c : cases) {
        const testsupport::ToolRun run = testsupport::RunTool(
            VARNOTH_PROGRAM, {"--level", c.file, "--headless", "--data-dir", dir / "data"}, dir);
        EXPECT_EQ(run.status, 2) << c.file;
        EXPECT_EQ(run.err, "varnoth: " + c.says);
    }
}

}  // namespace
