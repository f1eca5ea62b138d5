// The game library's entry points, as the phone activity calls them.
package jp.quorbelstane.app.pindol;

/**
 * Calls into libpindol_jni. Every method must be called on the one thread that runs the game
 * (the activity's renderer thread); the game calls the static methods of {@code pindol} back on
 * that same thread. Touch points are surface pixels, origin top left; the three arrays of a
 * touch call are read up to the shortest of them, one entry a finger.
 */
public final class PindolNative {
    static {
        System.loadLibrary("pindol_jni");
    }

    private PindolNative() {}

    /**
     * For tests and replays, before nativeCreate: the next game's clock starts at that wall
     * time (seconds since 1970) and moves only by the seconds given to nativeStep. Without it
     * the game runs on the real clock, as it must on a phone.
     */
    public static native void nativeUseVirtualClock(double epochSeconds);
    /**
     * Launches the game; false when it cannot, when it already runs, or when this process has
     * run one before: after nativeDestroy the activity ends its process.
     */
    public static native boolean nativeCreate(String writableDir, String assetRoot, int width, int height);
    public static native void nativeSurfaceChanged(int width, int height);
    /** One frame of {@code seconds}; false once the game has ended and the activity should finish. */
    public static native boolean nativeStep(float seconds);
    public static native void nativeTouchesBegan(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesMoved(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesEnded(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesCancelled(int[] ids, float[] xs, float[] ys);
    public static native void nativeBackKey();
    /** The app leaving (onPause) and returning (onResume). */
    public static native void nativePause();
    public static native void nativeResume();
    /** Writes the current frame as PNG; false when it cannot. */
    public static native boolean nativeSaveFrame(String path);
    public static native void nativeDestroy();
}
