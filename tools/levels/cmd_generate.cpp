// varnoth-levels generate FILE --seed S [options]: keeps the file's target grid and
// looks for a start grid that asks for planning (LevelGenerator.h): each try spreads the
// target's gems at random over a few columns (or walks away from the target by random
// legal moves, which keeps a tight board solvable); tries whose greedy players are
// lucky or whose random sensible players get lost are refused, and of the rest the one
// whose median greedy game overshoots par the most is kept. Prints the level in the
// canonical text, and its measures on standard error.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "level_solving.h"
#include "puzzle/LevelGenerator.h"

namespace {

// Turns a level file into a new puzzle with the same target: the arguments are parsed into one
// options record, the level is loaded, GenerateStart searches for a start grid, and the result
// replaces the loaded one. Bad arguments, a refused file and a search without a result each end
// the run before anything reaches standard output. Standard output carries just the level, so it
// can be redirected into a file, while errors and measures go to standard error. This usage text
// serves both the help output and the command entry at the end.
const char* kGenerateUsage =
    "generate FILE --seed S [--tries N] [--columns K | --on-target-cells] [--fill] [--walk N] "
    "[--min-moves A] [--max-moves B] [--trap] [--min-gap G] [--min-planning X] [--max-planning X] "
    "[--runs N] [--max-states N]";

// A decimal number from 0 to 100 such as "0.25"; false for anything else.
bool ParseDecimal(const std::string& text, double& value) {
    if (text.empty() || text.size() > 12) return false;
    // strtod also accepts signs, exponents, hex, "inf" and "nan"; allowing only digits and dots
    // keeps those out, so no negative value can get past this loop.
    for (char c : text)
        if ((c < '0' || c > '9') && c != '.') return false;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // The end check catches what the loop lets through: "1.2.3" stops at the second dot, and "."
    // converts nothing. On failure the caller's value stays untouched.
    if (end != text.c_str() + text.size() || !std::isfinite(parsed) || parsed > 100.0) return false;
    value = parsed;
    return true;
}

// The seed is held in 64 bits like the other parsed numbers, but its option range ends at
// 0xffffffff, so the later cast to 32 bits loses nothing.
struct Options {
    std::string file;
    std::uint64_t seed = 0;
    GeneratorOptions generator;
};

// Reads the options; returns an empty string or what is wrong with them.
std::string ParseOptions(const CommandArgs& args, Options& o) {
    std::vector<std::string> files;
    bool haveSeed = false;
    // Defaults for options left out. These are 64-bit because the parser writes through pointers
    // to them; they are narrowed to the generator's int fields below, which the range limits in
    // the table make lossless. Zero for columns and walk lies below their option minimum of 1, so
    // it stands for "not given".
    std::uint64_t tries = 50, columns = 0, walk = 0, minMoves = 1, maxMoves = 1000, minGap = 0, runs = 201;
    std::string minPlanning, maxPlanning;
    GeneratorOptions& g = o.generator;
    const std::string problem =
        ParseArguments(args,
                       {{"--seed", &o.seed, 0, 0xffffffffu, &haveSeed},
                        {"--tries", &tries, 1, 100'000},
                        {"--columns", &columns, 1, 100},
                        {"--on-target-cells", nullptr, 0, 0, &g.recipe.onTargetCells},
                        {"--fill", nullptr, 0, 0, &g.recipe.fill},
                        {"--walk", &walk, 1, 10'000},
                        {"--min-moves", &minMoves, 0, 1000},
                        {"--max-moves", &maxMoves, 0, 1000},
                        {"--trap", nullptr, 0, 0, &g.wantTrap},
                        {"--min-gap", &minGap, 0, 1000},
                        {"--min-planning", nullptr, 0, 0, nullptr, &minPlanning},
                        {"--max-planning", nullptr, 0, 0, nullptr, &maxPlanning},
                        {"--runs", &runs, 1, 100'000},
                        {"--max-states", &g.measures.solve.maxStates, 1, 4'000'000'000u}},
                       files);
    if (!problem.empty()) return problem;
    if (files.size() != 1) return "give exactly one FILE";
    if (!haveSeed) return "give --seed S";
    struct Decimal {
        const std::string* text;
        double* value;
        const char* name;
    };
    for (const Decimal& d : {Decimal{&minPlanning, &g.minPlanning, "--min-planning"},
                             Decimal{&maxPlanning, &g.maxPlanning, "--max-planning"}}) {
        // An empty text means the option was not given, so the generator's own default bound stays
        // in place.
        if (!d.text->empty() && !ParseDecimal(*d.text, *d.value))
            return std::string(d.name) + " needs a decimal number from 0 to 100";
    }
    o.file = files[0];
    g.tries = static_cast<int>(tries);
    g.recipe.columns = static_cast<int>(columns);
    g.recipe.walk = walk;
    g.minMoves = static_cast<int>(minMoves);
    g.maxMoves = static_cast<int>(maxMoves);
    g.minGreedyGap = static_cast<int>(minGap);
    g.measures.runs = static_cast<int>(runs);
    return {};
}

int RunGenerate(const CommandArgs& args) {
    // Looked for before parsing, so help works without a FILE or a seed.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::printf("usage: varnoth-levels %s\n\n", kGenerateUsage);
        std::printf(
            "Keeps the file's target and tries --tries random start grids (default 50) from the\n"
            "seed: the target's gems dealt over as many random cells as the target uses (--columns K\n"
            "other cells, --on-target-cells the target's own, --fill each to the top before the next)\n"
            "or the target after --walk N random moves. A try is refused when its shortest solution\n"
            "is outside --min-moves..--max-moves, its random-tie greedy games reach par more than 1%%\n"
            "of the time (luck), fewer than 95%% of its random sensible games finish (done), it has\n"
            "no trap (with --trap), its greedy gap is below --min-gap or its relative planning is\n"
            "outside --min-planning..--max-planning. Of the others, the one whose median greedy game\n"
            "is the most moves over par is kept (then the longer par, then the earlier try). Prints\n"
            "the level; its measures go to standard error. --runs N: games of each random player.\n\n");
        // fputs prints the text as it stands, whereas the printf text above has to double its
        // percent signs.
        std::fputs(kMeasuresHelp, stdout);
        return kExitOk;
    }
    Options o;
    const std::string problem = ParseOptions(args, o);
    if (!problem.empty()) return BadArguments("generate: " + problem);

    SolvableLevel loaded = LoadSolvableLevel(o.file);
    if (!loaded.ok) {
        std::fprintf(stderr, "%s: refused: %s\n", o.file.c_str(), loaded.reason.c_str());
        return kExitFailed;
    }
    LevelInfo& level = loaded.level;
    const GeneratedStart made = GenerateStart(level.targetGrid, level.maxLayerCount, level.sideSize,
                                              o.generator, static_cast<std::uint32_t>(o.seed));
    if (!made.ok) {
        std::fprintf(stderr, "%s: no try of %d %s (solutions of %d to %d moves%s)\n", o.file.c_str(),
                     o.generator.tries, made.failure.c_str(), o.generator.minMoves, o.generator.maxMoves,
                     o.generator.wantTrap ? ", with a trap" : "");
        return kExitFailed;
    }
    // Only the start grid is replaced; level refers into loaded, so everything else is written out
    // as it was read.
    level.startGrid = made.start;
    const std::string text = level.ToText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    const Difficulty& d = made.measures;
    // Shares are fractions scaled for display, so 0.25 prints as 25.0%. A greedy result that is
    // absent prints as "-". The temporary strings behind c_str() live until the whole call ends,
    // so the pointers stay valid.
    std::fprintf(stderr,
                 "%s: try %d: shortest solution %d moves; greedy %s, median greedy %s (planning %.2f), luck "
                 "%.1f%%, optimal share %.1f%%, random sensible: 2 stars %.1f%%, finished %.1f%%; trap %s; "
                 "two stars up to %d moves\n",
                 o.file.c_str(), made.tryNumber, d.par, d.greedy ? std::to_string(*d.greedy).c_str() : "-",
                 d.medianGreedy ? std::to_string(*d.medianGreedy).c_str() : "-", d.planning, 100.0 * d.luck,
                 100.0 * d.optimalShare, 100.0 * d.randomTwoStars, 100.0 * d.randomFinished,
                 TrapVerdictName(d.trap), d.stars.two);
    return kExitOk;
}

}  // namespace

// A const at namespace scope is local to its file by default; extern lets other files link to it.
// The description holds bare percent signs, so print it as data, not as a format string.
extern const Command kGenerateCommand = {
    "generate", kGenerateUsage,
    "keep the file's target and try random start grids: refuse those whose random-tie greedy games reach "
    "par more than 1% of the time, whose random sensible games finish less than 95% of the time or (with "
    "--trap) that have no trap, or outside the --min-*/--max-* bounds; keep the one whose median greedy game "
    "is the most moves over par; print the level and report its measures",
    RunGenerate};
