package com.libAD;

import gamebox.device.Behaviour;
import gamebox.device.Journal;
import java.util.HashMap;

/**
 * The ad layer's Java side. Items arrive as "key=value,key=value" texts holding their "id".
 * Behaviours: "ad.supportAgents" (the supported networks, default empty), "ad.screenSize"
 * ("width,height"; "null" answers null; default 720,1280), "ad.load" (the status a load
 * reports: 3 loaded, 4 failed, "none" nothing; default 3), "ad.open" (the open result 0 or 1,
 * "none" reports nothing; default 0), "ad.reward" ("value1,value2,text": a reward reported
 * between the opened status and the result). Reports arrive later on the device thread: a load
 * reports its status; an open reports 7, the reward if any, the result, then 9.
 */
public final class ADManagerNative {
    private ADManagerNative() {}

    public static void init() {
        Journal.here();
    }

    public static String getSupportAgents() {
        Journal.here();
        return Behaviour.get("ad.supportAgents", "");
    }

    public static void setProperty(String key, String value) {
        Journal.here(key, value);
    }

    public static void loadAdSource(String source) {
        Journal.here(source);
    }

    public static void loadAd(String item) {
        Journal.here(item);
        final int id = idOf(item);
        final String how = Behaviour.get("ad.load", "3");
        if (id < 0 || how.equals("none")) return;
        final int status = Integer.parseInt(how.trim());
        Behaviour.later(new StatusReport(id, status));
    }

    /** A load's status report; a class rather than a lambda, as the launch's first loads make one. */
    private static final class StatusReport implements Runnable {
        private final int id;
        private final int status;

        StatusReport(int id, int status) {
            this.id = id;
            this.status = status;
        }

        @Override
        public void run() {
            nativeSetSourceItemStatus(id, status);
        }
    }

    public static void openAd(String item) {
        Journal.here(item);
        final int id = idOf(item);
        final String how = Behaviour.get("ad.open", "0");
        if (id < 0 || how.equals("none")) return;
        final int result = Integer.parseInt(how.trim());
        final String reward = Behaviour.get("ad.reward", null);
        Behaviour.later(() -> {
            nativeSetSourceItemStatus(id, 7);
            if (reward != null) {
                String[] f = reward.split(",", 3);
                nativeAddGameCoin(id, Integer.parseInt(f[0].trim()), Integer.parseInt(f[1].trim()),
                        f.length > 2 ? f[2] : "");
            }
            nativeOpenResult(id, result);
            nativeSetSourceItemStatus(id, 9);
        });
    }

    public static void closeAd(String item) {
        Journal.here(item);
    }

    public static void checkAd(String item) {
        Journal.here(item);
    }

    public static HashMap<String, String> getScreenSize() {
        Journal.here();
        String v = Behaviour.get("ad.screenSize", "720,1280");
        if (v.equals("null")) return null;
        String[] f = v.split(",", -1);
        HashMap<String, String> size = new HashMap<>();
        if (f.length > 0 && !f[0].isEmpty()) size.put("width", f[0].trim());
        if (f.length > 1 && !f[1].isEmpty()) size.put("height", f[1].trim());
        return size;
    }

    public static void openResult(String item, int result) {
        Journal.here(item, result);
    }

    public static void setMsgColor(int colour) {
        Journal.here(colour);
    }

    /** Records the plug-in's name and its size in bytes. */
    public static void copyAndInstall(String name, byte[] bytes) {
        Journal.here(name, bytes == null ? -1 : bytes.length);
    }

    /** The "id" of an item text, or -1. */
    static int idOf(String item) {
        if (item == null) return -1;
        for (String entry : item.split(",")) {
            if (entry.startsWith("id=")) {
                try {
                    return Integer.parseInt(entry.substring(3).trim());
                } catch (NumberFormatException e) {
                    return -1;
                }
            }
        }
        return -1;
    }

    public static native String nativeGetPositionName(int id);

    public static native void nativeADTJ(int id, int kind, int flag);

    public static native void nativeSetSourceItemStatus(int id, int status);

    public static native void nativeOnAdClicked(int id);

    public static native void nativeSetSourceItemManualCheckStatus(int id);

    public static native void nativeOpenResult(int id, int result);

    public static native void nativeAddGameCoin(int id, int value1, int value2, String text);

    public static native void nativeGameAwaken();

    public static native boolean nativeIsAwakenADSuitable();

    public static native int getClickLimitNum();

    public static native String nativeGetProperty(String key);

    public static native void setActive(int status);
}
