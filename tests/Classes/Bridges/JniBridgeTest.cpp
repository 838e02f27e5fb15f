// The bridges' JNI surface against a real JVM whose host classes, at the exact class
// paths com/morvickllc/skhelper/Helper and com/morvickllc/skads/Ads, record every
// static call with its arguments (tests/bridges/java/recording) and answer through the
// native entry points, from the calling thread or from Java threads of their own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Bridges/Ads.h"
#include "Bridges/Helper.h"
#include "Bridges/HostEntryPoints.h"
#include "Bridges/HostSeam.h"
#include "bridges_support.h"
#include "jvm_fixture.h"

namespace {

using jvmtest::JvmTest;
using jvmtest::VmOutput;

// Class names in the slash form that FindClass takes.
constexpr const char* kCallLog = "varnoth/test/CallLog";
constexpr const char* kHelper = "com/morvickllc/skhelper/Helper";
constexpr const char* kAds = "com/morvickllc/skads/Ads";

// The native methods the Java classes declare, bound to the exported entry points.
void RegisterEntryPoints(JNIEnv* env) {
    // The binding belongs to the Java class, not to a test, so one registration serves the whole
    // program.
    static bool done = false;
    if (done) return;
    // Set before the work, so that a failed step is reported once and not repeated by every later
    // test.
    done = true;
    jclass helper = env->FindClass(kHelper);
    // The casts are there because the JDK's JNINativeMethod has plain char* fields. The signature
    // must agree with the C function: (I)V goes with one jint after the JNIEnv and the class.
    JNINativeMethod helperMethods[] = {
        {const_cast<char*>("sharedOnDialogBoxCallback"), const_cast<char*>("(I)V"),
         reinterpret_cast<void*>(&Java_com_morvickllc_skhelper_Helper_sharedOnDialogBoxCallback)}};
    EXPECT_EQ(env->RegisterNatives(helper, helperMethods, 1), JNI_OK);
    env->DeleteLocalRef(helper);
    jclass ads = env->FindClass(kAds);
    JNINativeMethod adsMethods[] = {
        {const_cast<char*>("sharedOnVideoRewardReceived"), const_cast<char*>("(II)V"),
         reinterpret_cast<void*>(&Java_com_morvickllc_skads_Ads_sharedOnVideoRewardReceived)}};
    EXPECT_EQ(env->RegisterNatives(ads, adsMethods, 1), JNI_OK);
    env->DeleteLocalRef(ads);
}

// The Java classes keep their static state, and the bridges their shared objects, from one test to
// the next. SetUp therefore sets all of it afresh and relies on nothing an earlier test left
// behind.
class JniBridgeTest : public JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the lines below would use an env that may not be ready.
        if (HasFatalFailure()) return;
        RegisterEntryPoints(env);
        sk::SetHost(nullptr);  // the JNI host
        // Recording is switched on again here because the ten-thousand-call test turns it off.
        SetRecording(true);
        CallVoid(kHelper, "setCanSendEmail", "(Z)V", JNI_FALSE);
        // -1 means that the host does not answer from inside sharedShowDialogBox; a button number,
        // such as 0, makes it do so.
        CallVoid(kHelper, "setInlineAnswer", "(I)V", -1);
        CallVoid(kAds, "stopPaying", "()V");
        // Drops whatever was recorded before this point, so the first TakeCalls of a test sees
        // only that test's calls.
        TakeCalls();
        sk::Ads::shared()->addObserver(&observer);
    }
    void TearDown() override {
        // The shared Ads object outlives the fixture, so the observer has to be taken out before
        // the member is destroyed.
        sk::Ads::shared()->removeObserver(&observer);
        JvmTest::TearDown();
    }

    void SetRecording(bool on) { CallVoid(kCallLog, "setRecording", "(Z)V", on ? JNI_TRUE : JNI_FALSE); }

    // Every call the Java classes recorded since the last time, in order.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> calls;
        jclass callLog = env->FindClass(kCallLog);
        jmethodID take = env->GetStaticMethodID(callLog, "take", "()[Ljava/lang/String;");
        auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(callLog, take));
        EXPECT_FALSE(env->ExceptionCheck());
        // A null array counts as empty, so a failed take gives an empty list and not a crash in
        // GetArrayLength.
        const jsize n = array ? env->GetArrayLength(array) : 0;
        for (jsize i = 0; i < n; ++i) {
            auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
            const char* chars = env->GetStringUTFChars(s, nullptr);
            // emplace_back copies the text; the characters belong to the VM and are gone after the
            // release below.
            calls.emplace_back(chars);
            env->ReleaseStringUTFChars(s, chars);
            // Released in each round, so the number of local references does not grow with the
            // number of recorded calls.
            env->DeleteLocalRef(s);
        }
        env->DeleteLocalRef(array);
        env->DeleteLocalRef(callLog);
        return calls;
    }

    bridgestest::RewardLog observer;
};

using Calls = std::vector<std::string>;

TEST_F(JniBridgeTest, EveryHostCallReachesItsMethodWithItsArgumentsInOrder) {
    struct Case {
        const char* what;
        std::function<void()> call;
        Calls expected;
    };
    auto helper = sk::Helper::shared();
    auto ads = sk::Ads::shared();
    // The rows pass the address of this object, so it has to live until the loop below has run
    // them.
    sk::AdColonyParams colony("app4c2d9e7f10b36a85e1", "vzd641807c325f905f6f");
    const Case cases[] = {
        {"can send e-mail", [&] { helper->canSendEmail(); }, {"sharedCanSendEmail()"}},
        {"e-mail: first text, list, subject, body",
         [&] {
             // The bridge's struct has the recipients last, while the host method takes them
             // second, so this row catches a swapped order. The body shows that quotes and markup
             // pass through unchanged; the backslashes in the expected text are the recorder's
             // escaping.
             helper->presentEmailComposer({"first",
                                           "Check out Varnoth!",
                                           "<a href=\"https://x.test/a?b=1\">Varnoth</a>",
                                           {"a@b.test", "c@d.test"}});
         },
         {"sharedPresentEmailComposer(\"first\", [\"a@b.test\", \"c@d.test\"], \"Check out Varnoth!\", "
          "\"<a href=\\\"https://x.test/a?b=1\\\">Varnoth</a>\")"}},
        {"e-mail with an empty list sends an array of length 0",
         [&] {
             helper->presentEmailComposer({"", "Subject", "Body", {}});
         },
         {"sharedPresentEmailComposer(\"\", [], \"Subject\", \"Body\")"}},
        {"open a link",
         [&] { helper->openUrl("market://search?q=pub:MorvickCo"); },
         {"sharedOpenUrl(\"market://search?q=pub:MorvickCo\")"}},
        {"dialog with three buttons",
         [&] {
             helper->showDialogBox("Title", "Message", "Yes", "No", "Later",
                                   [](sk::Helper::DialogBoxButtons) {});
         },
         {"sharedShowDialogBox(\"Title\", \"Message\", \"Yes\", \"No\", \"Later\")"}},
        {"dialog with two buttons sends an empty third text",
         [&] { helper->showDialogBox("", "Get points?", "Yes", "No", [](sk::Helper::DialogBoxButtons) {}); },
         {"sharedShowDialogBox(\"\", \"Get points?\", \"Yes\", \"No\", \"\")"}},
        {"dialog with one button sends empty second and third texts",
         [&] { helper->showDialogBox("T", "M", "OK", [](sk::Helper::DialogBoxButtons) {}); },
         {"sharedShowDialogBox(\"T\", \"M\", \"OK\", \"\", \"\")"}},
        {"video network: application id, then zone id",
         [&] { ads->initNetwork(sk::AdNetworkAdColony, &colony); },
         {"sharedInitAdColony(\"app4c2d9e7f10b36a85e1\", \"vzd641807c325f905f6f\")"}},
        {"video network without params", [&] { ads->initNetwork(sk::AdNetworkAdColony, nullptr); }, {}},
        {"video network with params of another kind",
         [&] {
             // An object of the base kind, not AdColonyParams. The expected list is empty: no call
             // may reach the host.
             sk::AdNetworkParams plain;
             ads->initNetwork(sk::AdNetworkAdColony, &plain);
         },
         {}},
        {"another network", [&] { ads->initNetwork(static_cast<sk::AdNetworks>(1), &colony); }, {}},
        {"rewarded video",
         [&] { ads->showRewardedVideo(sk::RewardedVideoAdColony); },
         {"sharedShowRewardedVideo(3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        // Taking the calls also empties the recorder, so a row cannot see those of the row before.
        // Comparing whole lists also catches an extra call, and an empty list means that there was
        // none.
        EXPECT_EQ(TakeCalls(), c.expected);
        // A Java exception left pending would spoil the JNI calls of the next row.
        EXPECT_FALSE(env->ExceptionCheck());
    }
    // Covers the rows that make no host call as well: wrong or missing params are ignored without
    // a log line.
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(JniBridgeTest, CanSendEmailIsTheHostsAnswer) {
    auto helper = sk::Helper::shared();
    EXPECT_FALSE(helper->canSendEmail());
    CallVoid(kHelper, "setCanSendEmail", "(Z)V", JNI_TRUE);
    EXPECT_TRUE(helper->canSendEmail());
    // Two entries for two questions: the bridge asks the host each time and does not keep the
    // first answer.
    EXPECT_EQ(TakeCalls(), Calls({"sharedCanSendEmail()", "sharedCanSendEmail()"}));
}

// The game's strings are UTF-8; Java's are UTF-16. What arrives must be the same text,
// a character beyond U+FFFF and a NUL included; bytes that are not UTF-8 arrive as
// U+FFFD with one warning, and never upset the checking VM.
TEST_F(JniBridgeTest, TextArrivesAsTheSameCharactersInJava) {
    // The arrived text is the recorder's, with characters outside ASCII written as one escape per
    // UTF-16 unit; the emoji therefore shows as the pair d83d, de00. A sequence cut after E2 82
    // arrives as two U+FFFD, one for each byte.
    struct Case {
        std::string sent;
        const char* arrived;
        bool warned;
    } cases[] = {
        {"caf\xc3\xa9 \xe2\x82\xac", "sharedOpenUrl(\"caf\\u00e9 \\u20ac\")", false},
        {"smile \xf0\x9f\x98\x80!", "sharedOpenUrl(\"smile \\ud83d\\ude00!\")", false},
        {std::string("a\0b", 3), "sharedOpenUrl(\"a\\u0000b\")", false},
        {"bad \xff byte", "sharedOpenUrl(\"bad \\ufffd byte\")", true},
        {"cut \xe2\x82", "sharedOpenUrl(\"cut \\ufffd\\ufffd\")", true},
        {"overlong \xc0\xaf", "sharedOpenUrl(\"overlong \\ufffd\\ufffd\")", true},
        {"surrogate \xed\xa0\x80", "sharedOpenUrl(\"surrogate \\ufffd\\ufffd\\ufffd\")", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrived);
        log.Clear();
        sk::Helper::shared()->openUrl(c.sent);
        EXPECT_EQ(TakeCalls(), Calls({c.arrived}));
        // One warning per text, not per byte: the surrogate row replaces three bytes and still
        // expects a count of 1.
        EXPECT_EQ(log.Count(testsupport::Level::Warning, "not UTF-8"), c.warned ? 1 : 0) << log.All();
    }
}

// A native thread never returns to Java, so nothing frees its local references but
// the caller. The checking VM warns as soon as a thread holds more than it planned
// for; after 10,000 rounds of every host call it has nothing to say.
TEST_F(JniBridgeTest, LocalReferencesDoNotGrowOverTenThousandCalls) {
    // Otherwise the 60,000 calls below, six in each of 10,000 rounds, would pile up in the Java
    // recorder.
    SetRecording(false);
    auto helper = sk::Helper::shared();
    auto ads = sk::Ads::shared();
    sk::AdColonyParams colony("app", "zone");
    // Three addresses, so that references made for the elements of an array are put to the test as
    // well as those for plain arguments.
    const std::vector<std::string> list = {"a@b.test", "c@d.test", "e@f.test"};
    for (int i = 0; i < 10000; ++i) {
        helper->canSendEmail();
        helper->presentEmailComposer({"", "subject", "body", list});
        helper->openUrl("https://x.test/");
        helper->showDialogBox("t", "m", "a", "b", [](sk::Helper::DialogBoxButtons) {});
        ads->initNetwork(sk::AdNetworkAdColony, &colony);
        ads->showRewardedVideo(sk::RewardedVideoAdColony);
        // Looked at in every round, so a leak is reported close to the round where it shows and
        // the loop stops there.
        if (VmOutput().find("JNI local refs") != std::string::npos) {
            ADD_FAILURE() << "local references pile up by round " << i << ": " << VmOutput();
            break;
        }
    }
    SetRecording(true);
    EXPECT_EQ(VmOutput().find("JNI local refs"), std::string::npos) << VmOutput();

    // The detector itself: a round that keeps its strings is noticed.
    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    for (int i = 0; i < 64; ++i) env->NewStringUTF("kept");
    helper->openUrl("https://x.test/");
    // Frees all 64 strings at once, so they do not weigh on later tests that run on this thread.
    env->PopLocalFrame(nullptr);
    EXPECT_NE(VmOutput().find("JNI local refs"), std::string::npos) << "the check cannot see a leak";
    jvmtest::ClearVmOutput();  // the deliberate warning is not a failure of the fixture
    TakeCalls();
}

// Answers reach the callback at the start of the next frame, on the main thread,
// whichever thread the host answers on.
TEST_F(JniBridgeTest, ADialogAnswerRunsTheCallbackOnTheMainThreadAtTheNextFrame) {
    std::vector<std::pair<int, std::thread::id>> answers;
    auto callback = [&](sk::Helper::DialogBoxButtons button) {
        answers.push_back({button, std::this_thread::get_id()});
    };
    // Sets the callback with no answer given, as SetUp turned inline answers off. The rows that
    // answer from a Java thread open no dialog of their own and rely on a callback that is already
    // in place; an answer does not use it up.
    sk::Helper::shared()->showDialogBox("", "Get points?", "Yes", "No", callback);
    struct Case {
        const char* what;
        std::function<void()> answer;
        std::vector<int> heard;
    } cases[] = {
        {"from inside sharedShowDialogBox, on the calling thread",
         [&] {
             // With button 0 set, the host calls the entry point before showDialogBox has
             // returned. Even then the callback must wait for the frame, which the check after
             // c.answer() proves.
             CallVoid(kHelper, "setInlineAnswer", "(I)V", 0);
             sk::Helper::shared()->showDialogBox("", "Get points?", "Yes", "No", callback);
             CallVoid(kHelper, "setInlineAnswer", "(I)V", -1);
         },
         {0}},
        {"from a Java thread of the host's, ended before the frame",
         [&] { CallVoid(kHelper, "answerFromThread", "(I)V", 1); },
         {1}},
        {"twice: the callback is called twice",
         [&] {
             CallVoid(kHelper, "answerFromThread", "(I)V", 0);
             CallVoid(kHelper, "answerFromThread", "(I)V", 2);
         },
         {0, 2}},
    };
    // Each row checks for silence before the frame, then for the buttons after it. Comparing the
    // whole list checks number and order: answers 0 and 2 given before one frame arrive as 0, 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        c.answer();
        EXPECT_TRUE(answers.empty()) << "not before the next frame";
        Frames();
        std::vector<int> heard;
        for (const auto& [button, thread] : answers) {
            heard.push_back(button);
            EXPECT_EQ(thread, std::this_thread::get_id()) << "on the main thread";
        }
        EXPECT_EQ(heard, c.heard);
    }
    TakeCalls();
}

// There is one place for a callback, not a queue. Both dialogs go to the host, yet the single
// answer is heard only as "second 0" and the first callback never runs.
TEST_F(JniBridgeTest, ASecondDialogReplacesTheCallbackOfAnUnansweredFirst) {
    std::vector<std::string> heard;
    sk::Helper::shared()->showDialogBox("", "first", "Yes", "No", [&](sk::Helper::DialogBoxButtons b) {
        heard.push_back("first " + std::to_string(b));
    });
    sk::Helper::shared()->showDialogBox("", "second", "Yes", "No", [&](sk::Helper::DialogBoxButtons b) {
        heard.push_back("second " + std::to_string(b));
    });
    CallVoid(kHelper, "answerFromThread", "(I)V", 0);
    Frames();
    EXPECT_EQ(heard, Calls({"second 0"}));
    // Replacing the callback does not hold back a dialog: the host was asked to show both.
    EXPECT_EQ(TakeCalls().size(), 2u);
}

TEST_F(JniBridgeTest, AVideoRewardFromTheHostsThreadReachesTheObserversOnTheMainThread) {
    // The amount crosses as a jint and is read back as unsigned. -1 has all 32 bits set, which
    // gives 4294967295; 0 is a reward like any other and is still passed on.
    struct Case {
        jint paid;
        unsigned received;  // Java has no unsigned int: the bits are the amount
    } cases[] = {{5, 5u}, {0, 0u}, {-1, 4294967295u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paid);
        observer.rewards.clear();
        // Makes the host pay this amount when the next video is shown. The setting stays in the
        // Java class, which is why SetUp calls stopPaying.
        CallVoid(kAds, "setReward", "(I)V", c.paid);
        sk::Ads::shared()->showRewardedVideo(sk::RewardedVideoAdColony);
        EXPECT_EQ(TakeCalls(), Calls({"sharedShowRewardedVideo(3)"}));
        EXPECT_TRUE(observer.rewards.empty()) << "the reward waits for the main thread";
        Frames();
        // Fatal, as the lines below read the first element. It also needs the reward to have been
        // handed over before the frames ran.
        ASSERT_EQ(observer.rewards.size(), 1u);
        EXPECT_EQ(observer.rewards[0].network, 3);
        EXPECT_EQ(observer.rewards[0].amount, c.received);
        EXPECT_EQ(observer.rewards[0].thread, std::this_thread::get_id());
        // Runs frames again with no new video: a delivered reward must be gone from the queue and
        // not be announced twice.
        Frames();
        EXPECT_EQ(observer.rewards.size(), 1u) << "one reward, one notification";
    }
}

}  // namespace
