package com.morvickllc.skhelper;

import varnoth.test.CallLog;

/**
 * The device host's helper class as the bridge tests see it: every host method records
 * its call, and the dialog answers through the native entry point when told to, either
 * before sharedShowDialogBox returns or from a Java thread of its own.
 */
public final class Helper {
    private static boolean canSendEmail = false;
    private static int inlineAnswer = -1;

    private Helper() {}

    public static native void sharedOnDialogBoxCallback(int button);

    public static boolean sharedCanSendEmail() {
        CallLog.record("sharedCanSendEmail");
        return canSendEmail;
    }

    public static void sharedPresentEmailComposer(String text, String[] list, String subject, String body) {
        CallLog.record("sharedPresentEmailComposer", text, list, subject, body);
    }

    public static void sharedOpenUrl(String url) { CallLog.record("sharedOpenUrl", url); }

    public static void sharedShowDialogBox(
        String title, String message, String first, String second, String third) {
        CallLog.record("sharedShowDialogBox", title, message, first, second, third);
        if (inlineAnswer >= 0)
            sharedOnDialogBoxCallback(inlineAnswer);
    }

    // --- what the tests set ---

    public static void setCanSendEmail(boolean can) { canSendEmail = can; }

    /** A button index to answer with inside sharedShowDialogBox; -1 for none. */
    public static void setInlineAnswer(int button) { inlineAnswer = button; }

    /** Answers from a new Java thread and returns once that thread has ended. */
    public static void answerFromThread(int button) throws InterruptedException {
        Thread answering = new Thread(() -> sharedOnDialogBoxCallback(button), "host-dialog-answer");
        answering.start();
        answering.join();
    }
}
