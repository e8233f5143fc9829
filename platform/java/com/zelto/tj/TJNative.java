package com.zelto.tj;

import gamebox.device.Journal;

/** The app's custom events for the red-packet service. */
public final class TJNative {
    private TJNative() {}

    public static void customerEvent(String eventId, String eventValue) {
        Journal.here(eventId, eventValue);
        nativeCustomerEvent(eventId, eventValue);
    }

    public static native void nativeCustomerEvent(String eventId, String eventValue);
}
