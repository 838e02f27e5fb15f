#include "app/ProgramOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

bool ParseSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &extra) != 2) return false;
    // A frame wider or taller than any screen is a typing mistake, not a wish.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

bool ParseFrames(const std::string& text, long& frames) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    frames = value;
    return true;
}

bool IsFolder(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

}  // namespace

const char* ProgramUsage() {
    return "usage: varnoth [--editor | --level FILE] [--size WxH] [--data-dir DIR] [--assets DIR] "
           "[--headless] "
           "[--no-motion] [--date YYYY-MM-DD] "
           "[--script FILE] [--trace FILE] [--frames N] [--help] [--version]";
}

std::string ProgramHelp() {
    std::string text = ProgramUsage();
    text +=
        "\n"
        "\n"
        "Varnoth, an isometric gem-stacking puzzle. Without options it opens a window on the main menu.\n"
        "\n"
        "  --editor         open the level editor instead of the main menu\n"
        "  --level FILE     play that level file instead (back, or the win, goes to level selection)\n"
        "  --size WxH       the window in pixels (default 1136x640); any shape: the screens show whole\n"
        "  --data-dir DIR   where progress and editor levels are kept\n"
        "                   (default $XDG_DATA_HOME/varnoth, that is ~/.local/share/varnoth)\n"
        "  --assets DIR     the asset folder (default: beside the program, or share/varnoth where it is "
        "installed)\n"
        "  --headless       no window and no sound; frames advance by 1/60 s as fast as they run\n"
        "  --no-motion      the boards jump to each new state instead of moving there\n"
        "  --date YYYY-MM-DD  the day taken as today: the daily level and its best are that day's\n"
        "  --script FILE    input to replay, one command a line: frames N, tap X Y, down/move/up X Y,\n"
        "                   text STRING, key NAME, screenshot FILE, wait, quit\n"
        "  --trace FILE     one JSON line for each thing that happens (screens, sounds, moves, dialogs)\n"
        "  --frames N       stop after N frames\n"
        "  --help           this text\n"
        "  --version        the program's version\n"
        "\n"
        "In the window: F3 shows or hides the frame statistics, F11 switches full screen.\n"
        "\n"
        "Exit status: 0 after a normal run, 2 for bad arguments, a missing asset folder or a\n"
        "--level file that cannot be played, 1 when no window can be opened.\n";
    return text;
}

std::string ProgramVersion() {
    return std::string("varnoth ") + VARNOTH_VERSION;
}

bool ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--editor") {
            options.editor = true;
            continue;
        }
        if (arg == "--headless") {
            options.headless = true;
            continue;
        }
        if (arg == "--no-motion") {
            options.noMotion = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        bool takesValue = arg == "--size" || arg == "--data-dir" || arg == "--assets" || arg == "--script" ||
                          arg == "--trace" || arg == "--frames" || arg == "--level" || arg == "--date";
        if (!takesValue) {
            error = "unknown argument " + arg;
            return false;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = arg + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (arg == "--size") {
            if (!ParseSize(value, options.width, options.height)) {
                error = "--size takes WxH in pixels (such as 1136x640), not " + value;
                return false;
            }
        } else if (arg == "--frames") {
            if (!ParseFrames(value, options.frames)) {
                error = "--frames takes a whole number of frames, not " + value;
                return false;
            }
        } else if (arg == "--data-dir") {
            options.dataDir = value;
        } else if (arg == "--assets") {
            options.assets = value;
        } else if (arg == "--script") {
            options.script = value;
        } else if (arg == "--level") {
            options.levelFile = value;
        } else if (arg == "--date") {
            options.date = ParseDate(value);
            if (!options.date) {
                error = "--date takes a day as YYYY-MM-DD (such as 2025-03-07), not " + value;
                return false;
            }
        } else {
            options.trace = value;
        }
    }
    if (options.editor && !options.levelFile.empty()) {
        error = "--editor and --level each choose the first screen; give one of them";
        return false;
    }
    return true;
}

bool FindAssetFolder(const std::string& given, const std::string& executable, std::string& folder,
                     std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (!given.empty()) {
        if (!IsFolder(given)) {
            error = "no asset folder at " + given;
            return false;
        }
        folder = fs::absolute(given, ignored).lexically_normal().string();
        return true;
    }
    fs::path exeDir = fs::path(executable).parent_path();
    // Beside the program, one folder up (a build tree), and where an install puts them
    // (PREFIX/bin/varnoth, PREFIX/share/varnoth).
    const fs::path candidates[] = {exeDir / "assets", exeDir / ".." / "assets",
                                   exeDir / ".." / "share" / "varnoth"};
    std::string looked;
    for (const fs::path& candidate : candidates) {
        if (IsFolder(candidate)) {
            folder = fs::absolute(candidate, ignored).lexically_normal().string();
            return true;
        }
        looked += (looked.empty() ? "" : ", ") + candidate.lexically_normal().string();
    }
    error = "no asset folder next to the program (looked for " + looked + "); give one with --assets DIR";
    return false;
}
