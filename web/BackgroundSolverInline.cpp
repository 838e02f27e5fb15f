// The background solver of a page, which has one thread: Start (and any other work)
// runs at once, on the main thread, and its answer is delivered exactly as from the worker of the other
// builds, by a task posted to the main thread, only for the latest request and only
// while the solver exists. The frame that starts a search waits for it (the searches the
// game starts are small; the editor's are bounded in positions).
// The header is the puzzle library's own (puzzle/BackgroundSolver.h): the members for a
// worker go unused.
#include <utility>

#include "puzzle/BackgroundSolver.h"

BackgroundSolver::BackgroundSolver(MainThread mainThread) : mainThread_(std::move(mainThread)) {}

BackgroundSolver::~BackgroundSolver() {
    shared_->alive = false;
    quit_ = true;
}

void BackgroundSolver::WorkBegins() const {
    if (mainThread_.workBegins) mainThread_.workBegins();
}

void BackgroundSolver::WorkEnds() const {
    if (mainThread_.workEnds) mainThread_.workEnds();
}

void BackgroundSolver::StartWork(Job work, std::function<void()> delivered) {
    const uint64_t generation = shared_->latest.fetch_add(1) + 1;
    WorkBegins();
    pending_ = true;
    cancel_ = false;
    working_ = true;
    if (work) work(cancel_);
    working_ = false;
    if (mainThread_.post) {
        mainThread_.post([shared = shared_, this, generation, delivered = std::move(delivered)] {
            if (!shared->alive || shared->latest.load() != generation) return;
            pending_ = false;
            if (delivered) delivered();
        });
    }
    WorkEnds();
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
