// The Java host's way in: the JVM calls JNI_OnLoad when the host's
// System.loadLibrary("varnoth") loads the game's shared library. It hands the VM to the
// engine's JNI facility, so that from then on the bridges reach the host classes' static
// methods from any thread. The host's two native methods need no registering: the JVM
// binds them by their exported names (HostEntryPoints).
// Depends on eng/jni.h (with the JDK's jni.h).
#include "eng/jni.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::Jni::SetVm(vm);
    // The oldest version whose calls the engine makes (GetEnv, AttachCurrentThread).
    return JNI_VERSION_1_6;
}
