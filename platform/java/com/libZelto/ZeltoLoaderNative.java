package com.libZelto;

import gamebox.device.Journal;

/** The app's loader: told when the app ends. */
public final class ZeltoLoaderNative {
    private ZeltoLoaderNative() {}

    public static void onExit() {
        Journal.here();
    }
}
