// The games-services package as the service wrappers (SWCore, SWHighway, SWProfile,
// SWLevelUp) see it: a core with common parameters, a key-value store and event
// handlers, a cloud service, a profile service that logs in to social networks and
// posts to them, and level statistics (play records, scores, gates).
//
// The package itself is the host's: the desktop host installs its own (host/), tests
// install fakes that drive logins and results. This base class is the package that
// is not there: every call does nothing and reports nothing, so the wrappers run
// unconfigured until a package is installed.
//
// Events reach the handlers through the package's dispatchers, on the main thread,
// never from inside the call that caused them (a post's result arrives after the post
// call has returned).
// Depends on the C++ library only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sk {

enum class Provider { Facebook, Twitter };
// The provider's name as the package spells it: "facebook", "twitter".
const char* ProviderName(Provider provider);

enum class SocialActionType { UpdateStatus, UpdateStory, UploadImage, GetContacts, GetFeed };
// "UPDATE_STATUS", "UPDATE_STORY", "UPLOAD_IMAGE", "GET_CONTACTS", "GET_FEED".
const char* SocialActionName(SocialActionType action);

struct UserProfile {
    Provider provider = Provider::Facebook;
    std::string profileId;
    std::string username;
};

class CoreEventHandler {
public:
    virtual ~CoreEventHandler() = default;
    virtual void onRewardGiven(const std::string& rewardName) {}
    virtual void onRewardTaken(const std::string& rewardName) {}
    virtual void onCustomEvent(const std::string& name) {}
};

class ProfileEventHandler {
public:
    virtual ~ProfileEventHandler() = default;
    virtual void onProfileInitialized() {}
    virtual void onMarketRatingPageOpened() {}
    virtual void onLoginStarted(Provider provider, const std::string& payload) {}
    virtual void onLoginFailed(Provider provider, const std::string& error, const std::string& payload) {}
    virtual void onLoginCancelled(Provider provider, const std::string& payload) {}
    virtual void onLoginFinished(const UserProfile& profile, const std::string& payload) {}
    virtual void onLogoutStarted(Provider provider) {}
    virtual void onLogoutFinished(Provider provider) {}
    virtual void onLogoutFailed(Provider provider, const std::string& error) {}
    virtual void onGetContactsStarted(Provider provider, const std::string& payload) {}
    virtual void onGetContactsFinished(Provider provider, const std::string& payload) {}
    virtual void onGetContactsFailed(Provider provider, const std::string& error,
                                     const std::string& payload) {}
    virtual void onGetFeedStarted(Provider provider, const std::string& payload) {}
    virtual void onGetFeedFinished(Provider provider, const std::string& payload) {}
    virtual void onGetFeedFailed(Provider provider, const std::string& error, const std::string& payload) {}
    virtual void onUserProfileUpdated(const UserProfile& profile) {}
    virtual void onSocialActionStarted(Provider provider, SocialActionType action,
                                       const std::string& payload) {}
    virtual void onSocialActionFinished(Provider provider, SocialActionType action,
                                        const std::string& payload) {}
    virtual void onSocialActionFailed(Provider provider, SocialActionType action, const std::string& error,
                                      const std::string& payload) {}
    // The action was handed to the network's own page in a browser, where the user
    // finishes it or not: nothing has been posted yet, and the package will not learn
    // whether it is (a package without the network's own login, such as the desktop's).
    virtual void onSocialActionHandedToPage(Provider provider, SocialActionType action,
                                            const std::string& payload) {}
};

// --- the level-statistics model ---

struct ScoreDefinition {
    std::string id;
    std::string name;
    bool higherIsBetter = true;
};

// A gate that opens on a schedule; "any time, unlimited" never holds a level closed.
struct ScheduleGate {
    std::string id;
    bool anyTime = true;
    bool unlimited = true;
};

struct WorldDefinition {
    std::string id;
    ScoreDefinition score;
};

// The package's ids of one level's play record, score and gate (all empty when the
// world has no such level).
struct LevelIds {
    std::string level;
    std::string score;
    std::string gate;
};

enum class LevelState { Idle, Running, Paused, Ended, Completed };

class ServicesPackage {
public:
    virtual ~ServicesPackage() = default;

    // The installed package, or the absent one.
    static ServicesPackage& Current();
    // Not owned; null takes the package away again.
    static void Install(ServicesPackage* package);

    // --- core ---
    virtual void AddCoreHandler(CoreEventHandler* handler) {}
    virtual void RemoveCoreHandler(CoreEventHandler* handler) {}
    virtual void SetCommonParams(const std::map<std::string, std::string>& params) {}
    // The key under which the core keeps the referrer text.
    virtual std::string ReferrerKey() const { return "referrer"; }
    virtual void SetValue(const std::string& key, const std::string& value) {}
    virtual std::string GetValue(const std::string& key) { return {}; }

    // --- cloud service ---
    virtual void StartCloud(const std::string& gameKey, const std::string& environmentKey,
                            const std::map<std::string, std::string>& extra) {}

    // --- profile service ---
    virtual void AddProfileHandler(ProfileEventHandler* handler) {}
    virtual void RemoveProfileHandler(ProfileEventHandler* handler) {}
    virtual void InitProfile(const std::map<Provider, std::map<std::string, std::string>>& providers) {}
    virtual bool IsLoggedIn(Provider provider) { return false; }
    virtual void Login(Provider provider, const std::string& payload) {}
    // Posts a story straight away.
    virtual void UpdateStory(Provider provider, const std::string& message, const std::string& name,
                             const std::string& caption, const std::string& description,
                             const std::string& link, const std::string& picture,
                             const std::string& payload) {}
    // Lets the user post the story through the network's own dialog.
    virtual void OpenStoryDialog(Provider provider, const std::string& name, const std::string& caption,
                                 const std::string& description, const std::string& link,
                                 const std::string& picture, const std::string& payload) {}
    virtual void OpenAppRatingPage() {}

    // --- level statistics ---
    virtual void StartLevelStatistics(const WorldDefinition& world,
                                      const std::vector<std::string>& rewardIds) {}
    // Adds `count` levels to the world, each with a score and a gate made from the
    // templates (and no mission).
    virtual void AddLevels(const std::string& worldId, int count, const ScoreDefinition& scoreTemplate,
                           const ScheduleGate& gateTemplate) {}
    virtual LevelIds Level(const std::string& worldId, int index) { return {}; }
    // Starts the level's play record (its timer); false when the package refuses.
    virtual bool StartLevel(const std::string& levelId) { return false; }
    virtual void EndLevel(const std::string& levelId, bool completed) {}
    virtual LevelState GetLevelState(const std::string& levelId) { return LevelState::Idle; }
    virtual void ForceOpenGate(const std::string& gateId) {}
    virtual bool IsGateOpen(const std::string& gateId) { return false; }
    // Nothing when the score has no value yet.
    virtual std::optional<double> ScoreRecord(const std::string& scoreId) { return std::nullopt; }
    virtual std::optional<double> ScoreLatest(const std::string& scoreId) { return std::nullopt; }
    virtual void SetScorePending(const std::string& scoreId, double value) {}
    // The pending value becomes the latest, and the record when it is better.
    virtual void CommitScore(const std::string& scoreId) {}
    // Play durations in milliseconds: the fastest and slowest completed play, and the
    // current one (while running) or else the last one. 0 when there is none.
    virtual long long FastestPlayMs(const std::string& levelId) { return 0; }
    virtual long long SlowestPlayMs(const std::string& levelId) { return 0; }
    virtual long long CurrentPlayMs(const std::string& levelId) { return 0; }
};

}  // namespace sk
