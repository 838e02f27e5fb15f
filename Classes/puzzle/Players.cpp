/*
 * Plays levels with simple choosers on a board packed into one integer per column. Grids are
 * turned into those integers, and bit arithmetic then answers questions about height, correct
 * prefix and legality. Equal integers are grouped, one move is listed per pair of groups, and the
 * list is filtered by rule. PlayLevel ties this together: it asks for choices, picks one, applies
 * it and passes it on as the last move, so that the next round can avoid taking it back.
 */
#include "puzzle/Players.h"

#include <algorithm>
#include <bit>

namespace {

// A stack of gems packed three bits each from the bottom up (colours are 1 to 7, so the
// first zero group ends it), in 32 bits.
using Stack = std::uint32_t;
constexpr int kTargetShift = 32;

Stack Gems(std::uint64_t column) {
    return static_cast<Stack>(column & 0xffffffffu);
}
Stack TargetGems(std::uint64_t column) {
    return static_cast<Stack>(column >> kTargetShift);
}
int StackHeight(Stack s) {
    // Rounds the number of used bits up to whole groups of three. Gems 5 then 1 pack to 13, which
    // uses 4 bits, so (4 + 2) / 3 = 2; an empty stack gives 2 / 3 = 0.
    return (32 - std::countl_zero(s) + 2) / 3;
}
int ColourAt(Stack s, int layer) {
    return static_cast<int>((s >> (3 * layer)) & 7u);
}

Stack ReadStack(const LevelArray3D& grid, int layers, int x, int y) {
    Stack s = 0;
    for (int l = 0; l < layers; ++l) {
        const int v = grid.Get(l, x, y);
        // The first empty cell ends the stack, so a gem floating above a gap would be left out.
        if (v == 0) break;
        s |= static_cast<Stack>(v & 7) << (3 * l);
    }
    return s;
}

LevelArray3D GridOf(const std::vector<std::uint64_t>& columns, Stack (*part)(std::uint64_t), int layers,
                    int side) {
    LevelArray3D grid;
    grid.Init(layers, side);
    for (size_t c = 0; c < columns.size(); ++c) {
        const Stack s = part(columns[c]);
        for (int l = 0; l < StackHeight(s); ++l)
            grid.Set(l, static_cast<int>(c) / side, static_cast<int>(c) % side, ColourAt(s, l));
    }
    return grid;
}

}  // namespace

ColumnBoard::ColumnBoard(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount, int side)
    : side_(side), maxLayerCount_(std::min(maxLayerCount, kPlayersMaxLayers)) {
    // x runs outside y so that a column's position is x * side + y, which GridOf and ToMove take
    // apart again. The target is widened to 64 bits before the shift, since shifting a 32-bit
    // value by 32 is undefined.
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            columns_.push_back(ReadStack(start, maxLayerCount_, x, y) |
                               (std::uint64_t{ReadStack(target, maxLayerCount_, x, y)} << kTargetShift));
}

ColumnBoard::ColumnBoard(std::vector<std::uint64_t> columns, int maxLayerCount, int side)
    : side_(side), maxLayerCount_(std::min(maxLayerCount, kPlayersMaxLayers)), columns_(std::move(columns)) {}

bool ColumnBoard::IsSolved() const {
    return std::all_of(columns_.begin(), columns_.end(),
                       [](std::uint64_t c) { return Gems(c) == TargetGems(c); });
}

int ColumnBoard::Height(int c) const {
    return StackHeight(Gems(columns_[static_cast<size_t>(c)]));
}

int ColumnBoard::TargetHeight(int c) const {
    return StackHeight(TargetGems(columns_[static_cast<size_t>(c)]));
}

int ColumnBoard::Top(int c) const {
    const int height = Height(c);
    return height == 0 ? 0 : ColourAt(Gems(columns_[static_cast<size_t>(c)]), height - 1);
}

int ColumnBoard::CorrectPrefix(int c) const {
    const std::uint64_t column = columns_[static_cast<size_t>(c)];
    // The lowest differing bit, divided by three, is the first layer that differs. Gems 1, 2, 3
    // (209) against target 1, 2, 4 (273) differ by 448, whose lowest set bit is 6, so the prefix
    // is 2.
    const Stack differ = Gems(column) ^ TargetGems(column);
    const int height = Height(c);
    if (differ == 0) return height;
    return std::min({height, TargetHeight(c), std::countr_zero(differ) / 3});
}

bool ColumnBoard::NeedsDigging(int c) const {
    const int misplaced = Misplaced(c);
    // With target 1, 2 the column 1, 3 needs digging, because its one misplaced gem covers an open
    // slot. The column 1, 2, 3 does not: its prefix already reaches the target height.
    return misplaced >= 2 || (misplaced == 1 && CorrectPrefix(c) < TargetHeight(c));
}

bool ColumnBoard::IsLegal(const ColumnStep& move) const {
    // The range tests must come before Height, which indexes the columns unchecked.
    return move.from != move.to && move.from >= 0 && move.to >= 0 && move.from < Cells() &&
           move.to < Cells() && Height(move.from) > 0 && Height(move.to) < maxLayerCount_;
}

bool ColumnBoard::IsHome(const ColumnStep& move) const {
    if (!IsLegal(move) || IsClean(move.from) || !IsClean(move.to)) return false;
    // The landing column is clean, so its height equals its correct prefix and is also the layer
    // of the next gem it wants.
    const int slot = Height(move.to);
    return slot < TargetHeight(move.to) &&
           ColourAt(TargetGems(columns_[static_cast<size_t>(move.to)]), slot) == Top(move.from);
}

bool ColumnBoard::CanParkOn(int c) const {
    if (Height(c) >= maxLayerCount_) return false;
    return !IsClean(c) || Height(c) >= TargetHeight(c);
}

void ColumnBoard::Make(const ColumnStep& move) {
    // Colour and both layers are read before either column changes. The OR needs no clearing
    // first, because the cell above a top gem is zero. A legal landing layer is at most 9, so the
    // shift is at most 27 and the target half stays untouched.
    const int colour = Top(move.from);
    const int from = Height(move.from) - 1;
    const int to = Height(move.to);
    columns_[static_cast<size_t>(move.from)] &= ~(std::uint64_t{7} << (3 * from));
    columns_[static_cast<size_t>(move.to)] |= static_cast<std::uint64_t>(colour) << (3 * to);
}

Move ColumnBoard::ToMove(const ColumnStep& move) const {
    // Layers come from the current heights, so this must be called before Make plays the move.
    return {{move.from / side_, move.from % side_, Height(move.from) - 1},
            {move.to / side_, move.to % side_, Height(move.to)}};
}

LevelArray3D ColumnBoard::Grid() const {
    return GridOf(columns_, Gems, maxLayerCount_, side_);
}

LevelArray3D ColumnBoard::TargetGrid() const {
    return GridOf(columns_, TargetGems, maxLayerCount_, side_);
}

namespace {

// The board's columns in groups of interchangeable ones, each group's cells in board
// order and the groups in the order of their first cells.
std::vector<std::vector<int>> Groups(const ColumnBoard& board) {
    std::vector<std::pair<std::uint64_t, int>> keyed;
    keyed.reserve(static_cast<size_t>(board.Cells()));
    for (int c = 0; c < board.Cells(); ++c) keyed.emplace_back(board.ColumnKey(c), c);
    // Sorting by key, then cell, puts equal columns side by side with their cells ascending. Keys
    // A, B, A for cells 0, 1, 2 give the groups {0, 2} and {1}.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::vector<int>> groups;
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (i == 0 || keyed[i].first != keyed[i - 1].first) groups.emplace_back();
        groups.back().push_back(keyed[i].second);
    }
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    return groups;
}

// One move per pair of groups for which `wanted` holds, the source the group's first
// cell and the landing the first other cell of its group, in board order.
template <typename Wanted>
std::vector<ColumnStep> Choices(const ColumnBoard& board, const std::vector<std::vector<int>>& groups,
                                Wanted wanted) {
    std::vector<ColumnStep> choices;
    for (const auto& source : groups) {
        const int from = source[0];
        if (board.Height(from) == 0) continue;
        for (const auto& landing : groups) {
            // A move inside a group needs a second cell to land on, so a group of one offers none.
            // With groups {0, 2} and {1}, source 0 lands on 2 or 1, and source 1 lands on 0.
            const int to = landing[0] != from ? landing[0] : (landing.size() > 1 ? landing[1] : -1);
            if (to < 0) continue;
            const ColumnStep move{from, to};
            if (board.IsLegal(move) && wanted(move)) choices.push_back(move);
        }
    }
    // Landing on a group's second cell can break board order: in that example source 0 lists 2
    // before 1.
    std::sort(choices.begin(), choices.end(), [](const ColumnStep& a, const ColumnStep& b) {
        return a.from != b.from ? a.from < b.from : a.to < b.to;
    });
    return choices;
}

// Taking back the last move, or making a move interchangeable with that.
bool Reverses(const ColumnBoard& board, const ColumnStep& move, const std::optional<ColumnStep>& last) {
    // Keys are read from the board as it stands after the last move, so any column now equal to
    // the one that received the gem counts as its source.
    return last && board.ColumnKey(move.from) == board.ColumnKey(last->to) &&
           board.ColumnKey(move.to) == board.ColumnKey(last->from);
}

bool Sensible(const ColumnBoard& board, const ColumnStep& move) {
    if (board.IsClean(move.from)) return false;
    // Parking does not test for legality here; Choices has already done so before it calls the
    // filter.
    return board.IsHome(move) || (board.NeedsDigging(move.from) && board.CanParkOn(move.to));
}

std::vector<ColumnStep> SensibleFrom(const ColumnBoard& board, const std::vector<std::vector<int>>& groups,
                                     const std::optional<ColumnStep>& last) {
    std::vector<ColumnStep> sensible = Choices(
        board, groups, [&](const ColumnStep& m) { return !Reverses(board, m, last) && Sensible(board, m); });
    // Each fallback drops one condition: first sensibleness, then the ban on reversing. The result
    // is empty only when no legal move exists.
    if (!sensible.empty()) return sensible;
    sensible = Choices(board, groups, [&](const ColumnStep& m) { return !Reverses(board, m, last); });
    if (!sensible.empty()) return sensible;
    return Choices(board, groups, [](const ColumnStep&) { return true; });
}

}  // namespace

std::vector<ColumnStep> LegalChoices(const ColumnBoard& board) {
    return Choices(board, Groups(board), [](const ColumnStep&) { return true; });
}

std::vector<ColumnStep> HomeChoices(const ColumnBoard& board) {
    return Choices(board, Groups(board), [&](const ColumnStep& m) { return board.IsHome(m); });
}

std::vector<ColumnStep> SensibleChoices(const ColumnBoard& board, const std::optional<ColumnStep>& last) {
    return SensibleFrom(board, Groups(board), last);
}

std::vector<ColumnStep> GreedyChoices(const ColumnBoard& board, const std::optional<ColumnStep>& last) {
    const auto groups = Groups(board);
    std::vector<ColumnStep> home =
        Choices(board, groups, [&](const ColumnStep& m) { return board.IsHome(m); });
    if (!home.empty()) return home;
    std::vector<ColumnStep> digs = Choices(board, groups, [&](const ColumnStep& m) {
        return !Reverses(board, m, last) && !board.IsClean(m.from) && board.NeedsDigging(m.from) &&
               board.CanParkOn(m.to);
    });
    // With no home move and no dig left, the first pass of SensibleFrom finds nothing either, so
    // this yields any legal move that is not a reversal, or failing that any legal move.
    if (digs.empty()) return SensibleFrom(board, groups, last);
    auto rank = [&](const ColumnStep& m) {
        // Pairs compare by source first and landing second: among (2, 0), (1, 3) and (1, 1) the
        // last wins.
        return std::pair{board.Misplaced(m.from), board.Misplaced(m.to)};
    };
    const auto best = rank(*std::min_element(
        digs.begin(), digs.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); }));
    // The best rank was copied out beforehand, as erasing shifts the elements. The survivors keep
    // their board order, which the greedy player relies on when it takes the first.
    std::erase_if(digs, [&](const ColumnStep& m) { return rank(m) != best; });
    return digs;
}

PlayedGame PlayLevel(ColumnBoard board, Player player, int maxMoves, std::mt19937& random) {
    PlayedGame game;
    std::optional<ColumnStep> last;
    while (!board.IsSolved()) {
        // The target is tested before the limit, so a level solved by exactly the last allowed
        // move still counts as finished, and a board solved at the start finishes in 0 moves.
        if (game.moves >= maxMoves) return game;
        const std::vector<ColumnStep> choices =
            player == Player::RandomSensible ? SensibleChoices(board, last) : GreedyChoices(board, last);
        if (choices.empty()) return game;  // no legal move at all
        const ColumnStep move =
            player == Player::Greedy
                ? choices[0]
                : choices[RandomBelow(random, static_cast<std::uint32_t>(choices.size()))];
        board.Make(move);
        game.made.push_back(move);
        last = move;
        ++game.moves;
    }
    game.finished = true;
    return game;
}
