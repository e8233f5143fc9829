package android.content.res;

/** The packaged assets of the app: here, a folder on disk. */
public final class AssetManager {
    private final String root;

    public AssetManager(String root) {
        this.root = root;
    }

    public String getRoot() {
        return root;
    }
}
