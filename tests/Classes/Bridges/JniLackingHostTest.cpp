// The bridges against a JVM whose host lacks most of what they call
// (tests/bridges/java/lacking): a helper class with no e-mail and no dialog methods and
// a sharedOpenUrl of another signature, and no ads class at all. Each call must be a
// quiet no-op: one lookup line from the JNI facility, no Java exception left behind,
// and canSendEmail false.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Bridges/Ads.h"
#include "Bridges/Helper.h"
#include "Bridges/HostEntryPoints.h"
#include "Bridges/HostSeam.h"
#include "jvm_fixture.h"

namespace {

using jvmtest::JvmTest;

class JniLackingHostTest : public JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        sk::SetHost(nullptr);
    }
};

TEST_F(JniLackingHostTest, EveryMissingMethodMakesItsCallANoOp) {
    auto helper = sk::Helper::shared();
    auto ads = sk::Ads::shared();
    sk::AdColonyParams colony("app4c2d9e7f10b36a85e1", "vz7b31e0c9d4a2f68e05");
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* named;  // what the lookup's log line names
    } cases[] = {
        {"e-mail composer",
         [&] {
             helper->presentEmailComposer({"", "s", "b", {"a@b.test"}});
         },
         "sharedPresentEmailComposer"},
        {"a link, whose method has another signature", [&] { helper->openUrl("https://x.test/"); },
         "sharedOpenUrl(Ljava/lang/String;)V"},
        {"a dialog", [&] { helper->showDialogBox("t", "m", "Yes", [](sk::Helper::DialogBoxButtons) {}); },
         "sharedShowDialogBox"},
        {"the video network, without an ads class", [&] { ads->initNetwork(sk::AdNetworkAdColony, &colony); },
         "com/morvickllc/skads/Ads"},
        {"a rewarded video, without an ads class", [&] { ads->showRewardedVideo(sk::RewardedVideoAdColony); },
         "com/morvickllc/skads/Ads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        c.call();
        EXPECT_FALSE(env->ExceptionCheck());
        ASSERT_EQ(log.Lines().size(), 1u) << log.All();  // the facility's lookup line
        EXPECT_NE(log.Lines()[0].text.find(c.named), std::string::npos) << log.All();
    }
    EXPECT_EQ(CallInt("com/morvickllc/skhelper/Helper", "openUrlCalls"), 0)
        << "the other signature was not called";
}

TEST_F(JniLackingHostTest, CanSendEmailIsFalseWhenTheHostLacksIt) {
    EXPECT_FALSE(sk::Helper::shared()->canSendEmail());
    EXPECT_FALSE(env->ExceptionCheck());
}

// The callback is kept before the host is asked, so an answer that arrives anyway
// (the entry point called by some other part of the host) still finds it.
TEST_F(JniLackingHostTest, ADialogKeepsItsCallbackEvenWhenTheHostCannotShowIt) {
    int heard = -1;
    sk::Helper::shared()->showDialogBox("", "m", "Yes", "No",
                                        [&](sk::Helper::DialogBoxButtons b) { heard = b; });
    Java_com_morvickllc_skhelper_Helper_sharedOnDialogBoxCallback(env, nullptr, 1);
    EXPECT_EQ(heard, -1);
    Frames();
    EXPECT_EQ(heard, 1);
}

}  // namespace
