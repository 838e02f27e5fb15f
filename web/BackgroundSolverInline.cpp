// The background solver of a page, which has one thread: Start searches at once, on the
// main thread, and its answer is delivered exactly as from the worker of the other
// builds, by a task at the start of the next frame, only for the latest request and
// only while the solver exists. The frame that starts a search waits for it (the
// searches the game starts are small; the editor's are bounded in positions).
// The header is the game's own (BackgroundSolver.h): the members for a worker go unused.
#include <utility>

#include "BackgroundSolver.h"
#include "eng/runtime.h"

BackgroundSolver::BackgroundSolver() = default;

BackgroundSolver::~BackgroundSolver() {
    shared_->alive = false;
}

void BackgroundSolver::Start(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount,
                             int side, SolveOptions options, Done done) {
    const uint64_t generation = shared_->latest.fetch_add(1) + 1;
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.BeginBackgroundWork();
    pending_ = true;
    cancel_ = false;
    options.cancel = &cancel_;
    working_ = true;
    SolveResult result = SolveLevel(start, target, maxLayerCount, side, options);
    working_ = false;
    runtime.Post([shared = shared_, this, generation, done = std::move(done), result = std::move(result)] {
        if (!shared->alive || shared->latest.load() != generation) return;
        pending_ = false;
        if (done) done(result);
    });
    runtime.EndBackgroundWork();
}

void BackgroundSolver::Cancel() {
    shared_->latest.fetch_add(1);
    pending_ = false;
}

void BackgroundSolver::WaitIdle() {}

bool BackgroundSolver::Searching() {
    return working_;
}

void BackgroundSolver::Work() {}
