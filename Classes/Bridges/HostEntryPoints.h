// The two native functions the device host calls back: the answer of a dialog box and
// a rewarded-video reward. The host may call them from any thread; each hands its call
// to the engine's main-thread task queue, so the dialog callback and the ads observers
// always run on the main thread, at the start of the next frame.
// The names are fixed by the host classes' native methods. The desktop host calls them
// directly, with a null environment and class, which they never use.
// Depends on eng/jni.h (the JNI types, or stand-ins without the JDK), Ads.h, Helper.h
// and eng/runtime.h.
#pragma once

#include "eng/jni.h"

#if !VARNOTH_HAVE_JNI
#include <cstdint>
typedef int32_t jint;
#ifndef JNIEXPORT
#define JNIEXPORT __attribute__((visibility("default")))
#endif
#ifndef JNICALL
#define JNICALL
#endif
#endif

extern "C" {

// com.morvickllc.skhelper.Helper.sharedOnDialogBoxCallback(int button)
JNIEXPORT void JNICALL Java_com_morvickllc_skhelper_Helper_sharedOnDialogBoxCallback(JNIEnv* env, jclass cls,
                                                                                     jint button);

// com.morvickllc.skads.Ads.sharedOnVideoRewardReceived(int network, int amount); the
// amount reaches the observers as an unsigned int.
JNIEXPORT void JNICALL Java_com_morvickllc_skads_Ads_sharedOnVideoRewardReceived(JNIEnv* env, jclass cls,
                                                                                 jint network, jint amount);
}
