/*
 * Looks for a good start grid by trial: each random start goes through Judge, which stops at the
 * first rule the start breaks, and GenerateStart keeps the best of those that pass and measures it
 * in full at the end. One generator, seeded once, runs through the starts of all tries, while the
 * games inside a try are seeded from the options, so a try's games do not depend on the tries
 * before it.
 */
#include "puzzle/LevelGenerator.h"

#include <algorithm>
#include <vector>

#include "ZorbelGame/Gameplay/MoveRules.h"
#include "puzzle/Players.h"
#include "puzzle/StartMaker.h"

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
    // A par of 0 is refused even when minMoves allows it, because planning below divides by par.
    if (par < o.minMoves || par > o.maxMoves || par == 0) return std::nullopt;
    const ColumnBoard board(start, target, maxLayerCount, side);
    const int cap = MoveCap(par);

    const auto tieGreedy = PlayGames(board, Player::RandomTieGreedy, m.runs, cap, m.seed);
    // An unfinished game is an empty optional and never equals par, so only games that finished in
    // exactly par moves count.
    const auto atPar = std::count(tieGreedy.begin(), tieGreedy.end(), std::optional<int>(par));
    // With 201 runs and a maxLuck of 0.01 the bound is 2.01: two games at par pass, three do not.
    if (static_cast<double>(atPar) > o.maxLuck * m.runs) return std::nullopt;
    const std::optional<int> median = MedianResult(tieGreedy);
    if (!median) return std::nullopt;
    // A par of 10 with a median of 14 gives 0.4.
    const double planning = static_cast<double>(*median - par) / par;
    if (planning < o.minPlanning || planning > o.maxPlanning) return std::nullopt;

    if (o.minGreedyGap > 0) {
        std::mt19937 unused(0);
        const PlayedGame greedy = PlayLevel(board, Player::Greedy, cap, unused);
        if (!greedy.finished || greedy.moves - par < o.minGreedyGap) return std::nullopt;
    }
    // The seed one higher gives these games a random sequence of their own, apart from the greedy
    // games above.
    const auto sensible = PlayGames(board, Player::RandomSensible, m.runs, cap, m.seed + 1);
    const auto finished =
        std::count_if(sensible.begin(), sensible.end(), [](const auto& r) { return r.has_value(); });
    // With 201 runs and a minFinished of 0.95 the bound is 190.95, so at least 191 games must
    // finish.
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
        // Both comparisons are strict, so a full tie keeps the earlier try.
        const bool better = !best || figures->overshoot > best->overshoot ||
                            (figures->overshoot == best->overshoot && figures->par > best->par);
        if (!better) continue;
        // The trap's search is the dearest measure: only for a try that would win.
        if (options.wantTrap && FindTrap(ColumnBoard(*start, target, maxLayerCount, side), figures->par,
                                         options.measures) != TrapVerdict::Trap)
            continue;
        // Set only after the trap test, so a try without a trap does not raise the bar for later
        // ones.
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
