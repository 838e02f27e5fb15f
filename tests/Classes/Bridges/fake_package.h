// A games-services package for the wrapper tests: it writes down every call it gets,
// answers logins and level starts as the test says, and lets the test raise the
// package's events on the registered handlers, as its dispatchers would.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Bridges/ServicesPackage.h"

namespace bridgestest {

// Stands in for the real package by turning calls into strings and returning values the test has
// set beforehand. Calls pile up in one list in the order they arrive, across all services, and
// Take hands them over and starts a new list. Events go the other way: handlers registered by the
// wrappers are kept as plain pointers, and the Raise methods run a test's callable on each of
// them. Nothing is simulated in between, so a login, a started level or a committed score changes
// no other answer unless the test changes the field itself.
class FakePackage : public sk::ServicesPackage {
public:
    std::vector<std::string> calls;
    // Login does not touch this map; a test sets the flag when it wants a login to count as done.
    std::map<sk::Provider, bool> loggedIn{{sk::Provider::Facebook, false}, {sk::Provider::Twitter, false}};
    bool startSucceeds = true;
    sk::LevelState state = sk::LevelState::Idle;
    // Empty means the package has no such score, which is different from a score of 0. The same
    // value is returned for every score id.
    std::optional<double> record;
    std::optional<double> latest;
    long long fastest = 0, slowest = 0, current = 0;
    // The handlers belong to the wrappers, which have to remove themselves before they are
    // destroyed.
    std::vector<sk::CoreEventHandler*> coreHandlers;
    std::vector<sk::ProfileEventHandler*> profileHandlers;

    // Swapping with an empty vector leaves calls empty, so two Takes in a row give the calls once
    // and then nothing.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    template <class Call>
    void RaiseProfile(Call call) {
        // The loop runs over a copy because a handler may register or remove handlers while it is
        // called, which would invalidate iterators into the real list. One removed midway is still
        // called in this round, so its object has to live until the round ends.
        const auto copy = profileHandlers;
        for (auto* h : copy) call(*h);
    }
    template <class Call>
    void RaiseCore(Call call) {
        const auto copy = coreHandlers;
        for (auto* h : copy) call(*h);
    }

    void AddCoreHandler(sk::CoreEventHandler* handler) override {
        calls.push_back("AddCoreHandler");
        coreHandlers.push_back(handler);
    }
    void RemoveCoreHandler(sk::CoreEventHandler* handler) override {
        calls.push_back("RemoveCoreHandler");
        // Removes every entry equal to this pointer and does nothing if there is none, so a double
        // removal does no harm beyond the extra recorded call.
        std::erase(coreHandlers, handler);
    }
    void SetCommonParams(const std::map<std::string, std::string>& params) override {
        calls.push_back("SetCommonParams(" + Map(params) + ")");
    }
    // Answers without leaving a trace in calls, as do IsLoggedIn and Level; expected lists
    // therefore never mention these three.
    std::string ReferrerKey() const override { return "referrer-key"; }
    void SetValue(const std::string& key, const std::string& value) override {
        calls.push_back("SetValue(" + key + ", " + value + ")");
    }
    void StartCloud(const std::string& gameKey, const std::string& environmentKey,
                    const std::map<std::string, std::string>& extra) override {
        calls.push_back("StartCloud(" + gameKey + ", " + environmentKey + ", {" + Map(extra) + "})");
    }

    void AddProfileHandler(sk::ProfileEventHandler* handler) override {
        calls.push_back("AddProfileHandler");
        profileHandlers.push_back(handler);
    }
    void RemoveProfileHandler(sk::ProfileEventHandler* handler) override {
        calls.push_back("RemoveProfileHandler");
        std::erase(profileHandlers, handler);
    }
    void InitProfile(const std::map<sk::Provider, std::map<std::string, std::string>>& providers) override {
        std::string all;
        // A provider appears only if the wrapper passed settings for it, in the order of the
        // enum's values.
        for (const auto& [provider, settings] : providers)
            all += std::string(sk::ProviderName(provider)) + ": " + Map(settings);
        calls.push_back("InitProfile(" + all + ")");
    }
    // The index operator adds a missing provider as false, so a test may replace the map with one
    // that names only some networks.
    bool IsLoggedIn(sk::Provider provider) override { return loggedIn[provider]; }
    // Only notes the request: no event is raised, which lets a test look at the state between the
    // request and its outcome.
    void Login(sk::Provider provider, const std::string& payload) override {
        calls.push_back(std::string("Login(") + sk::ProviderName(provider) + ", \"" + payload + "\")");
    }
    void UpdateStory(sk::Provider provider, const std::string& message, const std::string& name,
                     const std::string& caption, const std::string& description, const std::string& link,
                     const std::string& picture, const std::string& payload) override {
        calls.push_back(std::string("UpdateStory(") + sk::ProviderName(provider) + ", " +
                        Quoted({message, name, caption, description, link, picture, payload}) + ")");
    }
    void OpenStoryDialog(sk::Provider provider, const std::string& name, const std::string& caption,
                         const std::string& description, const std::string& link, const std::string& picture,
                         const std::string& payload) override {
        calls.push_back(std::string("OpenStoryDialog(") + sk::ProviderName(provider) + ", " +
                        Quoted({name, caption, description, link, picture, payload}) + ")");
    }
    void OpenAppRatingPage() override { calls.push_back("OpenAppRatingPage"); }

    void StartLevelStatistics(const sk::WorldDefinition& world,
                              const std::vector<std::string>& rewardIds) override {
        // Only the number of rewards is written, not their ids.
        calls.push_back("StartLevelStatistics(" + world.id + ", " + Score(world.score) + ", rewards " +
                        std::to_string(rewardIds.size()) + ")");
    }
    void AddLevels(const std::string& worldId, int count, const sk::ScoreDefinition& scoreTemplate,
                   const sk::ScheduleGate& gate) override {
        calls.push_back("AddLevels(" + worldId + ", " + std::to_string(count) + ", " + Score(scoreTemplate) +
                        ", " + gate.id + (gate.anyTime ? " any time" : " scheduled") +
                        (gate.unlimited ? " unlimited" : " limited") + ")");
    }
    // Builds the ids from its arguments alone: "GlobalWorld" and 2 give "GlobalWorld/2",
    // "GlobalWorld/2/score" and "GlobalWorld/2/gate". The index is not checked against AddLevels,
    // so rejecting a wrong one is left to the wrapper.
    sk::LevelIds Level(const std::string& worldId, int index) override {
        const std::string level = worldId + "/" + std::to_string(index);
        return {level, level + "/score", level + "/gate"};
    }
    // The attempt is recorded even when the answer is false, so a refused start still shows up in
    // the list.
    bool StartLevel(const std::string& levelId) override {
        calls.push_back("StartLevel(" + levelId + ")");
        return startSucceeds;
    }
    void EndLevel(const std::string& levelId, bool completed) override {
        calls.push_back("EndLevel(" + levelId + (completed ? ", completed)" : ", not completed)"));
    }
    sk::LevelState GetLevelState(const std::string& levelId) override {
        calls.push_back("GetLevelState(" + levelId + ")");
        return state;
    }
    void ForceOpenGate(const std::string& gateId) override {
        calls.push_back("ForceOpenGate(" + gateId + ")");
    }
    std::optional<double> ScoreRecord(const std::string& scoreId) override {
        calls.push_back("ScoreRecord(" + scoreId + ")");
        return record;
    }
    std::optional<double> ScoreLatest(const std::string& scoreId) override {
        calls.push_back("ScoreLatest(" + scoreId + ")");
        return latest;
    }
    void SetScorePending(const std::string& scoreId, double value) override {
        // std::to_string writes six decimals, so 42.0 is expected as "42.000000". The value is not
        // stored, and ScoreLatest goes on returning what the test set.
        calls.push_back("SetScorePending(" + scoreId + ", " + std::to_string(value) + ")");
    }
    void CommitScore(const std::string& scoreId) override { calls.push_back("CommitScore(" + scoreId + ")"); }
    long long FastestPlayMs(const std::string& levelId) override {
        calls.push_back("FastestPlayMs(" + levelId + ")");
        return fastest;
    }
    long long SlowestPlayMs(const std::string& levelId) override {
        calls.push_back("SlowestPlayMs(" + levelId + ")");
        return slowest;
    }
    long long CurrentPlayMs(const std::string& levelId) override {
        calls.push_back("CurrentPlayMs(" + levelId + ")");
        return current;
    }

private:
    // std::map iterates in key order, so the text does not depend on how the caller filled it: b=2
    // and a=1 give "a=1, b=2". An empty map gives an empty string.
    static std::string Map(const std::map<std::string, std::string>& values) {
        std::string all;
        for (const auto& [k, v] : values) all += (all.empty() ? "" : ", ") + k + "=" + v;
        return all;
    }
    // Quotes keep empty arguments visible and countable: "m" and an empty text give "m", "". After
    // the first value the result holds at least its two quotes, so the comma is right even when
    // that value is empty.
    static std::string Quoted(const std::vector<std::string>& values) {
        std::string all;
        for (const auto& v : values) all += (all.empty() ? "\"" : ", \"") + v + "\"";
        return all;
    }
    static std::string Score(const sk::ScoreDefinition& score) {
        return score.id + " \"" + score.name + "\"" + (score.higherIsBetter ? " higher" : " lower");
    }
};

}  // namespace bridgestest
