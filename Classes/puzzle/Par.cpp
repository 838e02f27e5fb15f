#include "puzzle/Par.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;
constexpr std::size_t kMaxNameLength = 64;
constexpr int kFingerprintDigits = 16;

void Mix(std::uint64_t& hash, std::int64_t value) {
    // Eight bytes, low first: a value and its sign always give the same bytes.
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        hash ^= (bits >> (8 * i)) & 0xffu;
        hash *= kFnvPrime;
    }
}

void MixGrid(std::uint64_t& hash, const LevelArray3D& grid, int layers, int side) {
    for (int l = 0; l < layers; ++l)
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) Mix(hash, grid.Get(l, x, y));
}

bool NameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool ValidName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxNameLength &&
           std::all_of(name.begin(), name.end(), NameCharacter);
}

// A whole number from 0 to kMaxPar: digits only, no sign, no leading zero.
bool ReadPar(const std::string& word, int& par) {
    if (word.empty() || word.size() > 4) return false;
    if (word.size() > 1 && word[0] == '0') return false;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxPar) return false;
    par = value;
    return true;
}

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

std::string FingerprintText(std::uint64_t fingerprint) {
    static const char* kDigits = "0123456789abcdef";
    std::string text(kFingerprintDigits, '0');
    for (int i = kFingerprintDigits - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = kDigits[fingerprint & 0xfu];
        fingerprint >>= 4;
    }
    return text;
}

}  // namespace

std::uint64_t LevelFingerprint(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount,
                               int side) {
    std::uint64_t hash = kFnvOffset;
    const int layers = std::max(0, maxLayerCount);
    const int cells = std::max(0, side);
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
    std::vector<ParEntry> entries;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number > kMaxParLines) {
            error = "more than " + std::to_string(kMaxParLines) + " lines";
            return false;
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        if (!line.empty() && line[0] == '#') continue;
        const std::size_t first = line.find(' ');
        const std::size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
        if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos) {
            error = where + "want NAME PAR FINGERPRINT separated by single spaces";
            return false;
        }
        ParEntry entry;
        entry.name = line.substr(0, first);
        if (!ValidName(entry.name)) {
            error = where + "the name must be 1 to 64 letters, digits, '.', '_' or '-'";
            return false;
        }
        if (!ReadPar(line.substr(first + 1, second - first - 1), entry.par)) {
            error = where + "par must be a whole number from 0 to " + std::to_string(kMaxPar);
            return false;
        }
        if (!ReadFingerprint(line.substr(second + 1), entry.fingerprint)) {
            error = where + "the fingerprint must be 16 lower-case hex digits";
            return false;
        }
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

std::string ParTable::Format(const std::vector<ParEntry>& entries, std::string& error) {
    std::string text =
        "# Shortest solutions of the shipped levels, worked out by varnoth-levels par when the game was "
        "built.\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ParEntry& entry = entries[i];
        if (!ValidName(entry.name) || entry.par < 0 || entry.par > kMaxPar) {
            error = "cannot write the entry \"" + entry.name + "\" with par " + std::to_string(entry.par);
            return {};
        }
        // Parse refuses a table that names one fingerprint twice.
        for (std::size_t j = 0; j < i; ++j) {
            if (entries[j].fingerprint == entry.fingerprint) {
                error = entries[j].name + " and " + entry.name + " are the same level";
                return {};
            }
        }
        text +=
            entry.name + " " + std::to_string(entry.par) + " " + FingerprintText(entry.fingerprint) + "\n";
    }
    return text;
}

std::optional<int> ParTable::Find(std::uint64_t fingerprint) const {
    for (const ParEntry& entry : entries_)
        if (entry.fingerprint == fingerprint) return entry.par;
    return std::nullopt;
}

int StarsForWin(int moves, int par, bool hintUsed) {
    int stars = 1;
    if (moves <= par) {
        stars = 3;
    } else {
        // A quarter of par, rounded up, but never fewer than two moves of room.
        const int room = std::max(2, (par + 3) / 4);
        if (moves - par <= room) stars = 2;
    }
    return hintUsed ? std::min(stars, 1) : stars;
}

std::optional<int> MostMovesForStars(int stars, int par) {
    if (par < 0 || stars < 1 || stars > kMaxStars) return std::nullopt;
    // Stars never grow with more moves, so the answer is the last count before they
    // drop below `stars`, looked for up to far past any rule's room.
    const int farthest = par * 4 + 64;
    if (StarsForWin(farthest, par, false) >= stars) return std::nullopt;  // any win
    std::optional<int> most;
    for (int moves = 0; moves <= farthest; ++moves) {
        if (StarsForWin(moves, par, false) < stars) break;
        most = moves;
    }
    return most;
}
