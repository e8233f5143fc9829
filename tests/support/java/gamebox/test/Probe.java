package gamebox.test;

import gamebox.device.Behaviour;
import gamebox.device.Journal;

/** A stand-in of the tests' own: proves the journal and the device thread. */
public final class Probe {
    private Probe() {}

    public static String echo(String text, int number) {
        Journal.here(text, number);
        return Behaviour.get("probe.echo", text);
    }

    public static String threadName() {
        return Thread.currentThread().getName();
    }
}
