/*
 * Checks the text, the order and the destinations of log lines by reading them back from a
 * LogCapture. A line built by __my_log_extended reaches the console alone, while __my_log_line
 * also sends the same text to the device log and hands a record of it to the registered observers.
 * Assertions are checked through the same capture. Each test makes its LogCapture before the first
 * call it checks, so the lines it counts and indexes are its own.
 */
#include "CommonClasses/CorePlatform/DebugLog.h"

#include <gtest/gtest.h>

#include "../../../support/log_capture.h"

using testsupport::Level;
using testsupport::LogCapture;

namespace {

TEST(DebugLog, LineNamesFileLineAndLevelWord) {
    struct Case {
        char level;
        const char* word;
    } cases[] = {
        {'E', "ERROR"}, {'W', "WARNING"}, {'I', "INFO"}, {'x', ""}, {'\0', ""},
    };
    for (const auto& c : cases) {
        LogCapture log;
        std::string line = __my_log_extended("the message", c.level, "/deep/src/Board.cpp", 42);
        EXPECT_EQ(line, std::string("Board.cpp (42): ") + c.word + " - the message") << c.level;
        // The console gets the line; the device log only through __my_log_line.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].channel, eng::log::Channel::Console);
        EXPECT_EQ(log.Lines()[0].text, line);
    }
}

TEST(DebugLog, EachLevelGoesToConsoleThenDeviceUnderItsPriority) {
    struct Case {
        char level;
        eng::log::Priority priority;
    } cases[] = {
        {'E', eng::log::Priority::Error},
        {'W', eng::log::Priority::Warn},
        {'I', eng::log::Priority::Info},
    };
    for (const auto& c : cases) {
        LogCapture log;
        __my_log_line("hello", c.level, "a.cpp", 7);
        // ASSERT, not EXPECT: entries 0 and 1 are indexed below, so the test must stop here if one
        // is missing.
        ASSERT_EQ(log.Lines().size(), 2u) << log.All();
        EXPECT_EQ(log.Lines()[0].channel, eng::log::Channel::Console);
        const auto& device = log.Lines()[1];
        EXPECT_EQ(device.channel, eng::log::Channel::Device);
        EXPECT_EQ(device.tag, "JNI_DEBUGGING");
        EXPECT_EQ(device.priority, c.priority);
        EXPECT_EQ(device.text, log.Lines()[0].text);
    }
}

TEST(DebugLog, ShorthandsFormatTheirMessage) {
    LogCapture log;
    MY_LOG_INFO("%d gems on %s", 12, "board");
    MY_LOG_WARNING("plain");
    MY_LOG_ERROR("%s saved ", "'x.lvl'");
    EXPECT_TRUE(log.Has(Level::Info, "INFO - 12 gems on board")) << log.All();
    EXPECT_TRUE(log.Has(Level::Warning, "WARNING - plain")) << log.All();
    EXPECT_TRUE(log.Has(Level::Error, "ERROR - 'x.lvl' saved ")) << log.All();
    EXPECT_TRUE(log.Has(Level::Info, "DebugLogTest.cpp (")) << "lines name the calling file";
}

struct Listener {
    std::vector<LogRecord> records;
    bool logAgain = false;
    void OnLog(const LogRecord* const& record) {
        // Copied, so that the test can read the record after the notifying call has returned,
        // however long the original lives.
        records.push_back(*record);
        // Logs again while the log is still notifying, which would recurse without end if this
        // line came back here.
        if (logAgain) MY_LOG_INFO("logged from inside an observer");
    }
};

TEST(DebugLog, ObserversReceiveTheRecordAndCannotLoopThroughTheLog) {
    LogCapture log;
    Listener listener;
    GetLogObserverList().RegisterCallback(&listener, &Listener::OnLog);
    __my_log_line("first", 'W', "dir/file.cpp", 9);
    listener.logAgain = true;
    __my_log_line("second", 'E', "file.cpp", 10);
    // Detached before "third", so that line must reach the log without adding a record. The
    // listener is a local, and its address must not stay registered after the test.
    GetLogObserverList().DetachWithParent(&listener);
    __my_log_line("third", 'I', "file.cpp", 11);

    ASSERT_EQ(listener.records.size(), 2u);
    EXPECT_STREQ(listener.records[0].file, "dir/file.cpp");
    EXPECT_EQ(listener.records[0].level, 'W');
    EXPECT_EQ(listener.records[0].line, 9);
    EXPECT_EQ(listener.records[0].message, "first");
    EXPECT_EQ(listener.records[1].message, "second");
    // The observer's own line went out to the log, but not back to the observer.
    EXPECT_TRUE(log.Has(Level::Info, "logged from inside an observer"));
    EXPECT_TRUE(log.Has(Level::Info, "third"));
}

TEST(DebugLog, AssertionOnlyLogsAndExecutionGoesOn) {
    LogCapture log;
    __my_assert(true, "never shown", "f.cpp", 1);
    EXPECT_TRUE(log.Lines().empty());

    __my_assert(false, "grid is empty", "/src/f.cpp", 5);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Has(Level::Error, "f.cpp:5 - grid is empty")) << log.All();
    EXPECT_EQ(log.Lines()[0].tag, "JNI_DEBUGGING");

    log.Clear();
    bool reached = false;
    // Besides the device line, the macro writes a console line that the direct call above did not.
    // It names TestBody because that is the method gtest makes of a test's body.
    MY_ASSERT(1 + 1 == 3, "arithmetic is broken");
    // Reached only if the failed assertion neither aborts nor returns.
    reached = true;
    EXPECT_TRUE(reached);
    EXPECT_TRUE(log.HasConsole("Assertion failed: DebugLogTest.cpp, function TestBody, line")) << log.All();
    EXPECT_TRUE(log.Has(Level::Error, "DebugLogTest.cpp:")) << log.All();
    EXPECT_TRUE(log.Has(Level::Error, " - arithmetic is broken"));

    log.Clear();
    MY_ASSERT(2 > 1, "holds");
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
