package com.fennix.glowpoparcade;

import gamebox.device.Journal;

/** The app's activity: what the library asks of it. */
public final class Tomtit {
    private Tomtit() {}

    /** Turns the screen: portrait when true, landscape when false. */
    public static void setOrientation(boolean portrait) {
        Journal.here(portrait);
    }
}
