package gamebox.test;

import gamebox.device.Bootstrap;

/** Loads the shipped library in a JVM of its own, as the app would, and reports. */
public final class LoadShipped {
    private LoadShipped() {}

    public static void main(String[] args) {
        Bootstrap.start(args.length > 0 ? args[0] : ".");
        System.out.println("loaded");
    }
}
