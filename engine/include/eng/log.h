// Engine log: the console log and the device log (priority + tag), both written to
// standard error by default. Tests install a sink to capture every line.
#pragma once

#include <functional>
#include <string>

namespace eng::log {

enum class Priority { Info, Warn, Error };
enum class Channel { Console, Device };

// Where every line goes. Without a sink, lines go to stderr.
using Sink =
    std::function<void(Channel channel, Priority priority, const std::string& tag, const std::string& text)>;
void SetSink(Sink sink);  // an empty sink restores stderr

// The console line's priority lets a program keep what only says what happened
// (Info) apart from what went wrong (Warn, Error).
void Console(const std::string& line, Priority priority = Priority::Info);
void Device(Priority priority, const std::string& tag, const std::string& text);

}  // namespace eng::log
