// The bridge to the host's video advertising, used for one thing: the rewarded video
// that earns unlock points. The game configures the video network once at start-up,
// asks the host to play a video when the player wants points, and hears back through
// the host's reward entry point (HostEntryPoints.h), which hands the reward to the
// main thread before the observers hear of it.
// Host class "com/morvickllc/skads/Ads", reached through the host seam (HostSeam.h).
// Depends on HostSeam.h. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace sk {

// The network to configure; 3 is the rewarded-video network (AdColonyParams).
enum AdNetworks : int32_t { AdNetworkAdColony = 3 };

// The network that plays a rewarded video; the game uses 3.
enum RewardedVideoNetworks : int32_t { RewardedVideoAdColony = 3 };

// Hears of rewards. Every notification does nothing unless overridden.
class AdsObserver {
public:
    virtual ~AdsObserver() = default;
    virtual void onVideoRewardReceived(RewardedVideoNetworks network, unsigned int amount) {}
};

// The start-up settings of one network.
class AdNetworkParams {
public:
    virtual ~AdNetworkParams() = default;
};

// The rewarded-video network's two ids, handed to the host unchanged.
class AdColonyParams : public AdNetworkParams {
public:
    AdColonyParams(std::string application, std::string zone)
        : applicationId(std::move(application)), zoneId(std::move(zone)) {}
    std::string applicationId;
    std::string zoneId;
};

class Ads {
public:
    static constexpr const char* kHostClass = "com/morvickllc/skads/Ads";

    static std::shared_ptr<Ads> shared();

    // For AdNetworkAdColony with AdColonyParams: hands the two ids to the host. Any
    // other network, a null pointer or params of another kind: nothing happens.
    void initNetwork(AdNetworks network, const AdNetworkParams* params);
    // Asks the host to play a video. A reward, if any, arrives later.
    void showRewardedVideo(RewardedVideoNetworks network);

    // Registering twice changes nothing; removing one that is not there is ignored.
    void addObserver(AdsObserver* observer);
    void removeObserver(AdsObserver* observer);
    bool hasObserver(AdsObserver* observer) const { return observers_.count(observer) != 0; }

    // Tells every observer, in the order of their addresses, working on a copy of the
    // registry: one added during the notification is not told this time, one removed
    // during it still is.
    void onVideoRewardReceived(RewardedVideoNetworks network, unsigned int amount);

private:
    std::map<AdsObserver*, AdsObserver*> observers_;
};

}  // namespace sk
