package com.google.extra.platform;

import gamebox.device.Behaviour;
import gamebox.device.Journal;
import gamebox.device.Storage;

/**
 * The app's device getters. Each answer is the behaviour "Utils.<method>" when set, else what a
 * plain test phone would say.
 */
public final class Utils {
    private static String clipboard = "";

    private Utils() {}

    private static String text(String method, String fallback) {
        return Behaviour.get("Utils." + method, fallback);
    }

    public static int get_net_state() {
        Journal.here();
        return Behaviour.getInt("Utils.get_net_state", 1);
    }

    public static String get_ext_path() {
        Journal.here();
        return text("get_ext_path", Storage.writable());
    }

    public static String get_wrt_path() {
        Journal.here();
        return text("get_wrt_path", Storage.writable());
    }

    public static String get_imsi() {
        Journal.here();
        return text("get_imsi", "460000000000000");
    }

    public static String get_imei() {
        Journal.here();
        return text("get_imei", "860000000000000");
    }

    public static String get_lsn() {
        Journal.here();
        return text("get_lsn", "");
    }

    public static String macaddress() {
        Journal.here();
        return text("macaddress", "02:00:00:00:00:00");
    }

    public static String get_mobile() {
        Journal.here();
        return text("get_mobile", "");
    }

    public static String get_appid() {
        Journal.here();
        return text("get_appid", "");
    }

    public static String get_appkey() {
        Journal.here();
        return text("get_appkey", "");
    }

    public static String get_prjid() {
        Journal.here();
        return text("get_prjid", "");
    }

    public static String get_mmid() {
        Journal.here();
        return text("get_mmid", "");
    }

    public static int getPayTimes() {
        Journal.here();
        return Behaviour.getInt("Utils.getPayTimes", 0);
    }

    public static String get_package_name() {
        Journal.here();
        return text("get_package_name", "com.fennix.glowpoparcade");
    }

    public static String getAppName() {
        Journal.here();
        return text("getAppName", "gamebox");
    }

    public static String get_app_ver() {
        Journal.here();
        return text("get_app_ver", "1.0.0");
    }

    /** Installed when the behaviour "Utils.checkAppInstall" lists the package (comma-separated). */
    public static boolean checkAppInstall(String packageName) {
        Journal.here(packageName);
        for (String p : text("checkAppInstall", "").split(","))
            if (p.trim().equals(packageName)) return true;
        return false;
    }

    public static String getCountry() {
        Journal.here();
        return text("getCountry", "CN");
    }

    /** "pad" on a tablet, "phone" otherwise. */
    public static String getDeviceType() {
        Journal.here();
        return text("getDeviceType", "phone");
    }

    public static int getOrganicType() {
        Journal.here();
        return Behaviour.getInt("Utils.getOrganicType", -1);
    }

    public static String getChannel() {
        Journal.here();
        return text("getChannel", "");
    }

    public static long getElapsedRealtime() {
        Journal.here();
        String v = Behaviour.get("Utils.getElapsedRealtime", null);
        if (v != null) {
            try {
                return Long.parseLong(v.trim());
            } catch (NumberFormatException e) {
                // falls through to the clock
            }
        }
        return gamebox.device.DeviceClock.elapsedMillis();
    }

    public static synchronized void setStringToPasterBoard(String text) {
        Journal.here(text);
        clipboard = text;
    }

    public static synchronized String getPasterBoard() {
        return clipboard;
    }

    public static String getAdvertisingId() {
        Journal.here();
        return text("getAdvertisingId", "");
    }

    /** Signs text with the library's signing rule. */
    public static native String generateSign(String text, int n);
}
