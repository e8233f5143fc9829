package com.zelto.xyx;

/** The app's door to the library's cross-promotion manager. */
public final class XYXNative {
    private XYXNative() {}

    /** Starts the manager (a second start keeps what is loaded). */
    public static native void init();

    /** Reports one presentation or tap of the icon name to the report address url. */
    public static native void exposure(String url, String name);

    /** The text of the configuration in force, "" before one has loaded. */
    public static native String nativeGetConfigString();
}
