package gamebox.device;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.stream.Stream;

/** The device's storage folders: the app's writable folder, where the app keeps its files. */
public final class Storage {
    private static String made;

    private Storage() {}

    /**
     * The writable folder without a trailing "/": the behaviour "device.writable", else the
     * property "gamebox.writable" (the host hands GAMEBOX_WRITABLE over that way when it starts
     * the VM, since the VM's first environment read costs milliseconds in the launch), else
     * GAMEBOX_WRITABLE, else a fresh temporary folder of this process (removed at exit).
     */
    public static synchronized String writable() {
        String v = Behaviour.get("device.writable", null);
        if (v == null || v.isEmpty()) v = System.getProperty("gamebox.writable");
        if (v == null || v.isEmpty()) v = System.getenv("GAMEBOX_WRITABLE");
        if (v == null || v.isEmpty()) {
            if (made == null) made = makeTemporary();
            v = made;
        }
        while (v.length() > 1 && v.endsWith("/")) v = v.substring(0, v.length() - 1);
        return v;
    }

    private static String makeTemporary() {
        try {
            Path dir = Files.createTempDirectory("gamebox-files");
            Runtime.getRuntime().addShutdownHook(new Thread(() -> removeAll(dir)));
            return dir.toString();
        } catch (IOException e) {
            return System.getProperty("java.io.tmpdir");
        }
    }

    private static void removeAll(Path dir) {
        try (Stream<Path> walk = Files.walk(dir)) {
            walk.sorted(Comparator.reverseOrder()).map(Path::toFile).forEach(File::delete);
        } catch (IOException e) {
            // nothing left to do at exit
        }
    }
}
