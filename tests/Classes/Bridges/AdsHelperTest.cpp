// The two bridges over a native host that records what reaches it: the ads observers'
// registry and notification order, the dialog callback's life, a host that lacks a
// method, and the entry points handing calls from any thread to the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../support/log_capture.h"
#include "Bridges/Ads.h"
#include "Bridges/Helper.h"
#include "Bridges/HostEntryPoints.h"
#include "Bridges/HostSeam.h"
#include "eng/runtime.h"
#include "world.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// An observer that notes each reward, and may act on the registry while it is told.
struct NotingObserver : sk::AdsObserver {
    void onVideoRewardReceived(sk::RewardedVideoNetworks network, unsigned int amount) override {
        heard->push_back({this, network, amount});
        if (during) during(this);
    }
    struct Heard {
        const NotingObserver* who;
        int network;
        unsigned amount;
    };
    std::vector<Heard>* heard = nullptr;
    std::function<void(NotingObserver*)> during;
};

class BridgesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::DropWorld();
        sk::SetHost(&host);
        for (auto& o : observers) o.heard = &heard;
    }
    void TearDown() override {
        for (auto& o : observers) sk::Ads::shared()->removeObserver(&o);
        sk::SetHost(nullptr);
        testsupport::DropWorld();
    }
    static void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) eng::Runtime::Inst().RunFrame(kStep);
    }
    std::vector<const NotingObserver*> Who() const {
        std::vector<const NotingObserver*> who;
        for (const auto& h : heard) who.push_back(h.who);
        return who;
    }

    sk::NativeHostSeam host;
    NotingObserver observers[4];
    std::vector<NotingObserver::Heard> heard;
    testsupport::LogCapture log;
};

TEST_F(BridgesTest, ARewardReachesEveryObserverOnceInTheOrderOfTheirAddresses) {
    auto ads = sk::Ads::shared();
    // Added out of order; told in the order of their addresses.
    ads->addObserver(&observers[2]);
    ads->addObserver(&observers[0]);
    ads->addObserver(&observers[3]);
    ads->onVideoRewardReceived(sk::RewardedVideoAdColony, 5);
    EXPECT_EQ(Who(), (std::vector<const NotingObserver*>{&observers[0], &observers[2], &observers[3]}));
    for (const auto& h : heard) {
        EXPECT_EQ(h.network, 3);
        EXPECT_EQ(h.amount, 5u);
    }
}

TEST_F(BridgesTest, RegisteringTwiceAndRemovingOnceLeavesTheObserverUnregistered) {
    auto ads = sk::Ads::shared();
    ads->addObserver(&observers[0]);
    ads->addObserver(&observers[0]);
    ads->onVideoRewardReceived(sk::RewardedVideoAdColony, 1);
    EXPECT_EQ(heard.size(), 1u) << "registered once";
    ads->removeObserver(&observers[0]);
    ads->removeObserver(&observers[1]);  // never registered: ignored
    ads->onVideoRewardReceived(sk::RewardedVideoAdColony, 1);
    EXPECT_EQ(heard.size(), 1u);
}

// The notification works on a copy of the registry.
TEST_F(BridgesTest, ChangesToTheRegistryDuringANotificationCountFromTheNextOne) {
    auto ads = sk::Ads::shared();
    NotingObserver* first = &observers[0];
    NotingObserver* second = &observers[1];
    NotingObserver* added = &observers[2];
    ads->addObserver(first);
    ads->addObserver(second);
    // The first to be told removes itself and the other one, and adds a third.
    NotingObserver* early = std::min(first, second);
    NotingObserver* late = std::max(first, second);
    early->during = [&](NotingObserver* self) {
        ads->removeObserver(self);
        ads->removeObserver(late);
        ads->addObserver(added);
    };
    ads->onVideoRewardReceived(sk::RewardedVideoAdColony, 2);
    EXPECT_EQ(Who(), (std::vector<const NotingObserver*>{early, late}))
        << "the removed one is still told, the added one not yet";
    heard.clear();
    early->during = nullptr;
    ads->onVideoRewardReceived(sk::RewardedVideoAdColony, 2);
    EXPECT_EQ(Who(), (std::vector<const NotingObserver*>{added}));
}

TEST_F(BridgesTest, ARewardWithNoObserverHasNoEffect) {
    sk::Ads::shared()->onVideoRewardReceived(sk::RewardedVideoAdColony, 5);
    Java_com_morvickllc_skads_Ads_sharedOnVideoRewardReceived(nullptr, nullptr, 3, 5);
    Frames();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

// The host may answer on any thread; the game hears on the main thread, at the start
// of the next frame, in the order the answers came.
TEST_F(BridgesTest, EntryPointsHandTheirCallsToTheMainThread) {
    sk::Ads::shared()->addObserver(&observers[0]);
    std::vector<std::pair<int, std::thread::id>> answers;
    sk::Helper::shared()->showDialogBox("", "m", "Yes", "No", [&](sk::Helper::DialogBoxButtons b) {
        answers.push_back({b, std::this_thread::get_id()});
    });
    std::thread::id rewardThread;
    observers[0].during = [&](NotingObserver*) { rewardThread = std::this_thread::get_id(); };

    std::thread hostThread([] {
        Java_com_morvickllc_skads_Ads_sharedOnVideoRewardReceived(nullptr, nullptr, 3, 4);
        Java_com_morvickllc_skhelper_Helper_sharedOnDialogBoxCallback(nullptr, nullptr, 1);
        Java_com_morvickllc_skads_Ads_sharedOnVideoRewardReceived(nullptr, nullptr, 3, 6);
    });
    hostThread.join();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(answers.empty());

    Frames();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].amount, 4u);
    EXPECT_EQ(heard[1].amount, 6u);
    EXPECT_EQ(rewardThread, std::this_thread::get_id());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, 1);
    EXPECT_EQ(answers[0].second, std::this_thread::get_id());

    // Also from the main thread itself the answer waits for the next frame.
    Java_com_morvickllc_skhelper_Helper_sharedOnDialogBoxCallback(nullptr, nullptr, 0);
    EXPECT_EQ(answers.size(), 1u);
    Frames();
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(BridgesTest, WithoutTheHostsMethodsCanSendEmailIsFalseAndADialogKeepsItsCallback) {
    // The host here has nothing registered at all.
    EXPECT_FALSE(sk::Helper::shared()->canSendEmail());
    int heardButton = -1;
    sk::Helper::shared()->showDialogBox("", "m", "Yes",
                                        [&](sk::Helper::DialogBoxButtons b) { heardButton = b; });
    sk::Helper::shared()->onDialogBoxCallback(sk::Helper::DialogBoxButton1);
    EXPECT_EQ(heardButton, 0);
}

TEST_F(BridgesTest, TheDialogCallbackStaysUntilTheNextDialogAndMayShowIt) {
    auto helper = sk::Helper::shared();
    int dialogsShown = 0;
    host.Register(
        sk::Helper::kHostClass, "sharedShowDialogBox",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        [&](const std::vector<sk::HostArg>&) { return ++dialogsShown > 0; });
    std::vector<std::string> heardBy;
    // A callback that answers by showing the next dialog replaces itself while it
    // runs; it must finish safely and the new callback must be the one kept.
    helper->showDialogBox("", "first", "Yes", "No", [&](sk::Helper::DialogBoxButtons b) {
        heardBy.push_back("first " + std::to_string(b));
        std::string tag = "second";
        helper->showDialogBox("", "second", "OK", [&heardBy, tag](sk::Helper::DialogBoxButtons b2) {
            heardBy.push_back(tag + " " + std::to_string(b2));
        });
        heardBy.push_back("first done");
    });
    helper->onDialogBoxCallback(sk::Helper::DialogBoxButton2);
    helper->onDialogBoxCallback(sk::Helper::DialogBoxButton1);
    helper->onDialogBoxCallback(sk::Helper::DialogBoxButton1);
    EXPECT_EQ(heardBy, (std::vector<std::string>{"first 1", "first done", "second 0", "second 0"}));
    EXPECT_EQ(dialogsShown, 2);
}

TEST_F(BridgesTest, AnAnswerWithNoCallbackIsIgnored) {
    sk::Helper fresh;  // as the bridge is before its first dialog
    fresh.onDialogBoxCallback(sk::Helper::DialogBoxButton1);
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

}  // namespace
