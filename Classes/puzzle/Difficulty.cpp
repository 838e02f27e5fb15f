#include "puzzle/Difficulty.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// The random sensible games draw from a stream of their own, so that changing the
// count of one player's games leaves the other's as they were.
constexpr std::uint32_t kSensibleSeedOffset = 1;

// The boards the quick look for a home-first solution may keep before the whole search
// takes over.
constexpr std::uint64_t kQuickBoards = 100'000;

constexpr double kNotMeasured = std::numeric_limits<double>::quiet_NaN();

double Share(int count, int of) {
    return of > 0 ? static_cast<double>(count) / of : 0.0;
}

int LowerBound(const ColumnBoard& board) {
    return SolverLowerBound(board.Grid(), board.TargetGrid(), board.MaxLayerCount(), board.Side());
}

ColumnStep ColumnStepOf(const Move& m, int side) {
    return {m.from.x * side + m.from.y, m.to.x * side + m.to.y};
}

// A board up to interchangeable columns: the sorted values of its columns, those with
// neither gems nor target left out (the count of cells is fixed, so they are implied).
std::string CanonicalKey(const ColumnBoard& board) {
    std::vector<std::uint64_t> keys;
    for (std::uint64_t key : board.Columns())
        if (key != 0) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return {reinterpret_cast<const char*>(keys.data()), keys.size() * sizeof(std::uint64_t)};
}

ColumnBoard FromCanonicalKey(const std::string& key, const ColumnBoard& like) {
    std::vector<std::uint64_t> columns(static_cast<size_t>(like.Cells()), 0);
    std::memcpy(columns.data(), key.data(), key.size());
    return ColumnBoard(std::move(columns), like.MaxLayerCount(), like.Side());
}

// Distances to the target (the length of a shortest solution), asked of the solver and
// kept: every board on a solution it returns is kept with its distance too, so the
// boards along a shortest way are known before they are reached. The solver's work is
// counted in the boards it expands; past `maxBoards` nothing more is searched.
class DistanceCache {
public:
    DistanceCache(const SolveOptions& solve, std::uint64_t maxBoards)
        : solve_(solve), maxBoards_(maxBoards) {}

    // Nothing when the budget (or the solver's own) ran out.
    std::optional<int> Distance(const ColumnBoard& board) {
        std::string key = CanonicalKey(board);
        if (const auto known = distance_.find(key); known != distance_.end()) return known->second;
        const std::optional<std::vector<ColumnStep>> solution = Solution(board);
        if (!solution) return std::nullopt;
        return static_cast<int>(solution->size());
    }

    // A shortest solution from `board`, in its own cells, always from the solver.
    std::optional<std::vector<ColumnStep>> Solution(const ColumnBoard& board) {
        if (expanded_ >= maxBoards_) {
            outOfBudget_ = true;
            return std::nullopt;
        }
        const SolveResult r =
            SolveLevel(board.Grid(), board.TargetGrid(), board.MaxLayerCount(), board.Side(), solve_);
        expanded_ += r.expanded;
        if (r.status != SolveStatus::Solved) {
            outOfBudget_ = true;
            return std::nullopt;
        }
        Learn(board, r.moves);
        std::vector<ColumnStep> moves;
        for (const Move& m : r.moves) moves.push_back(ColumnStepOf(m, board.Side()));
        return moves;
    }

    // Keeps the distances along `solution`, a shortest solution from `board`.
    void Learn(ColumnBoard board, const std::vector<Move>& solution) {
        int left = static_cast<int>(solution.size());
        distance_.try_emplace(CanonicalKey(board), left);
        for (const Move& m : solution) {
            board.Make(ColumnStepOf(m, board.Side()));
            distance_.try_emplace(CanonicalKey(board), --left);
        }
    }

    // Whether a board after one move, from a board `left` + 1 moves from the target,
    // is `left` moves from it: on a shortest solution. The solver's lower bound settles
    // most boards that are not without a search.
    std::optional<bool> KeepsToShortest(const ColumnBoard& next, int left) {
        const std::string key = CanonicalKey(next);
        if (const auto known = distance_.find(key); known != distance_.end()) return known->second == left;
        if (LowerBound(next) > left) return false;
        const std::optional<int> distance = Distance(next);
        if (!distance) return std::nullopt;
        return *distance == left;
    }

    bool OutOfBudget() const { return outOfBudget_; }

private:
    SolveOptions solve_;
    std::uint64_t maxBoards_;
    std::uint64_t expanded_ = 0;
    bool outOfBudget_ = false;
    std::unordered_map<std::string, int> distance_;
};

// The moves of home-first play: a move home when one is on offer, else `others`.
template <typename Others>
std::vector<ColumnStep> HomeFirstMoves(const ColumnBoard& board, Others others) {
    std::vector<ColumnStep> moves = HomeChoices(board);
    if (!moves.empty()) return moves;
    for (const ColumnStep& move : LegalChoices(board))
        if (others(move)) moves.push_back(move);
    return moves;
}

// A quick look for a home-first solution of at most `par` moves: A* with the solver's
// lower bound over home-first play in which a gem that cannot go home leaves only a
// column with a misplaced top and lands only where it covers no slot still to be
// filled, and only on an empty cell with an empty target while such cells are at least
// as many as the gems (the solver's own rule for parking). What it finds is a
// home-first solution; what it misses may still exist. Nothing when it saw `maxBoards`
// boards first.
std::optional<bool> FindHomeFirstQuickly(const ColumnBoard& start, int par, std::uint64_t maxBoards) {
    struct Entry {
        int f;
        int g;
        std::string key;
        // The queue's top is the least f, and of those the deepest.
        bool operator<(const Entry& other) const { return f != other.f ? f > other.f : g < other.g; }
    };
    std::unordered_map<std::string, int> best;
    std::priority_queue<Entry> open;
    std::string key = CanonicalKey(start);
    best.emplace(key, 0);
    open.push({LowerBound(start), 0, std::move(key)});
    while (!open.empty()) {
        Entry entry = open.top();
        open.pop();
        if (entry.f > par) return false;
        if (best[entry.key] < entry.g) continue;  // reached again by a shorter way since
        const ColumnBoard board = FromCanonicalKey(entry.key, start);
        if (board.IsSolved()) return true;
        int gems = 0;
        int emptyCells = 0;
        for (int c = 0; c < board.Cells(); ++c) {
            gems += board.Height(c);
            emptyCells += board.ColumnKey(c) == 0 ? 1 : 0;
        }
        const bool onEmptyCells = emptyCells >= gems;
        const auto moves = HomeFirstMoves(board, [&](const ColumnStep& m) {
            return !board.IsClean(m.from) &&
                   (onEmptyCells ? board.ColumnKey(m.to) == 0 : board.CanParkOn(m.to));
        });
        for (const ColumnStep& move : moves) {
            ColumnBoard next = board;
            next.Make(move);
            std::string nextKey = CanonicalKey(next);
            const int g = entry.g + 1;
            auto [seen, fresh] = best.try_emplace(nextKey, g);
            if (!fresh) {
                if (seen->second <= g) continue;
                seen->second = g;
            }
            if (best.size() > maxBoards) return std::nullopt;
            const int f = g + LowerBound(next);
            if (f <= par) open.push({f, g, std::move(nextKey)});
        }
    }
    return false;
}

// Whether the shortest solution `path` from `board` can be made home-first by moving
// moves home earlier, without making it longer. Where a move home is on offer and the
// solution makes another, a gem that goes home later can go home now: if the gem on
// top of column A next leaves A straight for the slot of column B that it could fill
// now, and nothing comes to or leaves B before, then taking it there first and leaving
// the rest as it was is a solution of the same length (what was put on that gem in
// the meantime lands one lower on A, which only leaves more room).
bool MakeHomeFirst(ColumnBoard board, std::vector<ColumnStep> path) {
    for (size_t i = 0; i < path.size(); ++i) {
        if (!board.IsHome(path[i]) && !HomeChoices(board).empty()) {
            bool moved = false;
            for (int a = 0; a < board.Cells() && !moved; ++a) {
                for (int b = 0; b < board.Cells() && !moved; ++b) {
                    if (!board.IsHome({a, b})) continue;
                    // Find where the gem on top of A leaves it; B must be left alone till then.
                    int heightA = board.Height(a);
                    for (size_t j = i; j < path.size(); ++j) {
                        const ColumnStep& m = path[j];
                        if (m.from == a && heightA == board.Height(a)) {
                            if (m.to == b) {
                                path.erase(path.begin() + static_cast<std::ptrdiff_t>(j));
                                path.insert(path.begin() + static_cast<std::ptrdiff_t>(i), ColumnStep{a, b});
                                moved = true;
                            }
                            break;
                        }
                        if (m.from == b || m.to == b) break;
                        if (m.from == a) --heightA;
                        if (m.to == a) ++heightA;
                    }
                }
            }
            if (!moved) return false;
        }
        board.Make(path[i]);
    }
    return board.IsSolved();
}

// The whole search for a home-first shortest solution: depth first along moves that
// keep to a shortest solution, known ones first; boards from which no home-first way
// of the right length exists are remembered. At each board the solver's own solution
// is tried first, made home-first if it can be.
class HomeFirstWalk {
public:
    explicit HomeFirstWalk(DistanceCache& distances) : distances_(distances) {}

    // Nothing when the distances' budget ran out.
    std::optional<bool> Run(const ColumnBoard& start, int par) {
        const bool found = Walk(start, par, {});
        if (distances_.OutOfBudget()) return std::nullopt;
        return found;
    }

private:
    // `known`: a shortest solution from `board`, when one is at hand.
    bool Walk(const ColumnBoard& board, int left, std::vector<ColumnStep> known) {
        if (board.IsSolved()) return true;
        if (known.empty()) {
            std::optional<std::vector<ColumnStep>> solution = distances_.Solution(board);
            if (!solution) return false;
            known = std::move(*solution);
        }
        if (MakeHomeFirst(board, known)) return true;
        std::vector<ColumnStep> moves = HomeFirstMoves(board, [](const ColumnStep&) { return true; });
        // The known solution's own next move first, when home-first play allows it: the
        // rest of that solution comes with it.
        const auto first = std::find_if(moves.begin(), moves.end(), [&](const ColumnStep& m) {
            ColumnBoard a = board, b = board;
            a.Make(m);
            b.Make(known[0]);
            return CanonicalKey(a) == CanonicalKey(b);
        });
        const bool followKnown = first != moves.end();
        if (followKnown) {
            *first = known[0];
            std::rotate(moves.begin(), first, first + 1);
        }
        for (size_t i = 0; i < moves.size(); ++i) {
            ColumnBoard next = board;
            next.Make(moves[i]);
            const std::string key = CanonicalKey(next);
            if (dead_.count(key) != 0) continue;
            std::vector<ColumnStep> rest;
            if (i == 0 && followKnown) {
                rest.assign(known.begin() + 1, known.end());
            } else {
                const std::optional<bool> keeps = distances_.KeepsToShortest(next, left - 1);
                if (!keeps) return false;
                if (!*keeps) continue;
            }
            if (Walk(next, left - 1, std::move(rest))) return true;
            if (distances_.OutOfBudget()) return false;
            dead_.insert(key);
        }
        return false;
    }

    DistanceCache& distances_;
    std::unordered_set<std::string> dead_;
};

TrapVerdict FindTrapWith(const ColumnBoard& board, int par, std::uint64_t maxBoards,
                         DistanceCache& distances) {
    const std::optional<bool> quick = FindHomeFirstQuickly(board, par, std::min(maxBoards, kQuickBoards));
    if (quick && *quick) return TrapVerdict::None;
    const std::optional<bool> found = HomeFirstWalk(distances).Run(board, par);
    if (!found) return TrapVerdict::Unknown;
    return *found ? TrapVerdict::None : TrapVerdict::Trap;
}

// The share of sensible moves that keep to a shortest solution, at every position of
// the shortest solution that takes the first such sensible move in board order at each
// step (the first legal move that keeps to one where no sensible move does): a way that
// does not depend on which shortest solution the solver happens to give. NaN when a
// search ran out of its budget.
double OptimalShare(ColumnBoard board, int par, DistanceCache& distances) {
    int offered = 0;
    int optimal = 0;
    std::optional<ColumnStep> last;
    for (int left = par - 1; left >= 0; --left) {
        std::optional<ColumnStep> step;
        for (const ColumnStep& move : SensibleChoices(board, last)) {
            ColumnBoard next = board;
            next.Make(move);
            ++offered;
            const std::optional<bool> keeps = distances.KeepsToShortest(next, left);
            if (!keeps) return kNotMeasured;
            if (!*keeps) continue;
            ++optimal;
            if (!step) step = move;
        }
        for (const ColumnStep& move : LegalChoices(board)) {
            if (step) break;
            ColumnBoard next = board;
            next.Make(move);
            const std::optional<bool> keeps = distances.KeepsToShortest(next, left);
            if (!keeps) return kNotMeasured;
            if (*keeps) step = move;
        }
        if (!step) return kNotMeasured;  // cannot be: some move keeps to a shortest solution
        board.Make(*step);
        last = step;
    }
    return Share(optimal, offered);
}

}  // namespace

const char* TrapVerdictName(TrapVerdict verdict) {
    switch (verdict) {
        case TrapVerdict::NotMeasured:
            return "-";
        case TrapVerdict::None:
            return "no";
        case TrapVerdict::Trap:
            return "yes";
        case TrapVerdict::Unknown:
            return "unknown";
    }
    return "-";
}

int MoveCap(int par) {
    return kMovesPerPar * std::max(1, par);
}

std::vector<std::optional<int>> PlayGames(const ColumnBoard& board, Player player, int runs, int maxMoves,
                                          std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::optional<int>> results;
    for (int run = 0; run < runs; ++run) {
        const PlayedGame game = PlayLevel(board, player, maxMoves, random);
        results.push_back(game.finished ? std::optional<int>(game.moves) : std::nullopt);
    }
    return results;
}

std::optional<int> MedianResult(const std::vector<std::optional<int>>& results) {
    if (results.empty()) return std::nullopt;
    // Unfinished games sort after every finished one.
    constexpr int kUnfinished = std::numeric_limits<int>::max();
    std::vector<int> moves;
    for (const auto& result : results) moves.push_back(result.value_or(kUnfinished));
    std::sort(moves.begin(), moves.end());
    const int middle = moves[(moves.size() - 1) / 2];
    return middle == kUnfinished ? std::nullopt : std::optional<int>(middle);
}

std::optional<int> MedianGreedy(const ColumnBoard& board, int par, const DifficultyOptions& options) {
    return MedianResult(PlayGames(board, Player::RandomTieGreedy, options.runs, MoveCap(par), options.seed));
}

TrapVerdict FindTrap(const ColumnBoard& board, int par, const DifficultyOptions& options) {
    DistanceCache distances(options.solve, options.trapStates);
    return FindTrapWith(board, par, options.trapStates, distances);
}

Difficulty MeasureDifficulty(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount,
                             int side, const DifficultyOptions& options) {
    Difficulty d;
    d.solution = SolveLevel(start, target, maxLayerCount, side, options.solve);
    if (d.solution.status != SolveStatus::Solved) return d;
    d.par = static_cast<int>(d.solution.moves.size());
    const ColumnBoard board(start, target, maxLayerCount, side);
    const int cap = MoveCap(d.par);

    std::mt19937 unused(0);
    const PlayedGame greedy = PlayLevel(board, Player::Greedy, cap, unused);
    if (greedy.finished) d.greedy = greedy.moves;

    const auto tieGreedy = PlayGames(board, Player::RandomTieGreedy, options.runs, cap, options.seed);
    d.luck =
        Share(static_cast<int>(std::count(tieGreedy.begin(), tieGreedy.end(), std::optional<int>(d.par))),
              options.runs);
    d.medianGreedy = MedianResult(tieGreedy);
    if (d.par == 0)
        d.planning = 0.0;
    else
        d.planning = d.medianGreedy ? static_cast<double>(*d.medianGreedy - d.par) / d.par : kNotMeasured;

    d.stars = StarLimitsFor(d.par, d.medianGreedy);
    d.greedyStars = d.greedy ? StarsForWin(*d.greedy, d.stars, false) : 0;
    const auto sensible =
        PlayGames(board, Player::RandomSensible, options.runs, cap, options.seed + kSensibleSeedOffset);
    int finished = 0;
    int twoStars = 0;
    for (const auto& result : sensible) {
        if (!result) continue;
        ++finished;
        if (StarsForWin(*result, d.stars, false) >= 2) ++twoStars;
    }
    d.randomFinished = Share(finished, options.runs);
    d.randomTwoStars = Share(twoStars, options.runs);

    // One store of distances serves both searches: most boards either asks about lie
    // on a solution the other has already had from the solver.
    DistanceCache distances(options.solve, options.trapStates);
    distances.Learn(board, d.solution.moves);
    d.optimalShare = options.optimalShare ? OptimalShare(board, d.par, distances) : kNotMeasured;
    if (options.trap) d.trap = FindTrapWith(board, d.par, options.trapStates, distances);
    return d;
}
