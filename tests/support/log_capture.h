// Captures every engine log line (console and device) while it is alive, so a test
// can ask whether a line containing some text was logged at some level. The game's
// lines reach the device log under "JNI_DEBUGGING" with the level as priority and
// the console with the level word in the line; both are kept.
//
//   testsupport::LogCapture log;
//   ... code under test ...
//   EXPECT_TRUE(log.Has(testsupport::Level::Error, "Can't find")) << log.All();
#pragma once

#include <string>
#include <vector>

#include "eng/log.h"

namespace testsupport {

enum class Level { Info, Warning, Error };

class LogCapture {
public:
    struct Line {
        eng::log::Channel channel;
        eng::log::Priority priority;
        std::string tag;
        std::string text;
    };

    LogCapture() {
        eng::log::SetSink([this](eng::log::Channel channel, eng::log::Priority priority,
                                 const std::string& tag, const std::string& text) {
            lines_.push_back({channel, priority, tag, text});
        });
    }
    ~LogCapture() { eng::log::SetSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A device-log line at `level` whose text contains `needle`.
    bool Has(Level level, const std::string& needle) const { return Count(level, needle) > 0; }
    // How many device-log lines at `level` contain `needle` (an empty needle counts all).
    int Count(Level level, const std::string& needle = "") const {
        int count = 0;
        for (const auto& line : lines_) {
            if (line.channel == eng::log::Channel::Device && line.priority == PriorityOf(level) &&
                line.text.find(needle) != std::string::npos)
                ++count;
        }
        return count;
    }
    // A console line containing `needle`.
    bool HasConsole(const std::string& needle) const {
        for (const auto& line : lines_) {
            if (line.channel == eng::log::Channel::Console && line.text.find(needle) != std::string::npos)
                return true;
        }
        return false;
    }

    const std::vector<Line>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    // Every line, one per row, for a failure message.
    std::string All() const {
        std::string all;
        for (const auto& line : lines_) {
            all += line.channel == eng::log::Channel::Console ? "[console] " : "[device " + line.tag + "] ";
            all += line.text + "\n";
        }
        return all;
    }

private:
    static eng::log::Priority PriorityOf(Level level) {
        switch (level) {
            case Level::Info:
                return eng::log::Priority::Info;
            case Level::Warning:
                return eng::log::Priority::Warn;
            case Level::Error:
                return eng::log::Priority::Error;
        }
        return eng::log::Priority::Info;
    }

    std::vector<Line> lines_;
};

}  // namespace testsupport
