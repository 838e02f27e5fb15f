// Starting the desktop programs: no shell between us and them, how they end, and the
// programs that cannot be started.
#include "host/ProgramRunner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

using Runs = std::vector<std::vector<std::string>>;

class ProgramRunnerTest : public hosttest::HostTest {
protected:
    host::ProgramRunner runner;
};

// Whatever an argument holds reaches the program as that one argument.
TEST_F(ProgramRunnerTest, ArgumentsArriveExactlyAsGiven) {
    hosttest::RecordingProgram program(dir, "recorder");
    // Blanks, quotes, a command substitution, a separator, option-like words, an empty argument, a
    // line break and non-ASCII text. A shell would split, run or drop some of these.
    const std::vector<std::string> args = {"two words",  "it's \"quoted\"", "$(touch " + dir / "pwned" + ")",
                                           "; rm -rf /", "--subject",       "-",
                                           "",           "line\nbreak",     "émoji 😀"};
    ASSERT_TRUE(runner.Start(program.Path(), args, nullptr));
    runner.WaitAll();
    EXPECT_EQ(program.Runs(), Runs({args}));
    struct stat info {};
    // If a shell had expanded the third argument, touch would have created this file, so stat has
    // to fail.
    EXPECT_NE(::stat((dir / "pwned").c_str(), &info), 0) << "nothing ran through a shell";
}

TEST_F(ProgramRunnerTest, TheEndOfEachProgramIsReportedOnceCollected) {
    hosttest::RecordingProgram ok(dir, "ok", 0);
    hosttest::RecordingProgram failing(dir, "failing", 3);
    // Needs no lock, since the callbacks run on the thread that calls WaitAll.
    std::vector<std::pair<bool, int>> ends;
    ASSERT_TRUE(runner.Start(ok.Path(), {"a"}, [&](bool exitedOk, int status) {
        ends.push_back({exitedOk, status});
    }));
    ASSERT_TRUE(runner.Start(failing.Path(), {"b"}, [&](bool exitedOk, int status) {
        ends.push_back({exitedOk, status});
    }));
    // A program counts as running until it is collected, so this is 2 even if one of them has
    // already exited.
    EXPECT_EQ(runner.RunningCount(), 2u);
    EXPECT_TRUE(ends.empty()) << "reports come from Poll or WaitAll, on the caller's thread";
    runner.WaitAll();
    EXPECT_EQ(runner.RunningCount(), 0u);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], std::make_pair(true, 0));
    // A status other than 0 is passed on as it is, with the flag false, and is also logged as a
    // warning.
    EXPECT_EQ(ends[1], std::make_pair(false, 3));
    EXPECT_EQ(log.Count(testsupport::Level::Warning, "failing ended with status 3"), 1) << log.All();
    // Both ends were already collected, so polling again must not report them twice.
    runner.Poll();
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(ProgramRunnerTest, AProgramThatCannotStartIsOneLineAndNoReport) {
    const std::string notExecutable = dir.Write("plain.txt", "not a program");
    // A bare name found nowhere, a path to nothing, a file that may not be executed and an empty
    // name. All are refused by Start itself, so the callback is never called.
    struct Case {
        std::string program;
        const char* line;
    } cases[] = {
        {"varnoth-no-such-program", "Cannot start varnoth-no-such-program: no such program"},
        {dir / "missing", "no such program"},
        {notExecutable, "no such program"},
        {"", "no such program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        log.Clear();
        bool reported = false;
        EXPECT_FALSE(runner.Start(c.program, {"x"}, [&](bool, int) { reported = true; }));
        runner.WaitAll();
        EXPECT_FALSE(reported);
        EXPECT_EQ(log.Count(testsupport::Level::Error, c.line), 1) << log.All();
    }
}

TEST_F(ProgramRunnerTest, ANameWithoutASlashIsLookedUpOnThePath) {
    hosttest::RecordingProgram program(dir, "varnoth-test-opener");
    const char* saved = std::getenv("PATH");
    // Copied before PATH is changed, because setenv may invalidate the pointer from getenv.
    const std::string oldPath = saved ? saved : "";
    ::setenv("PATH", ("/nonexistent:" + dir.path() + ":" + oldPath).c_str(), 1);
    EXPECT_EQ(host::ProgramRunner::Find("varnoth-test-opener"), program.Path());
    EXPECT_EQ(host::ProgramRunner::Find("varnoth-no-such-program"), "");
    // The name is looked up during Start, so PATH can be restored before the program is waited
    // for.
    EXPECT_TRUE(runner.Start("varnoth-test-opener", {"found"}, nullptr));
    ::setenv("PATH", oldPath.c_str(), 1);
    runner.WaitAll();
    EXPECT_EQ(program.Runs(), Runs({{"found"}}));
}

}  // namespace
