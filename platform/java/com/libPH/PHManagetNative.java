package com.libPH;

import gamebox.device.Journal;

/** The push module's Java side: tags and aliases of the push service. */
public final class PHManagetNative {
    private PHManagetNative() {}

    public static void init(boolean flag) {
        Journal.here(flag);
    }

    public static void setDisplayNotificationNumber(int count) {
        Journal.here(count);
    }

    public static void addTag(String[] tags) {
        Journal.here((Object) tags);
    }

    public static void removeTag(String[] tags) {
        Journal.here((Object) tags);
    }

    public static void resetTag() {
        Journal.here();
    }

    public static void addAlias(String alias, int type) {
        Journal.here(alias, type);
    }
}
