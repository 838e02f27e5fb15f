// One solver search at a time on a worker thread, its answer handed to the main thread,
// so that a frame never waits on a search (the game's par and hints, the level editor's
// live answer). A search may be any work that heeds the cancel flag (the par with the
// level's star limits, the daily level, the editor's generated starts): StartWork, under
// the same rules. How an answer reaches the main thread is handed in (MainThread): the
// game hands the engine's task queue, which runs the answer at the start of a frame; a
// test hands a list of its own.
//
// Start() copies the grids and returns at once. A later Start() or Cancel() supersedes
// the search before it: that search is told to stop and its answer is never delivered.
// The answer of the latest request is delivered exactly once, by a task posted to the
// main thread; it is dropped when the solver has been destroyed by the time the task
// runs. The destructor cancels and waits for the worker, which notices within a few
// milliseconds. Every request counts as work under way (MainThread's workBegins and
// workEnds) from Start() until the worker is done with it, so that a scripted run can
// wait for the answer. Depends on the solver and LevelArray3D only. Start, Cancel and the
// destructor belong to the main thread. In a browser the search runs in a Web Worker
// instead of a thread (web/BackgroundSolverWorker.cpp), with the same promises.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "ZorbelGame/LuaLoader/LevelArray3D.h"
#include "puzzle/Solver.h"

class BackgroundSolver {
public:
    using Done = std::function<void(const SolveResult&)>;

    // The main thread, as the solver reaches it.
    struct MainThread {
        // Hands `task` to the main thread, which runs it later, never inside this call.
        // Called on the worker thread.
        std::function<void(std::function<void()> task)> post;
        // Count work under way; called on either thread; either may be empty.
        std::function<void()> workBegins;
        std::function<void()> workEnds;
    };

    explicit BackgroundSolver(MainThread mainThread);
    ~BackgroundSolver();
    BackgroundSolver(const BackgroundSolver&) = delete;
    BackgroundSolver& operator=(const BackgroundSolver&) = delete;

    // Searches a shortest way from `start` to `target` within the budget of `options`
    // (its cancel flag is the solver's own and is replaced); `done` runs on the main
    // thread with the answer.
    void Start(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount, int side,
               SolveOptions options, Done done);
    // Runs `work` on the worker (it should return soon once `cancel` is set), then
    // `delivered` on the main thread: what work leaves for it is its own to share, since
    // the delivery happens after the work in every thread's eyes. A page cannot send code
    // to a Web Worker: there the work runs at once, as the frame waits (the searches go to
    // a worker).
    using Job = std::function<void(const std::atomic<bool>& cancel)>;
    void StartWork(Job work, std::function<void()> delivered);
    // Stops the current search; nothing is delivered for it.
    void Cancel();
    // True from Start() until its answer has been delivered or it was superseded.
    bool Busy() const { return pending_; }

    // For tests and tools: blocks until the worker has nothing left to do. The answer is
    // then posted but runs only with the next frame's tasks.
    void WaitIdle();
    // For tests: true while the worker is inside a search.
    bool Searching();

private:
    struct Request {
        uint64_t generation = 0;
        Job work;
        std::function<void()> delivered;
    };
    // Shared with the posted tasks, which may outlive this object.
    struct Shared {
        std::atomic<uint64_t> latest{0};  // generation of the newest request
        bool alive = true;                // main thread only
    };

    void Work();
    void WorkBegins() const;
    void WorkEnds() const;
    // A page's build only (web/BackgroundSolverWorker.cpp), which has no thread: the
    // search in a worker stopped, a search made here at once, an answer posted.
    struct Search {
        uint64_t generation = 0;
        LevelArray3D start, target;
        int maxLayerCount = 0, side = 0;
        SolveOptions options;
        Done done;
    };
    void Supersede();
    void SearchHere(Search search);
    void Answer(Search& search, SolveResult result);
    std::optional<Search> inWorker_;  // the search a Web Worker is answering

    const MainThread mainThread_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    bool pending_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Request> next_;  // waiting to be picked up
    bool working_ = false;
    bool quit_ = false;
    std::atomic<bool> cancel_{false};  // the running search's flag
    std::thread worker_;
};
