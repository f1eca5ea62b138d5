// The game library driven from Java as a phone activity drives it, checked through the host calls it makes.
package pindoltest;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

import jp.quorbelstane.app.pindol.PindolNative;
import jp.quorbelstane.app.pindol.pindol;

/**
 * Usage: PindolJniTest recording|lacking ASSET_ROOT WORK_DIR. "recording" runs against the
 * host class that has every service; "lacking" against one that lacks most of them.
 */
public final class PindolJniTest {
    static final float FRAME = 1f / 60f;
    static final String BOARD = "jp.quorbelstane.app.pindol.leaderboard.ver2";
    // The ranking button at design point (60, 60) on a 1136 by 640 surface (pixels, top left).
    static final float RANK_X = 60, RANK_Y = 580;

    static int failures = 0;
    static Path assets;

    static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.err.println("FAIL: " + what);
        }
    }

    static void expect(Object got, Object want, String what) {
        check(want.equals(got), what + ": got " + got + ", want " + want);
    }

    /** Steps the game for `seconds` of 1/60 s frames; false when a step said the game has ended. */
    static boolean run(double seconds) {
        boolean alive = true;
        for (long n = Math.round(seconds * 60); n > 0; --n) alive &= PindolNative.nativeStep(FRAME);
        return alive;
    }

    static void touch(String phase, int id, float x, float y) {
        int[] ids = {id};
        float[] xs = {x};
        float[] ys = {y};
        switch (phase) {
        case "began": PindolNative.nativeTouchesBegan(ids, xs, ys); break;
        case "moved": PindolNative.nativeTouchesMoved(ids, xs, ys); break;
        case "ended": PindolNative.nativeTouchesEnded(ids, xs, ys); break;
        case "cancelled": PindolNative.nativeTouchesCancelled(ids, xs, ys); break;
        default: throw new IllegalArgumentException(phase);
        }
    }

    static void tap(float x, float y) {
        touch("began", 1, x, y);
        run(2 * FRAME);
        touch("ended", 1, x, y);
        run(2 * FRAME);
    }

    /** The calls since the last take; every one must have come on this thread. */
    static List<String> calls() {
        for (Thread t : pindol.threads) check(t == Thread.currentThread(), "a host call came on " + t.getName());
        return pindol.take();
    }

    static long count(List<String> calls, String call) {
        return calls.stream().filter(call::equals).count();
    }

    static long countStarting(List<String> calls, String prefix) {
        return calls.stream().filter(c -> c.startsWith(prefix)).count();
    }

    /** The game's text for `key` in the language file, as the game shows it. */
    static String localized(String language, String key) throws IOException {
        String file = new String(Files.readAllBytes(assets.resolve("localize").resolve("Localized_" + language)),
                                 StandardCharsets.UTF_8);
        Matcher m = Pattern.compile("\"" + Pattern.quote(key) + "\"\\s*=\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*;").matcher(file);
        if (!m.find()) throw new IllegalStateException("no " + key + " in Localized_" + language);
        return m.group(1).replace("\\n", "\n").replace("\\\"", "\"").replace("\\\\", "\\");
    }

    static String probe(String op, String a, String b, int i, int j) {
        String answer = PlatformProbe.call(op, a, b, i, j);
        if (answer == null) throw new IllegalArgumentException("no operation " + op);
        return answer;
    }

    static String probe(String op) { return probe(op, "", "", 0, 0); }

    static Path freshDir(Path dir) throws IOException {
        if (Files.exists(dir)) {
            try (Stream<Path> all = Files.walk(dir)) {
                for (Path p : (Iterable<Path>) all.sorted(Comparator.reverseOrder())::iterator) Files.delete(p);
            }
        }
        return Files.createDirectories(dir);
    }

    static void checkPng(Path file, String what) throws IOException {
        check(Files.exists(file) && Files.size(file) > 1000, what + ": no picture at " + file);
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 3) throw new IllegalArgumentException("usage: PindolJniTest recording|lacking ASSETS WORK");
        assets = Paths.get(args[1]);
        Path work = freshDir(Paths.get(args[2]));
        if (args[0].equals("recording")) recording(work);
        else if (args[0].equals("lacking")) lacking(work);
        else throw new IllegalArgumentException(args[0]);
        if (failures > 0) {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("ok");
    }

    // --- every host service present
    static void recording(Path work) throws IOException {
        Path save = work.resolve("save");
        // Text that Java's modified UTF-8 would mangle: a NUL and a character beyond U+FFFF.
        pindol.modelName = "Ph\u00f6ne \ud83d\udcf1 \u0000end";
        pindol.osVersion = "14 \u3042";
        // Frames go faster than real time here; the game's clock follows the frames.
        PindolNative.nativeUseVirtualClock(1798761600.0);

        check(PindolNative.nativeCreate(save.toString(), assets.toString(), 1136, 640), "the game did not start");
        check(!PindolNative.nativeCreate(save.toString(), assets.toString(), 1136, 640),
              "a second create while the game runs was taken");
        check(calls().contains("GetLanguage()"), "launch did not ask the language");

        // The intro: logo, then the model and the sheets, then the title world after a fade.
        check(run(3.5), "the game ended in the intro");
        List<String> start = calls();
        expect(countStarting(start, "SetDisplay("), 1L, "SetDisplay calls at start " + start);
        expect(count(start, "SetDisplay(960,640,1,false)"), 1L, "SetDisplay with the design size " + start);
        expect(count(start, "CheckUMP()"), 1L, "consent checks at start " + start);
        check(start.indexOf("SetDisplay(960,640,1,false)") < start.indexOf("CheckUMP()"),
              "the consent check came before the display " + start);
        check(start.contains("GetLanguage()") && start.contains("GetModelName()") && start.contains("GetOSVersion()"),
              "the model did not ask language, model and version " + start);
        expect(count(start, "RemoveLocalPush(1000,1006)"), 1L, "reminders of an earlier run cleared at start " + start);
        // The strings the host gave came through whole.
        expect(probe("GetModelName"), pindol.modelName, "model name through the bridge");
        expect(probe("GetOSVersion"), pindol.osVersion, "system version through the bridge");
        calls();
        check(PindolNative.nativeSaveFrame(work.resolve("title.png").toString()), "the title frame was not saved");
        checkPng(work.resolve("title.png"), "title world");

        drawIntoSurface(work);
        soundThroughTheSeam();
        typeBattleName();

        // Touches on the ranking button: a cancelled one and one that slides off do not press it.
        touch("began", 1, RANK_X, RANK_Y);
        run(2 * FRAME);
        touch("cancelled", 1, RANK_X, RANK_Y);
        run(0.5);
        expect(countStarting(calls(), "IsLoginedLeaderBoard("), 0L, "a cancelled touch pressed the ranking button");
        touch("began", 1, RANK_X, RANK_Y);
        run(2 * FRAME);
        touch("moved", 1, RANK_X, RANK_Y - 330);
        run(2 * FRAME);
        touch("ended", 1, RANK_X, RANK_Y - 330);
        run(0.5);
        expect(countStarting(calls(), "IsLoginedLeaderBoard("), 0L, "a touch slid off the button pressed it");
        // A tap sends the best score of a fresh game, then shows the board.
        tap(RANK_X, RANK_Y);
        List<String> ranking = calls();
        expect(ranking, List.of("IsLoginedLeaderBoard()", "SendScore(" + BOARD + ",0)"), "the ranking tap");
        run(4.1);
        expect(calls(), List.of("ShowLeaderBoard(" + BOARD + ")"), "the board after the score");

        // The app leaves: the two plain reminders in the host's language; nothing while away.
        PindolNative.nativePause();
        expect(calls(),
               List.of("RegistLocalPush(" + localized("ja", "push_normal_week1") + ",604800,1005)",
                       "RegistLocalPush(" + localized("ja", "push_normal_month1") + ",2592000,1006)"),
               "reminders on leaving");
        PindolNative.nativePause();
        check(run(2), "the game ended while away");
        expect(calls(), List.of(), "calls while away (a second pause, frames)");
        PindolNative.nativeResume();
        expect(calls(), List.of("RemoveLocalPush(1000,1006)"), "reminders cleared on return");
        run(0.5);
        calls();

        // A new surface shape: the same canvas, scaled and letterboxed, takes the touches.
        PindolNative.nativeSaveFrame(work.resolve("debug-before.png").toString());
        PindolNative.nativeSurfaceChanged(1440, 960);
        PindolNative.nativeSaveFrame(work.resolve("debug-after.png").toString());
        final float scale = 1440f / 1136f, band = (960 - 640 * scale) / 2;
        tap(60 * scale, band + (640 - 60) * scale);
        expect(calls(), List.of("IsLoginedLeaderBoard()", "SendScore(" + BOARD + ",0)"), "the ranking tap on 1440x960");
        run(4.5);
        calls();

        probeEveryService(save);

        // The back key on the title ends the app, leaving the reminders behind.
        PindolNative.nativeBackKey();
        check(!run(0.1), "the back key on the title did not end the game");
        List<String> quit = calls();
        expect(countStarting(quit, "RegistLocalPush("), 2L, "reminders on quitting " + quit);
        // Destroying the ended game schedules them once more, under the same ids (replacing them).
        PindolNative.nativeDestroy();
        List<String> destroyed = calls();
        expect(destroyed.size(), 2, "calls on destroy " + destroyed);
        check(destroyed.stream().allMatch(c -> c.endsWith(",604800,1005)") || c.endsWith(",2592000,1006)")),
              "calls on destroy " + destroyed);
        check(Files.exists(save.resolve("store.sqlite3")), "no store saved");
        check(!PindolNative.nativeStep(FRAME), "a step after destroy");
        check(!PindolNative.nativeSaveFrame(work.resolve("gone.png").toString()), "a frame after destroy");
        expect(probe("GetLanguage"), "", "the language after destroy");
        expect(calls(), List.of(), "host calls after destroy");
        check(!PindolNative.nativeCreate(save.toString(), assets.toString(), 1136, 640),
              "a second game in the same process was started");
        expect(calls(), List.of(), "host calls of a refused second game");
    }

    /**
     * The surface: a GLES2 pbuffer context stands in for the phone's GL surface (made on the
     * native side of the test, as Java SE has no EGL). The same frame saved off screen before
     * and from the surface after matches; a step draws into the surface by itself.
     */
    static void drawIntoSurface(Path work) throws IOException {
        // Large enough for the later 1440 x 960 surface change.
        String made = probe("MakeEglSurface", "", "", 1440, 960);
        if (!made.equals("ok")) {
            System.out.println("skipped: drawing into a GL surface (" + made + ")");
            return;
        }
        Path offscreen = work.resolve("offscreen.png"), surface = work.resolve("surface.png");
        check(PindolNative.nativeSaveFrame(offscreen.toString()), "the off-screen frame was not saved");
        check(PindolNative.nativeSurfaceCreated(1136, 640), "the game cannot draw into the GL surface");
        check(PindolNative.nativeSaveFrame(surface.toString()), "the surface frame was not saved");
        checkPng(surface, "the frame drawn into the surface");
        expect(probe("CompareFrames", offscreen.toString(), surface.toString(), 0, 0), "same",
               "the GLES2 frame against the software one");
        probe("DropEglSurface"); // a lost context: the game draws off screen until a new one comes
        PindolNative.nativeSurfaceLost();
        check(run(FRAME), "the game ended after losing its surface");
        expect(probe("MakeEglSurface", "", "", 1440, 960), "ok", "a second GL surface");
        check(PindolNative.nativeSurfaceCreated(1136, 640), "the game cannot draw into the new surface");
        check(run(FRAME), "the game ended on its first frame in the surface");
        int ink = Integer.parseInt(probe("SurfaceInk", "", "", 1136, 640));
        check(ink > 1136 * 640 / 2, "a step left the surface mostly black (" + ink + " pixels drawn)");
        calls();
    }

    static long loudSamples(short[] buffer, int values) {
        long loud = 0;
        for (int i = 0; i < values; ++i) loud += Math.abs(buffer[i]) > 256 ? 1 : 0;
        return loud;
    }

    /**
     * A second of music (the title world is quiet: the fight's), then an effect alone, pulled
     * as a phone's audio callback pulls them.
     */
    static void soundThroughTheSeam() {
        final int rate = 48000;
        expect(probe("OpenScreen", "play", "", 0, 0), "true", "the fight");
        run(2);
        calls();
        check(probe("MusicPlaying").equals("true"), "no music in the fight");
        short[] second = new short[2 * rate];
        expect(PindolNative.nativeAudioFill(second, rate, rate), rate, "frames of music pulled");
        check(loudSamples(second, second.length) > rate / 2, "the fight's music pulled silent");
        probe("StopMusic");
        expect(PindolNative.nativeAudioFill(second, rate, rate), rate, "frames pulled after the music");
        expect(loudSamples(second, second.length), 0L, "sound after the music stopped");
        check(Integer.parseInt(probe("PlayEffect", "OMT001_03S008.mp3", "", 0, 0)) > 0, "the effect did not start");
        expect(PindolNative.nativeAudioFill(second, rate, rate), rate, "frames of the effect pulled");
        check(loudSamples(second, second.length) > 1000, "the effect pulled silent");
        expect(PindolNative.nativeAudioFill(new short[10], 6, rate), 0, "a pull larger than its buffer");
    }

    /** The battle's name, typed on the phone's keyboard through the seam, lands in the store. */
    static void typeBattleName() {
        expect(probe("OpenScreen", "battle", "", 0, 0), "true", "the battle title");
        run(3.5);
        calls();
        tap(130, 55); // the name button, top left
        run(1.5);
        tap(568, 320); // the edit box of the name entry
        expect(calls(), List.of("ShowKeyboard(true)"), "the keyboard for the edit box");
        PindolNative.nativeTextInsert("ケンタ");
        PindolNative.nativeTextInsert("xy");
        PindolNative.nativeTextDeleteBackward();
        PindolNative.nativeTextDeleteBackward();
        PindolNative.nativeTextComposing("か");
        PindolNative.nativeTextComposing("");
        PindolNative.nativeTextInsert("!");
        PindolNative.nativeTextReturn();
        run(0.2);
        expect(calls(), List.of("ShowKeyboard(false)"), "the keyboard after return");
        tap(568, 440); // OK
        run(2);
        expect(probe("StoreString", "jp.quorbelstane.app.pindol.GameBaseModel.firstName", "", 0, 0),
               "ケンタ!", "the battle name in the store");
        // Back to the title world for what follows.
        expect(probe("OpenScreen", "title", "", 0, 0), "true", "the title world");
        run(3.5);
        calls();
    }

    // Each operation once through the bridge, with text that has to survive the trip.
    static void probeEveryService(Path save) {
        final String url = "https://example.com/\u00fc?q=\ud834\udd1e";
        final String text = "\u5206\u304b\u3061\u5408\u3046 \ud83c\udfae\nline 2";
        final String image = "/sdcard/\u753b\u50cf.png";
        String[][] cases = {
            // op, a, b, i, j, answer, the host's record
            {"SetDisplay", "", "", "1136", "640", "", "SetDisplay(1136,640,2,true)"},
            {"GetLanguage", "", "", "0", "0", "ja", "GetLanguage()"},
            {"GetModelName", "", "", "0", "0", pindol.modelName, "GetModelName()"},
            {"GetOSVersion", "", "", "0", "0", pindol.osVersion, "GetOSVersion()"},
            {"GetCarrier", "", "", "0", "0", "android", null},
            {"IsNetworked", "", "", "0", "0", "true", "IsNetworked()"},
            {"OpenURL", url, "", "0", "0", "", "OpenURL(" + url + ")"},
            {"OpenAppPage", "", "", "0", "0", "", "OpenURL(https://quorbelstane.jp/apps/)"},
            {"ShareWithText", text, "", "10", "20", "", "ShareWithText(" + text + ")"},
            // An unpaired surrogate from Java arrives as U+FFFD.
            {"ShareWithText", "\ud800x", "", "0", "0", "", "ShareWithText(\ufffdx)"},
            {"ShareWithImage", text, image, "0", "0", "", "ShareWithImage(" + text + "," + image + ")"},
            {"ShareWithCapture", text, "", "0", "0", "", "ShareWithImage(" + text + "," + save + "/screenshot.png)"},
            {"IsInstalled", "jp.example.other", "", "0", "0", "true", "IsInstalled(jp.example.other)"},
            {"ExecApp", "jp.example.other", "", "0", "0", "", "ExecApp(jp.example.other)"},
            {"IsLoginedLeaderBoard", "", "", "0", "0", "true", "IsLoginedLeaderBoard()"},
            {"IsLoginedAchievement", "", "", "0", "0", "true", "IsLoginedAchievement()"},
            {"LoginLeaderBoard", "", "", "0", "0", "", "LoginLeaderBoard()"},
            {"LoginAchievement", "", "", "0", "0", "", "LoginAchievement()"},
            {"ShowAchievement", "", "", "0", "0", "", "ShowAchievement()"},
            {"SendScore", "board.\u00e9", "", "-12", "0", "", "SendScore(board.\u00e9,-12)"},
            {"ShowLeaderBoard", "board.\u00e9", "", "0", "0", "", "ShowLeaderBoard(board.\u00e9)"},
            {"ResetAchievements", "", "", "0", "0", "", "ResetAchievements()"},
            {"AddAchievements", "ach.1", "", "50", "0", "", "AddAchievements(ach.1,50)"},
            {"SendAchievements", "", "", "0", "0", "", "SendAchievements()"},
            {"InitLocalPush", "", "", "0", "0", "", null},
            {"IsInitLocalPush", "", "", "0", "0", "true", null},
            {"RegistLocalPush", text, "", "60", "1003", "", "RegistLocalPush(" + text + ",60,1003)"},
            {"RemoveLocalPush", "", "", "1000", "1006", "", "RemoveLocalPush(1000,1006)"},
            {"ShowReviewAlert", "", "", "0", "0", "", "ShowReviewAlert()"},
            {"CheckUMP", "", "", "0", "0", "", "CheckUMP()"},
        };
        for (String[] c : cases) {
            String answer = probe(c[0], c[1], c[2], Integer.parseInt(c[3]), Integer.parseInt(c[4]));
            expect(answer, c[5], c[0] + "'s answer");
            expect(calls(), c[6] == null ? List.of() : List.of(c[6]), c[0] + "'s host call");
        }
        // The host's false answers come through as false.
        pindol.networked = false;
        pindol.installed = false;
        pindol.logined = false;
        expect(probe("IsNetworked"), "false", "offline");
        expect(probe("IsInstalled", "jp.example.other", "", 0, 0), "false", "not installed");
        expect(probe("IsLoginedLeaderBoard"), "false", "signed out of the leaderboard");
        expect(probe("IsLoginedAchievement"), "false", "signed out of the achievements");
        calls();
        pindol.logined = true;
        // A thread the VM never saw is attached for its call.
        expect(probe("OpenURLFromNativeThread", "https://example.com/t", "", 0, 0), "", "the native thread's call");
        expect(new ArrayList<>(pindol.calls), List.of("OpenURL(https://example.com/t)"), "the native thread's call");
        check(pindol.threads.size() == 1 && pindol.threads.get(0) != Thread.currentThread(),
              "the native thread's call came on this thread");
        pindol.take();
    }

    // --- a host class that lacks most services, on the real clock
    static void lacking(Path work) throws IOException {
        Path save = work.resolve("save");
        check(!PindolNative.nativeStep(FRAME), "a step before create");
        check(!PindolNative.nativeCreate("", assets.toString(), 1136, 640), "a create without a writable directory");
        check(!PindolNative.nativeCreate(save.toString(), assets.toString(), 0, 640), "a create without a surface");
        check(PindolNative.nativeCreate(save.toString(), assets.toString(), 1136, 640), "the game did not start");
        // Missing methods, wrong shapes and a throwing consent check leave the game running
        // (a pending exception would be thrown at the return from a native call).
        check(run(3.5), "the game ended in the intro");
        List<String> start = calls();
        check(start.contains("GetLanguage()"), "the language was not asked " + start);
        expect(count(start, "CheckUMP()"), 1L, "the throwing consent check " + start);
        expect(countStarting(start, "SetDisplay("), 0L, "a SetDisplay of the wrong shape was called " + start);
        expect(countStarting(start, "GetModelName("), 0L, "a GetModelName of the wrong shape was called " + start);

        String[] missing = {"GetModelName", "GetOSVersion", "IsNetworked", "IsInstalled", "IsLoginedAchievement",
                            "SetDisplay", "OpenURL", "OpenAppPage", "ShareWithText", "ShareWithImage",
                            "ShareWithCapture", "ExecApp", "LoginLeaderBoard", "LoginAchievement", "ShowAchievement",
                            "SendScore", "ShowLeaderBoard", "ResetAchievements", "AddAchievements",
                            "SendAchievements", "RemoveLocalPush", "ShowReviewAlert"};
        for (String op : missing) {
            String answer = probe(op, "x", "y", 1, 2);
            check(answer.equals("") || answer.equals("false"), op + " without its host method answered " + answer);
        }
        expect(calls(), List.of(), "calls to methods the host lacks");
        expect(probe("CheckUMP"), "", "the throwing consent check's answer");
        expect(calls(), List.of("CheckUMP()"), "the consent check again");
        expect(probe("GetLanguage"), "en", "a present method after the missing ones");
        calls();

        // The title world works: the ranking asks the sign-in, the score has nowhere to go.
        // Touch arrays are read up to the shortest; none at all is nothing.
        PindolNative.nativeTouchesBegan(null, null, null);
        PindolNative.nativeTouchesBegan(new int[] {1, 2}, new float[] {RANK_X}, new float[] {RANK_Y, 0});
        run(2 * FRAME);
        PindolNative.nativeTouchesEnded(new int[] {1}, new float[] {RANK_X, 5}, new float[] {RANK_Y});
        run(2 * FRAME);
        expect(calls(), List.of("IsLoginedLeaderBoard()"), "the ranking tap");
        check(run(4.5), "the game ended after the ranking");
        PindolNative.nativePause();
        expect(calls(),
               List.of("RegistLocalPush(" + localized("en", "push_normal_week1") + ",604800,1005)",
                       "RegistLocalPush(" + localized("en", "push_normal_month1") + ",2592000,1006)"),
               "reminders on leaving");
        PindolNative.nativeResume();
        check(run(1), "the game ended after its return");
        expect(calls(), List.of(), "calls on return without RemoveLocalPush");
        check(PindolNative.nativeSaveFrame(work.resolve("title.png").toString()), "the title frame was not saved");
        checkPng(work.resolve("title.png"), "title world without host services");

        // The app's own end needs no host.
        probe("TerminateApp");
        check(!run(FRAME), "TerminateApp did not end the game");
        PindolNative.nativeDestroy();
    }
}
