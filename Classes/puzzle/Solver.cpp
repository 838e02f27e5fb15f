#include "puzzle/Solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <span>
#include <string>

namespace {

// ---- Columns ---------------------------------------------------------------------------
//
// A column is packed into 64 bits, three bits a gem from the bottom up; colours are 1 to 7,
// so the first zero group ends the column.

using Column = std::uint64_t;
constexpr int kColours = 7;

int Height(Column c) {
    return (std::bit_width(c) + 2) / 3;
}
int ColourAt(Column c, int layer) {
    return static_cast<int>((c >> (3 * layer)) & 7u);
}
int Top(Column c) {
    return ColourAt(c, Height(c) - 1);
}
Column Pop(Column c) {
    return c & ~(Column{7} << (3 * (Height(c) - 1)));
}
Column Push(Column c, int colour) {
    return c | (Column{static_cast<unsigned>(colour)} << (3 * Height(c)));
}

// Length of the run from the bottom that `c` shares with `target`.
int CorrectPrefix(Column c, Column target) {
    const int height = Height(c);
    const Column differ = c ^ target;
    if (differ == 0) return height;
    return std::min(height, std::countr_zero(differ) / 3);
}

Column ReadColumn(const LevelArray3D& grid, int layers, int x, int y) {
    Column c = 0;
    for (int l = 0; l < layers; ++l) {
        const int v = grid.Get(l, x, y);
        if (v == 0) break;
        c = Push(c, v);
    }
    return c;
}

// ---- Groups and boards -----------------------------------------------------------------
//
// Columns whose targets are equal form a group, and the search keeps only how many
// columns of each kind a group holds. Groups are ordered by target from the smallest
// value up; a board lists each group's non-empty columns from the largest value down
// and leaves its empty ones implied, so that one arrangement of interchangeable columns
// has one form, and a board whose gems stand in a few columns is short however wide the
// level is.

struct Groups {
    std::vector<Column> target;           // per group
    std::vector<int> size;                // per group: how many cells it has
    std::vector<std::vector<int>> cells;  // per group: the board cells (x * side + y) in it
};

// With `interchangeable`, the cells of equal targets form one group, ordered by target;
// without, every cell is a group of its own.
Groups MakeGroups(const std::vector<Column>& targetByCell, bool interchangeable) {
    Groups g;
    if (interchangeable) {
        std::vector<Column> distinct = targetByCell;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        g.cells.resize(distinct.size());
        for (size_t cell = 0; cell < targetByCell.size(); ++cell) {
            const auto at = std::lower_bound(distinct.begin(), distinct.end(), targetByCell[cell]);
            g.cells[static_cast<size_t>(at - distinct.begin())].push_back(static_cast<int>(cell));
        }
    } else {
        for (size_t cell = 0; cell < targetByCell.size(); ++cell) g.cells.push_back({static_cast<int>(cell)});
    }
    for (const std::vector<int>& cells : g.cells) {
        g.target.push_back(targetByCell[static_cast<size_t>(cells.front())]);
        g.size.push_back(static_cast<int>(cells.size()));
    }
    return g;
}

struct Board {
    std::vector<Column> columns;     // the non-empty columns, group after group
    std::vector<std::uint32_t> end;  // per group: one past its last column in `columns`
    // Read from a key: per column, the bit of the key where it starts; per group, the
    // bit where its end mark starts; and the key's length in bits.
    std::vector<std::uint32_t> columnBits;
    std::vector<std::uint32_t> groupEndBits;
    std::uint32_t keyLength = 0;

    size_t Groups() const { return end.size(); }
    size_t Begin(size_t group) const { return group == 0 ? 0 : end[group - 1]; }
    size_t End(size_t group) const { return end[group]; }
    std::span<const Column> Group(size_t group) const {
        return {columns.data() + Begin(group), End(group) - Begin(group)};
    }
};

// The non-empty columns of `group` on the real board `byCell`, from the largest down.
std::vector<Column> GroupColumns(const Groups& g, const std::vector<Column>& byCell, size_t group) {
    std::vector<Column> columns;
    for (int cell : g.cells[group])
        if (byCell[static_cast<size_t>(cell)] != 0) columns.push_back(byCell[static_cast<size_t>(cell)]);
    std::sort(columns.begin(), columns.end(), std::greater<>());
    return columns;
}

Board ToBoard(const Groups& g, const std::vector<Column>& byCell) {
    Board board;
    for (size_t group = 0; group < g.cells.size(); ++group) {
        const std::vector<Column> columns = GroupColumns(g, byCell, group);
        board.columns.insert(board.columns.end(), columns.begin(), columns.end());
        board.end.push_back(static_cast<std::uint32_t>(board.columns.size()));
    }
    return board;
}

// The colour a gem must have to land in an open slot of `column`, or 0 for none: the
// column holds only its correct prefix and the target wants that colour next.
int OpenSlotColour(Column column, Column target) {
    const int height = Height(column);
    return CorrectPrefix(column, target) == height && height < Height(target) ? ColourAt(target, height) : 0;
}

// ---- Fingerprints ----------------------------------------------------------------------
//
// A board's fingerprint is the sum of a mixed value of each of its non-empty columns
// with its group. It does not depend on the order inside a group, and a move changes it
// by the parts of the two columns it touches, so a child's fingerprint costs four mixes
// however large the board. It only narrows the search for a board in the table: boards
// are told apart by their cells.

std::uint64_t Mix(Column column, size_t group) {
    if (column == 0) return 0;
    std::uint64_t x = column * 0x9e3779b97f4a7c15u + (group + 1) * 0xc2b2ae3d27d4eb4fu;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

std::uint64_t Fingerprint(const Board& board) {
    std::uint64_t sum = 0;
    for (size_t group = 0; group < board.Groups(); ++group)
        for (Column c : board.Group(group)) sum += Mix(c, group);
    return sum;
}

// ---- Keys ------------------------------------------------------------------------------
//
// A board is stored as a bit string: group after group, each non-empty column (three bits
// a gem from the bottom up, then an empty group of three bits), then an empty group that
// ends the group. A column never starts with an empty group, so a key reads back one way
// only. A group of one cell holds at most one column and needs no end: it is that
// column, its empty group serving as the end, or the empty group alone. Every key of a
// level has the same number of words, zero after its end.

// A column index that stands for one of a group's empty columns.
constexpr std::uint32_t kNoColumn = 0xffffffffu;

// A column in a key with the empty group after it: at most 63 bits, as columns hold at
// most 20 gems.
size_t ColumnBits(Column c) {
    return 3 * static_cast<size_t>(Height(c) + 1);
}

// A child of the board being expanded, as edits of the parent's key: the columns the move
// takes away and the new ones, each where it goes in its group's order. Everything else
// of the child's key is the parent's, so a child costs the same on any board.
class ChildEdits {
public:
    // Column `fromIndex` of `fromGroup` is now `fromNow`, and column `toIndex` of
    // `toGroup` (kNoColumn: one of its empty ones) is now `toNow`.
    void Make(const Groups& groups, const Board& parent, std::uint32_t fromIndex, size_t fromGroup,
              Column fromNow, std::uint32_t toIndex, size_t toGroup, Column toNow) {
        count_ = 0;
        const bool fromAlone = groups.size[fromGroup] == 1;
        const bool toAlone = groups.size[toGroup] == 1;
        Remove(parent, fromIndex, fromAlone);
        // A column with its top gem taken is smaller, so it goes after where it was; one
        // with a gem more is larger, so it goes before.
        Insert(parent, fromGroup, fromNow, fromIndex + 1, parent.End(fromGroup), fromAlone);
        if (toIndex != kNoColumn) Remove(parent, toIndex, toAlone);
        Insert(parent, toGroup, toNow, parent.Begin(toGroup),
               toIndex == kNoColumn ? parent.End(toGroup) : toIndex + 1, toAlone);
        // In the order of the key; at one place the new columns first, the larger first.
        const auto before = [](const Edit& a, const Edit& b) {
            if (a.at != b.at) return a.at < b.at;
            if ((a.skip == 0) != (b.skip == 0)) return a.skip == 0;
            return a.insert > b.insert;
        };
        for (size_t i = 1; i < count_; ++i)
            for (size_t j = i; j > 0 && before(edits_[j], edits_[j - 1]); --j)
                std::swap(edits_[j], edits_[j - 1]);
    }

    struct Edit {
        std::uint32_t at;          // bit of the parent's key
        std::uint32_t skip;        // bits of the parent's key taken away there, or 0
        std::uint32_t insertBits;  // with no skip: how many bits are put in there,
        Column insert;             // the column's
    };
    // In the order of the key.
    std::span<const Edit> Edits() const { return {edits_.data(), count_}; }

private:
    // In a group of one cell only the gems come and go: the empty group after them stays
    // as the group's end.
    static std::uint32_t Bits(Column c, bool alone) {
        return static_cast<std::uint32_t>(alone ? 3 * Height(c) : ColumnBits(c));
    }
    void Remove(const Board& parent, std::uint32_t index, bool alone) {
        edits_[count_++] = {parent.columnBits[index], Bits(parent.columns[index], alone), 0, 0};
    }
    // Before the first column of the group that is smaller (it lies between `first` and
    // `last`), else before the group's end mark.
    void Insert(const Board& parent, size_t group, Column c, size_t first, size_t last, bool alone) {
        if (c == 0) return;
        std::uint32_t at = parent.groupEndBits[group];
        for (size_t i = first; i < last; ++i)
            if (parent.columns[i] < c) {
                at = parent.columnBits[i];
                break;
            }
        edits_[count_++] = {at, 0, Bits(c, alone), c};
    }

    std::array<Edit, 4> edits_{};
    size_t count_ = 0;
};

class KeyCodec {
public:
    explicit KeyCodec(const Groups& groups, int gems) : groups_(groups.size.size()) {
        // The longest key: every gem, an empty group after each column (at most one per gem
        // in the groups of more than one cell) and one per group.
        int manyCells = 0;
        for (int size : groups.size) {
            alone_.push_back(size == 1);
            if (size > 1) manyCells += size;
        }
        const size_t bits =
            3 * (static_cast<size_t>(gems) + static_cast<size_t>(std::min(gems, manyCells)) + groups_);
        words_ = std::max<size_t>(1, (bits + 63) / 64);  // a board without cells still has a key
    }
    size_t Words() const { return words_; }
    size_t WordsWithSpare() const { return words_ + 1; }

    void Encode(const Board& board, std::uint64_t* out) const {
        std::memset(out, 0, words_ * sizeof(std::uint64_t));
        size_t bit = 0;
        for (size_t group = 0; group < groups_; ++group) {
            for (Column c : board.Group(group)) {
                Write(out, bit, c);
                bit += ColumnBits(c);
            }
            if (!alone_[group] || board.Group(group).empty()) bit += 3;
        }
    }

    void Decode(const std::uint64_t* in, Board& board) const {
        board.columns.clear();
        board.columnBits.clear();
        board.end.resize(groups_);
        board.groupEndBits.resize(groups_);
        size_t bit = 0;
        for (size_t group = 0; group < groups_; ++group) {
            for (std::uint64_t w = Read(in, bit); (w & 7u) != 0; w = Read(in, bit)) {
                const int gems = GemsAtStart(w);
                board.columns.push_back(w & ((Column{1} << (3 * gems)) - 1));
                board.columnBits.push_back(static_cast<std::uint32_t>(bit));
                bit += 3 * static_cast<size_t>(gems + 1);
                if (alone_[group]) {
                    bit -= 3;  // the column's empty group ends the group
                    break;
                }
            }
            board.groupEndBits[group] = static_cast<std::uint32_t>(bit);
            bit += 3;
            board.end[group] = static_cast<std::uint32_t>(board.columns.size());
        }
        board.keyLength = static_cast<std::uint32_t>(bit);
    }

    // The key of a child: the parent's key `parentKey` as `child` edits it, the runs
    // between the edits copied a word at a time.
    void EncodeChild(const std::uint64_t* parentKey, const Board& parent, const ChildEdits& child,
                     std::uint64_t* out) const {
        std::memset(out, 0, words_ * sizeof(std::uint64_t));
        size_t bit = 0;
        size_t at = 0;  // in the parent's key
        for (const ChildEdits::Edit& edit : child.Edits()) {
            CopyBits(parentKey, at, out, bit, edit.at - at);
            bit += edit.at - at;
            at = edit.at + edit.skip;
            if (edit.skip == 0) {
                Write(out, bit, edit.insert);
                bit += edit.insertBits;
            }
        }
        CopyBits(parentKey, at, out, bit, parent.keyLength - at);
    }

    // Whether the key `in` holds exactly that child: compared with the parent's key
    // between the edits, and column by column where a column is new.
    bool HoldsChild(const std::uint64_t* in, const std::uint64_t* parentKey, const Board& parent,
                    const ChildEdits& child) const {
        size_t bit = 0;
        size_t at = 0;  // in the parent's key
        for (const ChildEdits::Edit& edit : child.Edits()) {
            if (!SameBits(in, bit, parentKey, at, edit.at - at)) return false;
            bit += edit.at - at;
            at = edit.at + edit.skip;
            if (edit.skip == 0) {
                const size_t bits = edit.insertBits;
                if ((Read(in, bit) & ((std::uint64_t{1} << bits) - 1)) != edit.insert) return false;
                bit += bits;
            }
        }
        return SameBits(in, bit, parentKey, at, parent.keyLength - at);
    }

private:
    // The number of gems of the column that starts at bit 0 of `w`: the first empty group.
    static int GemsAtStart(std::uint64_t w) {
        constexpr std::uint64_t kGroupStarts = 0x1249249249249249u;  // bits 0, 3, ..., 60
        const std::uint64_t empty = ~(w | (w >> 1) | (w >> 2)) & kGroupStarts;
        return std::countr_zero(empty) / 3;
    }

    // Whether `bits` bits of `a` from `aBit` on are those of `b` from `bBit` on.
    static bool SameBits(const std::uint64_t* a, size_t aBit, const std::uint64_t* b, size_t bBit,
                         size_t bits) {
        for (; bits >= 64; bits -= 64, aBit += 64, bBit += 64)
            if (Read(a, aBit) != Read(b, bBit)) return false;
        return bits == 0 || ((Read(a, aBit) ^ Read(b, bBit)) & ((std::uint64_t{1} << bits) - 1)) == 0;
    }

    // Puts `bits` bits of `from` from `fromBit` on into `out` (zero there) at `bit`.
    void CopyBits(const std::uint64_t* from, size_t fromBit, std::uint64_t* out, size_t bit,
                  size_t bits) const {
        for (; bits >= 64; bits -= 64, fromBit += 64, bit += 64) Write(out, bit, Read(from, fromBit));
        if (bits > 0) Write(out, bit, Read(from, fromBit) & ((std::uint64_t{1} << bits) - 1));
    }

    void Write(std::uint64_t* out, size_t bit, std::uint64_t bits) const {
        const size_t word = bit / 64;
        const size_t shift = bit % 64;
        out[word] |= bits << shift;
        if (shift != 0 && word + 1 < words_) out[word + 1] |= bits >> (64 - shift);
    }

    // 64 bits from `bit` on. Every key is followed by a readable word (the next key, or
    // a spare word after the last), so no read needs a test; what it brings in past the
    // key's end is masked off or never reached.
    static std::uint64_t Read(const std::uint64_t* in, size_t bit) {
        const size_t word = bit / 64;
        const size_t shift = bit % 64;
        return (in[word] >> shift) | ((in[word + 1] << 1) << (63 - shift));
    }

    size_t groups_;
    std::vector<bool> alone_;  // per group: one cell
    size_t words_ = 1;
};

// ---- The bound -------------------------------------------------------------------------
//
// The bound of Solver.h is a sum over the columns and, per colour, a least deficit over
// the columns. Its parts per column are kept for the board being expanded, so that the
// bound of a new child only recomputes what its two changed columns touch: their own
// parts and the deficits of the colours they hold or want.

// What one column gives the bound: its misplaced gems and, per colour, the gems that must
// leave it and the open slots it offers once clean. A clean column has no gem to give
// away, and its slots are open at once.
struct ColumnPart {
    int misplaced = 0;
    std::uint32_t colours = 0;    // a bit per colour that Gems or Slots counts
    std::uint64_t gemCounts = 0;  // a byte per colour
    std::uint64_t slotCounts = 0;
    int Gems(size_t colour) const { return static_cast<int>((gemCounts >> (8 * colour)) & 0xffu); }
    int Slots(size_t colour) const { return static_cast<int>((slotCounts >> (8 * colour)) & 0xffu); }
    bool Mixed(size_t colour) const { return Gems(colour) > 0 && Slots(colour) > 0; }
};

// Per colour, how many gems of it a column holds, a byte each (a column holds at most 20).
std::uint64_t CountByColour(Column c, std::uint32_t& colours) {
    std::uint64_t counts = 0;
    for (; c != 0; c >>= 3) {
        const auto colour = static_cast<unsigned>(c & 7u);
        counts += std::uint64_t{1} << (8 * colour);
        colours |= 1u << colour;
    }
    return counts;
}

ColumnPart PartOf(Column c, Column target) {
    ColumnPart part;
    const int prefix = CorrectPrefix(c, target);
    part.misplaced = Height(c) - prefix;
    part.gemCounts = CountByColour(c >> (3 * prefix), part.colours);
    part.slotCounts = CountByColour(target >> (3 * prefix), part.colours);
    return part;
}

// The least deficit of one colour is the largest shortfall over the prefixes of the best
// order of cleaning the columns: first those that give at least what they take, by what
// they take; then the rest, by what they give, largest first. So a column that takes none
// of the colour counts as giving before all others, one that gives none as taking after
// all others, and only the columns that do both need an order. Ties may go either way:
// the deficit is the same.
struct Job {
    std::uint32_t column;  // index in the board, or kNoColumn for a changed one
    int gems;
    int slots;
};

struct ColourSum {
    int given = 0;      // open slots of the columns that take none of the colour
    int takenLast = 0;  // misplaced gems of the columns that offer no slot for it
    void Add(const ColumnPart& part, size_t colour, int sign) {
        if (part.Gems(colour) == 0)
            given += sign * part.Slots(colour);
        else if (part.Slots(colour) == 0)
            takenLast += sign * part.Gems(colour);
    }
};

// By insertion: there are seldom more than two or three.
void SortJobs(std::vector<Job>& jobs) {
    const auto before = [](const Job& a, const Job& b) {
        const bool aGives = a.gems <= a.slots;
        const bool bGives = b.gems <= b.slots;
        if (aGives != bGives) return aGives;
        return aGives ? a.gems < b.gems : a.slots > b.slots;
    };
    for (size_t i = 1; i < jobs.size(); ++i)
        for (size_t j = i; j > 0 && before(jobs[j], jobs[j - 1]); --j) std::swap(jobs[j], jobs[j - 1]);
}

int Deficit(const std::vector<Job>& sortedJobs, const ColourSum& sum) {
    int deficit = 0;
    int taken = 0;
    int given = sum.given;
    for (const Job& job : sortedJobs) {
        taken += job.gems;
        deficit = std::max(deficit, taken - given);
        given += job.slots;
    }
    return std::max(deficit, taken + sum.takenLast - given);
}

class Bound {
public:
    explicit Bound(const Groups& groups) : groups_(groups) {
        for (Column target : groups.target) emptyParts_.push_back(PartOf(0, target));
    }

    // The bound of `board`, worked out whole.
    int Of(const Board& board) {
        Load(board, 0);
        int bound = 0;
        for (const ColumnPart& part : parts_) bound += part.misplaced;
        for (size_t colour = 1; colour <= kColours; ++colour) bound += Colour(colour).deficit;
        return bound;
    }

    // Keeps the parts of `board`, whose bound is `bound`, for Child: per column, and per
    // colour its sums and the columns that take and give it (put in order, and the
    // deficit worked out, when a child first needs that colour).
    void Load(const Board& board, int bound) {
        bound_ = bound;
        parts_.resize(board.columns.size());
        for (ColourState& state : colours_) {
            state.sum = {};
            state.jobs.clear();
        }
        for (size_t group = 0; group < board.Groups(); ++group) {
            for (size_t i = board.Begin(group); i < board.End(group); ++i) {
                const ColumnPart& part = parts_[i] = Part(board.columns[i], group);
                for (std::uint32_t colours = part.colours; colours != 0; colours &= colours - 1) {
                    const auto colour = static_cast<size_t>(std::countr_zero(colours));
                    ColourState& state = colours_[colour];
                    state.sum.Add(part, colour, 1);
                    if (part.Mixed(colour))
                        state.jobs.push_back(
                            {static_cast<std::uint32_t>(i), part.Gems(colour), part.Slots(colour)});
                }
            }
            const int empties = groups_.size[group] - static_cast<int>(board.Group(group).size());
            if (empties == 0) continue;
            const ColumnPart& empty = emptyParts_[group];
            for (std::uint32_t colours = empty.colours; colours != 0; colours &= colours - 1) {
                const auto colour = static_cast<size_t>(std::countr_zero(colours));
                colours_[colour].sum.given += empties * empty.Slots(colour);
            }
        }
        coloursReady_ = 0;
    }

    // The bound of the board loaded after its column `fromIndex` (of `fromGroup`) became
    // `newFrom` and its column `toIndex` (of `toGroup`, or kNoColumn for one of the
    // group's empty ones) became `newTo`.
    int Child(std::uint32_t fromIndex, size_t fromGroup, Column newFrom, std::uint32_t toIndex,
              size_t toGroup, Column newTo) {
        const ColumnPart& oldFrom = parts_[fromIndex];
        const ColumnPart& oldTo = toIndex == kNoColumn ? emptyParts_[toGroup] : parts_[toIndex];
        // Copies: a look-up may put another column in the place of the one before.
        const ColumnPart from = Part(newFrom, fromGroup);
        const ColumnPart to = Part(newTo, toGroup);
        int bound = bound_ - oldFrom.misplaced - oldTo.misplaced + from.misplaced + to.misplaced;
        for (std::uint32_t changed = oldFrom.colours | oldTo.colours | from.colours | to.colours;
             changed != 0; changed &= changed - 1) {
            const auto colour = static_cast<size_t>(std::countr_zero(changed));
            const ColourState& parent = Colour(colour);
            ColourSum sum = parent.sum;
            sum.Add(oldFrom, colour, -1);
            sum.Add(oldTo, colour, -1);
            sum.Add(from, colour, 1);
            sum.Add(to, colour, 1);
            const std::vector<Job>* jobs = &parent.jobs;
            if (oldFrom.Mixed(colour) || oldTo.Mixed(colour) || from.Mixed(colour) || to.Mixed(colour)) {
                childJobs_.clear();
                for (const Job& job : parent.jobs)
                    if (job.column != fromIndex && job.column != toIndex) childJobs_.push_back(job);
                for (const ColumnPart* part : {&from, &to})
                    if (part->Mixed(colour))
                        childJobs_.push_back({kNoColumn, part->Gems(colour), part->Slots(colour)});
                SortJobs(childJobs_);
                jobs = &childJobs_;
            }
            bound += Deficit(*jobs, sum) - parent.deficit;
        }
        return bound;
    }

private:
    struct ColourState {
        ColourSum sum;
        std::vector<Job> jobs;  // the columns that take and give the colour, in order
        int deficit = 0;
    };

    const ColourState& Colour(size_t colour) {
        ColourState& state = colours_[colour];
        if ((coloursReady_ >> colour) & 1u) return state;
        coloursReady_ |= 1u << colour;
        SortJobs(state.jobs);
        state.deficit = Deficit(state.jobs, state.sum);
        return state;
    }

    // The part of column `c` in `group`. Boards of one search share most of their columns,
    // so the parts are kept in a small table by column and group.
    const ColumnPart& Part(Column c, size_t group) {
        const std::uint64_t hash = (c ^ (static_cast<std::uint64_t>(group) << 61)) * 0x9e3779b97f4a7c15u;
        KnownPart& known = knownParts_[static_cast<size_t>(hash >> (64 - kKnownPartsBits))];
        if (known.group != group || known.column != c) {
            known.column = c;
            known.group = group;
            known.part = PartOf(c, groups_.target[group]);
        }
        return known.part;
    }

    struct KnownPart {
        Column column = 0;
        size_t group = ~size_t{0};
        ColumnPart part;
    };
    static constexpr int kKnownPartsBits = 10;

    const Groups& groups_;
    std::vector<ColumnPart> emptyParts_;  // per group: one of its empty columns
    std::vector<KnownPart> knownParts_ = std::vector<KnownPart>(size_t{1} << kKnownPartsBits);
    int bound_ = 0;
    std::vector<ColumnPart> parts_;  // per column of the board loaded
    std::uint32_t coloursReady_ = 0;
    std::array<ColourState, kColours + 1> colours_;
    std::vector<Job> childJobs_;
};

// ---- The search's tables ---------------------------------------------------------------

struct Node {
    std::uint32_t parent;
    std::uint16_t g;  // moves from the start along the best path known
    std::uint16_t h;  // the bound, fixed per board
};

constexpr std::uint32_t kNoNode = 0xffffffffu;
constexpr int kMaxPathLength = 0xffff;  // longer paths end the search as out of budget
// The bound counts each gem at most twice, and a board holds at most this many.
static_assert(2 * kSolverMaxSide * kSolverMaxSide * kSolverMaxColumn <= 0xffff);

class BoardTable {
public:
    explicit BoardTable(size_t keyWords) : keyWords_(keyWords), keys_(1, 0), slots_(1024) {}

    size_t Count() const { return nodes_.size(); }
    Node& At(std::uint32_t id) { return nodes_[id]; }
    const std::uint64_t* Key(std::uint32_t id) const { return &keys_[id * keyWords_]; }

    // The board with this fingerprint for which `same(id)` holds, or kNoNode.
    template <class Same>
    std::uint32_t Find(std::uint64_t fingerprint, Same&& same) const {
        const auto tag = static_cast<std::uint32_t>(fingerprint);
        const size_t mask = slots_.size() - 1;
        for (size_t i = SlotOf(fingerprint);; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.id == kNoNode) return kNoNode;
            if (slot.tag == tag && same(slot.id)) return slot.id;
        }
    }

    // Brings the first slot a look-up of `fingerprint` reads towards the processor. The
    // children of a board are looked up after all their fingerprints are known, so that
    // these reads overlap instead of each waiting for memory in turn.
    void PrefetchSlot(std::uint64_t fingerprint) const { __builtin_prefetch(&slots_[SlotOf(fingerprint)]); }

    std::uint32_t Add(std::uint64_t fingerprint, const std::uint64_t* key, const Node& node) {
        if (2 * (nodes_.size() + 1) > slots_.size()) Grow();
        const std::uint32_t id = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(node);
        keys_.insert(keys_.end() - 1, key, key + keyWords_);  // before the spare word
        Place({static_cast<std::uint32_t>(fingerprint), id});
        return id;
    }

    size_t Bytes() const {
        return keys_.capacity() * sizeof(std::uint64_t) + nodes_.capacity() * sizeof(Node) +
               slots_.capacity() * sizeof(Slot);
    }
    static constexpr size_t kBytesPerSlot = 2 * sizeof(std::uint32_t);

private:
    // The low bits of a fingerprint place a board, and all 32 filter the boards compared.
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t id = kNoNode;
    };
    size_t SlotOf(std::uint64_t fingerprint) const {
        return static_cast<std::uint32_t>(fingerprint) & (slots_.size() - 1);
    }
    void Place(Slot slot) {
        const size_t mask = slots_.size() - 1;
        size_t i = slot.tag & mask;
        while (slots_[i].id != kNoNode) i = (i + 1) & mask;
        slots_[i] = slot;
    }
    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.id != kNoNode) Place(slot);
    }

    size_t keyWords_;
    std::vector<std::uint64_t> keys_;
    std::vector<Node> nodes_;
    std::vector<Slot> slots_;
};

// Boards waiting to be expanded, by f = g + h and then g. The lowest f comes first and,
// among equal f, the largest g: the search dives towards the target once the bound is
// tight instead of widening every level.
class Queue {
public:
    void Push(int f, int g, std::uint32_t id) {
        if (static_cast<size_t>(f) >= buckets_.size()) buckets_.resize(static_cast<size_t>(f) + 1);
        auto& byG = buckets_[static_cast<size_t>(f)];
        if (static_cast<size_t>(g) >= byG.size()) byG.resize(static_cast<size_t>(g) + 1);
        byG[static_cast<size_t>(g)].push_back(id);
        ++size_;
        lowestF_ = std::min(lowestF_, static_cast<size_t>(f));
    }
    bool Empty() const { return size_ == 0; }
    // Takes the next board; `g` receives the path length it was queued with.
    std::uint32_t Pop(int& g) {
        while (true) {
            auto& byG = buckets_[lowestF_];
            for (size_t i = byG.size(); i-- > 0;) {
                if (byG[i].empty()) continue;
                const std::uint32_t id = byG[i].back();
                byG[i].pop_back();
                --size_;
                g = static_cast<int>(i);
                return id;
            }
            ++lowestF_;
        }
    }
    size_t Bytes() const {
        size_t bytes = buckets_.capacity() * sizeof(buckets_[0]);
        for (const auto& byG : buckets_) {
            bytes += byG.capacity() * sizeof(byG[0]);
            for (const auto& ids : byG) bytes += ids.capacity() * sizeof(std::uint32_t);
        }
        return bytes;
    }

private:
    std::vector<std::vector<std::vector<std::uint32_t>>> buckets_;
    size_t size_ = 0;
    size_t lowestF_ = 0;
};

// ---- The level as the search sees it ---------------------------------------------------

struct Level {
    int side = 0;
    int limit = 0;  // the most gems a column may hold
    std::vector<Column> startByCell;
    std::vector<Column> targetByCell;
    int gems = 0;
};

Level ReadLevel(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount, int side) {
    Level level;
    level.side = side;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            level.startByCell.push_back(ReadColumn(start, maxLayerCount, x, y));
            level.targetByCell.push_back(ReadColumn(target, maxLayerCount, x, y));
            level.gems += Height(level.startByCell.back());
        }
    // A column never holds more than every gem of the board.
    level.limit = std::min(maxLayerCount, level.gems);
    return level;
}

std::array<int, kColours + 1> ColourCounts(const std::vector<Column>& columns) {
    std::array<int, kColours + 1> counts{};
    for (Column c : columns)
        for (int l = 0; l < Height(c); ++l) ++counts[static_cast<size_t>(ColourAt(c, l))];
    return counts;
}

// Turns the chain of boards the search found back into moves between real cells: from the
// real start, each step is a move that makes the real board look like the next board of
// the chain. Returns fewer moves than steps only if the chain were broken.
std::vector<Move> MovesAlongPath(const Level& level, const Groups& groups, const KeyCodec& codec,
                                 const std::vector<std::uint32_t>& path, const BoardTable& table) {
    std::vector<size_t> groupOf(level.startByCell.size());
    for (size_t group = 0; group < groups.cells.size(); ++group)
        for (int cell : groups.cells[group]) groupOf[static_cast<size_t>(cell)] = group;
    std::vector<Move> moves;
    std::vector<Column> board = level.startByCell;
    Board next;
    for (size_t step = 1; step < path.size(); ++step) {
        codec.Decode(table.Key(path[step]), next);
        const Board now = ToBoard(groups, board);
        // The cells a move may use: the columns of the groups that differ, and one empty
        // cell of each such group (its empty cells are interchangeable).
        std::vector<int> sources;
        std::vector<int> targets;
        for (size_t group = 0; group < groups.cells.size(); ++group) {
            const std::span<const Column> a = now.Group(group);
            const std::span<const Column> b = next.Group(group);
            if (std::equal(a.begin(), a.end(), b.begin(), b.end())) continue;
            bool emptyTaken = false;
            for (int cell : groups.cells[group]) {
                const Column c = board[static_cast<size_t>(cell)];
                if (c != 0) sources.push_back(cell);
                if ((c != 0 || !emptyTaken) && Height(c) < level.limit) targets.push_back(cell);
                emptyTaken = emptyTaken || c == 0;
            }
        }
        // A move's fingerprint narrows the search; the boards are then compared whole.
        const std::uint64_t wanted = Fingerprint(next);
        const std::uint64_t held = Fingerprint(now);
        bool found = false;
        for (size_t i = 0; i < sources.size() && !found; ++i) {
            for (size_t j = 0; j < targets.size() && !found; ++j) {
                const int from = sources[i];
                const int to = targets[j];
                if (from == to) continue;
                Column& source = board[static_cast<size_t>(from)];
                Column& target = board[static_cast<size_t>(to)];
                const size_t fromGroup = groupOf[static_cast<size_t>(from)];
                const size_t toGroup = groupOf[static_cast<size_t>(to)];
                const Column lifted = Pop(source);
                const Column dropped = Push(target, Top(source));
                if (held - Mix(source, fromGroup) + Mix(lifted, fromGroup) - Mix(target, toGroup) +
                        Mix(dropped, toGroup) !=
                    wanted)
                    continue;
                const Column oldSource = source;
                const Column oldTarget = target;
                source = lifted;
                target = dropped;
                const Board after = ToBoard(groups, board);
                found = after.columns == next.columns && after.end == next.end;
                if (found)
                    moves.push_back({{from / level.side, from % level.side, Height(oldSource) - 1},
                                     {to / level.side, to % level.side, Height(oldTarget)}});
                else {
                    source = oldSource;
                    target = oldTarget;
                }
            }
        }
        if (!found) break;
    }
    return moves;
}

// ---- The search ------------------------------------------------------------------------

class Search {
public:
    Search(const Level& level, const SolveOptions& options)
        : level_(level),
          options_(options),
          groups_(MakeGroups(level.targetByCell, options.method != SearchMethod::PlainBreadthFirst)),
          codec_(groups_, level.gems),
          useBound_(options.method == SearchMethod::AStar),
          table_(codec_.Words()),
          bound_(groups_),
          key_(codec_.WordsWithSpare()),
          parentKey_(codec_.WordsWithSpare()),
          goalKey_(codec_.WordsWithSpare()) {
        // With at least as many cells whose target is empty as there are gems, a gem that
        // does not land in an open slot can always go to such an empty cell instead.
        const auto emptyTargets = std::count(level.targetByCell.begin(), level.targetByCell.end(), Column{0});
        parkOnEmptyCellsOnly_ =
            emptyTargets >= level.gems && options.method != SearchMethod::PlainBreadthFirst;
        codec_.Encode(ToBoard(groups_, level.targetByCell), goalKey_.data());
        // What one kept board costs: its key, its node, two hash slots (the table stays at
        // most half full) and a queue entry; vectors that double may take twice that.
        const std::uint64_t perBoard = codec_.Words() * sizeof(std::uint64_t) + sizeof(Node) +
                                       2 * BoardTable::kBytesPerSlot + sizeof(std::uint32_t);
        stateCap_ =
            std::min({options.maxStates, options.maxBytes / (2 * perBoard), std::uint64_t{kNoNode - 1}});
    }

    // Searches until the target is taken off the queue (its node is returned), the queue
    // runs dry or the budget runs out (kNoNode).
    std::uint32_t Run() {
        board_ = ToBoard(groups_, level_.startByCell);
        codec_.Encode(board_, key_.data());
        const int h = useBound_ ? bound_.Of(board_) : 0;
        queue_.Push(h, 0,
                    table_.Add(Filtered(Fingerprint(board_)), key_.data(),
                               {kNoNode, 0, static_cast<std::uint16_t>(h)}));
        while (!queue_.Empty() && !outOfBudget_) {
            int g = 0;
            const std::uint32_t id = queue_.Pop(g);
            // Reached more cheaply since: that entry is in the queue too. Each entry of a
            // board has its own g, so none is expanded twice.
            if (table_.At(id).g != g) continue;
            ++expanded_;
            if (std::equal(goalKey_.begin(), goalKey_.begin() + static_cast<std::ptrdiff_t>(codec_.Words()),
                           table_.Key(id)))
                return id;
            // Checked at every board: one expansion of a dense 10 x 10 board takes about
            // half a millisecond, and a relaxed load costs nothing beside it.
            if (options_.cancel && options_.cancel->load(std::memory_order_relaxed)) {
                outOfBudget_ = true;
                break;
            }
            Expand(id, g);
        }
        return kNoNode;
    }

    std::vector<std::uint32_t> PathTo(std::uint32_t goal) {
        std::vector<std::uint32_t> path;
        for (std::uint32_t id = goal; id != kNoNode; id = table_.At(id).parent) path.push_back(id);
        std::reverse(path.begin(), path.end());
        return path;
    }

    std::uint64_t Expanded() const { return expanded_; }
    std::uint64_t Stored() const { return table_.Count(); }
    bool OutOfBudget() const { return outOfBudget_; }
    size_t Bytes() const { return table_.Bytes() + queue_.Bytes(); }
    const Groups& GetGroups() const { return groups_; }
    const KeyCodec& Codec() const { return codec_; }
    const BoardTable& Table() const { return table_; }

private:
    // One kind of column of the board being expanded: a run of equal columns of a group,
    // or the group's empty columns.
    struct ColumnKind {
        Column column;
        std::uint32_t group;
        std::uint32_t index;  // of its first column in the board, or kNoColumn
        bool twoOrMore;       // another column of the run follows the first
    };

    std::uint64_t Filtered(std::uint64_t fingerprint) const { return fingerprint & options_.fingerprintMask; }

    void Expand(std::uint32_t id, int g) {
        // Copied: the table's keys move as it grows.
        std::copy_n(table_.Key(id), codec_.Words(), parentKey_.begin());
        codec_.Decode(parentKey_.data(), board_);
        boundLoaded_ = false;  // loaded for the first new child: many boards have none
        const std::uint64_t fingerprint = Fingerprint(board_);
        // Equal columns of one group give the same boards, so each run of them is tried
        // once as a source and once as a target, in the order of the groups.
        runs_.clear();
        for (std::uint32_t group = 0; group < board_.end.size(); ++group) {
            const size_t begin = board_.Begin(group);
            const size_t end = board_.End(group);
            for (size_t i = begin; i < end; ++i) {
                const Column c = board_.columns[i];
                if (i > begin && board_.columns[i - 1] == c) continue;
                runs_.push_back(
                    {c, group, static_cast<std::uint32_t>(i), i + 1 < end && board_.columns[i + 1] == c});
            }
            if (static_cast<int>(end - begin) < groups_.size[group])
                runs_.push_back({0, group, kNoColumn, false});
        }
        // The runs that take a gem of each colour, in the same order. Under the parking
        // rule most take none: only an open slot or an empty cell with an empty target.
        for (auto& list : targetsFor_) list.clear();
        for (size_t r = 0; r < runs_.size(); ++r) {
            const Column c = runs_[r].column;
            const Column target = groups_.target[runs_[r].group];
            if (Height(c) >= level_.limit) continue;
            if (!parkOnEmptyCellsOnly_ || (c == 0 && target == 0)) {
                for (size_t colour = 1; colour <= kColours; ++colour) targetsFor_[colour].push_back(r);
            } else if (const int colour = OpenSlotColour(c, target); colour != 0) {
                targetsFor_[static_cast<size_t>(colour)].push_back(r);
            }
        }
        moves_.clear();
        for (std::uint32_t from = 0; from < runs_.size(); ++from) {
            const ColumnKind& source = runs_[from];
            if (source.column == 0) continue;
            const Column newFrom = Pop(source.column);
            const std::uint64_t lifted =
                fingerprint - Mix(source.column, source.group) + Mix(newFrom, source.group);
            for (size_t to : targetsFor_[static_cast<size_t>(Top(source.column))]) {
                const ColumnKind& target = runs_[to];
                std::uint32_t toIndex = target.index;
                if (to == from) {
                    // Onto another column of its own run, if the run has one.
                    if (!source.twoOrMore) continue;
                    toIndex = source.index + 1;
                }
                const Column newTo = Push(target.column, Top(source.column));
                moves_.push_back(
                    {from, static_cast<std::uint32_t>(to), toIndex,
                     Filtered(lifted - Mix(target.column, target.group) + Mix(newTo, target.group))});
                table_.PrefetchSlot(moves_.back().fingerprint);
            }
        }
        for (const ChildMove& move : moves_) {
            AddChild(id, g + 1, runs_[move.from], runs_[move.to], move.toIndex, move.fingerprint);
            if (outOfBudget_) break;
        }
    }

    void AddChild(std::uint32_t parent, int g, const ColumnKind& source, const ColumnKind& target,
                  std::uint32_t toIndex, std::uint64_t childFingerprint) {
        const Column newFrom = Pop(source.column);
        const Column newTo = Push(target.column, Top(source.column));
        // The child itself is only made when a board of its fingerprint is there to be
        // compared with, or when it is new.
        bool made = false;
        auto make = [&] {
            if (!made)
                child_.Make(groups_, board_, source.index, source.group, newFrom, toIndex, target.group,
                            newTo);
            made = true;
        };
        std::uint32_t id = table_.Find(childFingerprint, [&](std::uint32_t seen) {
            make();
            return codec_.HoldsChild(table_.Key(seen), parentKey_.data(), board_, child_);
        });
        if (id == kNoNode) {
            if (table_.Count() >= stateCap_ || g > kMaxPathLength) {
                outOfBudget_ = true;
                return;
            }
            make();
            codec_.EncodeChild(parentKey_.data(), board_, child_, key_.data());
            if (useBound_ && !boundLoaded_) {
                bound_.Load(board_, table_.At(parent).h);
                boundLoaded_ = true;
            }
            const int h =
                useBound_ ? bound_.Child(source.index, source.group, newFrom, toIndex, target.group, newTo)
                          : 0;
            id = table_.Add(childFingerprint, key_.data(),
                            {parent, static_cast<std::uint16_t>(g), static_cast<std::uint16_t>(h)});
        } else {
            Node& seen = table_.At(id);
            if (seen.g <= g) return;
            seen.g = static_cast<std::uint16_t>(g);  // reached more cheaply: expand it again
            seen.parent = parent;
        }
        queue_.Push(g + table_.At(id).h, g, id);
    }

    const Level& level_;
    const SolveOptions& options_;
    const Groups groups_;
    const KeyCodec codec_;
    const bool useBound_;
    bool parkOnEmptyCellsOnly_ = false;
    std::uint64_t stateCap_ = 0;
    BoardTable table_;
    Queue queue_;
    Bound bound_;
    Board board_;
    bool boundLoaded_ = false;
    ChildEdits child_;
    std::vector<ColumnKind> runs_;
    struct ChildMove {
        std::uint32_t from, to;  // runs
        std::uint32_t toIndex;
        std::uint64_t fingerprint;
    };
    std::vector<ChildMove> moves_;
    std::array<std::vector<size_t>, kColours + 1> targetsFor_;
    std::vector<std::uint64_t> key_;
    std::vector<std::uint64_t> parentKey_;
    std::vector<std::uint64_t> goalKey_;
    std::uint64_t expanded_ = 0;
    bool outOfBudget_ = false;
};

}  // namespace

std::string CheckGridForSolver(const LevelArray3D& grid, int maxLayerCount, int side,
                               const std::string& what) {
    if (side < 0 || side > kSolverMaxSide)
        return "board side " + std::to_string(side) + " is outside 0 to " + std::to_string(kSolverMaxSide);
    if (maxLayerCount < 0) return "layer count " + std::to_string(maxLayerCount) + " is negative";
    if (grid.LayerCount() != maxLayerCount)
        return what + " grid has " + std::to_string(grid.LayerCount()) + " layers, not " +
               std::to_string(maxLayerCount);
    for (int l = 0; l < maxLayerCount; ++l) {
        if (static_cast<int>(grid[static_cast<size_t>(l)].size()) != side)
            return what + " grid layer " + std::to_string(l) + " has " +
                   std::to_string(grid[static_cast<size_t>(l)].size()) + " rows, not " + std::to_string(side);
        for (int x = 0; x < side; ++x) {
            const auto& row = grid[static_cast<size_t>(l)][static_cast<size_t>(x)];
            if (static_cast<int>(row.size()) != side)
                return what + " grid row " + std::to_string(l) + "_" + std::to_string(x) + " has " +
                       std::to_string(row.size()) + " values, not " + std::to_string(side);
            for (int y = 0; y < side; ++y)
                if (row[static_cast<size_t>(y)] < 0 || row[static_cast<size_t>(y)] > kColours)
                    return what + " grid value " + std::to_string(row[static_cast<size_t>(y)]) + " at (" +
                           std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(l) +
                           ") is not a gem colour 0 to 7";
        }
    }
    GridCell floating;
    if (FindFloatingGem(grid, maxLayerCount, floating))
        return what + " grid has a floating gem at (" + std::to_string(floating.x) + ", " +
               std::to_string(floating.y) + ", " + std::to_string(floating.layer) + "): nothing below it";
    // Counted on the grid itself: a packed column cannot hold more than the limit.
    int tallest = 0;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            int height = 0;
            while (height < maxLayerCount && grid.Get(height, x, y) != 0) ++height;
            tallest = std::max(tallest, height);
        }
    if (tallest > kSolverMaxColumn)
        return what + " grid has a column of " + std::to_string(tallest) +
               " gems; the solver takes at most " + std::to_string(kSolverMaxColumn);
    return {};
}

SolveResult SolveLevel(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount, int side,
                       const SolveOptions& options) {
    SolveResult result;
    for (const auto& [grid, what] : {std::pair{&start, "start"}, std::pair{&target, "target"}}) {
        result.reason = CheckGridForSolver(*grid, maxLayerCount, side, what);
        if (!result.reason.empty()) return result;
    }
    Level level = ReadLevel(start, target, maxLayerCount, side);
    if (ColourCounts(level.startByCell) != ColourCounts(level.targetByCell)) {
        result.status = SolveStatus::Unsolvable;  // no move changes the colours on the board
        return result;
    }
    // Columns taller than 20 gems do not fit a key; they need more than 20 gems of the board.
    level.limit = std::min(level.limit, kSolverMaxColumn);

    Search search(level, options);
    const std::uint32_t goal = search.Run();
    result.expanded = search.Expanded();
    result.stored = search.Stored();
    result.peakBytes = search.Bytes();
    if (goal == kNoNode) {
        result.status = search.OutOfBudget() ? SolveStatus::Unknown : SolveStatus::Unsolvable;
        return result;
    }
    const std::vector<std::uint32_t> path = search.PathTo(goal);
    result.moves = MovesAlongPath(level, search.GetGroups(), search.Codec(), path, search.Table());
    if (result.moves.size() + 1 != path.size()) {
        result.moves.clear();
        result.reason = "internal error: the path found does not replay";
        return result;
    }
    result.status = SolveStatus::Solved;
    return result;
}

int SolverLowerBound(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount, int side) {
    const Level level = ReadLevel(start, target, maxLayerCount, side);
    const Groups groups = MakeGroups(level.targetByCell, true);
    Bound lowerBound(groups);
    return lowerBound.Of(ToBoard(groups, level.startByCell));
}

int MisplacedGems(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount, int side) {
    const Level level = ReadLevel(start, target, maxLayerCount, side);
    int misplaced = 0;
    for (size_t cell = 0; cell < level.startByCell.size(); ++cell)
        misplaced += Height(level.startByCell[cell]) -
                     CorrectPrefix(level.startByCell[cell], level.targetByCell[cell]);
    return misplaced;
}

const char* SolveStatusName(SolveStatus status) {
    switch (status) {
        case SolveStatus::Solved:
            return "solved";
        case SolveStatus::Unsolvable:
            return "unsolvable";
        case SolveStatus::Unknown:
            return "unknown";
        case SolveStatus::Refused:
            return "refused";
    }
    return "refused";
}
