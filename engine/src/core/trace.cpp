/*
 * Writes trace events as JSON, one object to a line, to a file, a sink function or both. All calls
 * share one state behind a mutex, including the frame number that SetFrame stores and Emit puts in
 * each line. Emit builds and writes the line under the lock, then calls the sink after letting go
 * of it. With neither file nor sink it returns before formatting anything.
 */
#include "eng/trace.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "eng/log.h"

namespace eng {
namespace {

// The mutex guards all the other fields.
struct TraceState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
    std::function<void(const std::string&)> sink;
    uint64_t frame = 0;
    std::string line;  // reused, so a traced frame does not allocate once warmed up
};

TraceState& State() {
    // Never destroyed, so code that traces while the program shuts down still finds it.
    static TraceState* state = new TraceState;
    return *state;
}

// The caller holds the mutex. The null pointer left behind means "no file" to Emit and Enabled,
// and makes a second close harmless.
void CloseLocked(TraceState& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

}  // namespace

void Trace::AppendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character below 0x20.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += ch;  // UTF-8 passes through unchanged
                }
        }
    }
    out += '"';
}

void TraceValue::AppendJson(std::string& out) const {
    // The longest 64-bit integer takes 20 characters, so 32 is enough for it and for nine digits
    // with an exponent.
    char buffer[32];
    switch (kind_) {
        case Kind::String:
            Trace::AppendQuoted(out, string_);
            break;
        case Kind::Int:
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(int_));
            out += buffer;
            break;
        case Kind::Float:
            if (!std::isfinite(float_)) {
                out += "null";  // JSON has no NaN or infinity
            } else {
                // Nine significant digits are enough to read any 32-bit float back exactly: 0.1f
                // is written as 0.100000001.
                std::snprintf(buffer, sizeof buffer, "%.9g", float_);
                out += buffer;
            }
            break;
        case Kind::Bool:
            out += bool_ ? "true" : "false";
            break;
    }
}

bool Trace::Open(const std::string& path) {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The earlier file is closed even if the new one cannot be opened, so a failed Open leaves no
    // file. Opening with "w" empties an existing one.
    CloseLocked(s);
    s.file = std::fopen(path.c_str(), "w");
    if (!s.file) {
        log::Console("Trace: cannot open " + path + ": " + std::strerror(errno), log::Priority::Warn);
        return false;
    }
    s.path = path;
    return true;
}

void Trace::Close() {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    CloseLocked(s);
}

void Trace::SetSink(std::function<void(const std::string&)> sink) {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sink = std::move(sink);
}

// The answer may be out of date by the time it is used; Emit makes its own check.
bool Trace::Enabled() {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.file || s.sink;
}

void Trace::SetFrame(uint64_t frame) {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.frame = frame;
}

// In frame 12, type "touch" with the field id 3 gives {"frame":12,"type":"touch","id":3}. Fields
// keep their order, and repeated keys are not merged.
void Trace::Emit(const char* type, std::initializer_list<TraceField> fields) {
    TraceState& s = State();
    std::function<void(const std::string&)> sink;
    std::string copy;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.file && !s.sink) return;
        std::string& line = s.line;
        line.clear();
        line += "{\"frame\":";
        line += std::to_string(s.frame);
        line += ",\"type\":";
        AppendQuoted(line, type ? type : "");
        for (const TraceField& field : fields) {
            line += ',';
            AppendQuoted(line, field.key ? field.key : "");
            line += ':';
            field.value.AppendJson(line);
        }
        line += '}';
        if (s.file) {
            // Flushed at once: a killed process leaves only whole lines behind.
            bool ok = std::fwrite(line.data(), 1, line.size(), s.file) == line.size() &&
                      std::fputc('\n', s.file) != EOF && std::fflush(s.file) == 0;
            if (!ok) {
                // Read before closing, as fclose may change errno.
                std::string why = std::strerror(errno);
                CloseLocked(s);
                log::Console("Trace: writing " + s.path + " failed (" + why + "); tracing stopped",
                             log::Priority::Warn);
            }
        }
        if (s.sink) {
            // Both are copied because another thread may replace the sink or reuse the line once
            // the lock is gone.
            sink = s.sink;
            copy = line;
        }
    }
    // Outside the lock: a sink may emit or log in turn.
    if (sink) sink(copy);
}

}  // namespace eng
