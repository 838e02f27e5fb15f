// The game's log line and its non-fatal assertion. A line reads
// "file (line): LEVEL - message"; it goes to the engine's console log, then to the
// device log under the tag "JNI_DEBUGGING", and a record of it goes to the
// process-wide log observer list first. The assertion only logs: the program goes on.
// Depends on eng/log.h and the observer list of Ferrox/ObserverEvent.h.
#pragma once

#include <string>

#include "CommonClasses/CorePlatform/ObserverEvent.h"

// What the observers of the log receive: one record per line, valid during the call.
struct LogRecord {
    const char* file;  // the source file as the call site wrote it
    char level;        // 'I', 'W', 'E', or any other character for no level word
    int line;
    std::string message;  // the message alone, without file, line or level word
};

using LogObserverList = ObserverEvent<const LogRecord*>;

// The process-wide observer list of the log. Nothing of the game listens; the level
// tool does, to print why a file was refused. A line logged by an observer while it
// is being told about a line is not passed to the observers again.
LogObserverList& GetLogObserverList();

// Builds the line "%s (%d): %s - %s" (source file name, line, level word, message),
// passes a record to the observers, writes the line to the console log and returns it.
// 'E' is "ERROR", 'W' "WARNING", 'I' "INFO", any other character an empty word.
std::string __my_log_extended(const std::string& message, char level, const char* file, int line);

// __my_log_extended, then the line to the device log under "JNI_DEBUGGING": error
// priority for 'E', warning priority for 'W', info priority for everything else.
void __my_log_line(const std::string& message, char level, const char* file, int line);

// printf-style: formats the message, then logs it as __my_log_line does.
void __my_log_format(char level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// When `condition` is false, writes "file:line - message" to the device log under
// "JNI_DEBUGGING" at error priority. Never stops the program.
void __my_assert(bool condition, const std::string& message, const char* file, int line);

// The call site's half of the assertion: a console line naming file, function and line.
void __my_assert_site(const char* file, const char* function, int line);

#define MY_LOG_INFO(...) __my_log_format('I', __FILE__, __LINE__, __VA_ARGS__)
#define MY_LOG_WARNING(...) __my_log_format('W', __FILE__, __LINE__, __VA_ARGS__)
#define MY_LOG_ERROR(...) __my_log_format('E', __FILE__, __LINE__, __VA_ARGS__)

// MY_ASSERT(condition, message): the non-fatal assertion with the call site's line.
#define MY_ASSERT(condition, message)                          \
    do {                                                       \
        if (!(condition)) {                                    \
            __my_assert_site(__FILE__, __func__, __LINE__);    \
            __my_assert(false, (message), __FILE__, __LINE__); \
        }                                                      \
    } while (false)
