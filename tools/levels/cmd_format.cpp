// varnoth-levels format FILE: prints the level in the exact text the game writes when
// it saves a level, so hand-edited files can be brought to the canonical form.
#include <cstdio>

#include "commands.h"

namespace {

int RunFormat(const CommandArgs& files) {
    if (files.size() != 1) return BadArguments("format: give exactly one FILE");
    LoadedLevel loaded = LoadLevelFile(files[0]);
    if (!loaded.ok) {
        std::fprintf(stderr, "%s: refused: %s\n", files[0].c_str(), JoinProblems(loaded.problems).c_str());
        return kExitFailed;
    }
    std::string text = loaded.level.ToText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
}

}  // namespace

extern const Command kFormatCommand = {"format", "format FILE",
                                       "print the level in the canonical text the game writes when it saves",
                                       RunFormat};
