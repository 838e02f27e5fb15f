#include "puzzle/LevelGenerator.h"

#include <algorithm>
#include <vector>

#include "ZorbelGame/Gameplay/MoveRules.h"
#include "puzzle/Players.h"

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

}  // namespace

std::optional<LevelArray3D> RandomStart(const LevelArray3D& target, int maxLayerCount, int side,
                                        const StartRecipe& recipe, std::mt19937& random) {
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
    for (int cell = 0; cell < side * side; ++cell) {
        const bool used = target.Get(0, cell / side, cell % side) != 0;
        targetColumns += used ? 1 : 0;
        if (used || !recipe.onTargetCells) cells.push_back(cell);
    }
    const int columns = recipe.columns == 0 || recipe.onTargetCells ? targetColumns : recipe.columns;
    if (gems.empty() || columns > static_cast<int>(cells.size()) ||
        columns * maxLayerCount < static_cast<int>(gems.size()))
        return std::nullopt;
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
            recipe.fill ? open[0] : open[RandomBelow(random, static_cast<std::uint32_t>(open.size()))];
        start.Set(heights[c]++, cells[c] / side, cells[c] % side, gem);
    }
    return start;
}

namespace {

// What a try is judged by, measured with the same seeds as the full measures, so that
// the figures of the try kept are the ones reported.
struct TryFigures {
    int par = 0;
    int overshoot = 0;  // median greedy - par
};

// The figures of a try that passes every rule but the trap, or nothing.
std::optional<TryFigures> Judge(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount,
                                int side, const GeneratorOptions& o) {
    const DifficultyOptions& m = o.measures;
    const SolveResult solved = SolveLevel(start, target, maxLayerCount, side, m.solve);
    if (solved.status != SolveStatus::Solved) return std::nullopt;
    const int par = static_cast<int>(solved.moves.size());
    if (par < o.minMoves || par > o.maxMoves || par == 0) return std::nullopt;
    const ColumnBoard board(start, target, maxLayerCount, side);
    const int cap = MoveCap(par);

    const auto tieGreedy = PlayGames(board, Player::RandomTieGreedy, m.runs, cap, m.seed);
    const auto atPar = std::count(tieGreedy.begin(), tieGreedy.end(), std::optional<int>(par));
    if (static_cast<double>(atPar) > o.maxLuck * m.runs) return std::nullopt;
    const std::optional<int> median = MedianResult(tieGreedy);
    if (!median) return std::nullopt;
    const double planning = static_cast<double>(*median - par) / par;
    if (planning < o.minPlanning || planning > o.maxPlanning) return std::nullopt;

    if (o.minGreedyGap > 0) {
        std::mt19937 unused(0);
        const PlayedGame greedy = PlayLevel(board, Player::Greedy, cap, unused);
        if (!greedy.finished || greedy.moves - par < o.minGreedyGap) return std::nullopt;
    }
    const auto sensible = PlayGames(board, Player::RandomSensible, m.runs, cap, m.seed + 1);
    const auto finished =
        std::count_if(sensible.begin(), sensible.end(), [](const auto& r) { return r.has_value(); });
    if (static_cast<double>(finished) < o.minFinished * m.runs) return std::nullopt;
    return TryFigures{par, *median - par};
}

}  // namespace

GeneratedStart GenerateStart(const LevelArray3D& target, int maxLayerCount, int side,
                             const GeneratorOptions& options, std::uint32_t seed) {
    GeneratedStart result;
    std::mt19937 random(seed);
    std::optional<TryFigures> best;
    for (int attempt = 1; attempt <= options.tries; ++attempt) {
        const std::optional<LevelArray3D> start =
            RandomStart(target, maxLayerCount, side, options.recipe, random);
        if (!start) {
            result.failure = "could be made: the cells cannot hold the target's gems";
            return result;
        }
        const std::optional<TryFigures> figures = Judge(*start, target, maxLayerCount, side, options);
        if (!figures) continue;
        const bool better = !best || figures->overshoot > best->overshoot ||
                            (figures->overshoot == best->overshoot && figures->par > best->par);
        if (!better) continue;
        // The trap's search is the dearest measure: only for a try that would win.
        if (options.wantTrap && FindTrap(ColumnBoard(*start, target, maxLayerCount, side), figures->par,
                                         options.measures) != TrapVerdict::Trap)
            continue;
        best = figures;
        result.start = *start;
        result.tryNumber = attempt;
    }
    if (!best) {
        result.failure = "passed the rules";
        return result;
    }
    result.measures = MeasureDifficulty(result.start, target, maxLayerCount, side, options.measures);
    result.ok = true;
    return result;
}
