// The engine's door to Java: the bridges call static methods of the host's Java
// classes through it. Give it the JavaVM at start-up; a lookup then yields the calling
// thread's JNIEnv (attaching the thread when it is not attached yet), the class and
// the static method id.
// Depends on the JDK's jni.h (headers only; the engine never links libjvm) and
// eng/log.h. Built without the JDK headers, the same interface exists and every
// lookup fails, so callers take their "host not there" path.
#pragma once

#include <optional>
#include <string>

#if VARNOTH_HAVE_JNI
#include <jni.h>
#else
// Opaque stand-ins with the names jni.h gives these types, so that code that only
// passes them along compiles without the JDK.
struct JNIEnv_;
typedef JNIEnv_ JNIEnv;
struct JavaVM_;
typedef JavaVM_ JavaVM;
class _jobject {};
class _jclass : public _jobject {};
typedef _jclass* jclass;
struct _jmethodID;
typedef struct _jmethodID* jmethodID;
#endif

namespace eng {

// One looked-up static method. `cls` is a local reference owned by the caller: delete
// it with env->DeleteLocalRef(cls) when the call is done, or a long-running native
// thread fills its local reference table.
struct JniStaticMethod {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jmethodID method = nullptr;
};

class Jni {
public:
    // The VM of the process; null forgets it (every lookup then fails). Not owned.
    static void SetVm(JavaVM* vm);
    static JavaVM* Vm();

    // The calling thread's environment, attaching the thread first when needed. A
    // thread attached here is detached again when it ends. Null (with one log line)
    // without a VM or when the thread cannot be attached.
    static JNIEnv* Env();

    // The static method `methodName` with the JNI type signature `signature` of the
    // class at `classPath` (slashes, e.g. "java/lang/Integer"). Nothing (with one
    // log line) when there is no VM, the thread cannot be attached, or the class or
    // method is missing; the Java exception a failed lookup raises is cleared, so
    // the caller may go on making JNI calls.
    static std::optional<JniStaticMethod> LookupStatic(const std::string& classPath,
                                                       const std::string& methodName,
                                                       const std::string& signature);
};

}  // namespace eng
