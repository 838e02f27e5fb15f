// The desktop's games-services package. This game keeps nothing on a server, so the
// package is local:
//   - core: the common parameters are kept (never logged), the key-value store is the
//     engine's store;
//   - cloud service: only records that it was started, and whether with keys;
//   - profile: the desktop user counts as logged in to both networks; a post opens the
//     network's web share page for the message and link, where the user posts it: it is
//     reported as handed to that page when the page was opened (never as posted: this
//     package cannot know) and as failed when it could not be; the rating page is the
//     game's store page;
//   - level statistics: play records with timers, best and latest scores, fastest,
//     slowest and last play times, kept in the engine's key-value store (one durable
//     commit per change), so they survive the process. One play of a level runs at a
//     time: starting the level while it runs restarts that play;
// Events reach the handlers through the engine's main-thread queue, at the next
// frame, never from inside the call that caused them.
// Play time is the engine's running time (it stands still in the background), in ms.
// Depends on ServicesPackage.h, WebLinks.h, the engine's store, runtime and trace.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Bridges/ServicesPackage.h"

namespace host {

class ServicesStandIn : public sk::ServicesPackage {
public:
    // Opens a web page and later says whether it was opened (with why not).
    using PageOpener = std::function<void(const std::string& url,
                                          std::function<void(bool opened, const std::string& error)> done)>;
    // Milliseconds of play time so far.
    using Clock = std::function<long long()>;

    // Store keys start with this.
    static constexpr const char* kStorePrefix = "services.";

    ServicesStandIn(PageOpener opener, std::string ratingLink, Clock clock = {});
    ~ServicesStandIn() override;

    // --- core ---
    void AddCoreHandler(sk::CoreEventHandler* handler) override;
    void RemoveCoreHandler(sk::CoreEventHandler* handler) override;
    void SetCommonParams(const std::map<std::string, std::string>& params) override;
    void SetValue(const std::string& key, const std::string& value) override;
    std::string GetValue(const std::string& key) override;
    bool HasCommonParam(const std::string& name) const;

    // --- cloud ---
    void StartCloud(const std::string& gameKey, const std::string& environmentKey,
                    const std::map<std::string, std::string>& extra) override;
    bool CloudStarted() const { return cloudStarted_; }
    bool CloudConfigured() const { return cloudConfigured_; }

    // --- profile ---
    void AddProfileHandler(sk::ProfileEventHandler* handler) override;
    void RemoveProfileHandler(sk::ProfileEventHandler* handler) override;
    void InitProfile(const std::map<sk::Provider, std::map<std::string, std::string>>& providers) override;
    bool IsLoggedIn(sk::Provider provider) override;
    void Login(sk::Provider provider, const std::string& payload) override;
    void UpdateStory(sk::Provider provider, const std::string& message, const std::string& name,
                     const std::string& caption, const std::string& description, const std::string& link,
                     const std::string& picture, const std::string& payload) override;
    void OpenStoryDialog(sk::Provider provider, const std::string& name, const std::string& caption,
                         const std::string& description, const std::string& link, const std::string& picture,
                         const std::string& payload) override;
    void OpenAppRatingPage() override;

    // --- level statistics ---
    void StartLevelStatistics(const sk::WorldDefinition& world,
                              const std::vector<std::string>& rewardIds) override;
    void AddLevels(const std::string& worldId, int count, const sk::ScoreDefinition& scoreTemplate,
                   const sk::ScheduleGate& gateTemplate) override;
    sk::LevelIds Level(const std::string& worldId, int index) override;
    bool StartLevel(const std::string& levelId) override;
    void EndLevel(const std::string& levelId, bool completed) override;
    sk::LevelState GetLevelState(const std::string& levelId) override;
    void ForceOpenGate(const std::string& gateId) override;
    bool IsGateOpen(const std::string& gateId) override;
    std::optional<double> ScoreRecord(const std::string& scoreId) override;
    std::optional<double> ScoreLatest(const std::string& scoreId) override;
    void SetScorePending(const std::string& scoreId, double value) override;
    void CommitScore(const std::string& scoreId) override;
    long long FastestPlayMs(const std::string& levelId) override;
    long long SlowestPlayMs(const std::string& levelId) override;
    long long CurrentPlayMs(const std::string& levelId) override;

private:
    struct Score {
        sk::ScoreDefinition definition;
        std::optional<double> pending;
    };
    struct Play {
        sk::LevelIds ids;
        sk::LevelState state = sk::LevelState::Idle;
        long long startedAt = 0;
    };

    // Runs `event` for the handlers at the next frame, unless this package is gone.
    void Deliver(std::function<void(ServicesStandIn&)> event);
    template <class Handler, class Call>
    void Notify(const std::vector<Handler*>& handlers, Call call);
    void Post(sk::Provider provider, const std::string& url, const std::string& payload);
    void OpenPage(const std::string& url, std::function<void(bool, const std::string&)> done);

    long long Now() const;
    Score* FindScore(const std::string& scoreId);
    Play* FindPlay(const std::string& levelId);
    std::optional<double> ReadDouble(const std::string& key);
    long long ReadMs(const std::string& key);

    PageOpener opener_;
    std::string ratingLink_;
    Clock clock_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::vector<sk::CoreEventHandler*> coreHandlers_;
    std::vector<sk::ProfileEventHandler*> profileHandlers_;
    std::map<std::string, std::string> commonParams_;
    std::map<sk::Provider, std::map<std::string, std::string>> providers_;
    std::map<sk::Provider, bool> loggedIn_{{sk::Provider::Facebook, true}, {sk::Provider::Twitter, true}};
    bool cloudStarted_ = false;
    bool cloudConfigured_ = false;

    std::string worldId_;
    std::map<std::string, Score> scores_;
    std::vector<Play> plays_;  // in level order
    std::map<std::string, sk::ScheduleGate> gates_;
};

}  // namespace host
