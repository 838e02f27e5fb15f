/*
 * Lays out start grids for a target and picks one by solving them. RandomStart either copies the
 * target and hands it to RandomWalk, or gathers the target's gems and stacks them over shuffled
 * cells; GenerateStart calls it once per try and scores the solver's answer. The std::mt19937
 * passed by reference through these functions is shared state: a draw added, dropped or reordered
 * changes the grids that later come from the same seed.
 */
#include "puzzle/StartMaker.h"

#include <optional>
#include <vector>

#include "ZorbelGame/Gameplay/MoveRules.h"

std::uint32_t RandomBelow(std::mt19937& random, std::uint32_t n) {
    const std::uint64_t range = std::uint64_t{1} << 32;
    // The largest multiple of n not above 2^32. Draws at or above it are thrown away so that the
    // remainder favours no result: for n = 6 the limit is 4294967292 and four values are redrawn.
    // The sums are 64-bit because for a power of two the limit is 2^32 itself.
    const std::uint64_t limit = range - range % n;
    std::uint64_t value = 0;
    do value = random();
    while (value >= limit);
    return static_cast<std::uint32_t>(value % n);
}

// Works on the caller's grid in place, so moves made before a false return stay in it. Zero moves
// return true without looking for a legal one.
bool RandomWalk(LevelArray3D& grid, int maxLayerCount, std::uint64_t moves, std::mt19937& random) {
    std::optional<Move> previous;
    for (std::uint64_t made = 0; made < moves; ++made) {
        const std::vector<Move> legal = LegalMoves(grid, maxLayerCount);
        if (legal.empty()) return false;
        // Undoing the last move only wastes it; keep it when it is the only move there is.
        std::vector<Move> forward;
        for (const Move& m : legal)
            if (!previous || !(m == Reversed(*previous))) forward.push_back(m);
        const std::vector<Move>& choices = forward.empty() ? legal : forward;
        previous = choices[RandomBelow(random, static_cast<std::uint32_t>(choices.size()))];
        ApplyMove(grid, maxLayerCount, *previous);
    }
    return true;
}

namespace {

// Fisher-Yates from the back: the value at i - 1 swaps with one drawn from the first i, itself
// included. A list of zero or one value draws nothing.
void Shuffle(std::vector<int>& values, std::mt19937& random) {
    for (size_t i = values.size(); i > 1; --i)
        std::swap(values[i - 1], values[RandomBelow(random, static_cast<std::uint32_t>(i))]);
}

}  // namespace

std::optional<LevelArray3D> RandomStart(const LevelArray3D& target, int maxLayerCount, int side,
                                        const StartRecipe& recipe, std::mt19937& random) {
    // A walk leaves the recipe's other fields unread.
    if (recipe.walk > 0) {
        LevelArray3D start = target;
        if (!RandomWalk(start, maxLayerCount, recipe.walk, random)) return std::nullopt;
        return start;
    }
    std::vector<int> gems;
    for (int l = 0; l < maxLayerCount; ++l)
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                if (const int v = target.Get(l, x, y); v != 0) gems.push_back(v);
    std::vector<int> cells;
    int targetColumns = 0;
    // A cell number packs x * side + y: with side 4, cell 6 is x 1, y 2. A cell counts as used by
    // its layer 0 alone.
    for (int cell = 0; cell < side * side; ++cell) {
        const bool used = target.Get(0, cell / side, cell % side) != 0;
        targetColumns += used ? 1 : 0;
        if (used || !recipe.onTargetCells) cells.push_back(cell);
    }
    const int columns = recipe.columns == 0 || recipe.onTargetCells ? targetColumns : recipe.columns;
    // The capacity test keeps `open` below from running empty: 3 columns of 4 layers take 12 gems,
    // and a 13th would have nowhere to go.
    if (gems.empty() || columns > static_cast<int>(cells.size()) ||
        columns * maxLayerCount < static_cast<int>(gems.size()))
        return std::nullopt;
    Shuffle(cells, random);
    Shuffle(gems, random);
    // The cells are already shuffled, so cutting the list to length picks the columns at random.
    cells.resize(static_cast<size_t>(columns));
    std::vector<int> heights(cells.size(), 0);
    LevelArray3D start;
    start.Init(maxLayerCount, side);
    for (int gem : gems) {
        std::vector<size_t> open;
        for (size_t c = 0; c < cells.size(); ++c)
            if (heights[c] < maxLayerCount) open.push_back(c);
        // Filling takes the first cell with room, in shuffled order, and draws nothing: 5 gems
        // over 3 cells with a limit of 4 give heights 4, 1, 0.
        const size_t c =
            recipe.fill ? open[0] : open[RandomBelow(random, static_cast<std::uint32_t>(open.size()))];
        start.Set(heights[c]++, cells[c] / side, cells[c] % side, gem);
    }
    return start;
}

namespace {

bool Cancelled(const GenerateOptions& o) {
    return o.cancel && o.cancel->load();
}

}  // namespace

GenerateResult GenerateStart(const LevelArray3D& target, int maxLayerCount, int side,
                             const GenerateOptions& o) {
    GenerateResult result;
    const int gems = target.GemCount();
    int targetColumns = 0;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) targetColumns += target.Get(0, x, y) != 0 ? 1 : 0;
    const int columns = o.columns == 0 || o.onTargetCells ? targetColumns : static_cast<int>(o.columns);
    // Tested once up front, so that a request that cannot fit gets a reason instead of using up
    // its tries.
    if (gems == 0 || columns > side * side || columns * maxLayerCount < gems) {
        result.outcome = GenerateResult::Outcome::Refused;
        result.reason = std::to_string(columns) + " columns of " + std::to_string(maxLayerCount) +
                        " layers cannot hold the target's " + std::to_string(gems) + " gems";
        return result;
    }

    StartRecipe recipe;
    recipe.columns = columns;
    recipe.onTargetCells = o.onTargetCells;
    recipe.fill = o.fill;
    recipe.walk = o.walk;
    // Seeded once, outside the loop: the tries share one stream, so making try 7 again means
    // making the six before it first.
    std::mt19937 random(o.seed);
    SolveOptions solveOptions;
    solveOptions.maxStates = o.maxStates;
    solveOptions.cancel = o.cancel;
    bool found = false;
    for (std::uint64_t attempt = 1; attempt <= o.tries && !Cancelled(o); ++attempt) {
        const std::optional<LevelArray3D> made = RandomStart(target, maxLayerCount, side, recipe, random);
        if (!made) continue;
        const LevelArray3D& start = *made;
        const SolveResult r = SolveLevel(start, target, maxLayerCount, side, solveOptions);
        if (r.status != SolveStatus::Solved) continue;
        const int moves = static_cast<int>(r.moves.size());
        if (moves < static_cast<int>(o.minMoves) || moves > static_cast<int>(o.maxMoves)) continue;
        // A solution of 9 moves with 6 misplaced gems scores 3.
        const int beyond = moves - MisplacedGems(start, target, maxLayerCount, side);
        // `found` is tested first because until then `result` holds just its defaults. The
        // comparisons are strict, so a full tie keeps the earlier try.
        const bool better =
            !found || beyond > result.beyond || (beyond == result.beyond && moves > result.moves) ||
            (beyond == result.beyond && moves == result.moves && r.expanded < result.expanded);
        if (!better) continue;
        found = true;
        result.start = start;
        result.beyond = beyond;
        result.moves = moves;
        result.expanded = r.expanded;
        result.tryNumber = static_cast<int>(attempt);
    }
    // A cancelled search ends here too, and reports Found if a try had been kept.
    result.outcome = found ? GenerateResult::Outcome::Found : GenerateResult::Outcome::NotFound;
    return result;
}
