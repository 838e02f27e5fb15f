#include "eng/log.h"

#include <cstdio>
#include <mutex>

namespace eng::log {
namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
Sink& CurrentSink() {
    static Sink sink;
    return sink;
}
const char* PriorityWord(Priority p) {
    switch (p) {
        case Priority::Info:
            return "I";
        case Priority::Warn:
            return "W";
        case Priority::Error:
            return "E";
    }
    return "?";
}
void Emit(Channel channel, Priority priority, const std::string& tag, const std::string& text) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (CurrentSink()) {
        CurrentSink()(channel, priority, tag, text);
        return;
    }
    if (channel == Channel::Console) {
        std::fprintf(stderr, "%s\n", text.c_str());
    } else {
        std::fprintf(stderr, "%s/%s: %s\n", PriorityWord(priority), tag.c_str(), text.c_str());
    }
}
}  // namespace

void SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    CurrentSink() = std::move(sink);
}

void Console(const std::string& line, Priority priority) {
    Emit(Channel::Console, priority, "", line);
}

void Device(Priority priority, const std::string& tag, const std::string& text) {
    Emit(Channel::Device, priority, tag, text);
}

}  // namespace eng::log
