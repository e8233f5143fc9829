package com.google.extra;

import gamebox.device.Journal;

/** The app's page openers of the game-server calls: each call is recorded, nothing is opened. */
public final class Extra {
    private Extra() {}

    public static void openUserAgreement() {
        Journal.here();
    }

    public static void openRank(String url) {
        Journal.here(url);
    }

    public static void openHeadlineDialog(String url) {
        Journal.here(url);
    }

    public static void openActivityWeb(String url, int a, int b, int c, int d) {
        Journal.here(url, a, b, c, d);
    }

    public static void postLevelData(int a, int b, int c, int d) {
        Journal.here(a, b, c, d);
    }
}
