#include "Bridges/HostEntryPoints.h"

#include "Bridges/Ads.h"
#include "Bridges/Helper.h"
#include "eng/runtime.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_morvickllc_skhelper_Helper_sharedOnDialogBoxCallback(JNIEnv* /*env*/,
                                                                                     jclass /*cls*/,
                                                                                     jint button) {
    // Always through the queue, also on the main thread: the callback opens windows,
    // and a host that answers from inside sharedShowDialogBox must not run it while
    // the bridge is still in the middle of showing the dialog.
    const int32_t pressed = button;
    eng::Runtime::Inst().Post([pressed] {
        sk::Helper::shared()->onDialogBoxCallback(static_cast<sk::Helper::DialogBoxButtons>(pressed));
    });
}

JNIEXPORT void JNICALL Java_com_morvickllc_skads_Ads_sharedOnVideoRewardReceived(JNIEnv* /*env*/,
                                                                                 jclass /*cls*/, jint network,
                                                                                 jint amount) {
    const int32_t paidBy = network;
    // Java has no unsigned int; the bits are the amount.
    const auto paid = static_cast<unsigned int>(static_cast<uint32_t>(amount));
    eng::Runtime::Inst().Post([paidBy, paid] {
        sk::Ads::shared()->onVideoRewardReceived(static_cast<sk::RewardedVideoNetworks>(paidBy), paid);
    });
}
}
