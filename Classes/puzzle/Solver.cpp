#include "puzzle/Solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <string>

namespace {

// ---- Columns ---------------------------------------------------------------------------
//
// A column is packed into 64 bits, three bits a gem from the bottom up; colours are 1 to 7,
// so the first zero group ends the column.

using Column = std::uint64_t;
constexpr int kColours = 7;

int Height(Column c) {
    return (64 - std::countl_zero(c) + 2) / 3;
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

// ---- Boards ----------------------------------------------------------------------------
//
// The search works on slots: the columns regrouped so that columns with equal targets
// are neighbours (a group), each group kept sorted from the largest value down, so that
// one arrangement of interchangeable columns has one form.

struct Groups {
    std::vector<Column> target;           // per slot: the target of its group
    std::vector<int> groupOf;             // per slot
    std::vector<int> groupBegin;          // per group: first slot
    std::vector<int> groupEnd;            // per group: one past the last slot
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
    for (size_t group = 0; group < g.cells.size(); ++group) {
        g.groupBegin.push_back(static_cast<int>(g.target.size()));
        for (int cell : g.cells[group]) {
            g.target.push_back(targetByCell[static_cast<size_t>(cell)]);
            g.groupOf.push_back(static_cast<int>(group));
        }
        g.groupEnd.push_back(static_cast<int>(g.target.size()));
    }
    return g;
}

// Gives the slot `i`, whose value has just changed, its place in its group, which is
// sorted apart from it; returns where it went. Equal values are never passed over.
size_t Reseat(std::vector<Column>& slots, size_t i, size_t begin, size_t end) {
    const Column v = slots[i];
    while (i > begin && slots[i - 1] < v) {
        slots[i] = slots[i - 1];
        --i;
    }
    while (i + 1 < end && slots[i + 1] > v) {
        slots[i] = slots[i + 1];
        ++i;
    }
    slots[i] = v;
    return i;
}

// Whether a gem of `colour` put on `column` lands in an open slot: the column holds only
// its correct prefix and the target wants that colour next.
bool LandsInOpenSlot(Column column, Column target, int colour) {
    const int height = Height(column);
    return CorrectPrefix(column, target) == height && height < Height(target) &&
           ColourAt(target, height) == colour;
}

// The board in slot order: the columns of each group sorted from the largest value down.
std::vector<Column> ToSlots(const Groups& g, const std::vector<Column>& byCell) {
    std::vector<Column> slots(g.target.size());
    for (size_t group = 0; group < g.cells.size(); ++group) {
        int slot = g.groupBegin[group];
        for (int cell : g.cells[group])
            slots[static_cast<size_t>(slot++)] = byCell[static_cast<size_t>(cell)];
        std::sort(slots.begin() + g.groupBegin[group], slots.begin() + g.groupEnd[group], std::greater<>());
    }
    return slots;
}

// The bound of Solver.h for one board. Keeps its scratch lists between calls, so that
// the search allocates nothing per board.
class BoundCalculator {
public:
    int operator()(const Groups& g, const std::vector<Column>& slots) {
        int misplaced = 0;
        std::array<int, kColours + 1> receivers{};  // open slots of clean columns, per colour
        for (auto& list : jobs_) list.clear();
        for (size_t s = 0; s < slots.size(); ++s) {
            const Column c = slots[s];
            const Column t = g.target[s];
            const int prefix = CorrectPrefix(c, t);
            const int height = Height(c);
            const int targetHeight = Height(t);
            misplaced += height - prefix;
            if (height == prefix) {
                for (int l = prefix; l < targetHeight; ++l) ++receivers[static_cast<size_t>(ColourAt(t, l))];
                continue;
            }
            std::array<Job, kColours + 1> here{};
            for (int l = prefix; l < height; ++l) ++here[static_cast<size_t>(ColourAt(c, l))].gems;
            for (int l = prefix; l < targetHeight; ++l) ++here[static_cast<size_t>(ColourAt(t, l))].slots;
            for (size_t colour = 1; colour <= kColours; ++colour)
                if (here[colour].gems > 0 || here[colour].slots > 0) jobs_[colour].push_back(here[colour]);
        }
        int twice = 0;
        for (size_t colour = 1; colour <= kColours; ++colour)
            twice += LeastDeficit(jobs_[colour], receivers[colour]);
        return misplaced + twice;
    }

private:
    struct Job {
        int gems = 0;   // misplaced gems of the colour that leave the column
        int slots = 0;  // open slots of the colour that the column offers once clean
    };

    // The fewest gems that find no open slot when the columns are cleaned in the best
    // order: the largest shortfall over the prefixes of the order, with the order that
    // makes it smallest (columns that give at least what they take first, by what they
    // take; then the rest, by what they give, largest first).
    static int LeastDeficit(std::vector<Job>& jobs, int receivers) {
        std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
            const bool aGives = a.gems <= a.slots;
            const bool bGives = b.gems <= b.slots;
            if (aGives != bGives) return aGives;
            return aGives ? a.gems < b.gems : a.slots > b.slots;
        });
        int deficit = 0;
        int taken = 0;
        int given = receivers;
        for (const Job& job : jobs) {
            taken += job.gems;
            deficit = std::max(deficit, taken - given);
            given += job.slots;
        }
        return deficit;
    }

    std::array<std::vector<Job>, kColours + 1> jobs_;
};

// ---- Keys ------------------------------------------------------------------------------
//
// A board is stored as a bit string: every slot's column followed by an empty group. The
// gem count is fixed, so every key of a level has the same length.

class KeyCodec {
public:
    // At least one word, so that a board without cells still has a key to store.
    KeyCodec(int slots, int gems)
        : words_(std::max<size_t>(1, static_cast<size_t>((3 * (slots + gems) + 63) / 64))) {}
    size_t Words() const { return words_; }

    void Encode(const std::vector<Column>& slots, std::uint64_t* out) const {
        std::memset(out, 0, words_ * sizeof(std::uint64_t));
        size_t bit = 0;
        for (Column c : slots) {
            const int bits = 3 * (Height(c) + 1);  // at most 63: columns hold at most 20 gems
            const size_t word = bit / 64;
            const size_t shift = bit % 64;
            out[word] |= c << shift;
            if (shift != 0 && shift + static_cast<size_t>(bits) > 64) out[word + 1] |= c >> (64 - shift);
            bit += static_cast<size_t>(bits);
        }
    }

    void Decode(const std::uint64_t* in, std::vector<Column>& slots) const {
        size_t bit = 0;
        for (Column& c : slots) {
            c = 0;
            for (int layer = 0;; ++layer) {
                const int colour = static_cast<int>(Read3(in, bit));
                bit += 3;
                if (colour == 0) break;
                c |= Column{static_cast<unsigned>(colour)} << (3 * layer);
            }
        }
    }

private:
    static std::uint64_t Read3(const std::uint64_t* in, size_t bit) {
        const size_t word = bit / 64;
        const size_t shift = bit % 64;
        std::uint64_t v = in[word] >> shift;
        if (shift > 61) v |= in[word + 1] << (64 - shift);
        return v & 7u;
    }
    size_t words_;
};

// ---- The search's tables ---------------------------------------------------------------

struct Node {
    std::uint32_t parent;
    std::uint32_t g;  // moves from the start along the best path known
    std::uint32_t h;  // the bound, fixed per board
    bool closed;
};

constexpr std::uint32_t kNoNode = 0xffffffffu;

class BoardTable {
public:
    explicit BoardTable(size_t keyWords) : keyWords_(keyWords), slots_(1024, kNoNode) {}

    size_t Count() const { return nodes_.size(); }
    Node& At(std::uint32_t id) { return nodes_[id]; }
    const std::uint64_t* Key(std::uint32_t id) const { return &keys_[id * keyWords_]; }

    // The node with this key, or kNoNode.
    std::uint32_t Find(const std::uint64_t* key) const {
        for (size_t i = Hash(key) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint32_t id = slots_[i];
            if (id == kNoNode) return kNoNode;
            if (std::memcmp(Key(id), key, keyWords_ * sizeof(std::uint64_t)) == 0) return id;
        }
    }

    std::uint32_t Add(const std::uint64_t* key, const Node& node) {
        if (2 * (nodes_.size() + 1) > slots_.size()) Grow();
        const std::uint32_t id = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(node);
        keys_.insert(keys_.end(), key, key + keyWords_);
        Place(id);
        return id;
    }

    size_t Bytes() const {
        return keys_.capacity() * sizeof(std::uint64_t) + nodes_.capacity() * sizeof(Node) +
               slots_.capacity() * sizeof(std::uint32_t);
    }

private:
    size_t Hash(const std::uint64_t* key) const {
        std::uint64_t h = 0x9e3779b97f4a7c15u;
        for (size_t i = 0; i < keyWords_; ++i) {
            h ^= key[i];
            h *= 0xff51afd7ed558ccdu;
            h ^= h >> 32;
        }
        return static_cast<size_t>(h);
    }
    void Place(std::uint32_t id) {
        size_t i = Hash(Key(id)) & (slots_.size() - 1);
        while (slots_[i] != kNoNode) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = id;
    }
    void Grow() {
        slots_.assign(slots_.size() * 2, kNoNode);
        for (std::uint32_t id = 0; id < nodes_.size(); ++id) Place(id);
    }

    size_t keyWords_;
    std::vector<std::uint64_t> keys_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> slots_;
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

// Whether the cells of `group` on the real board `byCell` hold what the slots say.
bool GroupMatches(const Groups& groups, const std::vector<Column>& byCell, size_t group,
                  const std::vector<Column>& slots) {
    std::vector<Column> values;
    for (int cell : groups.cells[group]) values.push_back(byCell[static_cast<size_t>(cell)]);
    std::sort(values.begin(), values.end(), std::greater<>());
    return std::equal(values.begin(), values.end(), slots.begin() + groups.groupBegin[group]);
}

// Turns the chain of boards the search found back into moves between real cells: from the
// real start, each step is the move that makes the groups that differ look like the next
// board of the chain. Returns fewer moves than steps only if the chain were broken.
std::vector<Move> MovesAlongPath(const Level& level, const Groups& groups, const KeyCodec& codec,
                                 const std::vector<std::uint32_t>& path, const BoardTable& table) {
    std::vector<Move> moves;
    std::vector<Column> board = level.startByCell;
    std::vector<Column> next(groups.target.size());
    for (size_t step = 1; step < path.size(); ++step) {
        codec.Decode(table.Key(path[step]), next);
        const std::vector<Column> now = ToSlots(groups, board);
        std::vector<size_t> changed;
        for (size_t group = 0; group < groups.cells.size(); ++group)
            if (!std::equal(now.begin() + groups.groupBegin[group], now.begin() + groups.groupEnd[group],
                            next.begin() + groups.groupBegin[group]))
                changed.push_back(group);
        std::vector<int> candidates;
        for (size_t group : changed)
            candidates.insert(candidates.end(), groups.cells[group].begin(), groups.cells[group].end());
        bool found = false;
        for (int from : candidates) {
            for (int to : candidates) {
                Column& source = board[static_cast<size_t>(from)];
                Column& target = board[static_cast<size_t>(to)];
                if (from == to || source == 0 || Height(target) >= level.limit) continue;
                const Column oldSource = source;
                const Column oldTarget = target;
                target = Push(target, Top(source));
                source = Pop(source);
                found = std::all_of(changed.begin(), changed.end(),
                                    [&](size_t group) { return GroupMatches(groups, board, group, next); });
                if (found) {
                    moves.push_back({{from / level.side, from % level.side, Height(oldSource) - 1},
                                     {to / level.side, to % level.side, Height(oldTarget)}});
                    break;
                }
                source = oldSource;
                target = oldTarget;
            }
            if (found) break;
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
          codec_(static_cast<int>(level.startByCell.size()), level.gems),
          useBound_(options.method == SearchMethod::AStar),
          table_(codec_.Words()),
          key_(codec_.Words()),
          goalKey_(codec_.Words()) {
        // With at least as many cells whose target is empty as there are gems, a gem that
        // does not land in an open slot can always go to such an empty cell instead.
        const auto emptyTargets = std::count(level.targetByCell.begin(), level.targetByCell.end(), Column{0});
        parkOnEmptyCellsOnly_ =
            emptyTargets >= level.gems && options.method != SearchMethod::PlainBreadthFirst;
        codec_.Encode(ToSlots(groups_, level.targetByCell), goalKey_.data());
        // What one kept board costs: its key, its node, two hash slots (the table stays at
        // most half full) and a queue entry; vectors that double may take twice that.
        const std::uint64_t perBoard =
            codec_.Words() * sizeof(std::uint64_t) + sizeof(Node) + 3 * sizeof(std::uint32_t);
        stateCap_ =
            std::min({options.maxStates, options.maxBytes / (2 * perBoard), std::uint64_t{kNoNode - 1}});
    }

    // Searches until the target is taken off the queue (its node is returned), the queue
    // runs dry or the budget runs out (kNoNode).
    std::uint32_t Run() {
        board_ = ToSlots(groups_, level_.startByCell);
        codec_.Encode(board_, key_.data());
        const int h = useBound_ ? bound_(groups_, board_) : 0;
        queue_.Push(h, 0, table_.Add(key_.data(), {kNoNode, 0, static_cast<std::uint32_t>(h), false}));
        while (!queue_.Empty() && !outOfBudget_) {
            int g = 0;
            const std::uint32_t id = queue_.Pop(g);
            Node& node = table_.At(id);
            if (node.closed || static_cast<int>(node.g) != g) continue;  // reached more cheaply since
            node.closed = true;
            ++expanded_;
            if (std::equal(goalKey_.begin(), goalKey_.end(), table_.Key(id))) return id;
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
    bool SameAsPrevious(size_t slot) const {
        return slot > 0 && groups_.groupOf[slot - 1] == groups_.groupOf[slot] &&
               board_[slot - 1] == board_[slot];
    }

    void Expand(std::uint32_t id, int g) {
        codec_.Decode(table_.Key(id), board_);
        // Equal columns of one group give the same boards, so each run of them is tried
        // once as a source and once as a target.
        targets_.clear();
        for (size_t to = 0; to < board_.size(); ++to)
            if (Height(board_[to]) < level_.limit && !SameAsPrevious(to)) targets_.push_back(to);
        for (size_t from = 0; from < board_.size() && !outOfBudget_; ++from) {
            if (board_[from] == 0 || SameAsPrevious(from)) continue;
            for (size_t to : targets_) {
                if (to == from) {
                    // Onto another column of its own run, if the run has one.
                    if (to + 1 >= board_.size() || groups_.groupOf[to + 1] != groups_.groupOf[to] ||
                        board_[to + 1] != board_[to])
                        continue;
                    to = to + 1;
                }
                const int colour = Top(board_[from]);
                if (parkOnEmptyCellsOnly_ && !(board_[to] == 0 && groups_.target[to] == 0) &&
                    !LandsInOpenSlot(board_[to], groups_.target[to], colour))
                    continue;
                AddChild(id, g + 1, from, to);
                if (outOfBudget_) break;
            }
        }
    }

    // The board after moving the top gem of slot `from` onto slot `to`, in its sorted form.
    void MakeChild(size_t from, size_t to) {
        child_ = board_;
        const int colour = Top(child_[from]);
        const size_t fromGroup = static_cast<size_t>(groups_.groupOf[from]);
        const size_t toGroup = static_cast<size_t>(groups_.groupOf[to]);
        child_[from] = Pop(child_[from]);
        const size_t movedTo = Reseat(child_, from, static_cast<size_t>(groups_.groupBegin[fromGroup]),
                                      static_cast<size_t>(groups_.groupEnd[fromGroup]));
        // The reseat shifted the slots it passed by one.
        if (fromGroup == toGroup) {
            if (movedTo < from && to >= movedTo && to < from) ++to;
            if (movedTo > from && to > from && to <= movedTo) --to;
        }
        child_[to] = Push(child_[to], colour);
        Reseat(child_, to, static_cast<size_t>(groups_.groupBegin[toGroup]),
               static_cast<size_t>(groups_.groupEnd[toGroup]));
    }

    void AddChild(std::uint32_t parent, int g, size_t from, size_t to) {
        MakeChild(from, to);
        codec_.Encode(child_, key_.data());
        std::uint32_t id = table_.Find(key_.data());
        if (id == kNoNode) {
            if (table_.Count() >= stateCap_) {
                outOfBudget_ = true;
                return;
            }
            const int h = useBound_ ? bound_(groups_, child_) : 0;
            id = table_.Add(key_.data(),
                            {parent, static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(h), false});
        } else {
            Node& seen = table_.At(id);
            if (static_cast<int>(seen.g) <= g) return;
            seen.g = static_cast<std::uint32_t>(g);
            seen.parent = parent;
            seen.closed = false;  // reached more cheaply: expand it again
        }
        queue_.Push(g + static_cast<int>(table_.At(id).h), g, id);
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
    BoundCalculator bound_;
    std::vector<Column> board_;
    std::vector<Column> child_;
    std::vector<size_t> targets_;
    std::vector<std::uint64_t> key_;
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
    BoundCalculator lowerBound;
    return lowerBound(groups, ToSlots(groups, level.startByCell));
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
