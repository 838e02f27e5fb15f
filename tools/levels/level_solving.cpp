/*
 * Stands between the commands and the solver: it turns command lines into option values and file
 * names, and level files into levels the solver accepts. A command first calls ParseArguments,
 * then LoadSolvableLevel for a file, and hands a level that came back ok to SolveLoadedLevel.
 * Errors travel as text, an empty string meaning that nothing was wrong, and printing them is left
 * to the caller.
 */
#include "level_solving.h"

#include "commands.h"

SolvableLevel LoadSolvableLevel(const std::string& path) {
    SolvableLevel result;
    LoadedLevel loaded = LoadLevelFile(path);
    if (!loaded.ok) {
        result.reason = JoinProblems(loaded.problems);
        return result;
    }
    const LevelInfo& level = loaded.level;
    // The pairs hold pointers, so neither grid is copied. The start is checked first and the first
    // fault ends the check, so a level with two bad grids reports only its start.
    for (const auto& [grid, what] :
         {std::pair{&level.startGrid, "start"}, std::pair{&level.targetGrid, "target"}}) {
        result.reason = CheckGridForSolver(*grid, level.maxLayerCount, level.sideSize, what);
        if (!result.reason.empty()) return result;
    }
    result.level = level;
    result.ok = true;
    return result;
}

namespace {

// Reads a whole decimal number from 0 to `max`; false for anything else.
bool ParseNumber(const std::string& text, std::uint64_t max, std::uint64_t& value) {
    // Nineteen digits at most, leading zeros included: 9999999999999999999 still fits 64 bits, so
    // the loop cannot overflow before the comparison with max.
    if (text.empty() || text.size() > 19) return false;
    std::uint64_t parsed = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        parsed = parsed * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (parsed > max) return false;
    value = parsed;
    return true;
}

}  // namespace

// Values are stored as they are read, so after an error some targets may already have changed. A
// repeated option keeps its last value.
std::string ParseArguments(const std::vector<std::string>& args, const std::vector<ToolOption>& options,
                           std::vector<std::string>& positional) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.rfind("--", 0) != 0) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {  // what follows are files, whatever they look like
            optionsEnded = true;
            continue;
        }
        // --name=value is --name value.
        const std::size_t equals = arg.find('=');
        // For "--seed=7" the sign is at index 6, giving "--seed" and later "7". Without a sign,
        // npos makes substr take the whole argument.
        const std::string name = arg.substr(0, equals);
        const ToolOption* option = nullptr;
        for (const ToolOption& o : options)
            if (name == o.name) option = &o;
        if (!option) return "unknown option " + name;
        const bool takesValue = option->text || option->number;
        if (equals != std::string::npos && !takesValue) return name + " takes no value";
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (takesValue && i + 1 < args.size()) {
            // The next argument is taken even when it starts with "--". With none left, the value
            // stays empty and is refused below.
            value = args[++i];
        }
        if (option->given) *option->given = true;
        if (option->text) {
            if (value.empty()) return name + " needs a value";
            *option->text = value;
            continue;
        }
        if (!option->number) continue;
        std::uint64_t number = 0;
        if (!ParseNumber(value, option->max, number) || number < option->min)
            return name + " needs a number from " + std::to_string(option->min) + " to " +
                   std::to_string(option->max);
        *option->number = number;
    }
    return {};
}

SolveResult SolveLoadedLevel(const LevelInfo& level, const SolveOptions& options) {
    return SolveLevel(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize, options);
}
