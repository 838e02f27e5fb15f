// Runs the built varnoth-levels binary's solve, shuffle, stats and generate commands on
// small levels and on broken files, and checks what they print through the game's own
// loader and move rules.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "../../support/grid_columns.h"
#include "../../support/tool_run.h"
#include "ZorbelGame/Gameplay/MoveRules.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "puzzle/Par.h"

using testsupport::GridOfColumns;
using testsupport::TempDir;
using testsupport::ToolRun;

namespace {

// Builds a level from columns and writes it with the game's own ToText, so the result is already
// canonical. A column is x, y and its gems from bottom to top: {1, 1, "23"} puts gem 2 on layer 0
// and gem 3 on layer 1 at (1, 1).
std::string LevelText(int layers, int side, const std::vector<testsupport::GridColumn>& start,
                      const std::vector<testsupport::GridColumn>& target) {
    LevelInfo level;
    level.maxLayerCount = layers;
    level.sideSize = side;
    level.startGrid = GridOfColumns(layers, side, start);
    level.targetGrid = GridOfColumns(layers, side, target);
    return level.ToText();
}

// Uses EXPECT because ASSERT needs a function that returns void. After a failed load the failure
// is recorded and the caller still gets a level, so its later checks may fail too.
LevelInfo Load(const std::string& path) {
    LevelInfo level;
    EXPECT_TRUE(level.LoadFromPath(path, "test.lvl", -1)) << path;
    return level;
}

// Splits without the newlines: "a\nb\n" gives two lines and an empty text gives none, so a caller
// that needs the first line uses at(0), which throws when there is none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

size_t LineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Reads the moves after "solved N" and plays them through the rules from the file's
// start grid; true when all are legal and the target is reached.
::testing::AssertionResult ReplaysToTarget(const std::string& path, const std::string& out) {
    const std::vector<std::string> lines = Lines(out);
    LevelInfo level = Load(path);
    for (size_t i = 1; i < lines.size(); ++i) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::istringstream in(lines[i]);
        if (!(in >> x1 >> y1 >> x2 >> y2)) return ::testing::AssertionFailure() << "bad line " << lines[i];
        const std::optional<Move> m = ColumnMove(level.startGrid, level.maxLayerCount, x1, y1, x2, y2);
        if (!m || !ApplyMove(level.startGrid, level.maxLayerCount, *m))
            return ::testing::AssertionFailure() << "illegal move " << lines[i];
    }
    if (!IsWinSituation(level.startGrid, level.targetGrid))
        return ::testing::AssertionFailure() << "not solved";
    return ::testing::AssertionSuccess();
}

class SolveCommandsTest : public ::testing::Test {
protected:
    ToolRun Tool(const std::vector<std::string>& args) {
        return testsupport::RunTool(VARNOTH_LEVELS_TOOL, args, dir);
    }
    TempDir dir;
};

// The first level of the game: blue must step aside for green and come back, 3 moves.
const std::string kBlueGreen = LevelText(2, 4, {{1, 1, "3"}, {2, 2, "2"}}, {{1, 1, "23"}});
// A column upside down: both gems leave and come back, 4 moves; on a board the game
// draws, and on a small one (which only solve refuses).
const std::string kUpsideDown = LevelText(2, 2, {{0, 0, "21"}}, {{0, 0, "12"}});
const std::string kUpsideDownOnSide4 = LevelText(2, 4, {{0, 0, "21"}}, {{0, 0, "12"}});
// Every column full, two gems wrong: no legal move at all.
const std::string kFullBoard = LevelText(2, 2, {{0, 0, "12"}, {0, 1, "21"}, {1, 0, "33"}, {1, 1, "44"}},
                                         {{0, 0, "11"}, {0, 1, "22"}, {1, 0, "33"}, {1, 1, "44"}});
// One layer, every cell filled, two gems swapped: a board the game draws on which no
// move is legal.
std::string FullBoardOfOneLayer() {
    std::vector<testsupport::GridColumn> start, target;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            const std::string colour(1, static_cast<char>('1' + (x + y) % 7));
            start.push_back({x, y, colour});
            target.push_back({x, y, x + y == 0 ? "2" : x == 0 && y == 1 ? "1" : colour});
        }
    }
    return LevelText(1, 4, start, target);
}

// Two towers to rebuild with some room: needs a real search.
const std::string kTowers = LevelText(3, 4, {{1, 1, "342"}, {1, 2, "1"}, {2, 1, "24"}, {2, 2, "213"}},
                                      {{1, 1, "234"}, {1, 2, "12"}, {2, 1, "4"}, {2, 2, "321"}});

TEST_F(SolveCommandsTest, SolvePrintsAShortestSolutionThatReplays) {
    struct Case {
        const char* name;
        std::string text;
        size_t moves;
    } cases[] = {
        {"bluegreen.lvl", kBlueGreen, 3},
        {"upsidedown.lvl", kUpsideDownOnSide4, 4},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Write(c.name, c.text);
        const ToolRun run = Tool({"solve", path});
        EXPECT_EQ(run.status, 0) << c.name << run.err;
        EXPECT_EQ(Lines(run.out).at(0), "solved " + std::to_string(c.moves)) << c.name;
        EXPECT_EQ(LineCount(run.out), c.moves + 1) << c.name;
        EXPECT_TRUE(ReplaysToTarget(path, run.out)) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
}

TEST_F(SolveCommandsTest, SolveSaysUnsolvableOrUnknown) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> extra;
        int status;
        const char* out;
    } cases[] = {
        {"full board", FullBoardOfOneLayer(), {}, 1, "unsolvable\n"},
        {"tiny budget", kTowers, {"--max-states", "3"}, 3, "unknown\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"solve", dir.Write("level.lvl", c.text)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
    }
    // The budget that ran out is enough without the limit.
    const ToolRun run = Tool({"solve", dir.Write("towers.lvl", kTowers)});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(ReplaysToTarget(dir / "towers.lvl", run.out));
}

// solve printed "solved 0" for a start equal to the target and "solved 3" for a side
// the game does not draw: it now refuses what check refuses, with check's reason, and
// prints no solution.
TEST_F(SolveCommandsTest, SolveRefusesWhatTheGameCannotPlayAsCheckDoes) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"equal.lvl", LevelText(2, 4, {{0, 0, "12"}}, {{0, 0, "12"}}), "the start already equals the target"},
        {"side3.lvl", LevelText(2, 3, {{0, 0, "21"}}, {{0, 0, "12"}}),
         "side 3 is outside the 4 to 10 the game draws"},
        {"colours.lvl", LevelText(2, 4, {{0, 0, "1"}}, {{0, 0, "2"}}),
         "pink gems: 1 in the start, 0 in the target; green gems: 0 in the start, 1 in the target"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Write(c.name, c.text);
        const ToolRun solve = Tool({"solve", path});
        EXPECT_EQ(solve.status, 1) << c.name;
        EXPECT_EQ(solve.out, "") << c.name;
        EXPECT_EQ(solve.err, path + ": not playable: " + c.reason + "\n");
        const ToolRun check = Tool({"check", path});
        EXPECT_EQ(check.status, 1) << c.name;
        EXPECT_EQ(check.out, path + ": not playable: " + c.reason + "\n") << "the same verdict";
    }
}

TEST_F(SolveCommandsTest, RefusedFilesGetOneLineAndExitOne) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"syntax.lvl", "MaxLayerCount = = 2", "unexpected symbol"},
        {"loop.lvl", "while true do end", "instruction limit"},
        {"empty.lvl", "", "the file is empty"},
        {"value.lvl", "MaxLayerCount = 1\nSideSize = 2\nL0_0 = { 9 }", "L0_0 holds 9"},
        {"floating.lvl", LevelText(2, 2, {{0, 0, "1"}}, {{0, 0, "1"}}) + "S1_1 = { 0, 2, }\n",
         "start grid has a floating gem at (1, 1, 1)"},
        {"floating-target.lvl", "MaxLayerCount = 2\nSideSize = 2\nL1_0 = { 3, 0 }\nS0_0 = { 3, 0 }\n",
         "target grid has a floating gem at (0, 0, 1)"},
    };
    for (const char* command : {"solve", "shuffle", "stats"}) {
        for (const Case& c : cases) {
            const std::string path = dir.Write(c.name, c.text);
            std::vector<std::string> args{command, path};
            if (std::string(command) == "shuffle") args.insert(args.end(), {"--moves", "3", "--seed", "1"});
            const ToolRun run = Tool(args);
            EXPECT_EQ(run.status, 1) << command << " " << c.name;
            // stats reports the file in its table; the others say why on standard error.
            const std::string& said = std::string(command) == "stats" ? run.out : run.err;
            const size_t at = said.find(path);
            ASSERT_NE(at, std::string::npos) << command << " " << c.name << "\n" << said;
            const std::string line = said.substr(at, said.find('\n', at) - at);
            EXPECT_NE(line.find("refused: "), std::string::npos) << line;
            EXPECT_NE(line.find(c.reason), std::string::npos) << command << ": " << line;
            if (std::string(command) != "stats") {
                EXPECT_EQ(run.out, "") << command << " " << c.name;
                EXPECT_EQ(LineCount(run.err), 1u) << command << " " << c.name << "\n" << run.err;
            }
        }
        std::vector<std::string> args{command, dir / "missing.lvl"};
        if (std::string(command) == "shuffle") args.insert(args.end(), {"--moves", "1", "--seed", "1"});
        const ToolRun missing = Tool(args);
        EXPECT_EQ(missing.status, 1) << command;
        EXPECT_NE((missing.out + missing.err).find("refused: no such file"), std::string::npos) << command;
    }
}

TEST_F(SolveCommandsTest, BadArgumentsExitTwo) {
    const std::string good = dir.Write("good.lvl", kBlueGreen);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"solve"}, "solve: give exactly one FILE"},
        {{"solve", good, good}, "solve: give exactly one FILE"},
        {{"solve", good, "--max-states"}, "--max-states needs a number from 1"},
        {{"solve", good, "--max-states", "0"}, "--max-states needs a number from 1"},
        {{"solve", good, "--max-states", "-5"}, "--max-states needs a number"},
        {{"solve", good, "--fast"}, "unknown option --fast"},
        {{"shuffle", good, "--moves", "3"}, "give --moves N and --seed S"},
        {{"shuffle", good, "--moves", "x", "--seed", "1"}, "--moves needs a number"},
        {{"shuffle", good, "--moves", "3", "--seed", "4294967296"},
         "--seed needs a number from 0 to 4294967295"},
        {{"stats"}, "stats: no FILE given"},
        {{"generate", good}, "generate: give --seed S"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_EQ(LineCount(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(SolveCommandsTest, SolveHelpSaysWhyTheAnswerIsShortest) {
    const ToolRun run = Tool({"solve", "--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* words : {"A*", "lower bound", "never", "exceeds", "'unknown'", "3 unknown"})
        EXPECT_NE(run.out.find(words), std::string::npos) << words << "\n" << run.out;
    const ToolRun help = Tool({"--help"});
    for (const char* usage :
         {"solve FILE [--max-states N]", "shuffle FILE --moves N --seed S", "stats FILE..."})
        EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
}

TEST_F(SolveCommandsTest, ShuffleIsReproducibleCanonicalAndSolvable) {
    const std::string path = dir.Write("towers.lvl", kTowers);
    const LevelInfo original = Load(path);
    std::set<std::string> outputs;
    // The first and last seeds are the two ends of the range the option takes.
    for (const char* seed : {"0", "1", "7", "123456", "4294967295"}) {
        const ToolRun run = Tool({"shuffle", path, "--moves", "12", "--seed", seed});
        ASSERT_EQ(run.status, 0) << run.err;
        // Runs the same command a second time, so any dependence on something other than the file,
        // the moves and the seed would show as a difference.
        EXPECT_EQ(Tool({"shuffle", path, "--moves", "12", "--seed", seed}).out, run.out) << "seed " << seed;
        outputs.insert(run.out);

        const std::string shuffled = dir.Write(std::string("shuffled") + seed + ".lvl", run.out);
        EXPECT_EQ(Tool({"format", shuffled}).out, run.out) << "the output is in the canonical text";
        const LevelInfo level = Load(shuffled);
        // Shuffling may change only the start; the target and the layer count have to come through
        // unchanged.
        EXPECT_TRUE(level.targetGrid.IsEqualTo(original.targetGrid));
        EXPECT_EQ(level.maxLayerCount, original.maxLayerCount);

        const ToolRun solved = Tool({"solve", shuffled});
        ASSERT_EQ(solved.status, 0) << "seed " << seed << ": " << solved.out;
        // The start is made by 12 moves away from the target, so playing them backwards solves it
        // and a shortest solution cannot be longer. The 1 taken off is the "solved N" line.
        EXPECT_LE(LineCount(solved.out) - 1, 12u) << "never longer than the shuffle";
        EXPECT_TRUE(ReplaysToTarget(shuffled, solved.out));
    }
    // Five seeds need give only four different levels, so one chance match does not fail the test.
    EXPECT_GE(outputs.size(), 4u) << "seeds give different levels";
}

TEST_F(SolveCommandsTest, ShuffleNeverUndoesTheMoveItJustMade) {
    // Three gems and one hole on a flat board: after the first move the hole is where
    // that gem came from, and only putting the same gem back would restore the target.
    const std::string path =
        dir.Write("flat.lvl", LevelText(1, 2, {}, {{0, 0, "1"}, {0, 1, "2"}, {1, 0, "4"}}));
    for (int seed = 0; seed < 24; ++seed) {
        const ToolRun run = Tool({"shuffle", path, "--moves", "2", "--seed", std::to_string(seed)});
        ASSERT_EQ(run.status, 0) << run.err;
        const LevelInfo level = Load(dir.Write("out.lvl", run.out));
        EXPECT_FALSE(level.startGrid.IsEqualTo(level.targetGrid)) << "seed " << seed;
    }
}

TEST_F(SolveCommandsTest, ShuffleOfABoardWithoutMoves) {
    const std::string path = dir.Write("full.lvl", kFullBoard);
    const ToolRun none = Tool({"shuffle", path, "--moves", "0", "--seed", "3"});
    EXPECT_EQ(none.status, 0);
    // With 0 moves the new start is the target itself, although the start in the file differs from
    // it: shuffle works from the target and does not use the file's start.
    EXPECT_TRUE(Load(dir.Write("none.lvl", none.out)).startGrid.IsEqualTo(Load(path).targetGrid));
    // A single move is already impossible on the full board, so the command fails and prints no
    // level, instead of one shuffled by fewer moves than asked.
    const ToolRun stuck = Tool({"shuffle", path, "--moves", "1", "--seed", "3"});
    EXPECT_EQ(stuck.status, 1);
    EXPECT_EQ(stuck.out, "");
    EXPECT_NE(stuck.err.find("no legal move"), std::string::npos) << stuck.err;
}

TEST_F(SolveCommandsTest, StatsTabulatesEveryFile) {
    const std::string a = dir.Write("a.lvl", kBlueGreen);
    const std::string b = dir.Write("b.lvl", kUpsideDown);
    const ToolRun run = Tool({"stats", a, b});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    auto words = [](const std::string& line) {
        std::vector<std::string> w;
        std::istringstream in(line);
        for (std::string s; in >> s;) w.push_back(s);
        return w;
    };
    EXPECT_EQ(words(lines[0]), (std::vector<std::string>{"file", "side", "layers", "gems", "free", "moves",
                                                         "expanded", "greedy", "gap", "luck", "plan", "opt",
                                                         "rand2*", "greed*", "done", "trap", "two"}));
    // 4 x 4 x 2 places hold 2 gems; 2 x 2 x 2 places hold 2. Both levels are solved by
    // greedy play at par. Along optimal play the first level offers 4 sensible moves, 3
    // on a shortest way (parking the blue on the green is not), the second 5, 4 on one
    // (its 2 must not go onto its parked 1); two stars leave two moves of room.
    std::vector<std::string> rowA = words(lines[1]);
    std::vector<std::string> rowB = words(lines[2]);
    ASSERT_EQ(rowA.size(), 17u);
    ASSERT_EQ(rowB.size(), 17u);
    EXPECT_GE(std::stoi(rowA[6]), 1);
    rowA.erase(rowA.begin() + 6);
    rowB.erase(rowB.begin() + 6);
    EXPECT_EQ(rowA, (std::vector<std::string>{a, "4", "2", "2", "30", "3", "3", "0", "100.0%", "0.00",
                                              "75.0%", "100.0%", "3", "100.0%", "no", "5"}));
    EXPECT_EQ(rowB, (std::vector<std::string>{b, "2", "2", "2", "6", "4", "4", "0", "100.0%", "0.00", "80.0%",
                                              "100.0%", "3", "100.0%", "no", "6"}));
    EXPECT_EQ(Tool({"stats", a, b}).out, run.out) << "seeded: the same figures every time";

    const ToolRun mixed = Tool({"stats", a, dir.Write("full.lvl", kFullBoard)});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_NE(mixed.out.find("unsolvable"), std::string::npos) << mixed.out;
    const ToolRun budget = Tool({"stats", a, dir.Write("towers.lvl", kTowers), "--max-states", "20"});
    EXPECT_EQ(budget.status, 3) << budget.out;
    EXPECT_NE(budget.out.find("unknown"), std::string::npos) << budget.out;
}

TEST_F(SolveCommandsTest, ParTabulatesEveryLevelByFingerprintAsTheGameReadsIt) {
    const std::string a = dir.Write("a.lvl", kBlueGreen);
    const std::string b = dir.Write("sub/b-2.lvl", kUpsideDown);
    const ToolRun run = Tool({"par", a, b});
    ASSERT_EQ(run.status, 0) << run.err;
    ParTable table;
    std::string error;
    ASSERT_TRUE(table.Parse(run.out, error)) << error << "\n" << run.out;
    ASSERT_EQ(table.Entries().size(), 2u);
    EXPECT_EQ(table.Entries()[0].name, "a.lvl");
    EXPECT_EQ(table.Entries()[1].name, "b-2.lvl");
    for (const auto& [path, par] : {std::pair{a, 3}, std::pair{b, 4}}) {
        const LevelInfo level = Load(path);
        EXPECT_EQ(table.Find(LevelFingerprint(level.startGrid, level.targetGrid, level.maxLayerCount,
                                              level.sideSize)),
                  par)
            << path;
    }
    // --out writes the same table.
    std::filesystem::create_directories(dir / "made/levels");
    const ToolRun written = Tool({"par", a, b, "--out", dir / "made/levels/par.txt"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(TempDir::Read(dir / "made/levels/par.txt"), run.out);
}

// --out replaced whatever stood at its path (a link became a file, a FIFO too, and run
// as root a device) and made missing folders without a word. Now it replaces only a
// regular file in a folder that exists, and says in one line why it writes nothing.
TEST_F(SolveCommandsTest, ParOutReplacesOnlyARegularFileInAFolderThatExists) {
    const std::string good = dir.Write("good.lvl", kBlueGreen);
    const std::string real = dir.Write("real.txt", "kept\n");
    std::filesystem::create_symlink(real, dir / "link.txt");
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    struct Case {
        std::string out;
        std::string says;
    } cases[] = {
        {dir / "link.txt", dir / "link.txt is a symbolic link, not a regular file"},
        {dir / "fifo.txt", dir / "fifo.txt is a FIFO, not a regular file"},
        {dir / "device.txt", dir / "device.txt is a character device, not a regular file"},
        {dir / "missing/par.txt", "the folder " + (dir / "missing") + " does not exist"},
    };
    // A null device of its own, never one of the system's: with the fault back the tool
    // run as root would replace it. Only root may make one.
    const bool device = ::mknod((dir / "device.txt").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    for (const Case& c : cases) {
        if (!device && c.out == dir / "device.txt") continue;
        const ToolRun run = Tool({"par", good, "--out", c.out});
        EXPECT_EQ(run.status, 1) << c.out;
        EXPECT_EQ(run.err, "varnoth-levels par: cannot write " + c.out + ": " + c.says + "\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_EQ(TempDir::Read(real), "kept\n");
    EXPECT_EQ(std::filesystem::status(dir / "fifo.txt").type(), std::filesystem::file_type::fifo);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    if (device) {
        EXPECT_EQ(std::filesystem::status(dir / "device.txt").type(), std::filesystem::file_type::character);
    }
}

TEST_F(SolveCommandsTest, ParWithALevelItCannotSolveWritesNothing) {
    const std::string good = dir.Write("good.lvl", kBlueGreen);
    const std::string out = dir.Write("par.txt", "kept\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {"no solution", {dir.Write("full.lvl", kFullBoard)}, 1, "full.lvl: unsolvable"},
        {"refused", {dir.Write("bad.lvl", "MaxLayerCount = = 2")}, 1, "bad.lvl: refused"},
        {"missing", {dir / "missing.lvl"}, 1, "missing.lvl: refused"},
        {"over the budget",
         {dir.Write("towers.lvl", kTowers), "--max-states", "3"},
         3,
         "towers.lvl: unknown"},
        {"the same level twice",
         {dir.Write("copy.lvl", kBlueGreen)},
         1,
         "good.lvl and copy.lvl are the same level"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"par", good, "--out", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(TempDir::Read(out), "kept\n") << c.what;
    }
    for (const auto& args :
         {std::vector<std::string>{"par"}, std::vector<std::string>{"par", good, "--out"}}) {
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.status, 2) << args.size();
        EXPECT_EQ(LineCount(run.err), 1u) << run.err;
    }
}

TEST_F(SolveCommandsTest, GenerateKeepsTheTargetAndFindsAPlannedStart) {
    const std::string path = dir.Write("towers.lvl", kTowers);
    const std::vector<std::string> args{
        "generate",          path,          "--seed", "5",           "--tries", "6",
        "--on-target-cells", "--min-moves", "6",      "--max-moves", "14"};
    const ToolRun run = Tool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Tool(args).out, run.out) << "the same seed gives the same level";
    const std::string made = dir.Write("made.lvl", run.out);
    const LevelInfo level = Load(made);
    EXPECT_TRUE(level.targetGrid.IsEqualTo(Load(path).targetGrid));
    const ToolRun solved = Tool({"solve", made});
    ASSERT_EQ(solved.status, 0);
    const size_t moves = LineCount(solved.out) - 1;
    EXPECT_GE(moves, 6u);
    EXPECT_LE(moves, 14u);
    EXPECT_NE(run.err.find("shortest solution " + std::to_string(moves) + " moves"), std::string::npos)
        << run.err;
    // The start uses only the cells the target uses.
    for (int x = 0; x < level.sideSize; ++x)
        for (int y = 0; y < level.sideSize; ++y)
            if (level.targetGrid.Get(0, x, y) == 0) {
                EXPECT_EQ(level.startGrid.Get(0, x, y), 0) << x << "," << y;
            }

    const ToolRun impossible = Tool({"generate", path, "--seed", "5", "--tries", "3", "--min-moves", "900"});
    EXPECT_EQ(impossible.status, 1);
    EXPECT_NE(impossible.err.find("no try of 3"), std::string::npos) << impossible.err;
}

// The figures of one stats row by column name.
std::map<std::string, std::string> StatsRow(const std::string& out) {
    const std::vector<std::string> lines = Lines(out);
    std::map<std::string, std::string> row;
    if (lines.size() < 2) return row;
    std::istringstream names(lines[0]), values(lines[1]);
    for (std::string name, value; names >> name && values >> value;) row[name] = value;
    return row;
}

TEST_F(SolveCommandsTest, GenerateKeepsTheStartWhoseGreedyGamesOvershootMostWithinTheRules) {
    // Two layers on a 5 x 5 board: a bottom row of mixed colours to rebuild.
    const std::string path =
        dir.Write("row.lvl",
                  LevelText(2, 5, {}, {{0, 0, "12"}, {0, 1, "21"}, {0, 2, "32"}, {0, 3, "13"}, {0, 4, "2"}}));
    const std::vector<std::string> args{"generate", path, "--seed",           "3",
                                        "--tries",  "12", "--on-target-cells"};
    const ToolRun run = Tool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string made = dir.Write("made.lvl", run.out);
    const auto row = StatsRow(Tool({"stats", made}).out);
    ASSERT_FALSE(row.empty());
    // What generate reports is what stats measures of what it made, and within the rules.
    EXPECT_NE(run.err.find("shortest solution " + row.at("moves") + " moves"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("two stars up to " + row.at("two") + " moves"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(planning " + row.at("plan") + ")"), std::string::npos) << run.err;
    EXPECT_LE(std::stod(row.at("luck")), 1.0);
    EXPECT_GE(std::stod(row.at("done")), 95.0);

    // Asking for more planning than the best try has refuses them all; asking for at most
    // what it has keeps it.
    std::vector<std::string> greedier = args;
    greedier.insert(greedier.end(), {"--min-planning", "5"});
    const ToolRun none = Tool(greedier);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no try of 12 passed the rules"), std::string::npos) << none.err;
    std::vector<std::string> capped = args;
    capped.insert(capped.end(), {"--max-planning", row.at("plan")});
    EXPECT_EQ(Tool(capped).out, run.out);
}

TEST_F(SolveCommandsTest, GenerateWithTrapMakesALevelThatHasOne) {
    // Columns of two and three gems that must be rebuilt where they stand: too low to
    // take what greedy play would put on them, which is what makes traps.
    const std::string path =
        dir.Write("low.lvl", LevelText(3, 4, {}, {{0, 0, "121"}, {0, 2, "21"}, {2, 0, "21"}, {2, 2, "12"}}));
    const ToolRun run =
        Tool({"generate", path, "--seed", "2", "--tries", "40", "--trap", "--on-target-cells"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("trap yes"), std::string::npos) << run.err;
    const auto row = StatsRow(Tool({"stats", dir.Write("trap.lvl", run.out)}).out);
    EXPECT_EQ(row.at("trap"), "yes");
}

TEST_F(SolveCommandsTest, ParKeepsEachLevelsTwoStarLimitFromItsMedianGreedyGame) {
    const std::string a = dir.Write("a.lvl", kBlueGreen);
    const std::string t =
        dir.Write("t.lvl", LevelText(2, 3, {{2, 0, "21"}, {2, 2, "2"}}, {{0, 2, "2"}, {2, 0, "12"}}));
    // The towers from a start the generator made: par 10, and the middle greedy game 14.
    const std::string w =
        dir.Write("w.lvl", LevelText(3, 4, {{1, 1, "212"}, {1, 2, "332"}, {2, 1, "14"}, {2, 2, "4"}},
                                     {{1, 1, "234"}, {1, 2, "12"}, {2, 1, "4"}, {2, 2, "321"}}));
    const ToolRun run = Tool({"par", a, t, w});
    ASSERT_EQ(run.status, 0) << run.err;
    ParTable table;
    std::string error;
    ASSERT_TRUE(table.Parse(run.out, error)) << error;
    ASSERT_EQ(table.Entries().size(), 3u) << run.out;
    // Level 1 of the game: greedy play is at par, so two moves of room. The trap level:
    // par 4 and every greedy game takes 5, but still two moves of room.
    EXPECT_EQ(table.Entries()[0].par, 3);
    EXPECT_EQ(table.Entries()[0].twoStars, 5);
    EXPECT_EQ(table.Entries()[1].par, 4);
    EXPECT_EQ(table.Entries()[1].twoStars, 6);
    EXPECT_EQ(table.Entries()[2].par, 10);
    EXPECT_EQ(table.Entries()[2].twoStars, 14);
    EXPECT_EQ(StatsRow(Tool({"stats", w}).out).at("two"), "14");
}

}  // namespace
