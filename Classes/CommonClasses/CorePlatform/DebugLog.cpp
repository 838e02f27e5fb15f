/*
 * Funnels log calls down one chain: the printf-style entry formats the message, the line writer
 * adds the device log, and the innermost function builds the text, tells the observers and writes
 * the console. The two assertion functions bypass that chain and write straight to the engine's
 * logs, so observers get no record of a failed assertion.
 */
#include "CommonClasses/CorePlatform/DebugLog.h"

#include <cstdarg>
#include <cstring>

#include "CommonClasses/CorePlatform/StringHelper.h"
#include "eng/log.h"

namespace {

const char* const kDeviceTag = "JNI_DEBUGGING";

// An unknown level leaves the word empty but keeps the separators: level 'X' gives "a.cpp (7):  -
// text", with two spaces after the colon.
const char* LevelWord(char level) {
    switch (level) {
        case 'E':
            return "ERROR";
        case 'W':
            return "WARNING";
        case 'I':
            return "INFO";
        default:
            return "";
    }
}

eng::log::Priority DevicePriority(char level) {
    switch (level) {
        case 'E':
            return eng::log::Priority::Error;
        case 'W':
            return eng::log::Priority::Warn;
        default:
            return eng::log::Priority::Info;
    }
}

// Lines carry the file's name, not the build machine's full path to it.
const char* BaseName(const char* file) {
    // strrchr must not be given null. The result points into `file`, nothing is copied:
    // "a/b/c.cpp" gives "c.cpp".
    if (!file) return "";
    const char* slash = std::strrchr(file, '/');
    return slash ? slash + 1 : file;
}

// Set while the observers are told about a line, so that an observer that logs does
// not start an endless round.
bool g_tellingObservers = false;

}  // namespace

LogObserverList& GetLogObserverList() {
    // Built on first use, so code that runs during static initialisation can already register
    // here.
    static LogObserverList observers;
    return observers;
}

std::string __my_log_extended(const std::string& message, char level, const char* file, int line) {
    std::string text =
        StringHelper::format("%s (%d): %s - %s", BaseName(file), line, LevelWord(level), message.c_str());
    if (!g_tellingObservers) {
        g_tellingObservers = true;
        // The record carries `file` as it was passed, so observers may see a full path or null
        // where the text has the bare name.
        LogRecord record{file, level, line, message};
        GetLogObserverList().Notify(&record);
        g_tellingObservers = false;
    }
    eng::log::Console(text, DevicePriority(level));
    return text;
}

void __my_log_line(const std::string& message, char level, const char* file, int line) {
    std::string text = __my_log_extended(message, level, file, line);
    eng::log::Device(DevicePriority(level), kDeviceTag, text);
}

void __my_log_format(char level, const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = StringHelper::vformat(format, args);
    va_end(args);
    __my_log_line(message, level, file, line);
}

void __my_assert(bool condition, const std::string& message, const char* file, int line) {
    if (condition) return;
    eng::log::Device(eng::log::Priority::Error, kDeviceTag,
                     StringHelper::format("%s:%d - %s", BaseName(file), line, message.c_str()));
}

void __my_assert_site(const char* file, const char* function, int line) {
    eng::log::Console(StringHelper::format("Assertion failed: %s, function %s, line %d", BaseName(file),
                                           function ? function : "?", line));
}
