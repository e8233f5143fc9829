package gamebox.device;

/**
 * The device's elapsed-time clock. It is the native library's clock, so a scripted run's virtual
 * time reaches the Java side too; before the library is loaded it is the JVM's monotonic clock.
 */
public final class DeviceClock {
    private DeviceClock() {}

    private static native long nativeElapsedMillis();

    public static long elapsedMillis() {
        try {
            return nativeElapsedMillis();
        } catch (UnsatisfiedLinkError e) {
            return System.nanoTime() / 1000000L;
        }
    }
}
