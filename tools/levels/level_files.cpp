#include <cstdio>

#include "DebugLog.h"
#include "commands.h"
#include "eng/log.h"

namespace {

// Keeps the message of every line the game logs while one file loads.
struct MessageCollector {
    std::vector<std::string> messages;
    void OnLog(const LogRecord* const& record) {
        if (record->level == 'E' || record->level == 'W' || record->level == 'I') messages.push_back(record->message);
    }
};

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int BadArguments(const std::string& message) {
    std::fprintf(stderr, "varnoth-levels: %s\n", message.c_str());
    return kExitBadArguments;
}

LoadedLevel LoadLevelFile(const std::string& path) {
    MessageCollector collector;
    GetLogObserverList().RegisterCallback(&collector, &MessageCollector::OnLog);
    eng::log::SetSink([](eng::log::Channel, eng::log::Priority, const std::string&, const std::string&) {});

    LoadedLevel loaded;
    std::string name = BaseName(path);
    loaded.ok = loaded.level.LoadFromPath(path, name, -1);

    eng::log::SetSink({});
    GetLogObserverList().DetachWithParent(&collector);
    // The loader's closing line only repeats the file's name after the real reason.
    for (const auto& message : collector.messages) {
        if (message != "Error loading file " + name) loaded.problems.push_back(message);
    }
    return loaded;
}

int CountGems(const LevelArray3D& grid) {
    int gems = 0;
    for (const auto& layer : grid.layers)
        for (const auto& row : layer)
            for (int value : row)
                if (value != 0) ++gems;
    return gems;
}

std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string joined;
    for (const auto& problem : problems) joined += (joined.empty() ? "" : "; ") + problem;
    return joined;
}
