package gamebox.device;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * How the device answers: values set by a test or the runner, keyed by text such as
 * "Utils.getIMEI" or "ad.open". Answers that a real device gives later arrive through
 * {@link #later}, on a Java thread of their own, and call back into the library's exports.
 *
 * <p>The first calls come in the app's launch on a cold VM, so this class and the stand-ins keep
 * to what an app's shipped classes cost there: nested classes where a lambda's bootstrap would
 * take milliseconds, and one plain thread for the answers rather than an executor's dozens of
 * classes.
 */
public final class Behaviour {
    private static final Map<String, String> values = new HashMap<>();
    private static final Object pendingLock = new Object();
    private static int pending = 0;
    /** Answers held while "device.hold" is "1": they go out, in order, when it is set to anything else. */
    private static final List<Runnable> held = new ArrayList<>();
    private static final DeviceThread device = new DeviceThread();

    private Behaviour() {}

    public static void set(String key, String value) {
        synchronized (Behaviour.class) {
            values.put(key, value);
        }
        if (key.equals("device.hold") && !value.equals("1")) releaseHeld();
    }

    public static synchronized void remove(String key) {
        values.remove(key);
    }

    public static void reset() {
        synchronized (Behaviour.class) {
            values.clear();
        }
        releaseHeld();
    }

    private static void releaseHeld() {
        List<Runnable> out;
        synchronized (pendingLock) {
            out = new ArrayList<>(held);
            held.clear();
        }
        for (Runnable r : out) r.run();
    }

    public static synchronized boolean has(String key) {
        return values.containsKey(key);
    }

    public static synchronized String get(String key, String fallback) {
        String v = values.get(key);
        return v == null ? fallback : v;
    }

    public static int getInt(String key, int fallback) {
        String v = get(key, null);
        if (v == null) return fallback;
        try {
            return Integer.parseInt(v.trim());
        } catch (NumberFormatException e) {
            return fallback;
        }
    }

    public static boolean getBool(String key, boolean fallback) {
        String v = get(key, null);
        if (v == null) return fallback;
        return v.equals("1") || v.equalsIgnoreCase("true") || v.equalsIgnoreCase("yes");
    }

    /** Runs an answer on the device thread after delayMs (the value of "device.delay" by default). */
    public static void later(long delayMs, Runnable answer) {
        synchronized (pendingLock) {
            pending++;
            if (getBool("device.hold", false)) {
                held.add(() -> schedule(delayMs, answer));
                return;
            }
        }
        schedule(delayMs, answer);
    }

    private static void schedule(long delayMs, Runnable answer) {
        device.schedule(answer, Math.max(0, delayMs));
    }

    /** Runs one answer and counts it as done, whatever it throws. */
    private static void answer(Runnable answer) {
        try {
            answer.run();
        } catch (Throwable t) {
            t.printStackTrace();
        } finally {
            synchronized (pendingLock) {
                pending--;
                pendingLock.notifyAll();
            }
        }
    }

    /**
     * The device's one answering thread, started with the first answer: answers run in the order
     * of their due time, those due at the same time in the order they were handed in.
     */
    private static final class DeviceThread extends Thread {
        private static final class Due {
            final long atNanos;
            final Runnable answer;

            Due(long atNanos, Runnable answer) {
                this.atNanos = atNanos;
                this.answer = answer;
            }
        }

        /** Sorted by due time; a later answer due at the same time goes behind the earlier ones. */
        private final List<Due> queue = new ArrayList<>();
        private boolean started;

        DeviceThread() {
            super("device");
            setDaemon(true);
        }

        void schedule(Runnable answer, long delayMs) {
            Due due = new Due(System.nanoTime() + delayMs * 1000000L, answer);
            synchronized (queue) {
                int at = queue.size();
                // nanoTime differences, not values, compare safely across its wrap-around
                while (at > 0 && queue.get(at - 1).atNanos - due.atNanos > 0) at--;
                queue.add(at, due);
                queue.notifyAll();
                if (!started) {
                    started = true;
                    start();
                }
            }
        }

        @Override
        public void run() {
            for (;;) {
                Due next;
                synchronized (queue) {
                    for (;;) {
                        if (queue.isEmpty()) {
                            waitQuietly(0);
                            continue;
                        }
                        long left = queue.get(0).atNanos - System.nanoTime();
                        if (left <= 0) break;
                        waitQuietly(left / 1000000L + 1);
                    }
                    next = queue.remove(0);
                }
                answer(next.answer);
            }
        }

        private void waitQuietly(long ms) {
            try {
                queue.wait(ms);
            } catch (InterruptedException e) {
                // nobody interrupts the device; look at the queue again
            }
        }
    }

    public static void later(Runnable answer) {
        later(getInt("device.delay", 0), answer);
    }

    /**
     * Waits up to timeoutMs until every answer handed to the device thread has run; answers held
     * by "device.hold" are not waited for (they go out only when the hold is lifted).
     */
    public static boolean settleScheduled(long timeoutMs) throws InterruptedException {
        long end = System.currentTimeMillis() + timeoutMs;
        synchronized (pendingLock) {
            while (pending - held.size() > 0) {
                long left = end - System.currentTimeMillis();
                if (left <= 0) return false;
                pendingLock.wait(left);
            }
        }
        return true;
    }

    /** Waits up to timeoutMs until every answer handed to {@link #later} has run. */
    public static boolean settle(long timeoutMs) throws InterruptedException {
        long end = System.currentTimeMillis() + timeoutMs;
        synchronized (pendingLock) {
            while (pending > 0) {
                long left = end - System.currentTimeMillis();
                if (left <= 0) return false;
                pendingLock.wait(left);
            }
        }
        return true;
    }
}
