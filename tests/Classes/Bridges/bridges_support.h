// Small pieces the bridge and host tests share: an ads observer that writes down each
// reward with the thread it arrived on, and the release of the four service wrappers
// that a new run of the game would make afresh (a test's world, world.h, drops them
// with everything else).
#pragma once

#include <thread>
#include <vector>

#include "Bridges/Ads.h"
#include "Bridges/SWCore.h"
#include "Bridges/SWHighway.h"
#include "Bridges/SWLevelUp.h"
#include "Bridges/SWProfile.h"

namespace bridgestest {

struct RewardLog : sk::AdsObserver {
    struct Reward {
        int network;
        unsigned amount;
        std::thread::id thread;
    };
    void onVideoRewardReceived(sk::RewardedVideoNetworks network, unsigned int amount) override {
        rewards.push_back({network, amount, std::this_thread::get_id()});
    }
    std::vector<Reward> rewards;
};

inline void ReleaseServiceWrappers() {
    sk::SWCore::releaseShared();
    sk::SWHighway::releaseShared();
    sk::SWProfile::releaseShared();
    sk::SWLevelUp::releaseShared();
}

}  // namespace bridgestest
