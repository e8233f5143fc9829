package com.libZelto;

import android.content.Context;
import gamebox.device.Journal;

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
}
