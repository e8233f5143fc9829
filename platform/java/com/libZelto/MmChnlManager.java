package com.libZelto;

import gamebox.device.Journal;

/** The app's reader of channel switches; the values come from the library. */
public final class MmChnlManager {
    private MmChnlManager() {}

    /** The switch's value, or null when the current set does not have it. */
    public static String getValue(String key) {
        String value = nativeGetValue(key);
        Journal.here(key, value);
        return value;
    }

    public static native String nativeGetValue(String key);
}
