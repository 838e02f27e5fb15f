// The background solver: answers arrive on the main thread through the queue it is
// handed (here the test's own, run by Frame as the engine runs its tasks), only the
// newest request is answered, and a cancelled or destroyed solver delivers nothing. The
// worker is waited for with WaitIdle, never with a sleep.
#include "puzzle/BackgroundSolver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dense_board.h"
#include "grid_columns.h"

using testsupport::GridOfColumns;

namespace {

struct Answer {
    SolveStatus status;
    size_t moves;
    std::thread::id thread;
};

// The main thread of the tests: tasks posted from any thread wait in a list until the
// test runs them, and work under way is counted.
class MainThreadQueue {
public:
    BackgroundSolver::MainThread Handle() {
        BackgroundSolver::MainThread mainThread;
        mainThread.post = [this](std::function<void()> task) {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
        };
        mainThread.workBegins = [this] { ++work_; };
        mainThread.workEnds = [this] { --work_; };
        return mainThread;
    }
    // Runs the tasks posted so far, in order.
    void RunTasks() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            now.swap(tasks_);
        }
        for (auto& task : now) task();
    }
    int Work() const { return work_; }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    std::atomic<int> work_{0};
};

class BackgroundSolverTest : public ::testing::Test {
protected:
    void Frame() { queue_.RunTasks(); }
    BackgroundSolver::MainThread MainThread() { return queue_.Handle(); }

    // Three moves: the two columns swap their top gems through the free cell.
    const LevelArray3D start_ = GridOfColumns(2, 4, {{0, 0, "12"}, {1, 0, "21"}});
    const LevelArray3D target_ = GridOfColumns(2, 4, {{0, 0, "11"}, {1, 0, "22"}});
    // Unsolvable: the colours differ. Answered without a search.
    const LevelArray3D otherColours_ = GridOfColumns(2, 4, {{0, 0, "33"}, {1, 0, "22"}});

    BackgroundSolver::Done Record() {
        return [this](const SolveResult& r) {
            answers_.push_back({r.status, r.moves.size(), std::this_thread::get_id()});
        };
    }
    MainThreadQueue queue_;
    std::vector<Answer> answers_;
};

using testsupport::DenseBoard;

TEST_F(BackgroundSolverTest, TheAnswerArrivesOnTheMainThreadWithTheNextFrame) {
    BackgroundSolver solver(MainThread());
    solver.Start(start_, target_, 2, 4, {}, Record());
    EXPECT_TRUE(solver.Busy());
    solver.WaitIdle();
    EXPECT_TRUE(answers_.empty()) << "delivered outside a frame";
    Frame();
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].status, SolveStatus::Solved);
    EXPECT_EQ(answers_[0].moves, SolveLevel(start_, target_, 2, 4).moves.size());
    EXPECT_EQ(answers_[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(solver.Busy());
    Frame();
    EXPECT_EQ(answers_.size(), 1u) << "delivered twice";
}

TEST_F(BackgroundSolverTest, OnlyTheNewestRequestIsAnswered) {
    BackgroundSolver solver(MainThread());
    LevelArray3D denseStart, denseTarget;
    DenseBoard(denseStart, denseTarget);
    solver.Start(denseStart, denseTarget, 10, 10, {}, Record());  // superseded at once
    solver.Start(otherColours_, target_, 2, 4, {}, Record());
    solver.WaitIdle();
    Frame();
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].status, SolveStatus::Unsolvable);
}

TEST_F(BackgroundSolverTest, ACancelledSearchDeliversNothing) {
    BackgroundSolver solver(MainThread());
    LevelArray3D denseStart, denseTarget;
    DenseBoard(denseStart, denseTarget);
    solver.Start(denseStart, denseTarget, 10, 10, {}, Record());
    while (!solver.Searching()) std::this_thread::yield();
    solver.Cancel();
    EXPECT_FALSE(solver.Busy());
    solver.WaitIdle();  // returns only because the search was told to stop
    Frame();
    EXPECT_TRUE(answers_.empty());

    // The same solver answers the next request.
    solver.Start(start_, target_, 2, 4, {}, Record());
    solver.WaitIdle();
    Frame();
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].status, SolveStatus::Solved);
}

// Any long work runs on the same terms as a search: on the worker, told when it is
// superseded, its result handed to the main thread at the next frame, the newest only.
TEST_F(BackgroundSolverTest, AJobRunsOnTheWorkerAndItsResultComesAsASearchsDoes) {
    BackgroundSolver solver(MainThread());
    std::atomic<bool> firstSawTheCancel{false};
    std::atomic<bool> firstStarted{false};
    std::vector<std::string> results;
    std::thread::id deliveredOn;
    solver.StartWork(
        [&](const std::atomic<bool>& cancelled) {
            firstStarted = true;
            while (!cancelled) std::this_thread::yield();  // long work, until it is superseded
            firstSawTheCancel = true;
        },
        [&results] { results.push_back("first"); });
    while (!firstStarted) std::this_thread::yield();
    std::thread::id worker;
    solver.StartWork([&](const std::atomic<bool>&) { worker = std::this_thread::get_id(); },
                     [&] {
                         results.push_back("second");
                         deliveredOn = std::this_thread::get_id();
                     });
    solver.WaitIdle();
    EXPECT_TRUE(firstSawTheCancel);
    EXPECT_NE(worker, std::this_thread::get_id()) << "the work ran on the worker";
    EXPECT_TRUE(results.empty()) << "nothing outside a frame";
    EXPECT_EQ(queue_.Work(), 0);
    Frame();
    EXPECT_EQ(results, std::vector<std::string>{"second"});
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

// The answer is already posted, waiting for the next frame, when its request is
// cancelled or replaced: it must not be delivered then (the replacement's is).
TEST_F(BackgroundSolverTest, AnAnswerPostedBeforeItsRequestIsCancelledOrReplacedIsNotDelivered) {
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "cancelled");
        answers_.clear();
        BackgroundSolver solver(MainThread());
        solver.Start(start_, target_, 2, 4, {}, Record());
        solver.WaitIdle();  // the answer is posted; the frame that runs it has not come
        if (replaced) {
            solver.Start(otherColours_, target_, 2, 4, {}, Record());
            solver.WaitIdle();
        } else {
            solver.Cancel();
        }
        EXPECT_EQ(solver.Busy(), replaced);
        Frame();
        Frame();
        if (replaced) {
            ASSERT_EQ(answers_.size(), 1u);
            EXPECT_EQ(answers_[0].status, SolveStatus::Unsolvable) << "only the replacement's answer";
        } else {
            EXPECT_TRUE(answers_.empty());
        }
        EXPECT_FALSE(solver.Busy());
    }
}

TEST_F(BackgroundSolverTest, AnAnswerPostedForADestroyedSolverIsDropped) {
    auto solver = std::make_unique<BackgroundSolver>(MainThread());
    solver->Start(start_, target_, 2, 4, {}, Record());
    solver->WaitIdle();  // the answer is posted ...
    solver.reset();      // ... and its solver gone before the frame runs it
    Frame();
    EXPECT_TRUE(answers_.empty());
}

TEST_F(BackgroundSolverTest, DestroyingItStopsARunningSearch) {
    LevelArray3D denseStart, denseTarget;
    DenseBoard(denseStart, denseTarget);
    {
        BackgroundSolver solver(MainThread());
        solver.Start(denseStart, denseTarget, 10, 10, {}, Record());
        while (!solver.Searching()) std::this_thread::yield();
    }  // would wait for the whole search without the cancel
    Frame();
    EXPECT_TRUE(answers_.empty());
}

TEST_F(BackgroundSolverTest, AnyWorkRunsOnTheWorkerAndIsDeliveredLikeASearch) {
    BackgroundSolver solver(MainThread());
    std::thread::id worker;
    std::thread::id deliveredOn;
    int delivered = 0;
    solver.StartWork([&](const std::atomic<bool>&) { worker = std::this_thread::get_id(); },
                     [&] {
                         deliveredOn = std::this_thread::get_id();
                         ++delivered;
                     });
    solver.WaitIdle();
    EXPECT_EQ(delivered, 0) << "delivered outside a frame";
    Frame();
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_NE(worker, std::thread::id());

    // Work that waits for its cancel flag is superseded by the next request like a search.
    std::atomic<bool> started{false};
    solver.StartWork(
        [&](const std::atomic<bool>& cancel) {
            started = true;
            while (!cancel) std::this_thread::yield();
        },
        [&] { ++delivered; });
    while (!started) std::this_thread::yield();
    solver.Start(start_, target_, 2, 4, {}, Record());
    solver.WaitIdle();
    Frame();
    EXPECT_EQ(delivered, 1) << "the superseded work is never delivered";
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].status, SolveStatus::Solved);
}

// A scripted run waits for the answer through the count of background work: every
// request counts from Start until the worker is done with it, however it ends.
TEST_F(BackgroundSolverTest, EveryRequestCountsAsBackgroundWorkUntilTheWorkerIsDone) {
    LevelArray3D denseStart, denseTarget;
    DenseBoard(denseStart, denseTarget);
    {
        BackgroundSolver solver(MainThread());
        // Counted from Start on: looked at during a search that runs for seconds, since
        // a small one may be answered before the next line runs.
        solver.Start(denseStart, denseTarget, 10, 10, {}, Record());
        EXPECT_EQ(queue_.Work(), 1);
        solver.Start(start_, target_, 2, 4, {}, Record());
        solver.WaitIdle();
        EXPECT_EQ(queue_.Work(), 0) << "answered";

        solver.Start(denseStart, denseTarget, 10, 10, {}, Record());
        solver.Start(otherColours_, target_, 2, 4, {}, Record());
        solver.WaitIdle();
        EXPECT_EQ(queue_.Work(), 0) << "superseded";

        solver.Start(denseStart, denseTarget, 10, 10, {}, Record());
        while (!solver.Searching()) std::this_thread::yield();
        solver.Cancel();
        solver.WaitIdle();
        EXPECT_EQ(queue_.Work(), 0) << "cancelled while searching";

        solver.Start(denseStart, denseTarget, 10, 10, {}, Record());
    }
    EXPECT_EQ(queue_.Work(), 0) << "destroyed";
}

}  // namespace
