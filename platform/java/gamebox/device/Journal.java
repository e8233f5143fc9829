package gamebox.device;

import java.util.ArrayList;
import java.util.List;

/** Every call from native code into the Java side, in the order it arrived. */
public final class Journal {
    private static final List<String[]> entries = new ArrayList<>();

    private Journal() {}

    /** Records a call: class in slash form ("com/libAD/ADManagerNative"), method, arguments. */
    public static void record(String cls, String method, Object... args) {
        String[] e = new String[2 + args.length];
        e[0] = cls;
        e[1] = method;
        for (int i = 0; i < args.length; i++) e[2 + i] = text(args[i]);
        synchronized (entries) {
            entries.add(e);
        }
    }

    /**
     * Records a call of the calling stand-in method itself. The caller comes from a throwable's
     * stack trace: a stack walker's stream costs several times as much per call on a cold VM, and
     * the launch makes dozens of these calls.
     */
    public static void here(Object... args) {
        StackTraceElement caller = new Throwable().getStackTrace()[1];
        record(caller.getClassName().replace('.', '/'), caller.getMethodName(), args);
    }

    public static int count() {
        synchronized (entries) {
            return entries.size();
        }
    }

    /** Entry i as {class, method, arg0, arg1, ...}. */
    public static String[] get(int i) {
        synchronized (entries) {
            return entries.get(i).clone();
        }
    }

    /** All entries as lines "class.method(arg, arg)". */
    public static String[] lines() {
        synchronized (entries) {
            String[] out = new String[entries.size()];
            for (int i = 0; i < out.length; i++) out[i] = line(entries.get(i));
            return out;
        }
    }

    public static void clear() {
        synchronized (entries) {
            entries.clear();
        }
    }

    static String line(String[] e) {
        StringBuilder b = new StringBuilder(e[0]).append('.').append(e[1]).append('(');
        for (int i = 2; i < e.length; i++) {
            if (i > 2) b.append(", ");
            b.append(e[i]);
        }
        return b.append(')').toString();
    }

    static String text(Object o) {
        if (o == null) return "null";
        if (o instanceof java.util.Map) {
            // sorted, so the text of a map is stable
            return new java.util.TreeMap<>((java.util.Map<?, ?>) o).toString();
        }
        if (o instanceof Object[]) return java.util.Arrays.toString((Object[]) o);
        if (o instanceof byte[]) return new String((byte[]) o, java.nio.charset.StandardCharsets.UTF_8);
        return o.toString();
    }
}
