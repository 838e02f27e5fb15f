// The desktop program from its command line to its exit status: reads the options
// (ProgramOptions.h), answers --help and --version, points the engine at the asset
// folder and the writable folder, opens the progress store there, opens the window (or
// none with --headless), installs the desktop host behind the bridges, runs the game's
// launch hook (VarnothApp) and the frame loop until the window closes, the script ends
// or the frame limit is reached.
//
// With --level FILE (or the file alone) the first screen plays that level file (read as
// the game reads its levels; back and the win go to level selection), so that a
// designer plays a level without putting it among the game's own.
//
// Standard error carries what went wrong, one line a mistake; what the game only notes
// as it goes shows with --verbose, so that a normal start prints nothing.
//
// Exit status: 0 after a normal run (and after --help or --version, which print on
// standard output); 2 with one line on standard error for bad arguments (followed by
// "Try 'varnoth --help'"), a missing or empty asset folder, a data folder that is not a
// folder or cannot be made, a level file that does not load or cannot be played, a
// script that cannot be read or does not parse, or a trace that cannot be written; 1
// when no window can be opened (no display among the reasons).
//
// main() is this and nothing else; the start-up benchmark runs the same program on a
// window of its own that notes when the first frame is shown.
// Depends on ProgramOptions, the desktop host, the game's start-up, LevelInfo and
// LevelCheck (--level) and the engine (its SDL back end when the build has one).
#pragma once

#include <string>
#include <vector>

namespace eng {
class SdlBackend;
}

// `args` without the program's name; `argv0` is that name, used only when the
// program's own path cannot be read. `window`: the SDL back end to open the window on,
// not yet initialised; null to use one of the program's own.
int RunDesktopProgram(const std::vector<std::string>& args, const char* argv0,
                      eng::SdlBackend* window = nullptr);
