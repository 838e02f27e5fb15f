// Par and stars: par is the length of a shortest solution of a level, found by the
// solver and never guessed; a win earns stars against it.
//
// The shipped levels' par is worked out by the level tool when the game is built and
// written into a small text file that the game reads back (ParTable). A level the table
// does not know (a designer's own, or a level file changed after the build) has its par
// searched when it opens. The table is keyed by a fingerprint of the level's grids, not
// by its file name, so that no level is ever shown another level's par.
//
// The file holds one level a line, "NAME PAR FINGERPRINT" separated by one space, e.g.
// "level1.lvl 3 9c0f3a5e21b7d4a8"; lines starting with "#" are comments. NAME (for the
// people who read the file) is 1 to 64 letters, digits, '.', '_' or '-'; PAR a whole
// number from 0 to kMaxPar without sign or leading zero; FINGERPRINT 16 lower-case hex
// digits. Anything else, two lines with one fingerprint, more than kMaxParLines lines or
// a file over kMaxParFileBytes refuse the whole file: a table is used whole or not at
// all.
// Depends on LevelArray3D only: no engine, no Lua.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZorbelGame/LuaLoader/LevelArray3D.h"

// FNV-1a (64 bits) of the layer count, the side, and every value of the start grid and
// then of the target grid within those sizes (cells the grids lack count as 0).
std::uint64_t LevelFingerprint(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount,
                               int side);

inline constexpr int kMaxPar = 9999;
inline constexpr int kMaxParLines = 1000;
inline constexpr std::size_t kMaxParFileBytes = 64 * 1024;

struct ParEntry {
    std::string name;
    int par = 0;
    std::uint64_t fingerprint = 0;
    bool operator==(const ParEntry&) const = default;
};

class ParTable {
public:
    // Reads a whole file. False with "line N: ..." (or what is wrong with the file as a
    // whole) in `error`; the table is then left as it was.
    bool Parse(const std::string& text, std::string& error);
    // The file for `entries`, after a comment line saying what it is. Entries whose
    // fields Parse would refuse are the caller's fault: `error` names the first and the
    // result is empty.
    static std::string Format(const std::vector<ParEntry>& entries, std::string& error);

    // The par of the level with this fingerprint, if the table knows it.
    std::optional<int> Find(std::uint64_t fingerprint) const;
    const std::vector<ParEntry>& Entries() const { return entries_; }

private:
    std::vector<ParEntry> entries_;
};

// Stars for a win in `moves` moves on a level of par `par`: 3 at par (or below it), 2 up
// to a quarter of par over it (rounded up, and at least 2 moves over), 1 otherwise. A win
// after a hint earns at most 1.
int StarsForWin(int moves, int par, bool hintUsed);
inline constexpr int kMaxStars = 3;
// What a win needs for `stars` on a level of par `par`, read from StarsForWin itself:
// the most moves that still earn that many stars without a hint, or none when any
// number of moves does (one star: any win) or no number does. For the level-complete
// panel, which says what each star needs.
std::optional<int> MostMovesForStars(int stars, int par);
