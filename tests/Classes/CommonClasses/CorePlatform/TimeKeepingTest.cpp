// The game's frame clock and its per-frame handler: what a long frame counts for, the
// clamping that motion sees, and GlobalUpdater's place and order in the engine's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CommonClasses/CorePlatform/TotalTimeCounter.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/GlobalUpdater.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "eng/runtime.h"
#include "world.h"

namespace {

// One frame at 60 per second, about 0.0167 s and so well under the motion limit of about 0.05 s.
constexpr float kStep = 1.0f / 60.0f;

// The clock is static and runs on from test to test, so totals and frame numbers are compared with
// those read at the start. The 0.25 s frame is far above the motion limit, yet delta and total
// take all of it.
TEST(TotalTimeCounterTest, AFrameIsCountedInFullWhateverItsLength) {
    const float total = TotalTimeCounter::GetTotalTime();
    const int32_t frame = TotalTimeCounter::GetFrameNumber();

    TotalTimeCounter::Update(0.25f);
    EXPECT_FLOAT_EQ(TotalTimeCounter::GetDeltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(TotalTimeCounter::GetTotalTime(), total + 0.25f);
    EXPECT_EQ(TotalTimeCounter::GetFrameNumber(), frame + 1);

    TotalTimeCounter::Update(kStep);
    EXPECT_FLOAT_EQ(TotalTimeCounter::GetDeltaTime(), kStep);
    EXPECT_FLOAT_EQ(TotalTimeCounter::GetTotalTime(), total + 0.25f + kStep);
    EXPECT_EQ(TotalTimeCounter::GetFrameNumber(), frame + 2);
}

TEST(TotalTimeCounterTest, MotionSeesAtMostTheFloatJustAboveFiftyMilliseconds) {
    // nextafter gives the float directly above 0.05f, so 0.05f itself lies below the limit and
    // passes unchanged.
    EXPECT_EQ(TotalTimeCounter::kMaxDeltaTime, std::nextafter(0.05f, 1.0f));
    struct Case {
        float dt;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {kStep, kStep},
        {0.05f, 0.05f},
        {TotalTimeCounter::kMaxDeltaTime, TotalTimeCounter::kMaxDeltaTime},
        {std::nextafter(TotalTimeCounter::kMaxDeltaTime, 1.0f), TotalTimeCounter::kMaxDeltaTime},
        {0.1f, TotalTimeCounter::kMaxDeltaTime},
        {3.0f, TotalTimeCounter::kMaxDeltaTime},
    };
    for (const Case& c : cases) {
        // Compared exactly, because the cases around the limit are neighbouring floats.
        // EXPECT_FLOAT_EQ accepts a difference of up to 4 such steps and could not tell them
        // apart.
        EXPECT_EQ(TotalTimeCounter::NormalizeDeltaTime(c.dt), c.expected) << "dt " << c.dt;
    }
}

// The clamp comes before the scale: at scale 2 a frame of 0.5 s becomes about 0.05 and then 0.1.
// Scaling first and clamping after would give only 0.05.
TEST(TotalTimeCounterTest, ScaleTimeScalesTheClampedFrame) {
    TotalTimeCounter::SetTimeScale(2.0f);
    EXPECT_FLOAT_EQ(TotalTimeCounter::ScaleTime(0.01f), 0.02f);
    EXPECT_FLOAT_EQ(TotalTimeCounter::ScaleTime(0.5f), 2.0f * TotalTimeCounter::kMaxDeltaTime);
    // The scale is static too, so it is put back to 1 for the tests that follow.
    TotalTimeCounter::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(TotalTimeCounter::ScaleTime(0.5f), TotalTimeCounter::kMaxDeltaTime);
}

// The value depends on the moment of the run, so only its range can be checked: from 0 up to, but
// not including, 1000.
TEST(TotalTimeCounterTest, RealTimeKeepsOnlyTheLastThousandSeconds) {
    const float now = TotalTimeCounter::GetRealTime();
    EXPECT_GE(now, 0.0f);
    EXPECT_LT(now, 1000.0f);
}

// An effect that only records how far it was advanced.
class RecordingEffect : public IGameEffect {
public:
    // The vector is not owned and must outlive the effect and its clones, which write to the same
    // one.
    explicit RecordingEffect(std::vector<float>* steps) : steps_(steps) {}
    void onUpdate(float dt) override { steps_->push_back(dt); }
    // Never complete, so the effect has no reason to be dropped between the two frames of the
    // test.
    bool isComplete() const override { return false; }
    IGameEffect* clone() const override { return new RecordingEffect(steps_); }

private:
    std::vector<float>* steps_;
};

// Listens to the per-frame event and notes what the clock and the effects showed then.
struct TickListener {
    void OnTick(const float& dt) {
        ticks.push_back(dt);
        framesAtTick.push_back(TotalTimeCounter::GetFrameNumber());
        effectStepsAtTick.push_back(effectSteps->size());
    }
    // Must point at the list the effect writes to before the first tick, as OnTick reads its size;
    // the fixture's SetUp sees to that.
    const std::vector<float>* effectSteps = nullptr;
    std::vector<float> ticks;
    std::vector<int32_t> framesAtTick;
    std::vector<std::size_t> effectStepsAtTick;
};

// The effect and the event callback hold addresses of these members. TearDown drops the world
// while the members still exist, since gtest destroys the fixture only afterwards.
class GlobalUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::DropWorld();
        // Making the instance is what adds the per-frame handler, so it must come after DropWorld
        // and before the first RunFrame.
        GlobalUpdater::Inst();
        listener.effectSteps = &effectSteps;
    }
    void TearDown() override { testsupport::DropWorld(); }

    std::vector<float> effectSteps;
    TickListener listener;
};

// Lower priorities run earlier. The handler at -101 still sees the old frame number and the one at
// -99 already sees the new one, which puts the counting between them.
TEST_F(GlobalUpdaterTest, RunsAtPriorityMinusOneHundredAheadOfTheScreens) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    // No frame number read here is expected to be -1, so a handler that was never called shows up
    // as a failed comparison.
    int32_t before = -1, justAfter = -1, screens = -1;
    runtime.AddFrameHandler(-101, [&](float) { before = TotalTimeCounter::GetFrameNumber(); });
    runtime.AddFrameHandler(-99, [&](float) { justAfter = TotalTimeCounter::GetFrameNumber(); });
    runtime.AddFrameHandler(0, [&](float) { screens = TotalTimeCounter::GetFrameNumber(); });

    const int32_t start = TotalTimeCounter::GetFrameNumber();
    runtime.RunFrame(kStep);
    EXPECT_EQ(before, start);
    EXPECT_EQ(justAfter, start + 1);
    EXPECT_EQ(screens, start + 1);
}

TEST_F(GlobalUpdaterTest, CountsTheFrameThenAdvancesEffectsThenNotifiesTheFrameEvent) {
    CEffectManager::Inst()->addGameEffect(nullptr, new RecordingEffect(&effectSteps));
    EventLocator::Inst()->RegisterCallback<GlobalUpdater, float>(&listener, &TickListener::OnTick);

    const int32_t start = TotalTimeCounter::GetFrameNumber();
    const float total = TotalTimeCounter::GetTotalTime();
    eng::Runtime::Inst().RunFrame(kStep);
    eng::Runtime::Inst().RunFrame(0.2f);  // a stall: counted in full, passed on as it is

    EXPECT_EQ(TotalTimeCounter::GetFrameNumber(), start + 2);
    EXPECT_FLOAT_EQ(TotalTimeCounter::GetTotalTime(), total + kStep + 0.2f);
    EXPECT_FLOAT_EQ(TotalTimeCounter::GetDeltaTime(), 0.2f);
    // The second value is 0.2 and not about 0.05: the updater passes the frame on unclamped.
    ASSERT_EQ(effectSteps, (std::vector<float>{kStep, 0.2f}));
    ASSERT_EQ(listener.ticks, (std::vector<float>{kStep, 0.2f}));
    // At each notification the frame was already counted and the effects advanced.
    EXPECT_EQ(listener.framesAtTick, (std::vector<int32_t>{start + 1, start + 2}));
    // Sizes 1 and 2 mean that the effect had taken its step before each notification; the other
    // order would give 0 and 1.
    EXPECT_EQ(listener.effectStepsAtTick, (std::vector<std::size_t>{1, 2}));
}

// The handler comes with the one instance and goes when the process's home takes it
// down; asked for again, it comes back once, never twice.
TEST_F(GlobalUpdaterTest, ItsHandlerComesAndGoesWithItsOneInstance) {
    GlobalUpdater* updater = GlobalUpdater::Inst();
    EXPECT_EQ(updater, GlobalUpdater::Inst());
    int32_t start = TotalTimeCounter::GetFrameNumber();
    eng::Runtime::Inst().RunFrame(kStep);
    EXPECT_EQ(TotalTimeCounter::GetFrameNumber(), start + 1);

    // Takes down all services of the home, the updater among them. The frame run after it must
    // leave the frame number where it was.
    ProcessHome::Current().TakeDown();
    EXPECT_EQ(ProcessHome::Current().Find<GlobalUpdater>(), nullptr);
    start = TotalTimeCounter::GetFrameNumber();
    eng::Runtime::Inst().RunFrame(kStep);
    EXPECT_EQ(TotalTimeCounter::GetFrameNumber(), start) << "no handler left behind";

    // Asked for twice on purpose: if each call added a handler, the next frame would be counted
    // twice and give start + 2.
    GlobalUpdater::Inst();
    GlobalUpdater::Inst();
    start = TotalTimeCounter::GetFrameNumber();
    eng::Runtime::Inst().RunFrame(kStep);
    EXPECT_EQ(TotalTimeCounter::GetFrameNumber(), start + 1);
}

}  // namespace
