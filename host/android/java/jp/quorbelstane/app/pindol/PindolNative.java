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
    /**
     * The surface's GL context (OpenGL ES 2 or later) is current on this thread, made now or
     * again after it was lost (GLSurfaceView's onSurfaceCreated): from here on each nativeStep
     * draws its frame into it, and the caller presents it (eglSwapBuffers) after the step.
     * False when the game cannot draw with it; frames then stay off screen.
     */
    public static native boolean nativeSurfaceCreated(int width, int height);
    /** The surface and its context are gone: nothing is drawn until the next nativeSurfaceCreated. */
    public static native void nativeSurfaceLost();
    public static native void nativeSurfaceChanged(int width, int height);
    /**
     * What the user types into the soft keyboard the game asked for (host method
     * ShowKeyboard(true)): committed text, the input method's pending text ("" when it is
     * gone), a character deleted before the caret, the return key.
     */
    public static native void nativeTextInsert(String text);
    public static native void nativeTextComposing(String text);
    public static native void nativeTextDeleteBackward();
    public static native void nativeTextReturn();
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
    /**
     * The game's sound for the platform's audio output, callable from its audio thread (an
     * AudioTrack write loop, an Oboe callback): fills {@code buffer} with {@code frames} frames
     * of interleaved 16-bit stereo at {@code sampleRate} Hz (the buffer holds at least 2 x
     * frames values) and returns the frames written; 0 (buffer untouched) when no game runs or
     * the arguments are out of range.
     */
    public static native int nativeAudioFill(short[] buffer, int frames, int sampleRate);
    public static native void nativeDestroy();
}
