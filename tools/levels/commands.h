// The level tool's commands and what they share: a command is a name, a usage line, a
// one-line summary, a longer help when it has one, and a function over the arguments
// that follow the name. main.cpp lists them in one table and answers "COMMAND --help"
// for every one of them before the command runs. Level files are loaded exactly as the game loads them
// (same sandbox, same rules), with the log's messages collected instead of printed.
// Depends on LevelInfo and the game's log.
#pragma once

#include <string>
#include <vector>

#include "ZorbelGame/LuaLoader/LevelInfo.h"

using CommandArgs = std::vector<std::string>;

struct Command {
    const char* name;     // as typed: "check"
    const char* usage;    // "check FILE..."
    const char* summary;  // one line for --help
    int (*run)(const CommandArgs& args);
    const char* help = nullptr;  // what "COMMAND --help" prints; null: usage and summary
};

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitUnknown = 3;  // a search ran out of its budget (solve, stats)

// What the difficulty measures of stats and generate mean, for --help.
extern const char* const kMeasuresHelp;

// Prints "varnoth-levels: <message>" on stderr and gives kExitBadArguments.
int BadArguments(const std::string& message);

struct LoadedLevel {
    bool ok = false;
    LevelInfo level;
    std::vector<std::string> problems;  // why it was refused, or warnings when ok
};

// Loads the level file at `path` as the game does; nothing is logged to the terminal.
// The problems are Printable: a file's text never reaches the terminal raw.
LoadedLevel LoadLevelFile(const std::string& path);

// `text` safe to print on one line of a terminal: a backslash, control characters
// (newlines and escape sequences among them), the marks that reorder text on the screen
// and bytes that are not whole UTF-8 characters are written as \\, \n, \t, \r or \xNN;
// other text is kept as it is.
std::string Printable(const std::string& text);

// Cells holding a gem (any non-zero value).
int CountGems(const LevelArray3D& grid);

// The problems joined by "; ".
std::string JoinProblems(const std::vector<std::string>& problems);
