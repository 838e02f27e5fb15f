package com.morvickllc.skhelper;

/**
 * A host helper class that lacks most host methods: no e-mail, no dialog, and a
 * sharedOpenUrl of another signature than the bridge's. There is no ads class beside
 * it. Every call the bridges make must then be a quiet no-op.
 */
public final class Helper {
    private static int openUrlCalls = 0;

    private Helper() {}

    public static void sharedOpenUrl(String url, int flags) { ++openUrlCalls; }

    public static int openUrlCalls() { return openUrlCalls; }
}
