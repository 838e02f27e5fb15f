// varnoth-levels: tools for the people who make the game's levels.
//   varnoth-levels COMMAND ARGS...     varnoth-levels --help
// Exit 0 on success, 1 when a command found a problem, 2 for bad arguments, 3 when a
// search ran out of its budget.
#include <cstdio>
#include <string>

#include "commands.h"

// The commands, one entry each; each is defined in its own cmd_<name>.cpp.
extern const Command kCheckCommand;
extern const Command kFormatCommand;
extern const Command kSolveCommand;
extern const Command kShuffleCommand;
extern const Command kStatsCommand;
extern const Command kGenerateCommand;
extern const Command kParCommand;
const Command* const kCommands[] = {
    &kCheckCommand, &kFormatCommand,   &kSolveCommand, &kShuffleCommand,
    &kStatsCommand, &kGenerateCommand, &kParCommand,
};

namespace {

void PrintHelp() {
    std::printf("usage: varnoth-levels COMMAND ARGS...\n\n");
    std::printf("Level files are loaded exactly as the game loads them.\n\ncommands:\n");
    for (const Command* command : kCommands) std::printf("  %-16s %s\n", command->usage, command->summary);
    std::printf("\n%s", kMeasuresHelp);
    std::printf(
        "\nexit status: 0 success, 1 a file was refused or has no solution, 2 bad arguments,\n"
        "3 a search ran out of its budget\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return BadArguments("no command given (try --help)");
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintHelp();
        return kExitOk;
    }
    CommandArgs args(argv + 2, argv + argc);
    for (const Command* command : kCommands) {
        if (name == command->name) return command->run(args);
    }
    return BadArguments("unknown command '" + name + "' (try --help)");
}
