// Par and stars: par is the length of a shortest solution of a level, found by the
// solver and never guessed; a win earns stars against it.
//
// The shipped levels' par is worked out by the level tool when the game is built and
// written into a small text file that the game reads back (ParTable). A level the table
// does not know (a designer's own, or a level file changed after the build) has its par
// searched when it opens. The table is keyed by a fingerprint of the level's grids, not
// by its file name, so that no level is ever shown another level's par.
//
// The file holds one level a line, "NAME PAR FINGERPRINT TWO" separated by one space,
// e.g. "level1.lvl 3 9c0f3a5e21b7d4a8 5"; lines starting with "#" are comments. NAME
// (for the people who read the file) is 1 to 64 letters, digits, '.', '_' or '-'; PAR a
// whole number from 0 to kMaxPar without sign or leading zero; FINGERPRINT 16 lower-case
// hex digits; TWO the most moves that earn two stars (StarLimitsFor), a whole number
// from PAR + 2 to kMaxTwoStars written the same way. A table written before the star
// limits were kept has no TWO: such lines still read, and the game works the limit out
// itself. Anything else, two lines with one fingerprint, more than kMaxParLines lines or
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
// The fingerprint as the table writes it: 16 lower-case hex digits.
std::string FingerprintText(std::uint64_t fingerprint);

inline constexpr int kMaxPar = 9999;
inline constexpr int kMaxParLines = 1000;
inline constexpr std::size_t kMaxParFileBytes = 64 * 1024;

inline constexpr int kMaxTwoStars = 99999;

struct ParEntry {
    std::string name;
    int par = 0;
    std::uint64_t fingerprint = 0;
    std::optional<int> twoStars = std::nullopt;  // the most moves that earn two stars, when the table says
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
    // The level's whole entry, or null.
    const ParEntry* FindEntry(std::uint64_t fingerprint) const;
    const std::vector<ParEntry>& Entries() const { return entries_; }

private:
    std::vector<ParEntry> entries_;
};

// What each star asks of a win: three stars for at most `three` moves, two for at most
// `two`, one for any other win.
struct StarLimits {
    int three = 0;
    int two = 0;
    bool operator==(const StarLimits&) const = default;
};

// A level's star limits. Three stars at par. Two for a win no worse than the level's
// median greedy result (Difficulty.h: the middle of the random-tie greedy players'
// games), so that they reward planning rather than length, and never less than two
// moves over par. A level whose greedy players mostly do not finish (or whose median is
// not known) keeps the room of a quarter of par over it, rounded up, and at least two.
StarLimits StarLimitsFor(int par, std::optional<int> medianGreedy);

// Stars for a win in `moves` moves: 3, 2 or 1 by the limits. A win after a hint earns
// at most 1.
int StarsForWin(int moves, const StarLimits& limits, bool hintUsed);
// The same with the limits of a level whose median greedy result is not known.
int StarsForWin(int moves, int par, bool hintUsed);
inline constexpr int kMaxStars = 3;
// What a win needs for `stars` under `limits`, read from StarsForWin itself: the most
// moves that still earn that many stars without a hint, or none when any number of
// moves does (one star: any win) or no number does. For the level-complete panel, which
// says what each star needs.
std::optional<int> MostMovesForStars(int stars, const StarLimits& limits);
