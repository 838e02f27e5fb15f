// varnoth-levels check FILE...: loads every file as the game does and says, one line
// a file, whether it loads and what it holds.
#include <cstdio>

#include "commands.h"

namespace {

int RunCheck(const CommandArgs& files) {
    if (files.empty()) return BadArguments("check: no FILE given");
    bool allLoaded = true;
    for (const auto& file : files) {
        LoadedLevel loaded = LoadLevelFile(file);
        const std::string name = Printable(file);  // one line a file, whatever the name holds
        if (!loaded.ok) {
            allLoaded = false;
            std::printf("%s: refused: %s\n", name.c_str(), JoinProblems(loaded.problems).c_str());
            continue;
        }
        const LevelInfo& level = loaded.level;
        std::printf("%s: OK side %d, layers %d, target %d gems, start %d gems", name.c_str(), level.sideSize,
                    level.maxLayerCount, CountGems(level.targetGrid), CountGems(level.startGrid));
        if (!loaded.problems.empty()) std::printf(" (warning: %s)", JoinProblems(loaded.problems).c_str());
        std::printf("\n");
    }
    return allLoaded ? kExitOk : kExitFailed;
}

}  // namespace

extern const Command kCheckCommand = {
    "check", "check FILE...",
    "load each level file as the game does; print OK with its sizes and gem counts, or why it is refused",
    RunCheck};
