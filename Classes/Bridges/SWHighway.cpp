/*
 * Forwards the game's two keys to whichever package is current at the time of the call; with none
 * installed, StartCloud does nothing.
 */
#include "Bridges/SWHighway.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include "Bridges/ServicesPackage.h"

namespace sk {

SWHighway* SWHighway::shared() {
    return &ProcessHome::Current().Get<SWHighway>();
}

void SWHighway::releaseShared() {
    ProcessHome::Current().Drop<SWHighway>();
}

void SWHighway::init(const std::string& gameKey, const std::string& environmentKey) {
    ServicesPackage::Current().StartCloud(gameKey, environmentKey, {});
}

}  // namespace sk
