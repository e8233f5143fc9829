package android.content;

/** The app's context: here only what the library asks of it, the loader of the app's classes. */
public class Context {
    public ClassLoader getClassLoader() {
        return getClass().getClassLoader();
    }
}
