/*
 * Names a level by a 64-bit hash of its sizes and grids, keeps a text table from that hash to par
 * and the two-star limit, and turns a number of moves into stars. Parse and Format hold entries to
 * the same rules for names, ranges and repeated fingerprints, so what one writes the other accepts
 * within its size and line limits. StarLimitsFor sets the limits, StarsForWin applies them, and
 * MostMovesForStars works backwards from stars to moves.
 */
#include "puzzle/Par.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;
constexpr std::size_t kMaxNameLength = 64;
constexpr int kFingerprintDigits = 16;

// Folds one value into the hash the FNV-1a way, exclusive-or first and then multiply. Any change
// here changes the fingerprints, and tables already written would no longer match their levels.
void Mix(std::uint64_t& hash, std::int64_t value) {
    // Eight bytes, low first: a value and its sign always give the same bytes.
    auto bits = static_cast<std::uint64_t>(value);
    // Bytes are taken by shifting, not from memory, so the machine's byte order makes no
    // difference. A value of -1 gives eight bytes of 0xff.
    for (int i = 0; i < 8; ++i) {
        hash ^= (bits >> (8 * i)) & 0xffu;
        hash *= kFnvPrime;
    }
}

// The order layer, x, y is part of the fingerprint.
void MixGrid(std::uint64_t& hash, const LevelArray3D& grid, int layers, int side) {
    for (int l = 0; l < layers; ++l)
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) Mix(hash, grid.Get(l, x, y));
}

bool NameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Neither a space nor '#' can pass, so a name stays one word of a table line and never makes the
// line look like a comment.
bool ValidName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxNameLength &&
           std::all_of(name.begin(), name.end(), NameCharacter);
}

// A whole number from 0 to `most`: digits only, no sign, no leading zero.
bool ReadWhole(const std::string& word, int most, int& number) {
    // Five digits keep the value at 99999 or below, so the sum cannot overflow before it is
    // compared with the limit.
    if (word.empty() || word.size() > 5) return false;
    if (word.size() > 1 && word[0] == '0') return false;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > most) return false;
    number = value;
    return true;
}

bool ValidTwoStars(int par, int two) {
    return two >= par + 2 && two <= kMaxTwoStars;
}

// Sixteen digits of four bits fill the 64 bits exactly, so the shift loses nothing. Upper-case
// digits are refused, and the output is left alone on failure.
bool ReadFingerprint(const std::string& word, std::uint64_t& fingerprint) {
    if (word.size() != kFingerprintDigits) return false;
    std::uint64_t value = 0;
    for (char c : word) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return false;
        }
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    fingerprint = value;
    return true;
}

}  // namespace

// Fills the digits from the last to the first, so a small value keeps its leading zeros: 255
// becomes fourteen zeros and ff. ReadFingerprint insists on that full width.
std::string FingerprintText(std::uint64_t fingerprint) {
    static const char* kDigits = "0123456789abcdef";
    std::string text(kFingerprintDigits, '0');
    for (int i = kFingerprintDigits - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = kDigits[fingerprint & 0xfu];
        fingerprint >>= 4;
    }
    return text;
}

std::uint64_t LevelFingerprint(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount,
                               int side) {
    std::uint64_t hash = kFnvOffset;
    const int layers = std::max(0, maxLayerCount);
    const int cells = std::max(0, side);
    // The sizes go in first to tell apart grids with the same run of cells: one layer of side 2
    // and four layers of side 1 both have four.
    Mix(hash, layers);
    Mix(hash, cells);
    MixGrid(hash, start, layers, cells);
    MixGrid(hash, target, layers, cells);
    return hash;
}

bool ParTable::Parse(const std::string& text, std::string& error) {
    if (text.size() > kMaxParFileBytes) {
        error = "the file is larger than " + std::to_string(kMaxParFileBytes) + " bytes";
        return false;
    }
    // Collected aside, so an error on any line leaves the table as it was.
    std::vector<ParEntry> entries;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Comment lines count too, so the number in an error is the line's place in the text.
        ++number;
        if (number > kMaxParLines) {
            error = "more than " + std::to_string(kMaxParLines) + " lines";
            return false;
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        // An empty line is not skipped: it splits into one empty word and is refused below.
        if (!line.empty() && line[0] == '#') continue;
        std::vector<std::string> words;
        // Splits at every single space, so "A  5" gives "A", an empty word and "5", and a space at
        // the end gives an empty last word.
        for (std::size_t at = 0;;) {
            const std::size_t space = line.find(' ', at);
            words.push_back(line.substr(at, space == std::string::npos ? std::string::npos : space - at));
            if (space == std::string::npos) break;
            at = space + 1;
        }
        const bool anyEmpty =
            std::any_of(words.begin(), words.end(), [](const auto& w) { return w.empty(); });
        if ((words.size() != 3 && words.size() != 4) || anyEmpty) {
            error =
                where + "want NAME PAR FINGERPRINT TWO (or NAME PAR FINGERPRINT) separated by single spaces";
            return false;
        }
        ParEntry entry;
        entry.name = words[0];
        if (!ValidName(entry.name)) {
            error = where + "the name must be 1 to 64 letters, digits, '.', '_' or '-'";
            return false;
        }
        if (!ReadWhole(words[1], kMaxPar, entry.par)) {
            error = where + "par must be a whole number from 0 to " + std::to_string(kMaxPar);
            return false;
        }
        if (!ReadFingerprint(words[2], entry.fingerprint)) {
            error = where + "the fingerprint must be 16 lower-case hex digits";
            return false;
        }
        if (words.size() == 4) {
            int two = 0;
            // The lower bound depends on par, which has been read by now.
            if (!ReadWhole(words[3], kMaxTwoStars, two) || !ValidTwoStars(entry.par, two)) {
                error = where + "the two-star limit must be a whole number from par + 2 to " +
                        std::to_string(kMaxTwoStars);
                return false;
            }
            entry.twoStars = two;
        }
        // Only the fingerprint must be unique, since lookups go by it; two entries may share a
        // name.
        for (const ParEntry& earlier : entries) {
            if (earlier.fingerprint == entry.fingerprint) {
                error = where + "the fingerprint of " + earlier.name + " again";
                return false;
            }
        }
        entries.push_back(std::move(entry));
    }
    entries_ = std::move(entries);
    return true;
}

// The header line is always written, so an empty result means failure, with the reason in `error`.
std::string ParTable::Format(const std::vector<ParEntry>& entries, std::string& error) {
    std::string text =
        "# Shortest solutions of the shipped levels and the most moves that earn two stars, worked out by "
        "varnoth-levels par when the game was built.\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ParEntry& entry = entries[i];
        if (!ValidName(entry.name) || entry.par < 0 || entry.par > kMaxPar ||
            (entry.twoStars && !ValidTwoStars(entry.par, *entry.twoStars))) {
            error = "cannot write the entry \"" + entry.name + "\" with par " + std::to_string(entry.par) +
                    (entry.twoStars ? " and two stars up to " + std::to_string(*entry.twoStars) : "");
            return {};
        }
        // Parse refuses a table that names one fingerprint twice.
        for (std::size_t j = 0; j < i; ++j) {
            if (entries[j].fingerprint == entry.fingerprint) {
                error = entries[j].name + " and " + entry.name + " are the same level";
                return {};
            }
        }
        text += entry.name + " " + std::to_string(entry.par) + " " + FingerprintText(entry.fingerprint);
        if (entry.twoStars) text += " " + std::to_string(*entry.twoStars);
        text += "\n";
    }
    return text;
}

std::optional<int> ParTable::Find(std::uint64_t fingerprint) const {
    const ParEntry* entry = FindEntry(fingerprint);
    return entry ? std::optional<int>(entry->par) : std::nullopt;
}

const ParEntry* ParTable::FindEntry(std::uint64_t fingerprint) const {
    for (const ParEntry& entry : entries_)
        if (entry.fingerprint == fingerprint) return &entry;
    return nullptr;
}

// For a par of 10, a median of 17 gives a two-star limit of 17 and a median of 11 gives 12.
// Without a median, a par of 10 gives 13 and a par of 4 gives 6.
StarLimits StarLimitsFor(int par, std::optional<int> medianGreedy) {
    // Never less than two moves of room over par.
    const int leastTwo = par + 2;
    if (medianGreedy) return {par, std::max(leastTwo, *medianGreedy)};
    // A quarter of par, rounded up, but never fewer than two moves of room.
    return {par, par + std::max(2, (par + 3) / 4)};
}

// A hint caps the result at one star, however few the moves.
int StarsForWin(int moves, const StarLimits& limits, bool hintUsed) {
    const int stars = moves <= limits.three ? 3 : moves <= limits.two ? 2 : 1;
    return hintUsed ? std::min(stars, 1) : stars;
}

int StarsForWin(int moves, int par, bool hintUsed) {
    return StarsForWin(moves, StarLimitsFor(par, std::nullopt), hintUsed);
}

// With limits of 10 and 13 the answer is 10 for three stars and 13 for two. Nothing comes back
// both for one star, which any win earns, and for limits or stars out of range.
std::optional<int> MostMovesForStars(int stars, const StarLimits& limits) {
    if (limits.three < 0 || limits.two < limits.three || stars < 1 || stars > kMaxStars) return std::nullopt;
    // Stars never grow with more moves, so the answer is the last count before they
    // drop below `stars`, looked for up to far past any limit.
    const int farthest = limits.two * 4 + 64;
    if (StarsForWin(farthest, limits, false) >= stars) return std::nullopt;  // any win
    std::optional<int> most;
    // The limits are not negative, so zero moves earn three stars and `most` is set before the
    // loop can break.
    for (int moves = 0; moves <= farthest; ++moves) {
        if (StarsForWin(moves, limits, false) < stars) break;
        most = moves;
    }
    return most;
}
