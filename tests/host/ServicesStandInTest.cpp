// The desktop's games-services package under the game's wrappers: level statistics
// with their timers and scores kept in the store, what a damaged store gives back, and
// social posting through the share pages with the results the wrappers show.
#include "host/ServicesStandIn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../Classes/Bridges/bridges_support.h"
#include "../engine/raw_sqlite.h"
#include "Bridges/GameMetadata.h"
#include "Bridges/SWCore.h"
#include "Bridges/SWHighway.h"
#include "Bridges/SWLevelUp.h"
#include "Bridges/SWProfile.h"
#include "eng/store.h"
#include "host/DesktopHost.h"
#include "host_fixture.h"

namespace {

using Runs = std::vector<std::vector<std::string>>;

// The stand-in alone, on a clock the test turns.
class LevelStatisticsTest : public hosttest::HostTest {
protected:
    // Start needs the store that the base SetUp opens.
    void SetUp() override {
        HostTest::SetUp();
        Start();
    }
    // The package is uninstalled before it is destroyed, so the global pointer never outlives it.
    // The base class has dropped the world by then.
    void TearDown() override {
        HostTest::TearDown();
        sk::ServicesPackage::Install(nullptr);
        package.reset();
    }
    // A new package on the same store, as the next run of the game has.
    void Start() {
        // The wrappers are released first because the assignment below destroys the package they
        // were using. The store and the clock are left alone, so whatever the new package knows
        // about earlier plays comes from the store.
        bridgestest::ReleaseServiceWrappers();
        package = std::make_unique<host::ServicesStandIn>(nullptr, "", [this] { return now; });
        sk::ServicesPackage::Install(package.get());
        // The shared wrapper is fetched again after each release; a pointer kept from before Start
        // must not be used.
        levels = sk::SWLevelUp::shared();
        // Twenty levels, so valid indexes run from 0 to 19.
        levels->init(20);
    }
    // Moves the clock between start and end, so the play lasts exactly ms without real waiting.
    // With completed false the play counts as abandoned.
    void Play(unsigned index, long long ms, bool completed) {
        levels->onLevelStarted(index);
        now += ms;
        levels->onLevelEnded(index, completed);
    }
    // Indexes count from 0 but the stored names count from 1: index 2 with "plays" gives
    // services.level.GlobalWorld_level3.plays.
    std::string LevelKey(int index, const char* field) {
        return std::string("services.level.GlobalWorld_level") + std::to_string(index + 1) + "." + field;
    }

    // The time in milliseconds. The package's clock reads this field through the captured this, so
    // a change is seen at its next reading.
    long long now = 1000;
    std::unique_ptr<host::ServicesStandIn> package;
    // Not owned: it points to the shared wrapper and is set anew by Start.
    sk::SWLevelUp* levels = nullptr;
};

// Plays one level for 1500 ms and then three more times, to show which of the three times each
// kind of play may change and that they survive a restart.
TEST_F(LevelStatisticsTest, PlayRecordsKeepTheFastestSlowestAndCurrentPlay) {
    levels->onLevelStarted(0);
    EXPECT_TRUE(levels->isLevelRunning(0));
    EXPECT_FALSE(levels->isLevelRunning(1));
    now += 400;
    EXPECT_EQ(levels->getCurrentPlayTime(0), 400) << "while running: the time so far";
    // 400 + 1100 makes the first play 1500 ms, which is both the fastest and the slowest so far.
    now += 1100;
    levels->onLevelEnded(0, true);
    EXPECT_FALSE(levels->isLevelRunning(0));

    // The expected values build on the play of 1500 ms and on each other. 900 lowers the fastest;
    // the abandoned 3000 changes only the current time; 2000 raises the slowest from 1500, which
    // it could not do if 3000 had been recorded.
    struct Step {
        long long ms;
        bool completed;
        long long fastest, current, slowest;
    } steps[] = {
        {900, true, 900, 900, 1500},
        {3000, false, 900, 3000, 1500},  // an abandoned play is no record
        {2000, true, 900, 2000, 2000},
    };
    EXPECT_EQ(levels->getFastestPlayTime(0), 1500);
    EXPECT_EQ(levels->getSlowestPlayTime(0), 1500);
    for (const auto& s : steps) {
        Play(0, s.ms, s.completed);
        EXPECT_EQ(levels->getFastestPlayTime(0), s.fastest) << s.ms;
        EXPECT_EQ(levels->getCurrentPlayTime(0), s.current) << s.ms;
        EXPECT_EQ(levels->getSlowestPlayTime(0), s.slowest) << s.ms;
    }
    // Zero stands for no record, so a level that was never played does not report some huge or
    // negative time.
    EXPECT_EQ(levels->getFastestPlayTime(1), 0) << "never played";

    Start();  // the next run of the game
    EXPECT_EQ(levels->getFastestPlayTime(0), 900);
    EXPECT_EQ(levels->getCurrentPlayTime(0), 2000);
    EXPECT_EQ(levels->getSlowestPlayTime(0), 2000);
    // The first play and the three steps make 4: an abandoned play is left out of the records but
    // is still counted as a play.
    EXPECT_EQ(eng::Store::Inst().GetInt(LevelKey(0, "plays")), 4);
}

// The first 700 ms belong to a play that is thrown away by the second start, so only the 300 ms
// after it may reach the records and the play counter.
TEST_F(LevelStatisticsTest, AStartOfARunningLevelRestartsItsPlayAndAnEndNeedsAStart) {
    levels->onLevelStarted(3);
    now += 700;
    // Cleared here so that the checks for "Started" and "Failed" see the second start alone.
    log.Clear();
    levels->onLevelStarted(3);  // the player restarts the level
    EXPECT_TRUE(log.HasConsole("SWLevelUp: Started level with index: 3.")) << log.All();
    EXPECT_FALSE(log.HasConsole("Failed")) << log.All();
    EXPECT_TRUE(levels->isLevelRunning(3));
    now += 300;
    EXPECT_EQ(levels->getCurrentPlayTime(3), 300) << "the time counts from the restart";
    levels->onLevelEnded(3, true);
    EXPECT_EQ(levels->getFastestPlayTime(3), 300);
    EXPECT_EQ(eng::Store::Inst().GetInt(LevelKey(3, "plays")), 1) << "the restarted play is one play";

    levels->onLevelStarted(3);
    log.Clear();
    levels->onLevelEnded(3, false);
    // The end before this one was matched by a start. Clearing its lines leaves the warning below
    // to the second, unmatched end.
    log.Clear();
    levels->onLevelEnded(3, false);
    EXPECT_EQ(log.Count(testsupport::Level::Warning, "ended without having started"), 1) << log.All();
    // The wrapper still writes its usual line when the package has warned that nothing was
    // running.
    EXPECT_TRUE(log.HasConsole("SWLevelUp: Ended level with index: 3."));
}

// A score set without commit waits as pending and the getters do not show it. Committing sets the
// latest score and raises the best one only if it is higher.
TEST_F(LevelStatisticsTest, ScoresKeepTheLatestAndTheRecordOnceCommitted) {
    struct Step {
        double value;
        bool commit;
        // The global score is set to ten times the level's value, so the same two columns serve
        // both: after the last row the best scores are 80 and 800.
        double latest, best;
    } steps[] = {
        {50, false, 0, 0},  // pending only
        {60, true, 60, 60},
        {30, true, 30, 60},  // higher is better: 30 is no record
        {80, true, 80, 80},
    };
    for (const auto& s : steps) {
        levels->setLevelLastScore(4, s.value, s.commit);
        levels->setGlobalLastScore(s.value * 10, s.commit);
        EXPECT_EQ(levels->getLevelLastScore(4), s.latest) << s.value;
        EXPECT_EQ(levels->getLevelBestScore(4), s.best) << s.value;
        EXPECT_EQ(levels->getGlobalLastScore(), s.latest * 10) << s.value;
        EXPECT_EQ(levels->getGlobalBestScore(), s.best * 10) << s.value;
    }
    EXPECT_EQ(levels->getLevelBestScore(5), 0) << "another level's score is its own";

    // A completed play commits its pending score; an abandoned one drops it.
    levels->setLevelLastScore(4, 95, false);
    // The pending 95 beats the committed 80 and becomes the record when the play is completed.
    Play(4, 10, true);
    EXPECT_EQ(levels->getLevelBestScore(4), 95);
    levels->setLevelLastScore(4, 99, false);
    Play(4, 10, false);
    // A completed play right after the abandoned one: had the pending 99 survived, this end would
    // commit it and the latest score would no longer be 95.
    levels->onLevelStarted(4);
    levels->onLevelEnded(4, true);
    EXPECT_EQ(levels->getLevelLastScore(4), 95);

    Start();
    EXPECT_EQ(levels->getLevelBestScore(4), 95);
    EXPECT_EQ(levels->getGlobalBestScore(), 800);
}

TEST_F(LevelStatisticsTest, DamagedStoredValuesCountAsMissingWithALine) {
    Play(2, 700, true);
    levels->setLevelLastScore(2, 5, true);
    eng::Store& store = eng::Store::Inst();
    // The two strings test different things: "12abc" starts with a valid number but has text after
    // it, and "nan" is a word that common number parsers accept. Neither may turn into a score.
    store.SetString("services.score.GlobalWorld_level3_Score.record", "12abc");
    store.SetString("services.score.GlobalWorld_level3_Score.latest", "nan");
    store.SetInt(LevelKey(2, "fastest_ms"), -40);
    store.SetString(LevelKey(2, "slowest_ms"), "not an int");
    // The damage has to be written out before the next package starts on the store.
    ASSERT_TRUE(store.Flush());
    Start();
    // Cleared after Start, so the warnings counted below come from the getters, each of which is
    // called once.
    log.Clear();
    EXPECT_EQ(levels->getLevelBestScore(2), 0);
    EXPECT_EQ(levels->getLevelLastScore(2), 0);
    EXPECT_EQ(levels->getFastestPlayTime(2), 0);
    EXPECT_EQ(levels->getSlowestPlayTime(2), 0);
    EXPECT_EQ(levels->getCurrentPlayTime(2), 700) << "the undamaged value is still there";
    EXPECT_EQ(log.Count(testsupport::Level::Warning, "is not a number; it counts as missing"), 2)
        << log.All();
    EXPECT_EQ(log.Count(testsupport::Level::Warning, "is negative; it counts as 0"), 1) << log.All();

    // A new record replaces the damaged one.
    levels->setLevelLastScore(2, 7, true);
    // 7 becomes the best score because the damaged record counts as missing and there is nothing
    // to compare it with.
    EXPECT_EQ(levels->getLevelBestScore(2), 7);
}

// Another writer holding the store's lock makes every commit fail, as a full disk
// would: the play and the score are not kept, the earlier records stay, one line says
// so each time, and the next play after the lock is gone counts again.
TEST_F(LevelStatisticsTest, ACommitTheStoreRefusesKeepsTheEarlierRecords) {
    Play(1, 800, true);
    levels->setLevelLastScore(1, 40, true);
    {
        // A second connection to the same database file. BEGIN IMMEDIATE takes SQLite's write lock
        // at once, without writing, so the store's own commits fail until the ROLLBACK.
        testsupport::RawDb other(dir / "store.db");
        ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE")) << other.Error();
        log.Clear();
        levels->setLevelLastScore(1, 90, false);
        // Ending this play has two things to store, the 300 ms and the pending 90. Both are
        // refused, and each gets its own error line.
        Play(1, 300, true);
        EXPECT_EQ(log.Count(testsupport::Level::Error, "the play of level GlobalWorld_level2 was not kept"),
                  1)
            << log.All();
        EXPECT_EQ(log.Count(testsupport::Level::Error, "score GlobalWorld_level2_Score was not kept"), 1)
            << log.All();
        // Kept in spite of the lock, 300 would be the fastest time and 90 the best score; the
        // getters must go on showing 800 and 40.
        EXPECT_EQ(levels->getFastestPlayTime(1), 800);
        EXPECT_EQ(levels->getLevelBestScore(1), 40);
        ASSERT_TRUE(other.Exec("ROLLBACK"));
    }
    Play(1, 500, true);
    // 500 and not 300: the refused play is lost for good, unlike the refused score, which stays
    // pending.
    EXPECT_EQ(levels->getFastestPlayTime(1), 500);
    EXPECT_EQ(levels->getSlowestPlayTime(1), 800);
    EXPECT_EQ(levels->getLevelBestScore(1), 90)
        << "the score that waited is committed with the next completed play";
}

TEST_F(LevelStatisticsTest, ForcedOpenGatesStayOpen) {
    levels->forceOpenAllLevels();
    // The first and the last of the 20 levels, to catch a loop that stops one short at either end.
    for (int i : {0, 19}) {
        sk::LevelIds ids = package->Level(sk::SWLevelUp::kWorldId, i);
        EXPECT_TRUE(package->IsGateOpen(ids.gate)) << i;
        // The forced state is also in the store, under the gate's own name.
        EXPECT_EQ(eng::Store::Inst().GetInt("services.gate." + ids.gate + ".forced"), 1);
    }
    EXPECT_FALSE(package->IsGateOpen("no-such-gate"));
    package->ForceOpenGate("no-such-gate");
    // One line in total for the two calls with the unknown name: asking about it and forcing it.
    EXPECT_EQ(log.Count(testsupport::Level::Warning, "no gate \"no-such-gate\""), 1) << log.All();
}

// --- the rest of the package, through the desktop host ---

class DesktopServicesTest : public hosttest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        MakeHost(0);
    }
    // The world is dropped first, while the host still exists, and the host is destroyed after it.
    void TearDown() override {
        HostTest::TearDown();
        desktop.reset();
    }
    // Replaces the host with one whose opener exits with the given status. The wrappers and the
    // old host go before the new host is installed, so nothing from the old one is used after it.
    void MakeHost(int openerStatus) {
        bridgestest::ReleaseServiceWrappers();
        desktop.reset();
        // The status is part of the script's name, so openers with different statuses keep
        // separate records. Making one again with the same status goes on with the same record
        // file, as the script appends.
        opener = std::make_unique<hosttest::RecordingProgram>(dir, "opener" + std::to_string(openerStatus),
                                                              openerStatus);
        host::HostSettings settings;
        settings.openProgram = opener->Path();
        desktop = std::make_unique<host::DesktopHost>(settings);
        desktop->Install();
        sk::SWProfile::shared()->init("", "");
    }
    // The page is opened, the opener ends, and the package's events are delivered.
    void Settle() {
        // The wait must come before the frame: a result is delivered in a frame, and one run while
        // the opener was still working could find nothing to deliver.
        desktop->Runner().WaitAll();
        Frames();
    }
    static eng::Dialogs& Dialogs() { return eng::Runtime::Inst().GetDialogs(); }

    std::unique_ptr<hosttest::RecordingProgram> opener;
    std::unique_ptr<host::DesktopHost> desktop;
};

// The desktop only opens the network's share page: the player posts there, or not. The
// message box says that, never that the message has been posted.
TEST_F(DesktopServicesTest, ATwitterPostOpensTheSharePageAndSaysWhatHappened) {
    // The opener's exit status decides the outcome: with 0 the page counts as handed over, with 4
    // the post has failed. Title, message and console line must all agree on that.
    struct Case {
        int openerStatus;
        const char* message;
        const char* title;
        const char* line;
    } cases[] = {
        {0, "The Twitter page has opened in your browser: post the message from there.", "Share on Twitter",
         "SWProfile: Social action UPDATE_STORY on twitter has been handed to its web page ()"},
        {4, "Posting sharing message has failed.", "Error!",
         "SWProfile: Social action UPDATE_STORY on twitter has FAILED: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.openerStatus);
        MakeHost(c.openerStatus);
        // Lets the events of the new host's start arrive before the log and the dialogs are
        // cleared, so that what follows belongs to the post.
        Frames();
        log.Clear();
        Dialogs().CloseAll();
        sk::SWProfile::shared()->postTwitter("Play Varnoth", gamemetadata::kStorePageLink, true);
        // The call returns before the outcome is known, so no box may be open until Settle has
        // run.
        EXPECT_FALSE(Dialogs().Open());
        Settle();
        // One run with a single argument, in both cases: the opener is started once and a failure
        // is not tried again.
        EXPECT_EQ(opener->Runs(),
                  Runs({{"https://twitter.com/intent/"
                         "tweet?text=Play%20Varnoth&url=https%3A%2F%2Fplay.google.com%2Fstore%2F"
                         "apps%2Fdetails%3Fid%3Dcom.morvickllc.varnoth_gems"}}));
        EXPECT_TRUE(log.HasConsole("SWProfile: Social action UPDATE_STORY on twitter has started ()"))
            << log.All();
        EXPECT_TRUE(log.HasConsole(c.line)) << log.All();
        ASSERT_TRUE(Dialogs().Open());
        EXPECT_EQ(Dialogs().Message(), c.message);
        EXPECT_EQ(Dialogs().Title(), c.title);
        EXPECT_FALSE(log.HasConsole("has finished")) << "nothing was posted here";
    }
}

TEST_F(DesktopServicesTest, AFacebookPostOpensTheSharerWithTheMessageAndNoMessageBox) {
    sk::SWProfile::shared()->postFacebook("Hi & bye", "https://x.test/app", gamemetadata::kIconImageLink);
    Settle();
    // The & of the message becomes %26, so it cannot be taken for the start of another parameter.
    // The icon link passed to the wrapper has no place in the address.
    EXPECT_EQ(opener->Runs(), Runs({{"https://www.facebook.com/sharer/"
                                     "sharer.php?u=https%3A%2F%2Fx.test%2Fapp&quote=Hi%20%26%20bye"}}));
    EXPECT_TRUE(log.HasConsole(
        "SWProfile: Social action UPDATE_STORY on facebook has been handed to its web page (Hi & bye)"))
        << log.All();
    EXPECT_FALSE(Dialogs().Open());
}

TEST_F(DesktopServicesTest, TheRatingPageIsTheGamesStorePage) {
    sk::SWProfile::shared()->openAppRatingPage();
    Settle();
    // The opener gets the link unchanged, as its only argument.
    EXPECT_EQ(opener->Runs(), Runs({{gamemetadata::kStorePageLink}}));
    EXPECT_TRUE(log.HasConsole("SWProfile: Market rating page has opened")) << log.All();
}

TEST_F(DesktopServicesTest, TheProfileServiceReportsItsStartAndTheDesktopUserIsLoggedIn) {
    log.Clear();
    // SetUp has already initialised the shared wrapper, so a new one is made to watch the start
    // from its beginning.
    sk::SWProfile::releaseShared();
    sk::SWProfile::shared()->init("", "");
    EXPECT_FALSE(log.HasConsole("SWProfile: Profile has initialized")) << "not from inside init";
    Frames();
    EXPECT_TRUE(log.HasConsole("SWProfile: Profile has initialized")) << log.All();
    // Both networks report a logged-in user before Login has been called in this test.
    EXPECT_TRUE(desktop->Services().IsLoggedIn(sk::Provider::Facebook));
    EXPECT_TRUE(desktop->Services().IsLoggedIn(sk::Provider::Twitter));
    // The text passed to Login comes back with the start and the finish, which shows that both
    // lines belong to this call.
    desktop->Services().Login(sk::Provider::Twitter, "again");
    Frames();
    EXPECT_TRUE(log.HasConsole("SWProfile: Login to twitter has started (again)")) << log.All();
    EXPECT_TRUE(log.HasConsole("SWProfile: onLoginFinished (again)")) << log.All();
}

TEST_F(DesktopServicesTest, CoreAndCloudAreSetUpLocally) {
    sk::SWCore::shared()->init("QwErTyUiOpAsDfGhJkL", "Varnoth");
    EXPECT_TRUE(desktop->Services().HasCommonParam("customSecret"));
    // The referrer is read back through the package and then straight from the store, so it is
    // known to be stored and not just held in memory.
    EXPECT_EQ(desktop->Services().GetValue(desktop->Services().ReferrerKey()), "Morvick - Varnoth [Android]");
    EXPECT_EQ(eng::Store::Inst().GetString("services.kv.referrer"), "Morvick - Varnoth [Android]");

    // Empty keys still start the cloud service but leave it unconfigured; with a key for both the
    // game and the environment it counts as configured.
    struct Case {
        std::string gameKey, environmentKey;
        bool configured;
    } cases[] = {{"", "", false},
                 {"0f8e2b7a-4c1d-4e9a-b3f2-6a5d7c8e9f01", "7d3c9a1e-2b4f-4a6c-8e0d-1f2a3b4c5d6e", true}};
    for (const auto& c : cases) {
        sk::SWHighway::shared()->init(c.gameKey, c.environmentKey);
        EXPECT_TRUE(desktop->Services().CloudStarted());
        EXPECT_EQ(desktop->Services().CloudConfigured(), c.configured);
        // The event has to be the newest trace line, so each pass checks its own init. It tells
        // whether keys were given, not what they are.
        EXPECT_NE(trace.back().find(std::string("\"event\":\"cloud_started\",\"configured\":") +
                                    (c.configured ? "true" : "false")),
                  std::string::npos)
            << trace.back();
    }
}

// A result that arrives after the package has gone is dropped, not delivered to freed
// memory.
TEST_F(DesktopServicesTest, EventsForAPackageThatIsGoneAreDropped) {
    // After the wait the opener has ended but no frame has run, so the result is still on its way
    // when the wrappers and the host are destroyed. The frames afterwards are where it would be
    // delivered.
    sk::SWProfile::shared()->postTwitter("late", "https://x.test/", true);
    desktop->Runner().WaitAll();
    bridgestest::ReleaseServiceWrappers();
    desktop.reset();
    Frames(2);
    EXPECT_FALSE(Dialogs().Open());
}

}  // namespace
