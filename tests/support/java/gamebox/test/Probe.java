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

    /** Answers later, as a device does, after the behaviour "device.delay". */
    public static void answerLater(String text) {
        Behaviour.later(() -> Journal.record("gamebox/test/Probe", "answered", text, Thread.currentThread().getName()));
    }

    public static String threadName() {
        return Thread.currentThread().getName();
    }
}
