// The games-services package's core, configured for the game: the common parameters
// with the game's custom secret, and the referrer text in the package's key-value
// store. Logs the core's reward and custom events. The secret is handed on, never
// logged.
// Depends on ServicesPackage.h and eng/object.h. Main thread only.
#pragma once

#include <string>

#include "Bridges/ServicesPackage.h"
#include "eng/object.h"

class ProcessHome;

namespace sk {

class SWCore : public eng::Object, public CoreEventHandler {
public:
    static SWCore* shared();
    // Drops the instance (the game never does; tests start afresh with it).
    static void releaseShared();

    // Registers with the package's core dispatcher, passes {"customSecret": secret} as
    // the common parameters and stores "Morvick - <title> [Android]" as the referrer.
    void init(const std::string& customSecret, const std::string& title);

    void onRewardGiven(const std::string& rewardName) override;
    void onRewardTaken(const std::string& rewardName) override;
    void onCustomEvent(const std::string& name) override;

    ~SWCore() override;

private:
    friend class ::ProcessHome;  // makes the one instance
    SWCore() = default;
    ServicesPackage* registeredWith_ = nullptr;
};

}  // namespace sk
