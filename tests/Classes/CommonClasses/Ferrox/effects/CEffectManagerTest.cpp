/*
 * Drives the effect runner by hand and pins down which calls an effect receives, in which order
 * and in which update. Each ProbeEffect appends its calls to one journal owned by the fixture; Add
 * hands a probe to the runner, and Take empties the journal so that an expectation covers only
 * what happened since the last Take. The runner deletes the effects, so a raw pointer kept by a
 * test is good only until the journal shows "destroyed". Most cases turn on whether an effect is
 * still newly added or has been through an update, because removal treats the two differently.
 */
#include "CommonClasses/Ferrox/effects/CEffectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../../../../support/log_capture.h"
#include "eng/node.h"

namespace {

// The probes ignore the time passed and count updates, so the step's length has no influence on
// these tests.
constexpr float kStep = 1.0f / 60.0f;

// An effect that writes every call into a shared journal, as "name:call", and completes
// after a given number of updates.
class ProbeEffect : public IGameEffect {
public:
    // The default of 1000 updates is far more than any test here runs, so a probe completes on its
    // own only when a test passes a smaller number.
    ProbeEffect(std::string name, std::vector<std::string>* journal, int updatesToComplete = 1000)
        : name_(std::move(name)), journal_(journal), length_(updatesToComplete) {}
    // Lets the journal show in which call the runner deletes an effect.
    ~ProbeEffect() override { Note("destroyed"); }

    // Resetting the count makes every loop last the full number of updates again.
    void onStart() override {
        done_ = 0;
        Note("start");
    }
    // The line is written before anyone is called back, so whatever the notifier does to the
    // effect shows up after "finish" in the journal.
    void onFinish() override {
        Note("finish");
        if (notifier_) notifier_->OnEffectFinish(this);
        RunOnFinishedIfLastLoop();
    }
    void OnBeforeDestroy() override { Note("before_destroy"); }
    // The hook runs last, when the update is already counted and noted: calls it makes on the
    // runner are journalled after "update", while the runner is still inside its own update.
    void onUpdate(float dt) override {
        ++done_;
        Note("update");
        if (onUpdateHook) onUpdateHook();
    }
    bool isComplete() const override { return done_ >= length_; }
    // The copy writes to the same journal under a name with an apostrophe. It starts with a count
    // of zero and without the hook.
    IGameEffect* clone() const override { return new ProbeEffect(name_ + "'", journal_, length_); }

    std::function<void()> onUpdateHook;

private:
    void Note(const char* what) { journal_->push_back(name_ + ":" + what); }

    std::string name_;
    std::vector<std::string>* journal_;
    int length_;
    int done_ = 0;
};

class CEffectManagerTest : public ::testing::Test {
protected:
    // addGameEffect starts the effect before it returns, so "start" is already in the journal when
    // Add hands back the pointer.
    ProbeEffect* Add(const std::string& name, eng::Node* node, int updatesToComplete = 1000) {
        auto* effect = new ProbeEffect(name, &journal, updatesToComplete);
        runner.addGameEffect(node, effect);
        return effect;
    }
    // The journal since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(journal);
        return taken;
    }
    using Lines = std::vector<std::string>;

    // Declared before the runner and so destroyed after it: a probe deleted as late as the
    // runner's destructor still has a journal to write to.
    std::vector<std::string> journal;
    CEffectManager runner;  // a runner of the test's own: the process-wide one stays untouched
    eng::Node nodeA;
    eng::Node nodeB;
};

TEST_F(CEffectManagerTest, AddedEffectStartsAtOnceAndRunsFromTheNextUpdate) {
    ProbeEffect* effect = Add("a", &nodeA);
    EXPECT_EQ(effect->GetTarget(), &nodeA);
    EXPECT_EQ(Take(), Lines{"a:start"});
    runner.update(kStep);
    EXPECT_EQ(Take(), Lines{"a:update"});
    EXPECT_TRUE(runner.Holds(effect));
}

TEST_F(CEffectManagerTest, EffectAddedDuringAnUpdateIsFirstAdvancedAtTheNextUpdate) {
    ProbeEffect* first = Add("a", &nodeA);
    first->onUpdateHook = [&] {
        first->onUpdateHook = nullptr;
        Add("b", &nodeB);
    };
    Take();
    runner.update(kStep);
    // b is started inside the running update, but that update does not advance it.
    EXPECT_EQ(Take(), (Lines{"a:update", "b:start"}));
    runner.update(kStep);
    EXPECT_EQ(Take(), (Lines{"a:update", "b:update"}));
}

TEST_F(CEffectManagerTest, RemovingAnEffectThatNeverRanDestroysItAtOnce) {
    for (bool finish : {false, true}) {
        ProbeEffect* effect = Add("a", &nodeA);
        Take();
        runner.RemoveEffect(effect, finish);
        // An effect that has not been through an update gets neither before_destroy nor finish,
        // even when finishing is asked for.
        EXPECT_EQ(Take(), Lines{"a:destroyed"}) << "no finish, no update, at once; finish " << finish;
        EXPECT_EQ(runner.EffectCount(), 0u);
        runner.update(kStep);
        EXPECT_TRUE(Take().empty());
    }
}

TEST_F(CEffectManagerTest, RemovingARunningEffectFinishesOnlyWhenAskedAndDestroysAtTheNextUpdate) {
    struct Case {
        bool finish;
        Lines atRemoval;
    };
    for (const Case& c : {Case{false, {"a:before_destroy"}}, Case{true, {"a:before_destroy", "a:finish"}}}) {
        ProbeEffect* effect = Add("a", &nodeA);
        // This update turns the effect from newly added into running. Without it the removal would
        // destroy the effect at once, as in the test above.
        runner.update(kStep);
        Take();
        runner.RemoveEffect(effect, c.finish);
        EXPECT_EQ(Take(), c.atRemoval);
        // The runner no longer reports the effect, yet the object lives until the next update,
        // which is why the second removal can still pass the pointer.
        EXPECT_FALSE(runner.Holds(effect));
        runner.RemoveEffect(effect, c.finish);  // a second removal changes nothing
        EXPECT_TRUE(Take().empty());
        runner.update(kStep);
        EXPECT_EQ(Take(), Lines{"a:destroyed"}) << "never advanced again";
        EXPECT_EQ(runner.EffectCount(), 0u);
    }
}

TEST_F(CEffectManagerTest, CompletedEffectFinishesOnceAndIsDestroyedAtTheNextUpdate) {
    ProbeEffect* effect = Add("a", &nodeA, 2);
    int callbacks = 0;
    effect->SetOnFinished([&] { ++callbacks; });
    Take();
    runner.update(kStep);
    runner.update(kStep);
    EXPECT_EQ(Take(), (Lines{"a:update", "a:update"}));
    // Completion is checked before advancing: after two updates the count has reached the length
    // of 2, so this third update writes "finish" and no further "update".
    runner.update(kStep);  // found complete: finished, queued
    EXPECT_EQ(Take(), Lines{"a:finish"});
    EXPECT_EQ(callbacks, 1);
    runner.update(kStep);
    EXPECT_EQ(Take(), Lines{"a:destroyed"});
}

TEST_F(CEffectManagerTest, LoopsRestartTheEffectAndTheCallbackRunsAfterTheLastLoop) {
    ProbeEffect* looped = Add("a", &nodeA, 1);
    looped->SetLoopCount(3);
    int callbacks = 0;
    looped->SetOnFinished([&] { ++callbacks; });
    ProbeEffect* forever = Add("f", &nodeB, 1);
    forever->SetLoopCount(IGameEffect::kLoopForever);
    // Drops the starts made by Add, so that the counts below see restarts only.
    Take();
    for (int i = 0; i < 20; ++i) runner.update(kStep);
    Lines lines = Take();
    auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    // With a length of 1 the first update advances, the second and third finish, restart and
    // advance, the fourth finishes for good and the fifth destroys.
    EXPECT_EQ(count("a:finish"), 3);
    EXPECT_EQ(count("a:start"), 2) << "restarted after the first and the second loop";
    EXPECT_EQ(count("a:destroyed"), 1);
    EXPECT_EQ(callbacks, 1);
    // Complete from the second update on; each restart is advanced in the same update.
    EXPECT_EQ(count("f:finish"), 19);
    EXPECT_EQ(count("f:destroyed"), 0);
    EXPECT_TRUE(runner.Holds(forever));
}

TEST_F(CEffectManagerTest, EffectRemovedByItsOwnerWhileFinishingIsNotRestarted) {
    struct Owner : IGameEffectNotifier {
        CEffectManager* runner;
        void OnEffectStart(IGameEffect*) override {}
        // Called from within onFinish, so the runner has to notice after the finish that the
        // effect is gone before it considers another loop.
        void OnEffectFinish(IGameEffect* effect) override { runner->RemoveEffect(effect, false); }
    } owner;
    owner.runner = &runner;
    ProbeEffect* effect = Add("a", &nodeA, 1);
    // Endless looping guarantees that a restart would follow if the removal were overlooked.
    effect->SetLoopCount(IGameEffect::kLoopForever);
    effect->SetNotifier(&owner);
    runner.update(kStep);
    Take();
    runner.update(kStep);
    EXPECT_EQ(Take(), (Lines{"a:finish", "a:before_destroy"}));
    runner.update(kStep);
    EXPECT_EQ(Take(), Lines{"a:destroyed"});
}

TEST_F(CEffectManagerTest, ClearAllWithoutFinishingRunsNoFinishingCallback) {
    int callbacks = 0;
    for (const char* name : {"a", "b", "c"}) {
        ProbeEffect* effect = Add(name, &nodeA);
        effect->SetLoopCount(0);  // as if on its last loop: a finish would run the callback
        effect->SetOnFinished([&] { ++callbacks; });
    }
    // Makes a, b and c running effects, while "new", added afterwards, stays newly added.
    runner.update(kStep);
    Add("new", &nodeB);
    Take();
    runner.clearAllEffects(false);
    // The newly added effect goes first and without before_destroy. The running ones are told from
    // last to first, and none is deleted until all have been told. All of it happens within the
    // call, with nothing left for the next update.
    EXPECT_EQ(Take(), (Lines{"new:destroyed", "c:before_destroy", "b:before_destroy", "a:before_destroy",
                             "c:destroyed", "b:destroyed", "a:destroyed"}));
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(runner.EffectCount(), 0u);
    runner.update(kStep);
    EXPECT_TRUE(Take().empty());
}

TEST_F(CEffectManagerTest, ClearAllWithFinishingFinishesTheLastFirst) {
    Add("a", &nodeA);
    Add("b", &nodeB);
    runner.update(kStep);
    Take();
    runner.clearAllEffects(true);
    // Each effect is told and finished before the next one's turn; the deletions follow together
    // at the end.
    EXPECT_EQ(Take(), (Lines{"b:before_destroy", "b:finish", "a:before_destroy", "a:finish", "b:destroyed",
                             "a:destroyed"}));
}

TEST_F(CEffectManagerTest, ClearAllDuringAnUpdateKeepsTheAdvancingEffectAlive) {
    ProbeEffect* first = Add("a", &nodeA);
    Add("b", &nodeB);
    // The clearing happens while a's onUpdate is still on the stack, so deleting a right there
    // would pull the object from under its own call.
    first->onUpdateHook = [&] { runner.clearAllEffects(false); };
    Take();
    runner.update(kStep);
    // b gets before_destroy although it was never advanced: it counts as running from the
    // beginning of the update that takes it in.
    EXPECT_EQ(Take(), (Lines{"a:update", "b:before_destroy", "a:before_destroy"})) << "b is not advanced";
    runner.update(kStep);
    EXPECT_EQ(Take(), (Lines{"b:destroyed", "a:destroyed"}));
    EXPECT_EQ(runner.EffectCount(), 0u);
}

TEST_F(CEffectManagerTest, PausedEffectsOfANodeAreNotAdvancedUntilResumed) {
    Add("a", &nodeA);
    Add("b", &nodeB);
    runner.update(kStep);
    Take();
    runner.PauseEffectsWithParent(&nodeA);
    runner.update(kStep);
    runner.update(kStep);
    EXPECT_EQ(Take(), (Lines{"b:update", "b:update"}));
    runner.ResumeEffectsWithParent(&nodeA);
    runner.update(kStep);
    // Resuming continues the effect without a second "start".
    EXPECT_EQ(Take(), (Lines{"a:update", "b:update"}));
}

TEST_F(CEffectManagerTest, RemoveEffectsWithParentTakesOnlyThatNodesEffects) {
    Add("a1", &nodeA);
    Add("b", &nodeB);
    runner.update(kStep);
    Add("a2", &nodeA);  // still newly added
    Take();
    runner.RemoveEffectsWithParent(&nodeA, false);
    // One call, both ways of removal: a1 has run and is only queued, a2 has not and is deleted on
    // the spot.
    EXPECT_EQ(Take(), (Lines{"a1:before_destroy", "a2:destroyed"}));
    runner.update(kStep);
    // Queued effects are destroyed before the remaining ones are advanced.
    EXPECT_EQ(Take(), (Lines{"a1:destroyed", "b:update"}));
}

TEST_F(CEffectManagerTest, AddingNoEffectIsRefusedWithALogLine) {
    testsupport::LogCapture log;
    EXPECT_EQ(runner.addGameEffect(&nodeA, nullptr), nullptr);
    EXPECT_TRUE(log.Has(testsupport::Level::Error, "no effect given")) << log.All();
    EXPECT_EQ(runner.EffectCount(), 0u);
}

}  // namespace
