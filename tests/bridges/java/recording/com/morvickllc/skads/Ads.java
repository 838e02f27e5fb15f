package com.morvickllc.skads;

import varnoth.test.CallLog;

/**
 * The device host's ads class as the bridge tests see it: the host methods record
 * their calls; with a reward set, a video "plays" and the reward is reported from a
 * Java thread of the host's own, as a video network does.
 */
public final class Ads {
    private static boolean paying = false;
    private static int reward = 0;

    private Ads() {}

    public static native void sharedOnVideoRewardReceived(int network, int amount);

    public static void sharedInitAdColony(String applicationId, String zoneId) {
        CallLog.record("sharedInitAdColony", applicationId, zoneId);
    }

    public static void sharedShowRewardedVideo(int network) throws InterruptedException {
        CallLog.record("sharedShowRewardedVideo", network);
        if (!paying)
            return;
        final int amount = reward;
        Thread paying = new Thread(() -> sharedOnVideoRewardReceived(network, amount), "host-video-reward");
        paying.start();
        paying.join();
    }

    /** The amount each watched video pays from now on (any int: Java has no unsigned). */
    public static void setReward(int amount) {
        paying = true;
        reward = amount;
    }

    /** Videos pay nothing from now on. */
    public static void stopPaying() { paying = false; }
}
