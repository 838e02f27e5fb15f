// The bridges' JNI side as it is built without the JDK headers (a build for a machine
// without Java): the entry points' declarations still compile, and every call through
// the JNI host finds nothing, with the facility's one line, or is refused when its
// arguments do not fit.
#include <gtest/gtest.h>

#include "../../support/log_capture.h"
#include "Bridges/HostEntryPoints.h"
#include "Bridges/HostSeam.h"

#include <type_traits>

#if VARNOTH_HAVE_JNI
#error "this test is built without the JDK headers"
#endif

// The entry points keep their C names and their JNI shape with the stand-in types.
static_assert(std::is_same_v<decltype(&Java_com_morvickllc_skhelper_Helper_sharedOnDialogBoxCallback),
                             void (*)(JNIEnv*, jclass, jint)>);
static_assert(std::is_same_v<decltype(&Java_com_morvickllc_skads_Ads_sharedOnVideoRewardReceived),
                             void (*)(JNIEnv*, jclass, jint, jint)>);

namespace {

TEST(HostSeamWithoutJdkTest, EveryCallFindsNothing) {
    testsupport::LogCapture log;
    sk::JniHostSeam jni;
    sk::HostCallResult result =
        jni.CallStatic("com/morvickllc/skhelper/Helper", "sharedCanSendEmail", "()Z", {});
    EXPECT_FALSE(result.found);
    EXPECT_FALSE(result.boolean);
    ASSERT_EQ(log.Lines().size(), 1u) << log.All();
    EXPECT_NE(log.Lines()[0].text.find("built without Java support"), std::string::npos) << log.All();

    log.Clear();
    EXPECT_FALSE(jni.CallStatic("com/morvickllc/skads/Ads", "sharedShowRewardedVideo", "(I)V",
                                {sk::HostArg::Text("3")})
                     .found);
    EXPECT_EQ(log.Count(testsupport::Level::Error, "refused: argument 1 of (I)V must be an int"), 1)
        << log.All();
}

}  // namespace
