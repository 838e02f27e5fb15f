package varnoth.test;

/**
 * Loads a native library the way a device's Java host loads the game's: by name, from
 * java.library.path, on behalf of the host classes (their class loader is this one's),
 * so that the JVM binds their native methods to the library's exported functions.
 */
public final class NativeLibrary {
    private NativeLibrary() {}

    public static void load(String name) { System.loadLibrary(name); }
}
