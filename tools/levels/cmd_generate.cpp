// varnoth-levels generate FILE --seed S [options]: keeps the file's target grid and
// looks for a start grid that makes a good puzzle of it. Each try spreads the target's
// gems at random over a few columns (or walks away from the target by random legal
// moves, which keeps a tight board solvable) and solves the result; the try kept is the one
// whose shortest solution needs the most moves beyond one per misplaced gem (the moves
// that planning around the free space and the layer limit costs), then the longest
// solution, then the cheapest search. Prints the level in the canonical text.
#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "level_solving.h"

namespace {

struct Options {
    std::string file;
    std::uint64_t seed = 0;
    bool haveSeed = false;
    std::uint64_t tries = 50;
    std::uint64_t columns = 0;  // 0: as many as the target uses
    std::uint64_t minMoves = 1;
    std::uint64_t maxMoves = 1000;
    std::uint64_t maxStates = 200'000;
    bool onTargetCells = false;  // the start uses exactly the cells the target uses
    bool fill = false;           // each start column is filled to the layer limit before the next
    std::uint64_t walk = 0;      // > 0: the start is the target after this many random moves
};

const char* kGenerateUsage =
    "generate FILE --seed S [--tries N] [--columns K | --on-target-cells] [--fill] "
    "[--walk N] [--min-moves A] [--max-moves B] [--max-states N]";

// Reads the options; returns an empty string or what is wrong with them.
std::string ParseOptions(const CommandArgs& args, Options& o) {
    std::vector<std::string> files;
    const std::string problem = ParseArguments(args,
                                               {{"--seed", &o.seed, 0, 0xffffffffu, &o.haveSeed},
                                                {"--tries", &o.tries, 1, 100'000},
                                                {"--columns", &o.columns, 1, 100},
                                                {"--on-target-cells", nullptr, 0, 0, &o.onTargetCells},
                                                {"--fill", nullptr, 0, 0, &o.fill},
                                                {"--walk", &o.walk, 1, 10'000},
                                                {"--min-moves", &o.minMoves, 0, 1000},
                                                {"--max-moves", &o.maxMoves, 0, 1000},
                                                {"--max-states", &o.maxStates, 1, 4'000'000'000u}},
                                               files);
    if (!problem.empty()) return problem;
    if (files.size() != 1) return "give exactly one FILE";
    if (!o.haveSeed) return "give --seed S";
    o.file = files[0];
    return {};
}

void Shuffle(std::vector<int>& values, std::mt19937& random) {
    for (size_t i = values.size(); i > 1; --i)
        std::swap(values[i - 1], values[RandomBelow(random, static_cast<std::uint32_t>(i))]);
}

// The target's gems in a random order, over `columns` random cells (or over the
// target's own cells): each gem on a random one of them that still has room, or, to
// fill, each column to the layer limit before the next.
LevelArray3D RandomStart(const LevelInfo& level, int columns, const Options& o, std::mt19937& random) {
    std::vector<int> gems;
    for (const auto& layer : level.targetGrid.layers)
        for (const auto& row : layer)
            for (int v : row)
                if (v != 0) gems.push_back(v);
    std::vector<int> cells;
    for (int cell = 0; cell < level.sideSize * level.sideSize; ++cell) cells.push_back(cell);
    if (o.onTargetCells)
        std::erase_if(cells, [&](int cell) {
            return level.targetGrid.Get(0, cell / level.sideSize, cell % level.sideSize) == 0;
        });
    Shuffle(cells, random);
    Shuffle(gems, random);
    cells.resize(static_cast<size_t>(columns));
    std::vector<int> heights(cells.size(), 0);
    LevelArray3D start;
    start.Init(level.maxLayerCount, level.sideSize);
    for (int gem : gems) {
        std::vector<size_t> open;
        for (size_t c = 0; c < cells.size(); ++c)
            if (heights[c] < level.maxLayerCount) open.push_back(c);
        const size_t c =
            o.fill ? open[0] : open[RandomBelow(random, static_cast<std::uint32_t>(open.size()))];
        start.Set(heights[c]++, cells[c] / level.sideSize, cells[c] % level.sideSize, gem);
    }
    return start;
}

int RunGenerate(const CommandArgs& args) {
    Options o;
    const std::string problem = ParseOptions(args, o);
    if (!problem.empty()) return BadArguments("generate: " + problem);

    SolvableLevel loaded = LoadSolvableLevel(o.file);
    if (!loaded.ok) {
        std::fprintf(stderr, "%s: refused: %s\n", o.file.c_str(), loaded.reason.c_str());
        return kExitFailed;
    }
    LevelInfo& level = loaded.level;
    const int gems = CountGems(level.targetGrid);
    int targetColumns = 0;
    for (int x = 0; x < level.sideSize; ++x)
        for (int y = 0; y < level.sideSize; ++y) targetColumns += level.targetGrid.Get(0, x, y) != 0 ? 1 : 0;
    const int columns = o.columns == 0 || o.onTargetCells ? targetColumns : static_cast<int>(o.columns);
    if (gems == 0 || columns > level.sideSize * level.sideSize || columns * level.maxLayerCount < gems) {
        std::fprintf(stderr, "%s: refused: %d columns of %d layers cannot hold the target's %d gems\n",
                     o.file.c_str(), columns, level.maxLayerCount, gems);
        return kExitFailed;
    }

    std::mt19937 random(static_cast<std::uint32_t>(o.seed));
    SolveOptions solveOptions;
    solveOptions.maxStates = o.maxStates;
    bool found = false;
    LevelArray3D best;
    int bestBeyond = -1, bestMoves = 0, bestTry = 0;
    std::uint64_t bestExpanded = 0;
    for (std::uint64_t attempt = 1; attempt <= o.tries; ++attempt) {
        LevelArray3D start = level.targetGrid;
        if (o.walk > 0)
            RandomWalk(start, level.maxLayerCount, o.walk, random);
        else
            start = RandomStart(level, columns, o, random);
        const SolveResult r =
            SolveLevel(start, level.targetGrid, level.maxLayerCount, level.sideSize, solveOptions);
        if (r.status != SolveStatus::Solved) continue;
        const int moves = static_cast<int>(r.moves.size());
        if (moves < static_cast<int>(o.minMoves) || moves > static_cast<int>(o.maxMoves)) continue;
        const int beyond =
            moves - MisplacedGems(start, level.targetGrid, level.maxLayerCount, level.sideSize);
        const bool better = !found || beyond > bestBeyond || (beyond == bestBeyond && moves > bestMoves) ||
                            (beyond == bestBeyond && moves == bestMoves && r.expanded < bestExpanded);
        if (!better) continue;
        found = true;
        best = start;
        bestBeyond = beyond;
        bestMoves = moves;
        bestExpanded = r.expanded;
        bestTry = static_cast<int>(attempt);
    }
    if (!found) {
        std::fprintf(stderr, "%s: no try of %llu gave a solution of %llu to %llu moves within the budget\n",
                     o.file.c_str(), static_cast<unsigned long long>(o.tries),
                     static_cast<unsigned long long>(o.minMoves),
                     static_cast<unsigned long long>(o.maxMoves));
        return kExitFailed;
    }
    level.startGrid = best;
    const std::string text = level.ToText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fprintf(
        stderr, "%s: try %d: shortest solution %d moves, %d beyond one per misplaced gem, %llu expanded\n",
        o.file.c_str(), bestTry, bestMoves, bestBeyond, static_cast<unsigned long long>(bestExpanded));
    return kExitOk;
}

}  // namespace

extern const Command kGenerateCommand = {"generate", kGenerateUsage,
                                         "keep the file's target and search random start grids for the one "
                                         "that needs the most planning; print the "
                                         "level",
                                         RunGenerate};
