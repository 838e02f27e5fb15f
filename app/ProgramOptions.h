// The desktop program's command line and where it finds its assets:
//
//   varnoth [--editor | --level FILE | FILE.lvl] [--size WxH] [--data-dir DIR]
//           [--assets DIR] [--headless] [--no-motion] [--no-guide] [--date YYYY-MM-DD]
//           [--script FILE] [--trace FILE] [--frames N] [--verbose] [--help] [--version]
//
// An option takes its value as "--opt value" or "--opt=value"; "--" ends the options,
// and an argument that is not an option is the level file to play (as a file manager
// passes it). Parsing checks only the form of the arguments; whether files can be read
// is the program's business. Every refusal is one line that names the argument.
// Depends on the C++ library and the daily level's calendar only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "puzzle/DailyLevel.h"

struct ProgramOptions {
    bool editor = false;
    std::string levelFile;  // --level, or the file alone: play this level file first
    bool headless = false;
    bool noMotion = false;             // boards jump to each new state instead of moving there
    bool noGuide = false;              // the first level opens without its guide
    std::optional<CalendarDate> date;  // the day taken as today; none: the machine's calendar
    int width = 1136;                  // the device frame in pixels
    int height = 640;
    std::string dataDir;  // empty: $XDG_DATA_HOME/varnoth/
    std::string assets;   // empty: found next to the executable
    std::string script;
    std::string trace;
    long frames = -1;      // -1: no limit
    bool verbose = false;  // also the game's own notes on standard error
    bool help = false;     // print ProgramHelp() and stop
    bool version = false;  // print ProgramVersion() and stop
};

// False with the reason in `error` (one line, without the program's name).
bool ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options, std::string& error);

// The asset folder: `given` when set, else "assets" beside the executable or one
// folder up (a build tree keeps the program in app/ and the assets at its top), else
// `installed`, the asset folder of an install seen from the executable's folder (such
// as "../share/games/varnoth"; absolute when the install's folders were given so).
// A folder counts only when it holds the game's assets (its first level and its font):
// an empty one would open a black window. The result is absolute. False with the
// reason in `error` when there is no such folder.
bool FindAssetFolder(const std::string& given, const std::string& executable, const std::string& installed,
                     std::string& folder, std::string& error);

// The usage text: lines of at most 79 columns, each ending in a newline.
const char* ProgramUsage();
// The line that follows a refusal: "Try 'varnoth --help'".
const char* ProgramTryHelp();
// What --help prints: the usage line, then one line or two for each option, the exit
// statuses and the folders the program uses.
std::string ProgramHelp();
// What --version prints: "varnoth" and the version number, one line.
std::string ProgramVersion();
