// The game's native part as a device loads it: the shared library libvarnoth.so,
// loaded into a real JVM by System.loadLibrary on behalf of the recording host classes
// (tests/bridges/java/recording). This test binary links that library and nothing else
// of the game, so the engine and the bridges it drives are the library's own.
//
// Loading runs the library's JNI_OnLoad, which gives the engine the VM: nothing here
// does. The JVM binds the host classes' two native methods to the library's exported
// entry points by their names alone, as nobody calls RegisterNatives: an entry point
// spelled otherwise leaves the Java method without its native, and calling it throws
// UnsatisfiedLinkError.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Bridges/Ads.h"
#include "Bridges/Helper.h"
#include "Bridges/HostSeam.h"
#include "eng/jni.h"
#include "eng/runtime.h"
#include "test_jvm.h"
#include "world.h"

namespace {

constexpr const char* kHelper = "com/morvickllc/skhelper/Helper";
constexpr const char* kAds = "com/morvickllc/skads/Ads";
constexpr float kStep = 1.0f / 60.0f;

JavaVM* Vm() {
    return testsupport::TestVm(VARNOTH_JAVA_CLASSES, VARNOTH_NATIVE_LIBRARY_DIR);
}

// The text of the pending Java exception, cleared; empty when there is none.
std::string TakeException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return "";
    env->ExceptionClear();
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    std::string said = "an exception";
    if (text) {
        const char* chars = env->GetStringUTFChars(text, nullptr);
        said = chars;
        env->ReleaseStringUTFChars(text, chars);
        env->DeleteLocalRef(text);
    }
    env->ExceptionClear();
    env->DeleteLocalRef(throwable);
    env->DeleteLocalRef(thrown);
    return said;
}

// Calls a static method, natives included, of a class by name; what it threw, or "".
template <class... Args>
std::string CallStatic(JNIEnv* env, const char* classPath, const char* method, const char* signature,
                       Args... args) {
    jclass cls = env->FindClass(classPath);
    if (!cls) return "no class " + std::string(classPath) + ": " + TakeException(env);
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    std::string thrown;
    if (!id) {
        thrown = "no method " + std::string(method) + ": " + TakeException(env);
    } else {
        env->CallStaticVoidMethod(cls, id, args...);
        thrown = TakeException(env);
    }
    env->DeleteLocalRef(cls);
    return thrown;
}

// System.loadLibrary("varnoth") from the host's side, once for the program: what it
// threw, or "".
const std::string& LoadLibrary(JNIEnv* env) {
    static const std::string thrown = [env] {
        jstring name = env->NewStringUTF("varnoth");
        std::string said =
            CallStatic(env, "varnoth/test/NativeLibrary", "load", "(Ljava/lang/String;)V", name);
        env->DeleteLocalRef(name);
        return said;
    }();
    return thrown;
}

struct Rewards : sk::AdsObserver {
    void onVideoRewardReceived(sk::RewardedVideoNetworks network, unsigned int amount) override {
        heard.push_back({network, amount, std::this_thread::get_id()});
    }
    struct Reward {
        int network;
        unsigned amount;
        std::thread::id thread;
    };
    std::vector<Reward> heard;
};

class NativeLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Vm(), nullptr) << "cannot start a JVM";
        env = testsupport::CurrentEnv(Vm());
        ASSERT_NE(env, nullptr);
        ASSERT_EQ(LoadLibrary(env), "")
            << "System.loadLibrary(\"varnoth\") from " << VARNOTH_NATIVE_LIBRARY_DIR;
        testsupport::DropWorld();
        sk::SetHost(nullptr);  // the JNI host: the Java classes
        ASSERT_EQ(CallStatic(env, kHelper, "setInlineAnswer", "(I)V", -1), "");
        ASSERT_EQ(CallStatic(env, kAds, "stopPaying", "()V"), "");
        sk::Ads::shared()->addObserver(&rewards);
    }
    void TearDown() override {
        sk::Ads::shared()->removeObserver(&rewards);
        testsupport::DropWorld();
        const std::string output = testsupport::VmOutput();
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        testsupport::ClearVmOutput();
    }
    static void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) eng::Runtime::Inst().RunFrame(kStep);
    }

    JNIEnv* env = nullptr;
    Rewards rewards;
    std::vector<int> answers;
};

TEST_F(NativeLibraryTest, LoadingItGivesTheEngineTheVmThroughJniOnLoad) {
    EXPECT_EQ(eng::Jni::Vm(), Vm());
    // And so the bridges reach the host classes.
    ASSERT_EQ(CallStatic(env, kHelper, "setCanSendEmail", "(Z)V", JNI_TRUE), "");
    EXPECT_TRUE(sk::Helper::shared()->canSendEmail());
    ASSERT_EQ(CallStatic(env, kHelper, "setCanSendEmail", "(Z)V", JNI_FALSE), "");
    EXPECT_FALSE(sk::Helper::shared()->canSendEmail());
}

// Java calls each native method of the host classes; the JVM finds the library's
// exported function of that name, which hands the call to the next frame.
TEST_F(NativeLibraryTest, TheJvmBindsBothNativeMethodsByTheirExportedNames) {
    sk::Helper::shared()->showDialogBox(
        "", "Get points?", "Yes", "No",
        [this](sk::Helper::DialogBoxButtons button) { answers.push_back(button); });
    struct Case {
        const char* what;
        std::function<std::string()> call;
        std::vector<int> answers;
        std::vector<std::pair<int, unsigned>> rewards;
    };
    const Case cases[] = {
        {"Helper.sharedOnDialogBoxCallback(2)",
         [this] { return CallStatic(env, kHelper, "sharedOnDialogBoxCallback", "(I)V", 2); },
         {2},
         {}},
        {"Ads.sharedOnVideoRewardReceived(3, 7)",
         [this] { return CallStatic(env, kAds, "sharedOnVideoRewardReceived", "(II)V", 3, 7); },
         {},
         {{3, 7u}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        rewards.heard.clear();
        EXPECT_EQ(c.call(), "");
        EXPECT_TRUE(answers.empty() && rewards.heard.empty()) << "on the main thread at the next frame";
        Frames(1);
        EXPECT_EQ(answers, c.answers);
        std::vector<std::pair<int, unsigned>> heard;
        for (const auto& reward : rewards.heard) heard.push_back({reward.network, reward.amount});
        EXPECT_EQ(heard, c.rewards);
    }
}

// The whole road on a device: the game asks the host, and the host answers through the
// library from inside the call or from a thread of its own.
TEST_F(NativeLibraryTest, TheHostAnswersTheGameThroughTheLibrary) {
    ASSERT_EQ(CallStatic(env, kHelper, "setInlineAnswer", "(I)V", 1), "");
    sk::Helper::shared()->showDialogBox(
        "", "Get points?", "Yes", "No",
        [this](sk::Helper::DialogBoxButtons button) { answers.push_back(button); });
    EXPECT_EQ(TakeException(env), "");
    ASSERT_EQ(CallStatic(env, kAds, "setReward", "(I)V", 9), "");
    sk::Ads::shared()->showRewardedVideo(sk::RewardedVideoAdColony);
    EXPECT_EQ(TakeException(env), "");
    Frames(1);
    EXPECT_EQ(answers, std::vector<int>{1});
    ASSERT_EQ(rewards.heard.size(), 1u);
    EXPECT_EQ(rewards.heard[0].network, 3);
    EXPECT_EQ(rewards.heard[0].amount, 9u);
    EXPECT_EQ(rewards.heard[0].thread, std::this_thread::get_id());
}

}  // namespace
