// varnoth-levels: tools for the people who make the game's levels.
//   varnoth-levels COMMAND ARGS...     varnoth-levels --help     varnoth-levels --version
//   varnoth-levels COMMAND --help
// Exit 0 on success, 1 when a command found a problem, 2 for bad arguments, 3 when a
// search ran out of its budget.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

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

// `text` broken into lines of at most 79 columns at blanks, each after `indent`.
std::string Wrapped(const std::string& text, const std::string& indent) {
    const std::size_t width = 79 - indent.size();
    std::string out, line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    return out + indent + line + "\n";
}

// A usage line broken like Wrapped(), but only at blanks outside brackets, so that
// "[--columns K | --on-target-cells]" stays whole; lines after the first are indented to
// stand under the first argument.
std::string WrappedUsage(const std::string& lead, const std::string& usage) {
    std::vector<std::string> pieces;
    int depth = 0;
    std::string piece;
    for (char c : usage) {
        if (c == ' ' && depth == 0) {
            pieces.push_back(piece);
            piece.clear();
            continue;
        }
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        piece += c;
    }
    pieces.push_back(piece);
    const std::size_t first = pieces.front().size() + 1;  // the command's name
    std::string out = lead, line;
    for (const std::string& p : pieces) {
        if (!line.empty() && out.size() - out.rfind('\n') - 1 + line.size() + 1 + p.size() > 79) {
            out += line + "\n" + std::string(lead.size() + first, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + p;
    }
    return out + line + "\n";
}

void PrintHelp() {
    std::printf("usage: varnoth-levels COMMAND ARGS...\n\n");
    std::printf("Level files are loaded exactly as the game loads them.\n\ncommands:\n");
    for (const Command* command : kCommands)
        std::printf("%s%s", WrappedUsage("  ", command->usage).c_str(),
                    Wrapped(command->summary, "      ").c_str());
    std::printf("\n%s", kMeasuresHelp);
    std::printf(
        "\nOptions take their value as --opt VALUE or --opt=VALUE; -- ends the options.\n"
        "COMMAND --help says more of one command.\n"
        "\nexit status: 0 success, 1 a file was refused or has no solution,\n"
        "2 bad arguments, 3 a search ran out of its budget\n");
}

void PrintCommandHelp(const Command& command) {
    if (command.help) {
        std::fputs(command.help, stdout);
        return;
    }
    std::printf("%s\n%s", WrappedUsage("usage: varnoth-levels ", command.usage).c_str(),
                Wrapped(command.summary, "").c_str());
}

// "--help" among the command's options (not after "--", where it would be a file).
bool AsksForHelp(const CommandArgs& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return BadArguments("no command given (try --help)");
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintHelp();
        return kExitOk;
    }
    if (name == "--version") {
        std::printf("varnoth-levels %s\n", VARNOTH_VERSION);
        return kExitOk;
    }
    CommandArgs args(argv + 2, argv + argc);
    for (const Command* command : kCommands) {
        if (name != command->name) continue;
        if (AsksForHelp(args)) {
            PrintCommandHelp(*command);
            return kExitOk;
        }
        return command->run(args);
    }
    return BadArguments("unknown command '" + name + "' (try --help)");
}
