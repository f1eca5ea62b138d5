// A host class for the JNI tests: every host service, recording each call with its arguments.
package jp.quorbelstane.app.pindol;

import java.util.ArrayList;
import java.util.List;

/** Each call is kept as "Name(arg,arg,...)", with the thread it came on. */
public final class pindol {
    public static final List<String> calls = new ArrayList<>();
    public static final List<Thread> threads = new ArrayList<>();

    // What the answers are; the test sets them.
    public static String language = "ja";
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

    public static void SetDisplay(int width, int height, int mode, boolean fitShortSide) {
        add("SetDisplay(" + width + "," + height + "," + mode + "," + fitShortSide + ")");
    }
    public static String GetLanguage() { add("GetLanguage()"); return language; }
    public static String GetModelName() { add("GetModelName()"); return modelName; }
    public static String GetOSVersion() { add("GetOSVersion()"); return osVersion; }
    public static boolean IsNetworked() { add("IsNetworked()"); return networked; }
    public static void OpenURL(String url) { add("OpenURL(" + url + ")"); }
    public static void ShareWithText(String text) { add("ShareWithText(" + text + ")"); }
    public static void ShareWithImage(String text, String imagePath) {
        add("ShareWithImage(" + text + "," + imagePath + ")");
    }
    public static boolean IsInstalled(String packageName) { add("IsInstalled(" + packageName + ")"); return installed; }
    public static void ExecApp(String packageName) { add("ExecApp(" + packageName + ")"); }
    public static boolean IsLoginedLeaderBoard() { add("IsLoginedLeaderBoard()"); return logined; }
    public static boolean IsLoginedAchievement() { add("IsLoginedAchievement()"); return logined; }
    public static void LoginLeaderBoard() { add("LoginLeaderBoard()"); }
    public static void LoginAchievement() { add("LoginAchievement()"); }
    public static void ShowAchievement() { add("ShowAchievement()"); }
    public static void SendScore(String leaderboardId, int score) { add("SendScore(" + leaderboardId + "," + score + ")"); }
    public static void ShowLeaderBoard(String leaderboardId) { add("ShowLeaderBoard(" + leaderboardId + ")"); }
    public static void ResetAchievements() { add("ResetAchievements()"); }
    public static void AddAchievements(String achievementId, int percent) {
        add("AddAchievements(" + achievementId + "," + percent + ")");
    }
    public static void SendAchievements() { add("SendAchievements()"); }
    public static void RegistLocalPush(String text, int seconds, int id) {
        add("RegistLocalPush(" + text + "," + seconds + "," + id + ")");
    }
    public static void RemoveLocalPush(int firstId, int lastId) { add("RemoveLocalPush(" + firstId + "," + lastId + ")"); }
    public static void ShowReviewAlert() { add("ShowReviewAlert()"); }
    public static void CheckUMP() { add("CheckUMP()"); }
    public static void ShowKeyboard(boolean shown) { add("ShowKeyboard(" + shown + ")"); }
}
