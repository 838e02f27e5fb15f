/*
 * Passes requests for video advertising to static Java methods through Host(), and passes the
 * rewards that come back to the registered observers; both directions meet in the one Ads object
 * that ProcessHome keeps.
 */
#include "Bridges/Ads.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include "Bridges/HostSeam.h"

namespace sk {

std::shared_ptr<Ads> Ads::shared() {
    std::shared_ptr<Ads>& instance = ProcessHome::Current().Get<std::shared_ptr<Ads>>();
    if (!instance) instance = std::make_shared<Ads>();
    return instance;
}

void Ads::initNetwork(AdNetworks network, const AdNetworkParams* params) {
    if (network != AdNetworkAdColony) return;
    // A null pointer casts to null just as params of another kind do, so the one check below
    // covers both.
    const auto* colony = dynamic_cast<const AdColonyParams*>(params);
    if (!colony) return;
    Host().CallStatic(kHostClass, "sharedInitAdColony", "(Ljava/lang/String;Ljava/lang/String;)V",
                      {HostArg::Text(colony->applicationId), HostArg::Text(colony->zoneId)});
}

void Ads::showRewardedVideo(RewardedVideoNetworks network) {
    Host().CallStatic(kHostClass, "sharedShowRewardedVideo", "(I)V", {HostArg::Number(network)});
}

void Ads::addObserver(AdsObserver* observer) {
    if (observer) observers_[observer] = observer;
}

void Ads::removeObserver(AdsObserver* observer) {
    observers_.erase(observer);
}

void Ads::onVideoRewardReceived(RewardedVideoNetworks network, unsigned int amount) {
    // The copy holds plain pointers, so an observer removed during the round must stay alive until
    // it ends.
    const std::map<AdsObserver*, AdsObserver*> copy = observers_;
    for (const auto& entry : copy) entry.second->onVideoRewardReceived(network, amount);
}

}  // namespace sk
