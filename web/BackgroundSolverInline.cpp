// The background solver of a page, which has one thread: Start searches at once, on the
// main thread, and its answer is delivered exactly as from the worker of the other
// builds, by a task posted to the main thread, only for the latest request and only
// while the solver exists. The frame that starts a search waits for it (the searches the
// game starts are small; the editor's are bounded in positions, and a generated start
// waits for all of its tries). Other jobs (StartJob) run the same way.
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

void BackgroundSolver::StartJob(Job job) {
    const uint64_t generation = shared_->latest.fetch_add(1) + 1;
    WorkBegins();
    pending_ = true;
    cancel_ = false;
    working_ = true;
    std::function<void()> answer = job ? job(cancel_) : std::function<void()>();
    working_ = false;
    if (mainThread_.post) {
        mainThread_.post([shared = shared_, this, generation, answer = std::move(answer)] {
            if (!shared->alive || shared->latest.load() != generation) return;
            pending_ = false;
            if (answer) answer();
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
