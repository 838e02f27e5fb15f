/*
 * Answers the game's services calls on the local machine, keeping in the engine's store what must
 * last and the rest in memory. Level data needs an order of calls: StartLevelStatistics clears the
 * tables, AddLevels fills them, then StartLevel and EndLevel move a play through its states, and
 * EndLevel passes a pending score on to CommitScore. The tables are built anew in each run, but
 * store keys are made from the ids, so the same ids find their earlier records. Profile events are
 * queued by Deliver and handed out by Notify; the outcome of a post or rating page is queued only
 * once the page opener has answered.
 */
#include "host/ServicesStandIn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "eng/runtime.h"
#include "eng/store.h"
#include "eng/trace.h"
#include "host/WebLinks.h"

namespace host {
namespace {

// Key("level", "w_level1", "plays") gives "services.level.w_level1.plays". Changing this layout
// would cut players off from the records already stored under it.
std::string Key(const std::string& kind, const std::string& id, const char* field) {
    return std::string(ServicesStandIn::kStorePrefix) + kind + "." + id + "." + field;
}

// Doubles as text, exactly: the store's own reals are only floats.
std::string DoubleText(double value) {
    // The longest text "%.17g" makes of a finite double has 24 characters, such as
    // -1.7976931348623157e+308, so nothing is cut off.
    char buffer[40];
    // Seventeen significant digits are enough for strtod to give back the same double: 0.1 is
    // written as 0.10000000000000001 and reads back as 0.1. Fewer digits could make a stored
    // record differ from the score that set it.
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// The store's integers have 32 bits, so a longer time stops at 2147483647 ms, a little under 25
// days, instead of wrapping to a negative one.
int32_t ClampMs(long long ms) {
    return static_cast<int32_t>(std::clamp<long long>(ms, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

ServicesStandIn::ServicesStandIn(PageOpener opener, std::string ratingLink, Clock clock)
    : opener_(std::move(opener)), ratingLink_(std::move(ratingLink)), clock_(std::move(clock)) {}

// Waiting callbacks hold only a weak reference to this flag. Normally their lock fails once the
// package is gone; the false value covers the case where a callback now running still holds a
// locked copy.
ServicesStandIn::~ServicesStandIn() {
    *alive_ = false;
}

long long ServicesStandIn::Now() const {
    if (clock_) return clock_();
    return std::llround(eng::Runtime::Inst().TotalTime() * 1000.0);
}

// The event carries a bare pointer to this package, so it is looked at only after the flag has
// been locked and found true, at the moment the event runs and not when it is queued.
void ServicesStandIn::Deliver(std::function<void(ServicesStandIn&)> event) {
    std::weak_ptr<bool> alive = alive_;
    eng::Runtime::Inst().Post([this, alive, event = std::move(event)] {
        auto still = alive.lock();
        if (still && *still) event(*this);
    });
}

// Pass the member list itself, not a copy of it: the check in the loop works only because the
// reference shows removals made during the calls. A handler added meanwhile is not in the copy and
// first hears the next event.
template <class Handler, class Call>
void ServicesStandIn::Notify(const std::vector<Handler*>& handlers, Call call) {
    // A handler may add or remove handlers; the ones removed meanwhile hear nothing.
    const std::vector<Handler*> copy = handlers;
    for (Handler* handler : copy) {
        // The pointer is only compared until it is found in the live list, so a handler that was
        // removed and destroyed by an earlier one is never touched.
        if (std::find(handlers.begin(), handlers.end(), handler) != handlers.end()) call(*handler);
    }
}

// --- core ---

void ServicesStandIn::AddCoreHandler(sk::CoreEventHandler* handler) {
    // Null and repeated registrations are ignored, so a handler hears an event once and one
    // removal is enough.
    if (handler && std::find(coreHandlers_.begin(), coreHandlers_.end(), handler) == coreHandlers_.end())
        coreHandlers_.push_back(handler);
}

void ServicesStandIn::RemoveCoreHandler(sk::CoreEventHandler* handler) {
    coreHandlers_.erase(std::remove(coreHandlers_.begin(), coreHandlers_.end(), handler),
                        coreHandlers_.end());
}

// Replaces the whole set; names missing from the new map are forgotten, not kept from before.
void ServicesStandIn::SetCommonParams(const std::map<std::string, std::string>& params) {
    commonParams_ = params;
}

// A parameter that is present with an empty value counts as missing.
bool ServicesStandIn::HasCommonParam(const std::string& name) const {
    auto found = commonParams_.find(name);
    return found != commonParams_.end() && !found->second.empty();
}

void ServicesStandIn::SetValue(const std::string& key, const std::string& value) {
    const std::string storeKey = std::string(kStorePrefix) + "kv." + key;
    // The game sets the same values at every start: a durable write each time costs
    // a flush to disk and, on a store that cannot be written, a failure for nothing.
    eng::Store& store = eng::Store::Inst();
    // The fallback is the value with "?" added, which can never equal the value. If the read falls
    // back, the comparison fails and the value is written, even when it is an empty string.
    if (store.Has(storeKey) && store.GetString(storeKey, value + "?") == value) return;
    eng::Store::Batch batch(store);
    batch.SetString(storeKey, value);
    if (!batch.Commit() && store.CanSave())
        MY_LOG_ERROR("Games services: the value under %s was not kept", key.c_str());
}

std::string ServicesStandIn::GetValue(const std::string& key) {
    return eng::Store::Inst().GetString(std::string(kStorePrefix) + "kv." + key);
}

// --- cloud ---

void ServicesStandIn::StartCloud(const std::string& gameKey, const std::string& environmentKey,
                                 const std::map<std::string, std::string>& extra) {
    cloudStarted_ = true;
    // Both keys must be non-empty; the start itself is recorded either way. The keys are not kept.
    cloudConfigured_ = !gameKey.empty() && !environmentKey.empty();
    eng::Trace::Emit("services", {{"event", "cloud_started"}, {"configured", cloudConfigured_}});
}

// --- profile ---

void ServicesStandIn::AddProfileHandler(sk::ProfileEventHandler* handler) {
    if (handler &&
        std::find(profileHandlers_.begin(), profileHandlers_.end(), handler) == profileHandlers_.end())
        profileHandlers_.push_back(handler);
}

void ServicesStandIn::RemoveProfileHandler(sk::ProfileEventHandler* handler) {
    profileHandlers_.erase(std::remove(profileHandlers_.begin(), profileHandlers_.end(), handler),
                           profileHandlers_.end());
}

void ServicesStandIn::InitProfile(
    const std::map<sk::Provider, std::map<std::string, std::string>>& providers) {
    providers_ = providers;  // the keys wait here for a real network; they are never shown
    // The handler list is read when the event runs, so a handler added after this call but before
    // then still hears it.
    Deliver([](ServicesStandIn& self) {
        self.Notify(self.profileHandlers_, [](sk::ProfileEventHandler& h) { h.onProfileInitialized(); });
    });
}

bool ServicesStandIn::IsLoggedIn(sk::Provider provider) {
    // The index operator adds a false entry for a provider not yet in the map, which is why this
    // method cannot be const.
    return loggedIn_[provider];
}

void ServicesStandIn::Login(sk::Provider provider, const std::string& payload) {
    // Takes effect at once, so IsLoggedIn is already true before the handlers hear of the login.
    loggedIn_[provider] = true;
    // Both events share one delivery: every handler is told of the start before any is told of the
    // finish.
    Deliver([provider, payload](ServicesStandIn& self) {
        self.Notify(self.profileHandlers_,
                    [&](sk::ProfileEventHandler& h) { h.onLoginStarted(provider, payload); });
        sk::UserProfile profile{provider, "desktop", "desktop user"};
        self.Notify(self.profileHandlers_,
                    [&](sk::ProfileEventHandler& h) { h.onLoginFinished(profile, payload); });
    });
}

void ServicesStandIn::OpenPage(const std::string& url, std::function<void(bool, const std::string&)> done) {
    // Without an opener the answer comes inside this call, so callers must be ready for `done` to
    // run before OpenPage returns.
    if (!opener_) {
        done(false, "no way to open web pages");
        return;
    }
    opener_(url, std::move(done));
}

void ServicesStandIn::Post(sk::Provider provider, const std::string& url, const std::string& payload) {
    // Every post the stand-in makes is a story update; a constant, so no lambda need
    // capture it.
    static constexpr auto action = sk::SocialActionType::UpdateStory;
    // Queued before the page is opened, so that even an opener that answers at once has its result
    // queued after the start.
    Deliver([provider, payload](ServicesStandIn& self) {
        self.Notify(self.profileHandlers_,
                    [&](sk::ProfileEventHandler& h) { h.onSocialActionStarted(provider, action, payload); });
    });
    // The opener may answer long after the call, when the package may be gone, so its callback
    // needs its own check besides the one in Deliver.
    std::weak_ptr<bool> alive = alive_;
    OpenPage(url, [this, alive, provider, payload](bool opened, const std::string& error) {
        auto still = alive.lock();
        if (!still || !*still) return;
        eng::Trace::Emit("services", {{"event", opened ? "post_finished" : "post_failed"},
                                      {"provider", sk::ProviderName(provider)},
                                      {"page_opened", opened}});
        // The copying capture matters: `error` is a reference that may not outlive this callback,
        // while the event runs later.
        Deliver([=](ServicesStandIn& self) {
            self.Notify(self.profileHandlers_, [&](sk::ProfileEventHandler& h) {
                // An opened page is not a post: the player posts it there, or not.
                if (opened) {
                    h.onSocialActionHandedToPage(provider, action, payload);
                } else {
                    h.onSocialActionFailed(provider, action, error, payload);
                }
            });
        });
    });
}

void ServicesStandIn::UpdateStory(sk::Provider provider, const std::string& message, const std::string& name,
                                  const std::string& caption, const std::string& description,
                                  const std::string& link, const std::string& picture,
                                  const std::string& payload) {
    // The two functions take text and link in opposite order, and as both are strings a swap would
    // compile. Any provider but Twitter gets the Facebook page.
    const std::string url = provider == sk::Provider::Twitter ? TwitterSharePage(message, link)
                                                              : FacebookSharePage(link, message);
    Post(provider, url, payload);
}

void ServicesStandIn::OpenStoryDialog(sk::Provider provider, const std::string& name,
                                      const std::string& caption, const std::string& description,
                                      const std::string& link, const std::string& picture,
                                      const std::string& payload) {
    // The game puts its message in the payload; the share page is where the user edits it.
    const std::string url = provider == sk::Provider::Twitter ? TwitterSharePage(payload, link)
                                                              : FacebookSharePage(link, payload);
    // The payload serves twice: as the text on the page and, unchanged, as the payload the
    // handlers get back.
    Post(provider, url, payload);
}

void ServicesStandIn::OpenAppRatingPage() {
    std::weak_ptr<bool> alive = alive_;
    OpenPage(ratingLink_, [this, alive](bool opened, const std::string& error) {
        auto still = alive.lock();
        if (!still || !*still) return;
        // A failure ends in the log alone; handlers hear only of a page that opened.
        if (!opened) {
            MY_LOG_WARNING("Games services: the rating page could not be opened: %s", error.c_str());
            return;
        }
        Deliver([](ServicesStandIn& self) {
            self.Notify(self.profileHandlers_,
                        [](sk::ProfileEventHandler& h) { h.onMarketRatingPageOpened(); });
        });
    });
}

// --- level statistics ---

void ServicesStandIn::StartLevelStatistics(const sk::WorldDefinition& world,
                                           const std::vector<std::string>& rewardIds) {
    // Forgets the levels, running plays and pending scores of the world before, but leaves the
    // store untouched. Pointers from FindPlay and FindScore are dead after this.
    worldId_ = world.id;
    scores_.clear();
    plays_.clear();
    gates_.clear();
    // The world's own score keeps its id as given, while the scores of levels get the level's id
    // in front.
    scores_[world.score.id] = Score{world.score, std::nullopt};
}

void ServicesStandIn::AddLevels(const std::string& worldId, int count,
                                const sk::ScoreDefinition& scoreTemplate,
                                const sk::ScheduleGate& gateTemplate) {
    // The empty id is refused by itself because worldId_ is empty until a world is started, and
    // the two would match.
    if (worldId.empty() || worldId != worldId_) {
        MY_LOG_WARNING("Games services: levels added to the world \"%s\", which was never started",
                       worldId.c_str());
        return;
    }
    for (int i = 0; i < count; ++i) {
        Play play;
        // Numbers count from 1 and run on across calls: after ten levels, the next call begins
        // with "_level11". The size must be read before this play is added. World "w" with score
        // template "s" gives "w_level1" and "w_level1_s".
        play.ids.level = worldId + "_level" + std::to_string(plays_.size() + 1);
        play.ids.score = play.ids.level + "_" + scoreTemplate.id;
        play.ids.gate = play.ids.level + "_" + gateTemplate.id;
        sk::ScoreDefinition score = scoreTemplate;
        score.id = play.ids.score;
        scores_[score.id] = Score{score, std::nullopt};
        sk::ScheduleGate gate = gateTemplate;
        gate.id = play.ids.gate;
        gates_[gate.id] = gate;
        // This may move the whole vector, so no Play pointer may be held across AddLevels.
        plays_.push_back(play);
    }
}

sk::LevelIds ServicesStandIn::Level(const std::string& worldId, int index) {
    // The index counts from 0, so index 0 is the level whose id ends in "_level1". A wrong world
    // or index gives empty ids, which match no play.
    if (worldId != worldId_ || index < 0 || index >= static_cast<int>(plays_.size())) return {};
    return plays_[static_cast<std::size_t>(index)].ids;
}

ServicesStandIn::Play* ServicesStandIn::FindPlay(const std::string& levelId) {
    for (Play& play : plays_) {
        if (play.ids.level == levelId) return &play;
    }
    return nullptr;
}

ServicesStandIn::Score* ServicesStandIn::FindScore(const std::string& scoreId) {
    auto found = scores_.find(scoreId);
    return found == scores_.end() ? nullptr : &found->second;
}

bool ServicesStandIn::IsGateOpen(const std::string& gateId) {
    auto found = gates_.find(gateId);
    // A gate must be known in this run; a stored "forced" mark alone does not open it.
    if (found == gates_.end()) return false;
    if (eng::Store::Inst().GetInt(Key("gate", gateId, "forced"), 0) == 1) return true;
    // No schedule is worked out here, so a gate with any limit on time or number stays closed
    // until it is forced.
    return found->second.anyTime && found->second.unlimited;
}

void ServicesStandIn::ForceOpenGate(const std::string& gateId) {
    // Gates exist only after AddLevels, so forcing one earlier has no effect.
    if (gates_.find(gateId) == gates_.end()) {
        MY_LOG_WARNING("Games services: no gate \"%s\" to open", gateId.c_str());
        return;
    }
    if (eng::Store::Inst().GetInt(Key("gate", gateId, "forced"), 0) == 1) return;  // kept already
    eng::Store::Batch batch(eng::Store::Inst());
    batch.SetInt(Key("gate", gateId, "forced"), 1);
    // A store that keeps nothing said so once at its open.
    if (!batch.Commit() && eng::Store::Inst().CanSave())
        MY_LOG_ERROR("Games services: the opened gate %s was not kept", gateId.c_str());
}

bool ServicesStandIn::StartLevel(const std::string& levelId) {
    Play* play = FindPlay(levelId);
    if (!play) return false;
    // A start of the level that is running restarts its play (the game restarts a
    // level by starting it again): the time counts from now, and the play it replaces
    // is neither ended nor counted.
    if (play->state != sk::LevelState::Running && !IsGateOpen(play->ids.gate)) return false;
    play->state = sk::LevelState::Running;
    // The start lives only in memory: a play cut off by the end of the process leaves no trace in
    // the store.
    play->startedAt = Now();
    eng::Trace::Emit("services", {{"event", "level_started"}, {"level", levelId}});
    return true;
}

void ServicesStandIn::EndLevel(const std::string& levelId, bool completed) {
    Play* play = FindPlay(levelId);
    if (!play) return;
    // Also stops a second end of the same play, which would count it twice.
    if (play->state != sk::LevelState::Running) {
        MY_LOG_WARNING("Games services: level %s ended without having started", levelId.c_str());
        return;
    }
    // Guards against a clock that has gone back since the start.
    const long long duration = std::max(0LL, Now() - play->startedAt);
    const int32_t ms = ClampMs(duration);
    eng::Store& store = eng::Store::Inst();
    eng::Store::Batch batch(store);
    // The last time and the number of plays are kept for abandoned plays too; the fastest and
    // slowest times only for completed ones.
    batch.SetInt(Key("level", levelId, "last_ms"), ms);
    batch.SetInt(Key("level", levelId, "plays"), store.GetInt(Key("level", levelId, "plays"), 0) + 1);
    Score* score = FindScore(play->ids.score);
    if (completed) {
        const long long fastest = ReadMs(Key("level", levelId, "fastest_ms"));
        const long long slowest = ReadMs(Key("level", levelId, "slowest_ms"));
        // The count decides, not a stored time of 0, since 0 is also a possible time. Without this
        // the fastest time would start from the missing value's 0 and never rise. Completions of
        // 5000, 4000 and 7000 ms leave 4000 as fastest and 7000 as slowest.
        const bool first = store.GetInt(Key("level", levelId, "completions"), 0) <= 0;
        batch.SetInt(Key("level", levelId, "completions"),
                     store.GetInt(Key("level", levelId, "completions"), 0) + 1);
        batch.SetInt(Key("level", levelId, "fastest_ms"),
                     first ? ms : ClampMs(std::min<long long>(fastest, ms)));
        batch.SetInt(Key("level", levelId, "slowest_ms"),
                     first ? ms : ClampMs(std::max<long long>(slowest, ms)));
    }
    if (!batch.Commit() && store.CanSave()) {
        MY_LOG_ERROR("Games services: the play of level %s was not kept", levelId.c_str());
    }
    // The state moves on even when the commit failed, so the level can be started again as usual.
    play->state = completed ? sk::LevelState::Completed : sk::LevelState::Ended;
    // A completed play's pending score counts; an abandoned one's does not.
    if (score && score->pending) {
        if (completed) {
            // This is a second commit, apart from the one for the times, so one can be kept and
            // the other not.
            CommitScore(play->ids.score);
        } else {
            // Left in place, the value would be committed with the next completed play.
            score->pending.reset();
        }
    }
    eng::Trace::Emit(
        "services",
        {{"event", "level_ended"}, {"level", levelId}, {"completed", completed}, {"ms", duration}});
}

sk::LevelState ServicesStandIn::GetLevelState(const std::string& levelId) {
    Play* play = FindPlay(levelId);
    return play ? play->state : sk::LevelState::Idle;
}

std::optional<double> ServicesStandIn::ReadDouble(const std::string& key) {
    eng::Store& store = eng::Store::Inst();
    if (!store.Has(key)) return std::nullopt;
    const std::string text = store.GetString(key);
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The whole text must be one finite number: "12abc", "nan" and "1e999", which overflows to
    // infinity, all count as missing.
    if (text.empty() || end == text.c_str() || *end != '\0' || !std::isfinite(value)) {
        MY_LOG_WARNING("Games services: the stored %s is not a number; it counts as missing", key.c_str());
        return std::nullopt;
    }
    return value;
}

// A result of 0 can mean no record, a negative record or a real time of 0; callers cannot tell
// these apart.
long long ServicesStandIn::ReadMs(const std::string& key) {
    const int32_t ms = eng::Store::Inst().GetInt(key, 0);
    if (ms < 0) {
        MY_LOG_WARNING("Games services: the stored %s is negative; it counts as 0", key.c_str());
        return 0;
    }
    return ms;
}

std::optional<double> ServicesStandIn::ScoreRecord(const std::string& scoreId) {
    // The score must be defined in this run, even if the store still holds a record for its id.
    if (!FindScore(scoreId)) return std::nullopt;
    return ReadDouble(Key("score", scoreId, "record"));
}

std::optional<double> ServicesStandIn::ScoreLatest(const std::string& scoreId) {
    if (!FindScore(scoreId)) return std::nullopt;
    return ReadDouble(Key("score", scoreId, "latest"));
}

void ServicesStandIn::SetScorePending(const std::string& scoreId, double value) {
    Score* score = FindScore(scoreId);
    if (!score) {
        MY_LOG_WARNING("Games services: no score \"%s\" to set", scoreId.c_str());
        return;
    }
    // A NaN would lose every comparison with a record and could not be read back. A refused value
    // leaves an earlier pending one in place.
    if (!std::isfinite(value)) {
        MY_LOG_WARNING("Games services: score %s refused a value that is not a finite number",
                       scoreId.c_str());
        return;
    }
    score->pending = value;
}

void ServicesStandIn::CommitScore(const std::string& scoreId) {
    Score* score = FindScore(scoreId);
    if (!score || !score->pending) return;
    const double value = *score->pending;
    const std::optional<double> record = ReadDouble(Key("score", scoreId, "record"));
    // A tie is not better. With a record of 120 and a new 100, the record stays 120 where higher
    // is better and becomes 100 where lower is; the latest is 100 in both cases.
    const bool better = !record || (score->definition.higherIsBetter ? value > *record : value < *record);
    eng::Store::Batch batch(eng::Store::Inst());
    batch.SetString(Key("score", scoreId, "latest"), DoubleText(value));
    if (better) batch.SetString(Key("score", scoreId, "record"), DoubleText(value));
    if (!batch.Commit()) {
        if (eng::Store::Inst().CanSave())
            MY_LOG_ERROR("Games services: score %s was not kept", scoreId.c_str());
        // The value stays pending, so a later CommitScore can try again.
        return;
    }
    score->pending.reset();
}

long long ServicesStandIn::FastestPlayMs(const std::string& levelId) {
    if (!FindPlay(levelId)) return 0;
    return ReadMs(Key("level", levelId, "fastest_ms"));
}

long long ServicesStandIn::SlowestPlayMs(const std::string& levelId) {
    if (!FindPlay(levelId)) return 0;
    return ReadMs(Key("level", levelId, "slowest_ms"));
}

long long ServicesStandIn::CurrentPlayMs(const std::string& levelId) {
    Play* play = FindPlay(levelId);
    if (!play) return 0;
    // A running play shows its live time, which is not clamped; otherwise the last ended play
    // counts, possibly one from an earlier run.
    if (play->state == sk::LevelState::Running) return std::max(0LL, Now() - play->startedAt);
    return ReadMs(Key("level", levelId, "last_ms"));
}

}  // namespace host
