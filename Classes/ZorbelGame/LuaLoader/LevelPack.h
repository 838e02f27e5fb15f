// LevelPack: the game's levels and their order, read from the asset "levels/pack.txt",
// so that a level designer adds, removes or reorders a level by editing that file (and
// putting the level file beside it) with no change to the code. Level selection shows the
// pack's levels in its order, the progress counts them, the win panel's next level is
// the next one of the pack, and the build works out the par of each.
//
// The file holds one level file name a line, in playing order; blank lines and lines
// starting with "#" are skipped, and spaces around a name do not count. A name is a plain
// file name of the levels folder ending in ".lvl": no folder, no "/" or "\", not starting
// with ".", no control character, at most kMaxNameLength bytes. A name twice, no name at
// all, more than kMaxLevels names or a file over kMaxFileBytes refuse the whole file: a
// pack is used whole or not at all, and a refused pack leaves the game without levels
// after one ERROR line saying why.
//
// The pack is one of the process's services (ProcessHome): read on first use, dropped
// with the others. Depends on eng::Files (the search paths), ProcessHome and the game's log.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class LevelPack {
public:
    static constexpr const char* kPath = "levels/pack.txt";
    static constexpr int kMaxLevels = 1000;
    static constexpr std::size_t kMaxNameLength = 64;
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    // The process's pack, read from kPath through the engine's search paths the first time
    // it is asked for.
    static LevelPack* Inst();
    // Makes `names` the process's pack, read from nowhere: the program that has read the
    // pack itself, and tests that count levels without an asset tree.
    static void Use(std::vector<std::string> names);

    // The names of a pack file's text, in order; false with "line N: ..." (or what is wrong
    // with the file as a whole) in `error`, and `names` untouched.
    static bool Parse(const std::string& text, std::vector<std::string>& names, std::string& error);
    // Reads the pack at `path` (a file path); false with the reason in `error`.
    static bool Read(const std::string& path, std::vector<std::string>& names, std::string& error);

    const std::vector<std::string>& Names() const { return names_; }
    int Count() const { return static_cast<int>(names_.size()); }
    // Why the pack was refused; empty when it was read.
    const std::string& Error() const { return error_; }

private:
    void Load();

    bool loaded_ = false;
    std::vector<std::string> names_;
    std::string error_;
};
