package com.libShare;

import gamebox.device.Behaviour;
import gamebox.device.Journal;
import java.util.HashMap;

/**
 * The share module's Java side. Behaviours: "share.result" ("done", "cancelled", "failed" or
 * "none"; default done) and "share.text" (the text reported with it), "share.inviteEnable"
 * (default false). Results arrive later on the device thread: code 0 done, 1 failed, 2 cancelled.
 */
public final class ShareManagerNative {
    private ShareManagerNative() {}

    public static void init() {
        Journal.here();
    }

    public static void share(HashMap<String, String> info) {
        Journal.here(info);
        answer(false);
    }

    public static void invite(HashMap<String, String> info) {
        Journal.here(info);
        answer(true);
    }

    public static boolean inviteEnable(HashMap<String, String> info) {
        Journal.here(info);
        return Behaviour.getBool("share.inviteEnable", false);
    }

    private static void answer(boolean invite) {
        String how = Behaviour.get("share.result", "done");
        if (how.equals("none")) return;
        final int code = how.equals("done") ? 0 : how.equals("cancelled") ? 2 : 1;
        final String text = Behaviour.get("share.text", how);
        Behaviour.later(() -> {
            if (invite) nativeOnInviteResult(code, text);
            else nativeOnShareResult(code, text);
        });
    }

    public static native void nativeOnShareResult(int code, String text);

    public static native void nativeOnInviteResult(int code, String text);
}
