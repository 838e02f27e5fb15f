// Script: the input replay format of scripted runs, one command a line:
//   frames N        let N frames pass
//   tap X Y         a touch down, one frame, the touch up
//   down X Y / move X Y / up X Y
//   text STRING     typed text: everything after "text " up to the end of the line
//   key NAME        a key press: Return, Escape, BackSpace, Space, Up, Down, Left,
//                   Right, a letter ("h"), or any of them with Control ("ctrl+z")
//   screenshot FILE a PNG of the frame (needs a renderer)
//   wait            hold the script, without running frames, until the work the game
//                   handed to other threads is done (at most a minute), then let one
//                   frame pass so that its answer has arrived before the next command
//   quit            end the run, as closing the window does: a game that holds the end
//                   (to ask about unsaved work) lets the script go on after one frame
// X and Y are design units, origin at the bottom left, y up; touches use id 0. "#"
// starts a comment (not inside a text argument); blank lines are ignored. The whole
// script is checked before anything runs: a bad line fails the parse with a message
// naming its line number.
// Depends on geometry.h, keys.h (key names).
#pragma once

#include <string>
#include <vector>

#include "eng/geometry.h"
#include "eng/keys.h"

namespace eng {

struct ScriptCommand {
    enum class Kind { Frames, Tap, Down, Move, Up, Text, Key, Screenshot, Wait, Quit };
    Kind kind = Kind::Frames;
    int line = 0;
    long frames = 0;
    Vec2 point;
    std::string text;  // text, screenshot file
    eng::KeyPress key;
};

class Script {
public:
    // False with "script line N: ..." in `error` (and nothing in `out`) on a bad line.
    static bool Parse(const std::string& source, Script& out, std::string& error);
    // Reads and parses a file; a missing file is an error too.
    static bool Load(const std::string& path, Script& out, std::string& error);

    const std::vector<ScriptCommand>& Commands() const { return commands_; }
    bool Empty() const { return commands_.empty(); }

private:
    std::vector<ScriptCommand> commands_;
};

}  // namespace eng
