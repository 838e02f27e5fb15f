// Trace: a record of what happens in a run, for testers and end-to-end tests. When a
// trace file is open (or a sink is attached), every Emit writes one JSON object on one
// line: {"frame": N, "type": "...", then the fields in the order given}. Strings are
// JSON-escaped; a float that is not finite is written as null. A write that fails (a
// full disk) closes the trace with one log line; the program goes on.
//
// The engine emits: "scene" (a scene became the running scene), "touch" (phase, id, x,
// y in world units), "music" and "effect" (audio requests), "volume", "message" and
// "dialog" (shown, answered), "text" (typed into a text field, keys, editing ended),
// "screenshot". Game modules add their own types.
// Depends on nothing but log.h.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace eng {

class TraceValue {
public:
    enum class Kind { String, Int, Float, Bool };
    TraceValue(const char* s) : kind_(Kind::String), string_(s ? s : "") {}           // NOLINT
    TraceValue(const std::string& s) : kind_(Kind::String), string_(s) {}             // NOLINT
    TraceValue(int v) : kind_(Kind::Int), int_(v) {}                                  // NOLINT
    TraceValue(unsigned v) : kind_(Kind::Int), int_(v) {}                             // NOLINT
    TraceValue(long v) : kind_(Kind::Int), int_(v) {}                                 // NOLINT
    TraceValue(unsigned long v) : kind_(Kind::Int), int_(static_cast<int64_t>(v)) {}  // NOLINT
    TraceValue(long long v) : kind_(Kind::Int), int_(v) {}                            // NOLINT
    TraceValue(float v) : kind_(Kind::Float), float_(v) {}                            // NOLINT
    TraceValue(double v) : kind_(Kind::Float), float_(v) {}                           // NOLINT
    TraceValue(bool v) : kind_(Kind::Bool), bool_(v) {}                               // NOLINT

    // Appends the JSON form of the value.
    void AppendJson(std::string& out) const;

private:
    Kind kind_;
    std::string string_;
    int64_t int_ = 0;
    double float_ = 0.0;
    bool bool_ = false;
};

struct TraceField {
    const char* key;
    TraceValue value;
};

class Trace {
public:
    // Opens (truncates) a trace file. False with one log line when it cannot be made.
    static bool Open(const std::string& path);
    static void Close();
    // An in-memory sink that receives each line (without the newline); empty to detach.
    static void SetSink(std::function<void(const std::string& line)> sink);
    static bool Enabled();

    static void Emit(const char* type, std::initializer_list<TraceField> fields = {});

    // The frame number written into each line; the runtime sets it every frame.
    static void SetFrame(uint64_t frame);

    // JSON string escaping (with the quotes).
    static void AppendQuoted(std::string& out, const std::string& text);
};

}  // namespace eng
