// Runs the built varnoth-levels binary on good, damaged and hostile files and checks
// what it prints and its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "../../support/level_text.h"
#include "../../support/temp_dir.h"
#include "../../support/tool_run.h"

using testsupport::TempDir;
using testsupport::ToolRun;

namespace {

// Level files are written as text into the test's own folder, the varnoth-levels binary is run on
// them as a separate process, and its standard output, error text and exit status are compared
// with what is expected. The files are Lua scripts, so the cases range from plain grids to scripts
// that loop or eat memory. The tests agree on one scheme of statuses: 0 success, 1 a file refused
// or not playable, 2 bad arguments, 3 a search that ran out of budget. Verdicts of check go to
// standard output, while format's refusals and argument errors go to standard error.
class LevelsToolTest : public ::testing::Test {
protected:
    // The list holds what follows the program's name, so an empty list is a run with no command.
    // Each call is a run of its own with its own result, which lets a test keep two results and
    // compare them.
    ToolRun Tool(const std::vector<std::string>& args) {
        return testsupport::RunTool(VARNOTH_LEVELS_TOOL, args, dir);
    }
    // GoogleTest builds a new fixture for each test, so each has its own TempDir and names such as
    // small.lvl can be used again from test to test.
    TempDir dir;
};

// L rows are the target and S rows the start, named by layer and x, with y running along the row.
// Gem 2 must go from (0,0) to (0,1), then gem 1 from (1,0) to (0,0), then gem 3 from (1,1) on top
// of gem 1. No gem starts in its place, so three moves are the least, which is the "solved in 3
// moves" expected below.
const char* kSmall =
    "MaxLayerCount = 2\nSideSize = 4\n"
    "L0_0 = { 1, 2, 0, 0, }\nL1_0 = { 3, 0, 0, 0, }\n"
    "S0_0 = { 2, 0, 0, 0, }\nS0_1 = { 1, 3, 0, 0, }\n";

TEST_F(LevelsToolTest, CheckReportsEachPlayableFileWithItsShortestSolution) {
    std::string small = dir.Write("small.lvl", kSmall);
    // A level from the source tree, not a copy: editing level1.lvl so that its gems or its
    // shortest solution change means changing the expected line too.
    std::string first = std::string(VARNOTH_SOURCE_DIR) + "/assets/levels/level1.lvl";
    ToolRun run = Tool({"check", small, first});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The whole output is compared, so the order of the lines must follow the order of the
    // arguments and nothing else may be printed.
    EXPECT_EQ(run.out, small + ": OK side 4, layers 2, target 3 gems, start 3 gems, solved in 3 moves\n" +
                           first + ": OK side 4, layers 2, target 2 gems, start 2 gems, solved in 3 moves\n");
    EXPECT_EQ(run.err, "") << "the game's log lines are not printed";
}

// Files that load but that the game cannot draw or the player cannot win: each line says
// why, and one such file among good ones makes the run fail.
TEST_F(LevelsToolTest, CheckSaysWhyALoadedLevelCannotBePlayed) {
    // The reason is the start of the text after the file name, not all of it, so a case may give
    // less than the full message, as largest.lvl does. In counts.lvl the target is { 1, 1 } and
    // the start { 1, 2 }, hence pink (1) is 1 against 2 and green (2) is 1 against 0. In
    // floating.lvl S1_3 puts a gem at x 3, y 0, layer 1, while S0_3 is absent, so the cell under
    // it is empty.
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"side3.lvl", "MaxLayerCount = 2\nSideSize = 3\nL0_0 = { 1, 0, 0, }\nS0_1 = { 1, 0, 0, }\n",
         "not playable: side 3 is outside the 4 to 10 the game draws"},
        {"nostart.lvl", "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 0, 0, 0, }\n",
         "not playable: no start grid"},
        {"counts.lvl", "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 1, 0, 0, }\nS0_1 = { 1, 2, 0, 0, }\n",
         "not playable: pink gems: 1 in the start, 2 in the target; green gems: 1 in the start, 0 in the "
         "target"},
        {"floating.lvl",
         "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 2, 0, 0, }\nS0_0 = { 1, 0, 0, 0, }\nS1_3 = { 2, 0, 0, "
         "0, }\n",
         "not playable: the start grid has a floating gem at (3, 0, 1): nothing below it"},
        // A start saved wider than its side: the loader cuts the rows, and the gems cut off
        // are missing from the start.
        {"wide.lvl", "MaxLayerCount = 1\nSideSize = 4\nL0_0 = { 1, 2, 0, 0, }\nS0_0 = { 0, 1, 0, 0, 2, }\n",
         "not playable: green gems: 0 in the start, 1 in the target"},
        {"solved.lvl", "MaxLayerCount = 1\nSideSize = 4\nL0_0 = { 1, 0, 0, 0, }\nS0_0 = { 1, 0, 0, 0, }\n",
         "not playable: the start already equals the target"},
        {"largest.lvl", testsupport::LargestLevelText(), "not playable: "},
        // Every cell full and one layer: no move is legal, so the target is never reached.
        {"stuck.lvl",
         "MaxLayerCount = 1\nSideSize = 4\nL0_0 = { 2, 1, 1, 1, }\nL0_1 = { 1, 1, 1, 1, }\nL0_2 = { 1, 1, 1, "
         "1, }\n"
         "L0_3 = { 1, 1, 1, 1, }\nS0_0 = { 1, 1, 1, 1, }\nS0_1 = { 1, 1, 1, 1, }\nS0_2 = { 1, 1, 1, 1, }\n"
         "S0_3 = { 1, 1, 1, 2, }\n",
         "not playable: no sequence of moves reaches the target"},
    };
    std::string good = dir.Write("good.lvl", kSmall);
    for (const auto& c : cases) {
        std::string file = dir.Write(c.name, c.text);
        ToolRun run = Tool({"check", good, file});
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.out << run.err;
        // Position 0 means that the good file's line comes first: the bad file after it changes
        // the status of the run but not this verdict.
        EXPECT_EQ(run.out.find(good + ": OK"), 0u) << run.out;
        const std::string expected = file + ": " + c.reason;
        const size_t at = run.out.find(expected);
        EXPECT_NE(at, std::string::npos) << c.name << "\n" << run.out;
        // Two files must give two lines. The match above is a partial one, so this count is what
        // catches an extra line.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
    }
}

TEST_F(LevelsToolTest, CheckWhoseSearchRunsOutOfBudgetSaysSoAndExitsThree) {
    std::string small = dir.Write("small.lvl", kSmall);
    // The start of kSmall is three moves from its target, so a budget of one state cannot reach
    // it, and the answer must be "unknown" rather than "not playable".
    ToolRun run = Tool({"check", small, "--max-states", "1"});
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_EQ(run.out, small + ": unknown: the search ran out of its budget before it found a solution\n");
    // A file that cannot be played outweighs one whose answer is unknown.
    std::string nostart =
        dir.Write("nostart.lvl", "MaxLayerCount = 1\nSideSize = 4\nL0_0 = { 1, 0, 0, 0, }\n");
    // The statuses do not combine as a maximum: small alone gives 3 and nostart gives 1, yet the
    // run gives 1. The missing start is also found in spite of the one-state budget.
    EXPECT_EQ(Tool({"check", small, nostart, "--max-states", "1"}).status, 1);
}

TEST_F(LevelsToolTest, CheckSaysWhyFilesAreRefusedAndNeverHangs) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"syntax.lvl", "MaxLayerCount = = 1", "unexpected symbol"},
        {"loop.lvl", "while true do end", "instruction limit"},
        {"bomb.lvl", "local s = 'x' for i = 1, 40 do s = s .. s end", "for one table or string"},
        {"os.lvl", "os.execute('touch " + (dir / "ran") + "')", "attempt to index global 'os'"},
        {"big.lvl", "MaxLayerCount = 11\nSideSize = 4", "MaxLayerCount is 11, allowed 0 to 10"},
        {"value.lvl", "MaxLayerCount = 1\nSideSize = 2\nL0_0 = { 9 }", "L0_0 holds 9"},
        {"row.lvl", "MaxLayerCount = 1\nSideSize = 2\nL0_0 = 3", "L0_0 is not a table"},
        {"empty.lvl", "", "the file is empty"},
        {"binary.lvl", std::string("\x1bLua\x51\0\x01\x04", 8), "precompiled"},
        {"concat.lvl", "local s = \"\" for i = 1, 1e9 do s = i .. s end", "allocation limit"},
        {"compare.lvl",
         "local s = '\\0' for i = 1, 15 do s = s .. s end local t, u = s .. 'a', s .. 'b' while true do "
         "local _ = t < u end",
         "time limit"},
    };
    std::string good = dir.Write("good.lvl", kSmall);
    // All the files go into a single run, which shows that a refused file does not keep the others
    // from being checked.
    std::vector<std::string> args{"check", good};
    for (const auto& c : cases) args.push_back(dir.Write(c.name, c.text));
    args.push_back(dir / "missing.lvl");
    args.push_back(dir.path());  // a folder
    ToolRun run = Tool(args);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(good + ": OK"), std::string::npos) << run.out;
    for (const auto& c : cases) {
        std::string expected = dir / c.name + ": refused: ";
        size_t at = run.out.find(expected);
        // This has to be an ASSERT: with npos the substr below would throw instead of reporting
        // the case that failed.
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << run.out;
        // The file's own line is cut out first, so that a reason printed for another file cannot
        // satisfy the check.
        std::string line = run.out.substr(at, run.out.find('\n', at) - at);
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
    // The slash joins text to the folder's path, so the expected message can follow the file name
    // within one literal.
    EXPECT_NE(run.out.find(dir / "missing.lvl: refused: no such file\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(dir.path() + ": refused: not a regular file\n"), std::string::npos) << run.out;
    // os.lvl tries to create this file; its absence shows that the command was not run, beyond
    // what the message says.
    EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
}

// What a file says reaches the terminal escaped: a newline in a Lua message cannot
// forge a line of its own, an escape sequence never reaches the terminal, and a file
// name with a newline in it still gives one line.
TEST_F(LevelsToolTest, CheckPrintsWhatFilesSayEscapedOneLineAFile) {
    // A bare string after the assignment is a syntax error, and Lua quotes the offending text in
    // its message with the escapes already turned into bytes. Lua's escapes are decimal: \027 is
    // 0x1b, \194\155 is c2 9b, \255 is ff and \226\128\174 is e2 80 ae, the bytes expected below
    // in hexadecimal. The first pair and the last three are valid UTF-8 yet must be escaped, since
    // they encode a control character and a direction mark, while the letters of Grüße must not
    // be.
    std::vector<std::string> files = {
        dir.Write("forge.lvl",
                  "A = 1\n\"\\nforged.lvl: OK side 4, layers 1, target 0 gems, start 0 gems\"\n"),
        dir.Write("colour.lvl", "A = 1\n\"\\027[31mred \\194\\155 and \\255 \\226\\128\\174lvl.exe\"\n"),
        dir.Write("two\nlines.lvl", "MaxLayerCount = 'x'"),
        dir.Write("Grüße.lvl", kSmall),
    };
    std::vector<std::string> args{"check"};
    args.insert(args.end(), files.begin(), files.end());
    ToolRun run = Tool(args);
    // Four files, four lines: a raw newline from either a message or a file name would raise the
    // count.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4) << run.out;
    EXPECT_EQ(run.out.find("\nforged.lvl"), std::string::npos) << run.out;
    // The forged text must still be shown, with its newline written as a backslash and an n, so
    // dropping it from the message would fail here.
    EXPECT_NE(run.out.find("near '\"\\nforged.lvl: OK"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\\x1b[31mred \\xc2\\x9b and \\xff \\xe2\\x80\\xaelvl.exe"), std::string::npos)
        << "a mark that turns the text round is written out, not obeyed\n"
        << run.out;
    EXPECT_NE(run.out.find(dir / "two\\nlines.lvl: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(dir / "Grüße.lvl: OK"), std::string::npos) << "whole UTF-8 stays as it is\n"
                                                                      << run.out;
}

// The warning that rows were cut goes with every verdict, not only OK: here it is why
// the level cannot be played.
TEST_F(LevelsToolTest, TheWarningThatRowsWereCutShowsWhateverTheVerdict) {
    std::string wide = dir.Write(
        "wide.lvl", "MaxLayerCount = 1\nSideSize = 4\nL0_0 = { 1, 2, 0, 0, }\nS0_0 = { 0, 1, 0, 0, 2, }\n");
    ToolRun run = Tool({"check", wide});
    EXPECT_EQ(run.status, 1);
    // S0_0 has five entries for a side of 4, so the last one, the 2, is cut. That leaves no green
    // gem in the start against one in the target.
    EXPECT_EQ(run.out, wide +
                           ": not playable: green gems: 0 in the start, 1 in the target"
                           " (warning: 1 rows not of length 4 were cut or padded with zeros)\n");
}

TEST_F(LevelsToolTest, CheckWarnsAboutRaggedRows) {
    std::string ragged =
        dir.Write("ragged.lvl", "MaxLayerCount = 1\nSideSize = 4\nL0_0 = { 1, 2 }\nS0_1 = { 1, 2, 0, 0, }\n");
    ToolRun run = Tool({"check", ragged});
    // A warning alone does not fail the run. L0_0 = { 1, 2 } is padded to { 1, 2, 0, 0 }, and the
    // two gems of S0_1 each need one move to row 0.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, ragged +
                           ": OK side 4, layers 1, target 2 gems, start 2 gems, solved in 2 moves"
                           " (warning: 1 rows not of length 4 were cut or padded with zeros)\n");
}

TEST_F(LevelsToolTest, FormatPrintsTheCanonicalText) {
    // Loose in each way the loader accepts here: sizes in the other order, several assignments on
    // a line, short rows, and a name the format does not know, which must be gone from the output.
    std::string loose = dir.Write("loose.lvl",
                                  "SideSize=4 MaxLayerCount=2\nS0_1={1,3} S0_0 = {2}\n"
                                  "L1_0 = { 3 }\nL0_0 = { 1, 2, 0, 0 } Comment = 'ignored'\n");
    ToolRun run = Tool({"format", loose});
    EXPECT_EQ(run.status, 0) << run.err;
    // The callback gives the value of one cell: the grid's letter, the layer, x from the row's
    // name and y as the place in the row. S0_1={1,3} thus becomes 1 at y 0 and 3 at y 1 for x 1,
    // and cells not named are 0.
    std::string expected = testsupport::CanonicalLevelText(2, 4, [](char grid, int layer, int x, int y) {
        if (grid == 'L' && layer == 0 && x == 0) return y == 0 ? 1 : y == 1 ? 2 : 0;
        if (grid == 'L' && layer == 1 && x == 0) return y == 0 ? 3 : 0;
        if (grid == 'S' && layer == 0 && x == 0) return y == 0 ? 2 : 0;
        if (grid == 'S' && layer == 0 && x == 1) return y == 0 ? 1 : y == 1 ? 3 : 0;
        return 0;
    });
    EXPECT_EQ(run.out, expected);

    // Formatting the canonical text gives it back unchanged.
    std::string canonical = dir.Write("canonical.lvl", run.out);
    EXPECT_EQ(Tool({"format", canonical}).out, expected);
}

TEST_F(LevelsToolTest, FormatRefusesWhatTheGameRefuses) {
    std::string bad = dir.Write("bad.lvl", "MaxLayerCount = 1\nSideSize = 2\nL0_0 = { 1, 8 }");
    ToolRun run = Tool({"format", bad});
    EXPECT_EQ(run.status, 1);
    // Standard output stays empty on a refusal, so output sent to a file never holds part of a
    // level. The reason goes to standard error, unlike the refusals of check.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(bad + ": refused: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("L0_0 holds 8"), std::string::npos) << run.err;
}

TEST_F(LevelsToolTest, BadArgumentsExitTwoWithOneLine) {
    std::string good = dir.Write("good.lvl", kSmall);
    // Messages are matched in part, but the output must be empty and the error text exactly one
    // line. The case with --max-states 0 names a playable file and still prints no verdict, so the
    // arguments are judged before a file is reported.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no command given"},
        {{"solve-it"}, "unknown command 'solve-it'"},
        {{"check"}, "check: no FILE given"},
        {{"check", good, "--max-states", "0"}, "--max-states needs a number from 1"},
        {{"format"}, "format: give exactly one FILE"},
        {{"format", good, good}, "format: give exactly one FILE"},
    };
    for (const auto& c : cases) {
        ToolRun run = Tool(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// Every command answers --help on standard output, and not only solve; the tool says
// its version.
TEST_F(LevelsToolTest, EveryCommandAnswersHelpAndTheToolItsVersion) {
    for (const char* command : {"check", "format", "solve", "shuffle", "stats", "generate", "par"}) {
        // In the second form some.lvl does not exist, so help must win over opening the file. The
        // vector type is spelled out because a loop over a braced list needs elements of one known
        // type.
        for (const std::vector<std::string>& args : {std::vector<std::string>{command, "--help"},
                                                     std::vector<std::string>{command, "some.lvl", "-h"}}) {
            ToolRun run = Tool(args);
            EXPECT_EQ(run.status, 0) << command << "\n" << run.err;
            EXPECT_EQ(run.err, "") << command;
            // Searching backwards from position 0 can match nowhere but at the start, so this
            // tests a prefix.
            EXPECT_EQ(run.out.rfind(std::string("usage: varnoth-levels ") + command, 0), 0u) << run.out;
            std::istringstream lines(run.out);
            // No help line may be longer than 79 bytes, which keeps it from wrapping on a terminal
            // 80 columns wide.
            for (std::string line; std::getline(lines, line);)
                EXPECT_LE(line.size(), 79u) << command << ": " << line;
        }
    }
    // After "--" it is a file.
    ToolRun file = Tool({"check", "--", "--help"});
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.out, "--help: refused: no such file\n");
    ToolRun version = Tool({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version is joined to the text as an adjacent literal, so the macro must expand to a
    // quoted string.
    EXPECT_EQ(version.out, "varnoth-levels " VARNOTH_PROJECT_VERSION "\n");
}

// Options take --opt=value as --opt value; "--" ends them, so that a file whose name
// starts with dashes can be named.
TEST_F(LevelsToolTest, OptionsTakeTheirValueAfterAnEqualsSignAndDoubleDashEndsThem) {
    std::string small = dir.Write("small.lvl", kSmall);
    std::string dashed = dir.Write("--dashed.lvl", kSmall);
    const std::string ok = ": OK side 4, layers 2, target 3 gems, start 3 gems, solved in 3 moves\n";
    // Unlike the table of bad arguments above, this one holds the full output and error text. An
    // option with an empty value gets the same message as a number out of range, and an unknown
    // option is named without its value.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"check", "--max-states=1", small},
         3,
         small + ": unknown: the search ran out of its budget before it found a solution\n",
         ""},
        {{"check", "--max-states", "1", small},
         3,
         small + ": unknown: the search ran out of its budget before it found a solution\n",
         ""},
        {{"check", small, "--", dashed}, 0, small + ok + dashed + ok, ""},
        {{"check", "--max-states="},
         2,
         "",
         "varnoth-levels: check: --max-states needs a number from 1 to 4000000000\n"},
        {{"check", "--bogus=1", small}, 2, "", "varnoth-levels: check: unknown option --bogus\n"},
        {{"generate", small, "--seed=1", "--fill=yes"},
         2,
         "",
         "varnoth-levels: generate: --fill takes no value\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = Tool(c.args);
        // The second argument labels a failure, so each case needs at least two arguments; a
        // shorter one would read past the end of the vector.
        EXPECT_EQ(run.status, c.status) << c.args[1];
        EXPECT_EQ(run.out, c.out) << c.args[1];
        EXPECT_EQ(run.err, c.err) << c.args[1];
    }
    // The seed is fixed because the two outputs can be compared only if the shuffle repeats
    // itself. Checking the status of the first run keeps two failed runs with the same empty
    // output from passing.
    ToolRun spaced = Tool({"shuffle", small, "--moves", "5", "--seed", "7"});
    ToolRun joined = Tool({"shuffle", small, "--moves=5", "--seed=7"});
    EXPECT_EQ(spaced.status, 0);
    EXPECT_EQ(joined.out, spaced.out);
}

// A size that is not a number refuses the file (it read as 0 without a word), and an
// empty file says so (it said "Can't find").
TEST_F(LevelsToolTest, CheckRefusesASizeThatIsNotANumberAndSaysAnEmptyFileIsEmpty) {
    std::string words = dir.Write("words.lvl", "MaxLayerCount = \"three\"\nSideSize = 4\n");
    std::string empty = dir.Write("empty.lvl", "");
    ToolRun run = Tool({"check", words, empty});
    EXPECT_EQ(run.status, 1);
    // Both refusals are compared in full and in order, so the empty file is reported even though
    // the file before it was refused.
    EXPECT_EQ(run.out, words + ": refused: MaxLayerCount is a string, not a number\n" + empty +
                           ": refused: the file is empty\n");
}

TEST_F(LevelsToolTest, HelpNamesEveryCommand) {
    ToolRun run = Tool({"--help"});
    EXPECT_EQ(run.status, 0);
    // Fragments are matched rather than the whole text, so the wording around them may change. The
    // last one ties the help to the status that the bad argument tests expect.
    EXPECT_NE(run.out.find("usage: varnoth-levels COMMAND"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("check FILE... [--max-states N]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("format FILE"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 bad arguments"), std::string::npos) << run.out;
}

}  // namespace
