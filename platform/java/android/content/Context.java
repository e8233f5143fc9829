package android.content;

/** The app's context: here only what the library asks of it, the loader of the app's classes. */
public class Context {
    public ClassLoader getClassLoader() {
        return getClass().getClassLoader();
    }

    /** The packaged assets the app was started with. */
    public android.content.res.AssetManager getAssets() {
        return gamebox.device.Bootstrap.getAssets();
    }
}
