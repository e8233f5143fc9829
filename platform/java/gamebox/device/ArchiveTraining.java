package gamebox.device;

import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.Enumeration;
import java.util.HashMap;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;

/**
 * The build's training run for the class-data archive of this jar (see platform/java/CMakeLists.txt):
 * loads every class of the jar through the app's loader, as the library finds them, and calls each
 * public static Java method once with plain arguments, so that the archive holds the classes, the
 * JDK classes they use and what their first calls link. Answers are scheduled an hour ahead, so none
 * reaches the library, which this process does not load. Without an argument it does nothing: the
 * build's check that the VM maps the archive it made.
 */
public final class ArchiveTraining {
    private static final String HOUR_MS = "3600000";

    private ArchiveTraining() {}

    public static void main(String[] args) throws Exception {
        if (args.length == 0) return;
        ClassLoader loader = ArchiveTraining.class.getClassLoader();
        try (JarFile jar = new JarFile(args[0])) {
            for (Enumeration<JarEntry> e = jar.entries(); e.hasMoreElements();) {
                String name = e.nextElement().getName();
                if (!name.endsWith(".class")) continue;
                String className = name.substring(0, name.length() - ".class".length()).replace('/', '.');
                if (className.equals(ArchiveTraining.class.getName())) continue;
                for (Method m : loader.loadClass(className).getDeclaredMethods()) callOnce(m);
            }
        }
    }

    private static void callOnce(Method m) {
        int modifiers = m.getModifiers();
        if (!Modifier.isStatic(modifiers) || !Modifier.isPublic(modifiers) || Modifier.isNative(modifiers)) return;
        // A call may have reset the behaviours: answers stay an hour away, files in the temp folder.
        Behaviour.set("device.delay", HOUR_MS);
        Behaviour.set("device.writable", System.getProperty("java.io.tmpdir"));
        Class<?>[] types = m.getParameterTypes();
        Object[] values = new Object[types.length];
        for (int i = 0; i < types.length; i++) values[i] = sample(types[i]);
        try {
            m.invoke(null, values);
        } catch (Throwable t) {
            // a refused argument or a native method behind the call: the classes are loaded anyway
        }
    }

    /** A plain value of a parameter type; texts look like an item ("id=0") so item parsers run. */
    private static Object sample(Class<?> type) {
        if (type == String.class) return "id=0";
        if (type == int.class || type == Integer.class) return 0;
        if (type == long.class || type == Long.class) return 0L;
        if (type == boolean.class || type == Boolean.class) return false;
        if (type == float.class || type == Float.class) return 0f;
        if (type == double.class || type == Double.class) return 0d;
        if (type == HashMap.class) return new HashMap<String, String>();
        if (type == Runnable.class) return new Runnable() {
            @Override
            public void run() {}
        };
        if (type.isArray()) return java.lang.reflect.Array.newInstance(type.getComponentType(), 0);
        return null;
    }
}
