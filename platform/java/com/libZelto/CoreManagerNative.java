package com.libZelto;

import android.content.Context;
import gamebox.device.Behaviour;
import gamebox.device.Journal;
import gamebox.device.Storage;

/** The service kit's core class on the Java side. */
public final class CoreManagerNative {
    private static final Context context = new Context();

    private CoreManagerNative() {}

    public static Context getContext() {
        Journal.here();
        return context;
    }

    /** Shows a short message (a toast on a device). */
    public static void makeText(String text) {
        Journal.here(text);
    }

    /** The app's folder for its own files (no trailing "/"). */
    public static String getWritablePath() {
        Journal.here();
        return Behaviour.get("CoreManagerNative.getWritablePath", Storage.writable());
    }

    /** The shared storage folder (no trailing "/"); empty when there is none. */
    public static String getExternalPath() {
        Journal.here();
        return Behaviour.get("CoreManagerNative.getExternalPath", "");
    }

    // Pages. Behaviours "CoreManagerNative.<method>" give the boolean answers (default true).

    public static void openUrl(String url) {
        Journal.here(url);
    }

    public static void openDialogWeb(String url, String text) {
        Journal.here(url, text);
    }

    public static void openActivityWeb(String url, String text) {
        Journal.here(url, text);
    }

    public static void openInnerUrl(String url) {
        Journal.here(url);
    }

    public static void openEmail(String first, String second) {
        Journal.here(first, second);
    }

    public static void downloadApp(String url) {
        Journal.here(url);
    }

    public static boolean openCommunity(String url) {
        Journal.here(url);
        return Behaviour.getBool("CoreManagerNative.openCommunity", true);
    }

    public static boolean openActivity(String url) {
        Journal.here(url);
        return Behaviour.getBool("CoreManagerNative.openActivity", true);
    }

    public static boolean openNotice(String url) {
        Journal.here(url);
        return Behaviour.getBool("CoreManagerNative.openNotice", true);
    }

    public static boolean openRank(String url) {
        Journal.here(url);
        return Behaviour.getBool("CoreManagerNative.openRank", true);
    }

    // Local notifications: scheduled and cancelled by id (the journal holds the id as Java sees it).

    public static void notifyNotification(int id, String text, long delay, int interval,
            java.util.HashMap<String, String> extra) {
        Journal.here(id, text, delay, interval, extra);
    }

    public static void cancleNotification(int id) {
        Journal.here(id);
    }

    /** Real-name certification: the state ("0", an age, or age#change) and a submission. */
    public static native String nativeCheckCardID();

    public static native String nativeCertification(String name, String cardid);

    /** One file out of an archive, mounting the archive first; null when it is not there. */
    public static native byte[] nativeGetZFileData(String zpkPath, String fileName);

    // The user agreement and protocol pages; the agreement page answers whether it was accepted
    // (the behaviour "CoreManagerNative.openUserAgreement", default true).

    public static boolean openUserAgreement() {
        Journal.here();
        return Behaviour.getBool("CoreManagerNative.openUserAgreement", true);
    }

    public static void openUserAgreementByWeb() {
        Journal.here();
    }

    public static void openUserAgreementNoCompany() {
        Journal.here();
    }

    public static void openProtocolByWeb() {
        Journal.here();
    }

    /** An update the configuration service announced: every field of its answer. */
    public static void doUpdate(java.util.HashMap<String, String> fields) {
        Journal.here(fields);
    }

    /** Rewards, jumps, the current game and the app's activity, handed to the library. */
    public static native void nativeRewardFunc(String text);

    public static native void nativeJumpFunc(String text);

    public static native void nativeSetGameName(String name);

    public static native void nativeSetActive(int state);
}
