// A host class for the JNI tests that lacks most services, has some with the wrong shape, and one that throws.
package jp.quorbelstane.app.pindol;

import java.util.ArrayList;
import java.util.List;

public final class pindol {
    public static final List<String> calls = new ArrayList<>();
    public static final List<Thread> threads = new ArrayList<>();

    public static String language = "en";
    public static String modelName = "";
    public static String osVersion = "";
    public static boolean networked = true;
    public static boolean installed = true;
    public static boolean logined = true;

    private pindol() {}

    private static synchronized void add(String call) {
        calls.add(call);
        threads.add(Thread.currentThread());
    }

    public static synchronized List<String> take() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        threads.clear();
        return out;
    }

    // Present as the game calls them.
    public static String GetLanguage() { add("GetLanguage()"); return language; }
    public static boolean IsLoginedLeaderBoard() { add("IsLoginedLeaderBoard()"); return logined; }
    public static void RegistLocalPush(String text, int seconds, int id) {
        add("RegistLocalPush(" + text + "," + seconds + "," + id + ")");
    }

    // The consent check fails inside the host.
    public static void CheckUMP() {
        add("CheckUMP()");
        throw new IllegalStateException("no consent service on this device");
    }

    // The right names with the wrong shapes: another descriptor, or not static.
    public static void SetDisplay(int width, int height, int mode) { add("SetDisplay(" + width + "," + height + "," + mode + ")"); }
    public static void SendScore(String leaderboardId, long score) { add("SendScore(" + leaderboardId + "," + score + ")"); }
    public static String GetModelName(int unused) { add("GetModelName(int)"); return "wrong"; }
    public boolean IsNetworked() { add("IsNetworked() on an instance"); return true; }
}
