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

    /** One file out of an archive, mounting the archive first; null when it is not there. */
    public static native byte[] nativeGetZFileData(String zpkPath, String fileName);
}
