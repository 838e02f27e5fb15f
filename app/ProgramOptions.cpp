/*
 * Turns the command line into a ProgramOptions and finds the folder the game's assets are read
 * from. ParseProgramOptions walks the arguments once, storing options as it meets them and setting
 * level file names aside, then settles those names and the conflicts between options.
 * FindAssetFolder runs after it, on the --assets value it stored, and accepts a folder when
 * MissingAssets finds nothing lacking. Both report a failure by returning false with a message in
 * `error`, which RunDesktopProgram prints; the small parsers above them return a bare false and
 * leave the wording to their caller.
 */
#include "app/ProgramOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// A whole number of pixels, 1 to 16384: digits only, so that no sign, blank or
// overflow slips through (4294967297 wrapped round to a window 1 pixel wide).
bool ParsePixels(const std::string& text, int& pixels) {
    // Five digits are enough for 16384 and keep the sum at 99999 or less, so `value` cannot
    // overflow. Leading zeros count towards the five: 00640 is 640, but 000640 is refused.
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // A frame wider or taller than any screen is a typing mistake, not a wish.
    if (value < 1 || value > 16384) return false;
    // Written on success alone, so a refused text leaves the caller's number as it was.
    pixels = value;
    return true;
}

// Splits at the first x, so 1136x640 gives 1136 and 640, while in 1136x640x2 the second part is
// "640x2" and ParsePixels refuses it. A side left out is an empty text and is refused the same
// way. Both numbers are read before either is stored, so the default size is not left half
// changed.
bool ParseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !ParsePixels(text.substr(0, x), w) || !ParsePixels(text.substr(x + 1), h))
        return false;
    width = w;
    height = h;
    return true;
}

bool ParseFrames(const std::string& text, long& frames) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    // strtol reports a number out of range through errno and does not clear it on success, so an
    // older error would otherwise look like one of this call's.
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    // `end` stops at the first character that is not part of the number, so 12a is refused here.
    // Zero passes.
    if (errno != 0 || *end != '\0') return false;
    frames = value;
    return true;
}

// The error_code overload does not throw: a path that cannot be examined simply counts as no
// folder.
bool IsFolder(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

// Files every asset folder of the game holds: a folder without them would open a black
// window. Empty when `folder` has them, else what is missing.
std::string MissingAssets(const std::filesystem::path& folder) {
    std::error_code ignored;
    if (std::filesystem::is_empty(folder, ignored)) return "it is empty";
    // The first file found missing is the one named. FindAssetFolder puts this text after a colon,
    // so it has to read as the end of a sentence.
    for (const char* needed : {"levels/pack.txt", "fonts/font.fnt"}) {
        if (!std::filesystem::is_regular_file(folder / needed, ignored))
            return std::string("it holds no ") + needed;
    }
    return {};
}

}  // namespace

// ProgramHelp opens with this text. Neither is built from the parser's tables, so an option added
// there has to be written into both by hand.
const char* ProgramUsage() {
    return "usage: varnoth [--editor | --level FILE | FILE.lvl] [--size WxH]\n"
           "               [--data-dir DIR] [--assets DIR] [--headless] [--no-motion]\n"
           "               [--no-guide] [--date YYYY-MM-DD] [--script FILE] [--trace FILE]\n"
           "               [--frames N] [--verbose] [--help] [--version]\n";
}

// No newline at the end, unlike ProgramUsage: RunDesktopProgram adds it when printing.
const char* ProgramTryHelp() {
    return "Try 'varnoth --help'";
}

std::string ProgramHelp() {
    std::string text = ProgramUsage();
    text +=
        "\n"
        "Varnoth, an isometric gem-stacking puzzle. Without options it opens a window on\n"
        "the main menu.\n"
        "\n"
        "  --editor         open the level editor instead of the main menu\n"
        "  --level FILE     play that level file instead (back, or the win, goes to\n"
        "                   level selection); FILE alone does the same\n"
        "  --size WxH       the window in pixels (default 1136x640); any shape: the\n"
        "                   screens show whole\n"
        "  --data-dir DIR   where progress and editor levels are kept (default\n"
        "                   $XDG_DATA_HOME/varnoth, that is ~/.local/share/varnoth)\n"
        "  --assets DIR     the asset folder (default: beside the program, or where it\n"
        "                   was installed)\n"
        "  --headless       no window and no sound; frames advance by 1/60 s as fast as\n"
        "                   they run\n"
        "  --no-motion      the boards jump to each new state instead of moving there\n"
        "  --no-guide       the first level opens without its guide (for scripts that\n"
        "                   look at it)\n"
        "  --date YYYY-MM-DD  the day taken as today: the daily level and its best are\n"
        "                   that day's\n"
        "  --script FILE    input to replay, one command a line: frames N, tap X Y,\n"
        "                   down/move/up X Y, text STRING, key NAME, screenshot FILE,\n"
        "                   wait, quit\n"
        "  --trace FILE     one JSON line for each thing that happens (screens, sounds,\n"
        "                   moves, dialogs)\n"
        "  --frames N       stop after N frames\n"
        "  --verbose        also what the game notes as it starts and runs, on standard\n"
        "                   error\n"
        "  --help           this text\n"
        "  --version        the program's version\n"
        "\n"
        "Options take their value as --opt VALUE or --opt=VALUE; -- ends the options.\n"
        "\n"
        "In the window: F3 shows or hides the frame statistics, F11 switches full\n"
        "screen.\n"
        "\n"
        "Exit status: 0 after a normal run; 2 for bad arguments, a missing or empty\n"
        "asset folder, a data folder that is not one or cannot be made, or a level file\n"
        "that cannot be played; 1 when no window can be opened.\n";
    return text;
}

std::string ProgramVersion() {
    // VARNOTH_VERSION comes from outside this code. The explicit std::string is what makes + a
    // concatenation, since two plain C strings cannot be added.
    return std::string("varnoth ") + VARNOTH_VERSION;
}

// Options are written as they are met, so after a false return `options` may be partly filled and
// should not be used. --help and --version merely set their flags here, so a bad argument
// elsewhere on the line still fails the whole parse.
bool ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options, std::string& error) {
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--", and for anything that does not start with "-", a level file.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            // Names wait until the options are done, so that a clash with --level is found
            // whichever came first. An empty argument is kept too, to get its own message below.
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --opt=value is --opt value.
        const std::size_t equals = arg.find('=');
        // The name is cut at = for double-dash options alone: -h=1 stays whole and ends up as an
        // unknown option.
        const std::string name = arg.rfind("--", 0) == 0 ? arg.substr(0, equals) : arg;
        const bool inlineValue = equals != std::string::npos && arg.rfind("--", 0) == 0;
        // The rows point straight into `options`, so a new flag needs one row here and no branch
        // below.
        struct Flag {
            const char* name;
            bool* value;
        } flags[] = {{"--editor", &options.editor},
                     {"--headless", &options.headless},
                     {"--no-motion", &options.noMotion},
                     {"--no-guide", &options.noGuide},
                     {"--verbose", &options.verbose},
                     {"--help", &options.help},
                     {"-h", &options.help},
                     {"--version", &options.version}};
        bool isFlag = false;
        for (const Flag& flag : flags) {
            if (name != flag.name) continue;
            if (inlineValue) {
                error = name + " takes no value";
                return false;
            }
            *flag.value = true;
            isFlag = true;
        }
        if (isFlag) continue;
        // A name listed here needs its own branch below: the last else stores whatever is left as
        // the trace file.
        const bool takesValue = name == "--size" || name == "--data-dir" || name == "--assets" ||
                                name == "--script" || name == "--trace" || name == "--frames" ||
                                name == "--level" || name == "--date";
        if (!takesValue) {
            error = "unknown option " + name;
            return false;
        }
        std::string value;
        if (inlineValue) {
            // Everything after the first = is the value, so --data-dir=a=b gives a=b.
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as it stands, even when it starts with a dash, and the
            // increment keeps the loop from reading it again as an option.
            value = args[++i];
        }
        // Covers an option that ends the line, --opt= and an empty argument alike, so the branches
        // below can count on some text.
        if (value.empty()) {
            error = name + " needs a value";
            return false;
        }
        if (name == "--size") {
            if (!ParseSize(value, options.width, options.height)) {
                error = "--size takes WxH in pixels (such as 1136x640), not " + value;
                return false;
            }
        } else if (name == "--frames") {
            if (!ParseFrames(value, options.frames)) {
                error = "--frames takes a whole number of frames, not " + value;
                return false;
            }
        } else if (name == "--data-dir") {
            options.dataDir = value;
        } else if (name == "--assets") {
            options.assets = value;
        } else if (name == "--script") {
            options.script = value;
        } else if (name == "--level") {
            // A second --level is refused, where a repeated --size, --frames or folder option
            // replaces the earlier value.
            if (!options.levelFile.empty()) {
                error = "give one level file";
                return false;
            }
            options.levelFile = value;
        } else if (name == "--date") {
            options.date = ParseDate(value);
            if (!options.date) {
                error = "--date takes a day as YYYY-MM-DD (such as 2025-03-07), not " + value;
                return false;
            }
        } else {
            options.trace = value;
        }
    }
    // The first name fills levelFile and a second one trips over it, so this one test catches two
    // bare names as well as a name beside --level.
    for (const std::string& file : files) {
        if (!options.levelFile.empty()) {
            error = "give one level file, not " + options.levelFile + " and " + file;
            return false;
        }
        if (file.empty()) {
            error = "an empty name is no level file";
            return false;
        }
        options.levelFile = file;
    }
    // Has to follow the loop above, or a level file given by its bare name would slip past
    // --editor.
    if (options.editor && !options.levelFile.empty()) {
        error = "--editor and a level file each choose the first screen; give one of them";
        return false;
    }
    return true;
}

bool FindAssetFolder(const std::string& given, const std::string& executable, const std::string& installed,
                     std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // A folder that was asked for is the final word: if it will not do, the search stops with an
    // error rather than quietly using another.
    if (!given.empty()) {
        if (!IsFolder(given)) {
            error = "no asset folder at " + given;
            return false;
        }
        if (const std::string missing = MissingAssets(given); !missing.empty()) {
            error = "no game assets in " + given + ": " + missing;
            return false;
        }
        // Made absolute so that the result no longer depends on the current folder. A trailing
        // slash survives the normalising, and UseAssetFolder allows for it.
        folder = fs::absolute(given, ignored).lexically_normal().string();
        return true;
    }
    // With a bare program name the parent path is empty, and the first two candidates are then
    // relative to the current folder. If `installed` is an absolute path, the / operator drops
    // exeDir and uses it alone.
    fs::path exeDir = fs::path(executable).parent_path();
    // Beside the program, one folder up (a build tree), and where an install puts them.
    const fs::path candidates[] = {exeDir / "assets", exeDir / ".." / "assets", exeDir / installed};
    std::string looked;
    // The first complete folder wins. One that exists but lacks a needed file is passed over and
    // listed in the message like one that is not there.
    for (const fs::path& candidate : candidates) {
        if (IsFolder(candidate) && MissingAssets(candidate).empty()) {
            folder = fs::absolute(candidate, ignored).lexically_normal().string();
            return true;
        }
        looked += (looked.empty() ? "" : ", ") + candidate.lexically_normal().string();
    }
    error = "no asset folder next to the program (looked for " + looked + "); give one with --assets DIR";
    return false;
}
