#include "eng/jni.h"

#include <atomic>

#include "eng/log.h"

namespace eng {
namespace {

// Host callbacks may ask for an environment from their own threads, so the VM pointer
// is the one piece of state here that is shared between threads.
std::atomic<JavaVM*> g_vm{nullptr};

void Report(const std::string& text) {
    log::Device(log::Priority::Error, "jni", "jni: " + text);
}

#if VARNOTH_HAVE_JNI
// A thread that Env() attached is detached when it ends; otherwise the VM keeps a
// Java thread object for it and will not shut down while it exists.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm != nullptr) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;
#endif

}  // namespace

void Jni::SetVm(JavaVM* vm) {
    g_vm.store(vm);
}

JavaVM* Jni::Vm() {
    return g_vm.load();
}

#if VARNOTH_HAVE_JNI

JNIEnv* Jni::Env() {
    JavaVM* vm = Vm();
    if (vm == nullptr) {
        Report("no Java VM has been given");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) {
        Report("cannot get the thread's environment (error " + std::to_string(rc) + ")");
        return nullptr;
    }
#ifdef __ANDROID__
    rc = vm->AttachCurrentThread(&env, nullptr);  // the NDK's jni.h takes a JNIEnv**
#else
    rc = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
    if (rc != JNI_OK || env == nullptr) {
        Report("cannot attach the thread to the Java VM (error " + std::to_string(rc) + ")");
        return nullptr;
    }
    t_attached.vm = vm;
    return env;
}

std::optional<JniStaticMethod> Jni::LookupStatic(const std::string& classPath, const std::string& methodName,
                                                 const std::string& signature) {
    JNIEnv* env = Env();
    if (env == nullptr) return std::nullopt;  // Env has said why

    // JNI calls are not allowed while an exception is pending; one left behind by an
    // earlier host call would otherwise take every later lookup down with it.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        Report("cleared a Java exception left pending by an earlier call");
    }

    jclass cls = env->FindClass(classPath.c_str());
    if (cls == nullptr) {
        env->ExceptionClear();  // NoClassDefFoundError
        Report("no class " + classPath);
        return std::nullopt;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName.c_str(), signature.c_str());
    if (method == nullptr) {
        env->ExceptionClear();  // NoSuchMethodError
        env->DeleteLocalRef(cls);
        Report("no static method " + classPath + "." + methodName + signature);
        return std::nullopt;
    }
    return JniStaticMethod{env, cls, method};
}

#else  // built without the JDK headers

JNIEnv* Jni::Env() {
    Report("built without Java support");
    return nullptr;
}

std::optional<JniStaticMethod> Jni::LookupStatic(const std::string& classPath, const std::string& methodName,
                                                 const std::string& signature) {
    Report("built without Java support: no static method " + classPath + "." + methodName + signature);
    return std::nullopt;
}

#endif

}  // namespace eng
