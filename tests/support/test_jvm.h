// One real JVM for a test program, started on first use with -Xcheck:jni so that a
// misuse of JNI (a local reference left behind included) shows in the VM's own output,
// which is captured here instead of printed. A process can create one VM only, so the
// class path of the first call is the VM's for the whole program; the VM is left
// running at exit, since tearing it down waits on its own threads.
// Depends on the JDK's jni.h and, at link time, libjvm.
//
//   JavaVM* vm = testsupport::TestVm(VARNOTH_JAVA_CLASSES);   // "" for no class path
//   EXPECT_EQ(testsupport::VmOutput().find("WARNING"), std::string::npos);
//
// A second argument names the folder where System.loadLibrary looks for native
// libraries (java.library.path).
#pragma once

#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace testsupport {

inline std::mutex& VmOutputMutex() {
    static std::mutex mutex;
    return mutex;
}
inline std::string& VmOutputText() {
    static std::string text;
    return text;
}

inline jint JNICALL CaptureVmOutput(FILE*, const char* format, va_list args) {
    char buffer[4096];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::mutex> lock(VmOutputMutex());
    VmOutputText() += buffer;
    return n;
}

// Everything the VM has printed (its warnings included) since the last clear.
inline std::string VmOutput() {
    std::lock_guard<std::mutex> lock(VmOutputMutex());
    return VmOutputText();
}

inline void ClearVmOutput() {
    std::lock_guard<std::mutex> lock(VmOutputMutex());
    VmOutputText().clear();
}

// The program's VM, or null when it cannot be started.
inline JavaVM* TestVm(const std::string& classPath, const std::string& libraryPath = "") {
    static JavaVM* vm = [&classPath, &libraryPath] {
        static const std::string classPathOption = "-Djava.class.path=" + classPath;
        static const std::string libraryPathOption = "-Djava.library.path=" + libraryPath;
        JavaVMOption options[4] = {};
        int count = 0;
        options[count++].optionString = const_cast<char*>("-Xcheck:jni");
        options[count].optionString = const_cast<char*>("vfprintf");
        options[count++].extraInfo = reinterpret_cast<void*>(&CaptureVmOutput);
        if (!classPath.empty()) options[count++].optionString = const_cast<char*>(classPathOption.c_str());
        if (!libraryPath.empty())
            options[count++].optionString = const_cast<char*>(libraryPathOption.c_str());
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = count;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

// The calling thread's environment, or null when the thread is not attached.
inline JNIEnv* CurrentEnv(JavaVM* vm) {
    JNIEnv* env = nullptr;
    return vm && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK ? env : nullptr;
}

}  // namespace testsupport
