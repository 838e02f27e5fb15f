#include "puzzle/StartMaker.h"

#include <optional>
#include <vector>

#include "ZorbelGame/Gameplay/MoveRules.h"

std::uint32_t RandomBelow(std::mt19937& random, std::uint32_t n) {
    const std::uint64_t range = std::uint64_t{1} << 32;
    const std::uint64_t limit = range - range % n;
    std::uint64_t value = 0;
    do value = random();
    while (value >= limit);
    return static_cast<std::uint32_t>(value % n);
}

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

void Shuffle(std::vector<int>& values, std::mt19937& random) {
    for (size_t i = values.size(); i > 1; --i)
        std::swap(values[i - 1], values[RandomBelow(random, static_cast<std::uint32_t>(i))]);
}

// The target's gems in a random order, over `columns` random cells (or over the
// target's own cells): each gem on a random one of them that still has room, or, to
// fill, each column to the layer limit before the next.
LevelArray3D RandomStart(const LevelArray3D& target, int maxLayerCount, int side, int columns,
                         const GenerateOptions& o, std::mt19937& random) {
    std::vector<int> gems;
    for (const auto& layer : target.layers)
        for (const auto& row : layer)
            for (int v : row)
                if (v != 0) gems.push_back(v);
    std::vector<int> cells;
    for (int cell = 0; cell < side * side; ++cell) cells.push_back(cell);
    if (o.onTargetCells)
        std::erase_if(cells, [&](int cell) { return target.Get(0, cell / side, cell % side) == 0; });
    Shuffle(cells, random);
    Shuffle(gems, random);
    cells.resize(static_cast<size_t>(columns));
    std::vector<int> heights(cells.size(), 0);
    LevelArray3D start;
    start.Init(maxLayerCount, side);
    for (int gem : gems) {
        std::vector<size_t> open;
        for (size_t c = 0; c < cells.size(); ++c)
            if (heights[c] < maxLayerCount) open.push_back(c);
        const size_t c =
            o.fill ? open[0] : open[RandomBelow(random, static_cast<std::uint32_t>(open.size()))];
        start.Set(heights[c]++, cells[c] / side, cells[c] % side, gem);
    }
    return start;
}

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
    if (gems == 0 || columns > side * side || columns * maxLayerCount < gems) {
        result.outcome = GenerateResult::Outcome::Refused;
        result.reason = std::to_string(columns) + " columns of " + std::to_string(maxLayerCount) +
                        " layers cannot hold the target's " + std::to_string(gems) + " gems";
        return result;
    }

    std::mt19937 random(o.seed);
    SolveOptions solveOptions;
    solveOptions.maxStates = o.maxStates;
    solveOptions.cancel = o.cancel;
    bool found = false;
    for (std::uint64_t attempt = 1; attempt <= o.tries && !Cancelled(o); ++attempt) {
        LevelArray3D start = target;
        if (o.walk > 0)
            RandomWalk(start, maxLayerCount, o.walk, random);
        else
            start = RandomStart(target, maxLayerCount, side, columns, o, random);
        const SolveResult r = SolveLevel(start, target, maxLayerCount, side, solveOptions);
        if (r.status != SolveStatus::Solved) continue;
        const int moves = static_cast<int>(r.moves.size());
        if (moves < static_cast<int>(o.minMoves) || moves > static_cast<int>(o.maxMoves)) continue;
        const int beyond = moves - MisplacedGems(start, target, maxLayerCount, side);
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
    result.outcome = found ? GenerateResult::Outcome::Found : GenerateResult::Outcome::NotFound;
    return result;
}
