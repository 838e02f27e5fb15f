/*
 * Runs one job at a time on a worker thread and hands its outcome to the main thread through a
 * posted task. StartWork leaves a request in the single slot next_, and Work takes it out, runs it
 * and posts the delivery. The mutex guards the slot and the quit_ and working_ flags. A generation
 * number in shared_ decides whether an answer still counts, while cancel_ merely makes a
 * superseded job stop sooner.
 */
#include "puzzle/BackgroundSolver.h"

#include <utility>

// worker_ is the class's last member, so the thread starts only once the mutex, the conditions and
// the flags it uses exist.
BackgroundSolver::BackgroundSolver(MainThread mainThread)
    : mainThread_(std::move(mainThread)), worker_([this] { Work(); }) {}

void BackgroundSolver::WorkBegins() const {
    if (mainThread_.workBegins) mainThread_.workBegins();
}

void BackgroundSolver::WorkEnds() const {
    if (mainThread_.workEnds) mainThread_.workEnds();
}

BackgroundSolver::~BackgroundSolver() {
    shared_->alive = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        if (next_) WorkEnds();  // never picked up
        next_.reset();
        cancel_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void BackgroundSolver::Start(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount,
                             int side, SolveOptions options, Done done) {
    auto result = std::make_shared<SolveResult>();
    StartWork(
        [result, start, target, maxLayerCount, side, options](const std::atomic<bool>& cancel) mutable {
            options.cancel = &cancel;
            *result = SolveLevel(start, target, maxLayerCount, side, options);
        },
        [result, done = std::move(done)] {
            if (done) done(*result);
        });
}

void BackgroundSolver::StartWork(Job work, std::function<void()> delivered) {
    Request request;
    request.generation = shared_->latest.fetch_add(1) + 1;
    request.work = std::move(work);
    request.delivered = std::move(delivered);
    // Counted before the request becomes visible, or the worker could count it off before it was
    // counted on.
    WorkBegins();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (next_) WorkEnds();  // superseded before the worker took it
        next_ = std::move(request);
        cancel_ = true;  // the search that runs now, if any, is superseded
    }
    pending_ = true;
    wake_.notify_one();
}

void BackgroundSolver::Cancel() {
    shared_->latest.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (next_) WorkEnds();
        next_.reset();
        cancel_ = true;
    }
    pending_ = false;
}

void BackgroundSolver::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !working_ && !next_; });
}

bool BackgroundSolver::Searching() {
    std::lock_guard<std::mutex> lock(mutex_);
    return working_;
}

void BackgroundSolver::Work() {
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || next_.has_value(); });
            if (quit_) return;
            request = std::move(*next_);
            next_.reset();
            working_ = true;
            // Cleared under the same lock that takes the request, so a cancel meant for the
            // previous job cannot stop this one, and a later one is not lost.
            cancel_ = false;
        }
        if (request.work) request.work(cancel_);
        // Only the newest request's answer reaches the main thread, and only while the
        // solver that asked still exists there.
        if (shared_->latest.load() == request.generation) {
            if (mainThread_.post)
                mainThread_.post([shared = shared_, this, generation = request.generation,
                                  delivered = std::move(request.delivered)] {
                    // Tested again because a Start or Cancel may have come between posting and
                    // running. alive goes first: once it is false, `this` may dangle and pending_
                    // must not be touched.
                    if (!shared->alive || shared->latest.load() != generation) return;
                    pending_ = false;
                    if (delivered) delivered();
                });
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            working_ = false;
            // Its answer, if any, is posted; counted off before WaitIdle can return.
            WorkEnds();
        }
        idle_.notify_all();
    }
}
