// One real JVM per test binary (test_jvm.h), started on the test's Java host classes
// (VARNOTH_JAVA_CLASSES) with -Xcheck:jni so that any misuse of JNI, a local reference
// left behind included, shows in the VM's own captured output. The fixture gives the
// bridges the VM, counts on a clean VM output after each test, captures every log line
// and runs frames of the fixed 1/60 s step for the answers that the entry points hand
// to the main thread.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../../support/log_capture.h"
#include "../../support/test_jvm.h"
#include "eng/jni.h"
#include "eng/runtime.h"
#include "world.h"

namespace jvmtest {

constexpr float kStep = 1.0f / 60.0f;

using testsupport::ClearVmOutput;
using testsupport::VmOutput;

inline JavaVM* TestVm() {
    return testsupport::TestVm(VARNOTH_JAVA_CLASSES);
}
inline JNIEnv* CurrentEnv() {
    return testsupport::CurrentEnv(TestVm());
}

class JvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(TestVm(), nullptr) << "cannot start a JVM on " << VARNOTH_JAVA_CLASSES;
        env = CurrentEnv();
        ASSERT_NE(env, nullptr);
        eng::Jni::SetVm(TestVm());
        testsupport::DropWorld();
    }
    void TearDown() override {
        testsupport::DropWorld();
        eng::Jni::SetVm(nullptr);
        EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
        env->ExceptionClear();
        const std::string output = VmOutput();
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        EXPECT_EQ(output.find("FATAL"), std::string::npos) << output;
        ClearVmOutput();
    }

    static void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) eng::Runtime::Inst().RunFrame(kStep);
    }

    // A static method of a test class, called with plain values; the class reference
    // is deleted again.
    template <class... Args>
    void CallVoid(const char* classPath, const char* method, const char* signature, Args... args) {
        jclass cls = env->FindClass(classPath);
        ASSERT_NE(cls, nullptr) << classPath;
        jmethodID id = env->GetStaticMethodID(cls, method, signature);
        ASSERT_NE(id, nullptr) << classPath << "." << method << signature;
        env->CallStaticVoidMethod(cls, id, args...);
        EXPECT_FALSE(env->ExceptionCheck()) << classPath << "." << method << " threw";
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
    }

    jint CallInt(const char* classPath, const char* method) {
        jclass cls = env->FindClass(classPath);
        if (!cls) return -1;
        jmethodID id = env->GetStaticMethodID(cls, method, "()I");
        jint value = id ? env->CallStaticIntMethod(cls, id) : -1;
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        return value;
    }

    JNIEnv* env = nullptr;
    testsupport::LogCapture log;
};

}  // namespace jvmtest
