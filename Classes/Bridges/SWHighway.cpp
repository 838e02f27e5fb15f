#include "Bridges/SWHighway.h"

#include "Bridges/ServicesPackage.h"

namespace sk {
namespace {
SWHighway* g_highway = nullptr;
}

SWHighway* SWHighway::shared() {
    if (!g_highway) g_highway = new SWHighway;
    return g_highway;
}

void SWHighway::releaseShared() {
    if (!g_highway) return;
    SWHighway* highway = g_highway;
    g_highway = nullptr;
    highway->Release();
}

void SWHighway::init(const std::string& gameKey, const std::string& environmentKey) {
    ServicesPackage::Current().StartCloud(gameKey, environmentKey, {});
}

}  // namespace sk
