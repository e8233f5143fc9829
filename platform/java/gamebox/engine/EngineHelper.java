package gamebox.engine;

import java.io.FileDescriptor;

/** The engine's Java support class: what its Java audio layer asks of the library. */
public final class EngineHelper {
    private EngineHelper() {}

    /**
     * A descriptor of a sound packed in a mounted archive: fills fd, and the sound's start and
     * length into the two Longs; returns the descriptor, or -1 when there is none.
     */
    public static native int nativeGetZpkFileDescriptor(String path, FileDescriptor fd, Long start, Long length);
}
