package gamebox.device;

import android.content.res.AssetManager;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;

/** The app's start: loads the library the way an app does, then hands it the packaged assets. */
public final class Bootstrap {
    private static AssetManager assets;

    private Bootstrap() {}

    /** Loads the library named by the system property "gamebox.library". */
    public static void start(String assetRoot) {
        String lib = System.getProperty("gamebox.library");
        if (lib == null || lib.isEmpty()) throw new IllegalStateException("gamebox.library is not set");
        System.load(lib);
        assets = new AssetManager(assetRoot);
        nativeSetAssetManager(assets);
    }

    public static AssetManager getAssets() {
        return assets;
    }

    /**
     * Calls a public static method by class and method name with text arguments converted to the
     * parameter types; used by the runner to fire a Java-side result. Runs on the device thread.
     */
    public static String invoke(String className, String methodName, String[] args) throws Exception {
        Class<?> cls = Class.forName(className.replace('/', '.'));
        Method target = null;
        for (Method m : cls.getDeclaredMethods()) {
            if (m.getName().equals(methodName) && Modifier.isStatic(m.getModifiers())
                    && m.getParameterCount() == args.length) {
                target = m;
                break;
            }
        }
        if (target == null) throw new NoSuchMethodException(className + "." + methodName + "/" + args.length);
        target.setAccessible(true);
        Class<?>[] types = target.getParameterTypes();
        Object[] values = new Object[args.length];
        for (int i = 0; i < args.length; i++) values[i] = convert(args[i], types[i]);
        final Method m = target;
        final Object[] result = new Object[1];
        final Throwable[] failure = new Throwable[1];
        final Object done = new Object();
        final boolean[] finished = {false};
        Behaviour.later(0, () -> {
            try {
                result[0] = m.invoke(null, values);
            } catch (Throwable t) {
                failure[0] = t;
            } finally {
                synchronized (done) {
                    finished[0] = true;
                    done.notifyAll();
                }
            }
        });
        synchronized (done) {
            while (!finished[0]) done.wait();
        }
        if (failure[0] != null) throw new Exception(failure[0]);
        return result[0] == null ? "" : result[0].toString();
    }

    private static Object convert(String v, Class<?> t) {
        if (t == String.class) return v;
        if (t == int.class || t == Integer.class) return Integer.parseInt(v);
        if (t == long.class || t == Long.class) return Long.parseLong(v);
        if (t == float.class || t == Float.class) return Float.parseFloat(v);
        if (t == double.class || t == Double.class) return Double.parseDouble(v);
        if (t == boolean.class || t == Boolean.class) return v.equals("1") || Boolean.parseBoolean(v);
        throw new IllegalArgumentException("cannot pass text as " + t.getName());
    }

    private static native void nativeSetAssetManager(AssetManager assets);
}
