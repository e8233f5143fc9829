package com.libTJ;

import gamebox.device.Journal;
import java.util.HashMap;

/** The analytics module's Java side: every event is recorded in the journal. */
public final class DataTJManagerNative {
    private DataTJManagerNative() {}

    public static void init() {
        Journal.here();
    }

    public static void profileSignIn(String userId, String provider) {
        Journal.here(userId, provider);
    }

    public static void profileSignOff() {
        Journal.here();
    }

    public static void setUserLevel(int level) {
        Journal.here(level);
    }

    public static void pay(double cash, double coin, int source) {
        Journal.here(cash, coin, source);
    }

    public static void payItem(double cash, String item, int count, double price, int source) {
        Journal.here(cash, item, count, price, source);
    }

    public static void buy(String item, int count, double price) {
        Journal.here(item, count, price);
    }

    public static void use(String item, int count, double price) {
        Journal.here(item, count, price);
    }

    public static void bonus(double amount, int source) {
        Journal.here(amount, source);
    }

    public static void bonusItem(String item, int count, double price, int source) {
        Journal.here(item, count, price, source);
    }

    public static void startLevel(String level) {
        Journal.here(level);
    }

    public static void finishLevel(String level, String reason) {
        Journal.here(level, reason);
    }

    public static void failLevel(String level, String reason) {
        Journal.here(level, reason);
    }

    public static void event(String id, String label) {
        Journal.here(id, label);
    }

    public static void eventMap(String id, HashMap<String, String> attributes) {
        Journal.here(id, attributes);
    }

    public static void eventMapValue(String id, HashMap<String, String> attributes, int value) {
        Journal.here(id, attributes, value);
    }

    public static void setFirstLaunchEvent(HashMap<String, String> events) {
        Journal.here(events);
    }

    /** An ad shown, reported by the kit's ad statistics. */
    public static void adShowTJ(String adSid, String adPos, String adType, String param) {
        Journal.here(adSid, adPos, adType, param);
    }
}
