package com.fennix.glowpoparcade;

import gamebox.device.Journal;

/** The app's activity: what the library asks of it, and the messages it sends to the game. */
public final class Tomtit {
    private Tomtit() {}

    /** Turns the screen: portrait when true, landscape when false. */
    public static void setOrientation(boolean portrait) {
        Journal.here(portrait);
    }

    /**
     * Hands the bubble shooter one message: a switch ("wx_true", "ward_false"...), a touch lock
     * ("Touch_trueNow", "Touch_false"), "ExitGame", or the code of a finished purchase or share.
     * Callable from any thread.
     */
    public static native void SendToGame(String message);
}
