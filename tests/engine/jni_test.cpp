// Built twice: against the JDK, where a real JVM is started once for the whole binary
// (with -Xcheck:jni, so that a misuse of JNI shows up in the VM's own output), and
// without the JDK headers, where every lookup must fail cleanly.
#include "eng/jni.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eng/log.h"

#if VARNOTH_HAVE_JNI
#include "../support/test_jvm.h"
#endif

using eng::Jni;

namespace {

class LogLines {
public:
    LogLines() {
        eng::log::SetSink(
            [this](eng::log::Channel, eng::log::Priority, const std::string&, const std::string& text) {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(text);
            });
    }
    ~LogLines() { eng::log::SetSink({}); }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> taken;
        taken.swap(lines_);
        return taken;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

// The two builds of this file register under different names.
#if VARNOTH_HAVE_JNI
#define NO_VM_SUITE JniWithoutVmTest
#else
#define NO_VM_SUITE JniWithoutJdkTest
#endif

TEST(NO_VM_SUITE, EveryLookupFailsWithOneLogLine) {
    LogLines log;
    Jni::SetVm(nullptr);
    EXPECT_EQ(Jni::Env(), nullptr);
    EXPECT_EQ(log.Take().size(), 1u);

    EXPECT_FALSE(Jni::LookupStatic("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I").has_value());
    EXPECT_EQ(log.Take().size(), 1u);
}

#if !VARNOTH_HAVE_JNI

TEST(JniWithoutJdkTest, AGivenVmDoesNotMakeALookupSucceed) {
    LogLines log;
    int notAVm = 0;  // never dereferenced: without the JDK there is nothing to call
    Jni::SetVm(reinterpret_cast<JavaVM*>(&notAVm));
    EXPECT_FALSE(Jni::LookupStatic("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I").has_value());
    EXPECT_EQ(Jni::Env(), nullptr);
    std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u) << Joined(lines);
    EXPECT_NE(lines[0].find("java/lang/Integer.parseInt"), std::string::npos) << lines[0];
    Jni::SetVm(nullptr);
}

#else

using testsupport::CurrentEnv;
using testsupport::VmOutput;

// No class path: these tests reach only the VM's own classes.
JavaVM* TestVm() {
    return testsupport::TestVm("");
}

class JniTest : public ::testing::Test {
protected:
    void SetUp() override {
        vm = TestVm();
        ASSERT_NE(vm, nullptr) << "cannot start a JVM";
        Jni::SetVm(vm);
        env = CurrentEnv(vm);
        ASSERT_NE(env, nullptr);
    }
    void TearDown() override {
        Jni::SetVm(nullptr);
        EXPECT_EQ(VmOutput().find("WARNING"), std::string::npos) << VmOutput();
        EXPECT_EQ(VmOutput().find("FATAL"), std::string::npos) << VmOutput();
    }

    // Integer.parseInt through a fresh lookup, the class reference deleted afterwards.
    jint ParseInt(const char* text) {
        auto found = Jni::LookupStatic("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I");
        if (!found) return -1;
        jstring s = found->env->NewStringUTF(text);
        jint value = found->env->CallStaticIntMethod(found->cls, found->method, s);
        if (found->env->ExceptionCheck()) value = -1;
        found->env->DeleteLocalRef(s);
        found->env->DeleteLocalRef(found->cls);
        return value;
    }

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    LogLines log;
};

TEST_F(JniTest, FindsAStaticMethodOfAJdkClassAndItCanBeCalled) {
    auto found = Jni::LookupStatic("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I");
    ASSERT_TRUE(found.has_value()) << Joined(log.Take());
    EXPECT_EQ(found->env, env) << "the environment is the calling thread's";
    EXPECT_NE(found->cls, nullptr);
    EXPECT_NE(found->method, nullptr);
    jstring text = env->NewStringUTF("4711");
    EXPECT_EQ(env->CallStaticIntMethod(found->cls, found->method, text), 4711);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(found->cls);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(JniTest, AMissingClassOrMethodFailsWithNoExceptionLeftPending) {
    struct Case {
        const char* classPath;
        const char* method;
        const char* signature;
        const char* named;  // what the log line must name
    } cases[] = {
        {"varnoth/NoSuchHost", "sharedOpenUrl", "(Ljava/lang/String;)V", "varnoth/NoSuchHost"},
        {"java.lang.Integer", "parseInt", "(Ljava/lang/String;)I", "java.lang.Integer"},  // dots, not slashes
        {"java/lang/Integer", "noSuchMethod", "()V", "noSuchMethod"},
        {"java/lang/Integer", "parseInt", "(I)I", "parseInt(I)I"},  // wrong signature
        {"java/lang/Integer", "intValue", "()I", "intValue"},       // exists, but not static
        {"java/lang/Integer", "parseInt", "not a signature", "not a signature"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.classPath) + "." + c.method + c.signature);
        EXPECT_FALSE(Jni::LookupStatic(c.classPath, c.method, c.signature).has_value());
        EXPECT_FALSE(env->ExceptionCheck());
        std::vector<std::string> lines = log.Take();
        ASSERT_EQ(lines.size(), 1u) << Joined(lines);
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
        EXPECT_EQ(ParseInt("12"), 12) << "the VM is usable after the failure";
    }
}

TEST_F(JniTest, AnExceptionLeftPendingByAnEarlierCallIsClearedBeforeTheLookup) {
    auto found = Jni::LookupStatic("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I");
    ASSERT_TRUE(found.has_value());
    jstring bad = env->NewStringUTF("not a number");
    env->CallStaticIntMethod(found->cls, found->method, bad);  // throws NumberFormatException
    env->DeleteLocalRef(bad);
    env->DeleteLocalRef(found->cls);
    ASSERT_TRUE(env->ExceptionCheck());

    EXPECT_EQ(ParseInt("99"), 99);
    EXPECT_FALSE(env->ExceptionCheck());
    std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u) << Joined(lines);
    EXPECT_NE(lines[0].find("exception"), std::string::npos) << lines[0];
}

// A thread the VM does not know is attached by the lookup and detached when it ends.
TEST_F(JniTest, WorksFromAnotherThreadAndDetachesItAtItsEnd) {
    auto activeCount = [](JNIEnv* e) {
        jclass threadClass = e->FindClass("java/lang/Thread");
        jmethodID count = e->GetStaticMethodID(threadClass, "activeCount", "()I");
        jint n = e->CallStaticIntMethod(threadClass, count);
        if (e->ExceptionCheck()) n = -1;
        e->DeleteLocalRef(threadClass);
        return n;
    };
    const jint before = activeCount(env);

    bool attachedBefore = true;
    JNIEnv* threadEnv = nullptr;
    jint parsed = -1;
    jint during = -1;
    std::thread worker([&] {
        attachedBefore = CurrentEnv(vm) != nullptr;
        auto found = Jni::LookupStatic("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I");
        if (!found) return;
        threadEnv = found->env;
        jstring text = threadEnv->NewStringUTF("-31");
        parsed = threadEnv->CallStaticIntMethod(found->cls, found->method, text);
        if (threadEnv->ExceptionCheck()) parsed = -1;
        threadEnv->DeleteLocalRef(text);
        threadEnv->DeleteLocalRef(found->cls);
        during = activeCount(threadEnv);
    });
    worker.join();

    EXPECT_FALSE(attachedBefore);
    ASSERT_NE(threadEnv, nullptr) << Joined(log.Take());
    EXPECT_NE(threadEnv, env) << "each thread has its own environment";
    EXPECT_EQ(parsed, -31);
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(activeCount(env), before) << "the thread was detached when it ended";
}

// On a native thread nothing frees local references but the caller, so a lookup must
// leave exactly one (the class) behind. The checking VM warns as soon as a thread holds
// more local references than it planned for; the second half shows that it does.
TEST_F(JniTest, LocalReferencesDoNotPileUpOverManyLookups) {
    for (int i = 0; i < 10000; ++i) {
        auto found = Jni::LookupStatic("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I");
        ASSERT_TRUE(found.has_value()) << "lookup " << i;
        env->DeleteLocalRef(found->cls);
    }
    EXPECT_EQ(VmOutput().find("JNI local refs"), std::string::npos) << VmOutput();

    // The detector itself: keep the class references for a while and the VM notices.
    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    for (int i = 0; i < 100; ++i) {
        auto found = Jni::LookupStatic("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I");
        ASSERT_TRUE(found.has_value());
    }
    env->PopLocalFrame(nullptr);
    EXPECT_NE(VmOutput().find("JNI local refs"), std::string::npos) << "the check cannot see a leak";
    testsupport::ClearVmOutput();  // the deliberate warning is not a failure of the fixture
}

#endif

}  // namespace
