// Rewarded videos reaching LevelProgress the way a device reports them: the host
// calls the reward entry point from a thread of its own, the bridge hands the reward
// to the main thread, and at the next frame the progress keeper plays "win", adds the
// points (persisted) and raises Event_UnlockPointsChanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <thread>

#include "../ZorbelGame/Progress/progress_fixture.h"
#include "Bridges/Ads.h"
#include "Bridges/HostEntryPoints.h"
#include "eng/runtime.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

class RewardTest : public progresstest::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        CurrentGameState::Inst()->SetIsSoundOn(true);
        ClearRecords();
    }
    void TearDown() override { ProgressTest::TearDown(); }

    // The host's report, from another thread, and the frame that delivers it.
    void Reward(uint32_t amount) {
        std::thread host([amount] {
            Java_com_morvickllc_skads_Ads_sharedOnVideoRewardReceived(nullptr, nullptr, 3,
                                                                      static_cast<jint>(amount));
        });
        host.join();
        eng::Runtime::Inst().RunFrame(kStep);
    }

    int WinSounds() const {
        int count = 0;
        for (const auto& request : audio_.Requests()) {
            if (request.kind == "effect" && request.path.find("win") != std::string::npos) ++count;
        }
        return count;
    }
};

TEST_F(RewardTest, AReportedRewardRaisesTheBalanceWithTheWinSoundAndOneEvent) {
    struct Case {
        int before;
        uint32_t amount;
        int after;
    } cases[] = {
        {0, 5, 5},
        {4, 0, 4},  // nothing added, yet the sound and the event
        {std::numeric_limits<int32_t>::max() - 2, 5, std::numeric_limits<int32_t>::max()},
        {0, 4000000000u, std::numeric_limits<int32_t>::max()},  // beyond an int: the most an int holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        Seed(c.before, 0);
        Reward(c.amount);
        EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), c.after);
        EXPECT_EQ(WinSounds(), 1);
        EXPECT_EQ(events_, 1);
        Restart();
        EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), c.after) << "kept on disk";
    }
}

TEST_F(RewardTest, TwoRewardsInARowAddUp) {
    Reward(2);
    Reward(3);
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 5);
    EXPECT_EQ(WinSounds(), 2);
    EXPECT_EQ(events_, 2);
}

TEST_F(RewardTest, WithSoundOffTheRewardIsSilentButCounts) {
    CurrentGameState::Inst()->SetIsSoundOn(false);
    ClearRecords();
    Reward(3);
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 3);
    EXPECT_EQ(WinSounds(), 0);
    EXPECT_EQ(events_, 1);
}

TEST_F(RewardTest, NothingChangesBeforeTheNextFrame) {
    std::thread host(
        [] { Java_com_morvickllc_skads_Ads_sharedOnVideoRewardReceived(nullptr, nullptr, 3, 5); });
    host.join();
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 0);
    EXPECT_EQ(events_, 0);
    eng::Runtime::Inst().RunFrame(kStep);
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 5);
}

// Another observer that leaves during a notification does not keep the progress
// keeper from its reward, and is not told of the next one.
TEST_F(RewardTest, AnObserverRemovingItselfDuringANotification) {
    struct Leaving : sk::AdsObserver {
        int told = 0;
        void onVideoRewardReceived(sk::RewardedVideoNetworks, unsigned int) override {
            ++told;
            sk::Ads::shared()->removeObserver(this);
        }
    } leaving;
    sk::Ads::shared()->addObserver(&leaving);
    Reward(2);
    Reward(2);
    EXPECT_EQ(leaving.told, 1);
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 4);
    EXPECT_EQ(events_, 2);
    sk::Ads::shared()->removeObserver(&leaving);
}

}  // namespace
