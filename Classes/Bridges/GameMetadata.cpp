/*
 * Keeps the service secrets for the process and hands them, with the build's constants, to the
 * service wrappers and the ads bridge. SecretSettings ties each setting's names to a
 * ServiceSecrets field by member pointer; HasSecretForm chooses its check by that pointer, and
 * initSkServices reads the values through it. SetServiceSecrets has to run before initSkServices,
 * which reads g_secrets on the spot. Storing a value does not check its form.
 */
#include "Bridges/GameMetadata.h"

#include "Bridges/SWCore.h"
#include "Bridges/SWHighway.h"
#include "Bridges/SWLevelUp.h"
#include "Bridges/SWProfile.h"
#include "Bridges/ServiceLog.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"

namespace gamemetadata {
namespace {

// Starts with every field empty, which counts as not given. SetServiceSecrets replaces the whole
// struct, so a field left empty there clears an earlier value.
ServiceSecrets g_secrets;

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsLetterOrDigit(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9');
}

// True for an empty value, so callers test the length as well.
bool AllOf(const std::string& value, bool (*test)(char)) {
    for (char c : value) {
        if (!test(c)) return false;
    }
    return true;
}

// 8-4-4-4-12 lower-case hexadecimal digits.
bool IsLowerUuid(const std::string& value) {
    if (value.size() != 36) return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Each hyphen follows its group: 8, then 8+1+4 = 13, 18 and 23. The last 12 digits fill 24
        // to 35, which gives the length of 36.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

const sk::AdColonyParams& AdColonySettings() {
    static const sk::AdColonyParams params(kAdColonyAppId, kAdColonyZoneId);
    return params;
}

const std::vector<SecretSetting>& SecretSettings() {
    static const std::vector<SecretSetting> settings = {
        {"custom_secret", "VARNOTH_CUSTOM_SECRET", "19 letters", &ServiceSecrets::customSecret},
        {"highway_game_key", "VARNOTH_HIGHWAY_GAME_KEY", "a lower-case UUID (8-4-4-4-12 hexadecimal digits)",
         &ServiceSecrets::highwayGameKey},
        {"highway_environment_key", "VARNOTH_HIGHWAY_ENVIRONMENT_KEY",
         "a lower-case UUID (8-4-4-4-12 hexadecimal digits)", &ServiceSecrets::highwayEnvironmentKey},
        {"twitter_consumer_key", "VARNOTH_TWITTER_CONSUMER_KEY", "21 letters and digits",
         &ServiceSecrets::twitterConsumerKey},
        {"twitter_consumer_secret", "VARNOTH_TWITTER_CONSUMER_SECRET", "42 letters and digits",
         &ServiceSecrets::twitterConsumerSecret},
    };
    return settings;
}

// The setting is recognised by its field, not by its key. A new row in SecretSettings needs a
// branch here, or every value for it is turned down.
bool HasSecretForm(const SecretSetting& setting, const std::string& value) {
    if (setting.field == &ServiceSecrets::customSecret) return value.size() == 19 && AllOf(value, IsLetter);
    if (setting.field == &ServiceSecrets::highwayGameKey ||
        setting.field == &ServiceSecrets::highwayEnvironmentKey)
        return IsLowerUuid(value);
    if (setting.field == &ServiceSecrets::twitterConsumerKey)
        return value.size() == 21 && AllOf(value, IsLetterOrDigit);
    if (setting.field == &ServiceSecrets::twitterConsumerSecret)
        return value.size() == 42 && AllOf(value, IsLetterOrDigit);
    return false;
}

void SetServiceSecrets(const ServiceSecrets& secrets) {
    g_secrets = secrets;
}

const ServiceSecrets& GetServiceSecrets() {
    return g_secrets;
}

void initSkServices() {
    std::string missing;
    for (const SecretSetting& setting : SecretSettings()) {
        if (!(g_secrets.*setting.field).empty()) continue;
        if (!missing.empty()) missing += ", ";
        // Adds names only, never values, so no secret reaches the log.
        missing += std::string(setting.key) + " (" + setting.environment + ")";
    }
    if (!missing.empty()) {
        sk::ServiceLog("gamemetadata: games services run unconfigured; not set: %s", missing.c_str());
    }

    // These calls run even when secrets are missing; the wrapper concerned then gets empty
    // strings.
    sk::SWCore::shared()->init(g_secrets.customSecret, kGameTitle);
    sk::SWHighway::shared()->init(g_secrets.highwayGameKey, g_secrets.highwayEnvironmentKey);
    sk::SWProfile::shared()->init(g_secrets.twitterConsumerKey, g_secrets.twitterConsumerSecret);
    sk::SWLevelUp::shared()->init(static_cast<unsigned int>(LevelInfo::GetLevelCount()));
    sk::SWLevelUp::shared()->forceOpenAllLevels();
}

void initSkAds() {
    sk::Ads::shared()->initNetwork(sk::AdNetworkAdColony, &AdColonySettings());
}

}  // namespace gamemetadata
