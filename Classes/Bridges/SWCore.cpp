/*
 * Registers the game with the current package's core, then sets its common parameters and referrer
 * text; the reward and custom events that come back are only logged. The destructor unregisters
 * from the package that init recorded, so that package must still be alive then.
 */
#include "Bridges/SWCore.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include "Bridges/ServiceLog.h"

namespace sk {

SWCore* SWCore::shared() {
    return &ProcessHome::Current().Get<SWCore>();
}

void SWCore::releaseShared() {
    ProcessHome::Current().Drop<SWCore>();
}

SWCore::~SWCore() {
    if (registeredWith_) registeredWith_->RemoveCoreHandler(this);
}

void SWCore::init(const std::string& customSecret, const std::string& title) {
    ServicesPackage& package = ServicesPackage::Current();
    // Leaving the earlier package first keeps a repeated init from registering this object twice.
    if (registeredWith_) registeredWith_->RemoveCoreHandler(this);
    package.AddCoreHandler(this);
    registeredWith_ = &package;
    package.SetCommonParams({{"customSecret", customSecret}});
    package.SetValue(package.ReferrerKey(), "Morvick - " + title + " [Android]");
}

void SWCore::onRewardGiven(const std::string& rewardName) {
    ServiceLog("%s Reward %s was given", "SWCore:", rewardName.c_str());
}

void SWCore::onRewardTaken(const std::string& rewardName) {
    ServiceLog("%s Reward %s was taken", "SWCore:", rewardName.c_str());
}

void SWCore::onCustomEvent(const std::string& name) {
    ServiceLog("%s Custom event arrived %s", "SWCore:", name.c_str());
}

}  // namespace sk
