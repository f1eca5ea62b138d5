// Calls the game's platform operations directly, for the JNI tests to reach the ones no screen calls on the way.
package pindoltest;

final class PlatformProbe {
    static {
        System.loadLibrary("pindol_jni_probe");
    }

    private PlatformProbe() {}

    /**
     * Runs the operation {@code op} with the arguments it takes from {@code a}, {@code b},
     * {@code i}, {@code j}; returns its answer ("true"/"false", the text, or "" for none), or
     * null for an unknown operation.
     */
    static native String call(String op, String a, String b, int i, int j);
}
