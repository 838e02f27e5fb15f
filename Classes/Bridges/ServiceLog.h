// The service wrappers' log line: printf-style, written as it stands to the engine's
// debug log (the wrappers' lines carry their own prefix, such as "SWLevelUp:").
// Depends on eng/log.h and StringHelper.
#pragma once

#include <cstdarg>

#include "CommonClasses/CorePlatform/StringHelper.h"
#include "eng/log.h"

namespace sk {

inline void ServiceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void ServiceLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = StringHelper::vformat(format, args);
    va_end(args);
    eng::log::Console(line);
}

}  // namespace sk
