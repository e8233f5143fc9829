package com.libZelto;

import gamebox.device.Journal;

/** The app's analytics bridge for the kit's numbered events: each event key is recorded. */
public final class ZeltoUmengTJ {
    private ZeltoUmengTJ() {}

    public static void event(String key) {
        Journal.here(key);
    }
}
