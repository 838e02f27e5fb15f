// The game's identity and the settings of the outside services, and the two start-up
// steps that hand them to the bridges.
//
// The title, the links and the rewarded-video network's ids are constants of the
// build. The keys of the games-services package and of Twitter posting are secrets:
// they are never compiled in, logged or shown. The host reads them at start-up (on
// the desktop from the user's config folder or the environment, see host/) and hands
// them over with SetServiceSecrets before the launch hook runs; a secret that is not
// given leaves its service unconfigured, with one log line naming the missing setting.
// Depends on Ads.h, the four service wrappers and LevelInfo (the level count).
#pragma once

#include <string>
#include <vector>

#include "Bridges/Ads.h"

namespace gamemetadata {

inline constexpr const char* kGameTitle = "Varnoth";
// The picture of the Facebook post.
inline constexpr const char* kIconImageLink =
    "https://static.morvickgames.com/apps/varnoth/promo/2014/varnoth_store_icon_512x512_v02.png";
// The game's store page: the link of the posts and of the e-mail.
inline constexpr const char* kStorePageLink =
    "https://play.google.com/store/apps/details?id=com.morvickllc.varnoth_gems";
// The maker's other games, in the store's own scheme (the host knows where it leads).
inline constexpr const char* kMoreGamesLink = "market://search?q=pub:MorvickCo";
inline constexpr const char* kAdColonyAppId = "app4c2d9e7f10b36a85e1";
inline constexpr const char* kAdColonyZoneId = "vz7b31e0c9d4a2f68e05";

// The rewarded-video network's settings as the ads bridge takes them.
const sk::AdColonyParams& AdColonySettings();

// The secrets. An empty value is a setting that was not given.
struct ServiceSecrets {
    std::string customSecret;           // games-services core: 19 letters
    std::string highwayGameKey;         // cloud service: a lower-case UUID
    std::string highwayEnvironmentKey;  // cloud service: a lower-case UUID
    std::string twitterConsumerKey;     // 21 letters and digits
    std::string twitterConsumerSecret;  // 42 letters and digits
};

// One secret as a setting: its name in the settings file and in the environment,
// the form its value must have, and where it is kept in ServiceSecrets.
struct SecretSetting {
    const char* key;          // e.g. "custom_secret"
    const char* environment;  // e.g. "VARNOTH_CUSTOM_SECRET"
    const char* form;         // said in log lines when a value has another form
    std::string ServiceSecrets::*field;
};
const std::vector<SecretSetting>& SecretSettings();
// Whether `value` has the form the setting's service expects.
bool HasSecretForm(const SecretSetting& setting, const std::string& value);

void SetServiceSecrets(const ServiceSecrets& secrets);
const ServiceSecrets& GetServiceSecrets();

// SWCore, SWHighway, SWProfile and SWLevelUp (20 levels, all force opened), in that
// order. Logs one line naming the secrets that were not given, if any.
void initSkServices();
// The rewarded-video network with its two ids.
void initSkAds();

}  // namespace gamemetadata
