// The native methods of jp.quorbelstane.app.pindol.PindolNative: the activity's calls into the game.
#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "JniHostBridge.h"
#include "JniText.h"
#include "PhoneGame.h"
#include "audio/AudioPull.h"
#include "base/Log.h"

namespace {

// The one game of the process, between nativeCreate and nativeDestroy. Touched only on the
// game thread.
std::unique_ptr<PhoneGame> g_game;
// The game model lives for the process once made, so a game started after nativeDestroy would
// run on the old one's state; a process runs one game (the activity ends the process).
bool g_started = false;
// The running game's sound, for the audio thread: taken and dropped under g_audioLock, so the
// audio callback never sees a game half destroyed.
std::mutex g_audioLock;
// Shared, so that nativeAudioFill can copy it under the lock and pull outside it. The output then
// outlives nativeDestroy for as long as a pull is still using it.
std::shared_ptr<eng::AudioPull> g_audio;
// Set by nativeUseVirtualClock for the next nativeCreate.
std::optional<double> g_virtualEpoch;

// The common path of the four touch entry points. The arrays are parallel: entry i of each
// describes one finger, and each finger becomes one g_game->touch call, in array order. If any
// array is null the whole batch is dropped.
void touches(JNIEnv* env, PhoneGame::TouchPhase phase, jintArray ids, jfloatArray xs, jfloatArray ys) {
    if (!g_game || !ids || !xs || !ys) return;
    // The shortest length counts, so no region copy runs past an array's end and leaves a Java
    // exception pending. Lengths of 3, 3 and 2 deliver two touches.
    const jsize n = std::min({env->GetArrayLength(ids), env->GetArrayLength(xs), env->GetArrayLength(ys)});
    // The extra element keeps data() pointing at real storage when n is 0.
    std::vector<jint> id(size_t(n) + 1);
    std::vector<jfloat> x(size_t(n) + 1), y(size_t(n) + 1);
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
    for (jsize i = 0; i < n; ++i) g_game->touch(phase, id[size_t(i)], x[size_t(i)], y[size_t(i)]);
}

} // namespace

extern "C" {

// Declares the JNI version this library expects; the VM refuses to load the library if it does not
// support it.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) { return JNI_VERSION_1_6; }

// The game is built in a local and published in g_game only once its create() has succeeded. A
// failed start therefore leaves g_game, g_audio and g_started as they were, and Java may call
// again. A call while a game is running returns false without disturbing it.
JNIEXPORT jboolean JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeCreate(JNIEnv* env, jclass,
                                                                                     jstring writableDir,
                                                                                     jstring assetRoot, jint width,
                                                                                     jint height) {
    if (g_game) return JNI_FALSE;
    if (g_started) {
        eng::logError("one game per process: end the process after nativeDestroy and start a new one");
        return JNI_FALSE;
    }
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK) return JNI_FALSE;
    // Looked up here, on a thread that came from Java, so the application's class loader finds it.
    jclass hostClass = env->FindClass(JniHostBridge::kHostClass);
    // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed in that
    // state. The bridge is then made with a null class.
    if (!hostClass) env->ExceptionClear();
    auto bridge = std::make_unique<JniHostBridge>(vm, env, hostClass);
    // The local reference ends here, so a bridge that needs the class later must hold a reference
    // of its own.
    if (hostClass) env->DeleteLocalRef(hostClass);
    JniHostBridge* host = bridge.get(); // owned by the game, which owns the text input too
    // The callback captures the raw pointer because `bridge` is empty after the move. It may be
    // called only while the bridge is alive.
    auto game = std::make_unique<PhoneGame>(std::move(bridge), [host](bool shown) { host->ShowKeyboard(shown); });
    // Taken and cleared before create(), so the epoch serves one attempt, even one that fails; a
    // retry needs nativeUseVirtualClock again.
    const std::optional<double> epoch = g_virtualEpoch;
    g_virtualEpoch.reset();
    if (!game->create(toUtf8(env, writableDir), toUtf8(env, assetRoot), width, height, epoch)) return JNI_FALSE;
    {
        // The audio thread may already be asking for sound; it gets 0 frames until this
        // assignment.
        std::lock_guard<std::mutex> hold(g_audioLock);
        g_audio = game->audioOutput();
    }
    g_game = std::move(game);
    // Set only after a successful start and never cleared, which is what makes nativeCreate refuse
    // once nativeDestroy has run.
    g_started = true;
    return JNI_TRUE;
}

// Only stores the value, so it must come before nativeCreate and does not affect a game already
// running. A second call before then replaces the first.
JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeUseVirtualClock(JNIEnv*, jclass,
                                                                                          jdouble epochSeconds) {
    g_virtualEpoch = epochSeconds;
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeSurfaceChanged(JNIEnv*, jclass, jint width,
                                                                                         jint height) {
    if (g_game) g_game->setSurfaceSize(width, height);
}

JNIEXPORT jboolean JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeSurfaceCreated(JNIEnv*, jclass,
                                                                                             jint width, jint height) {
    // False stands both for no game and for a game that reports failure.
    return g_game && g_game->surfaceCreated(width, height) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeSurfaceLost(JNIEnv*, jclass) {
    if (g_game) g_game->surfaceLost();
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeTextInsert(JNIEnv* env, jclass,
                                                                                     jstring text) {
    if (g_game && text) g_game->textInserted(toUtf8(env, text));
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeTextComposing(JNIEnv* env, jclass,
                                                                                        jstring text) {
    // A null text still reaches the game, as an empty composition, whereas nativeTextInsert drops
    // a null.
    if (g_game) g_game->textComposing(text ? toUtf8(env, text) : std::string());
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeTextDeleteBackward(JNIEnv*, jclass) {
    if (g_game) g_game->textDeleteBackward();
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeTextReturn(JNIEnv*, jclass) {
    if (g_game) g_game->textReturn();
}

// Java gets false both when there is no game and when the game's step() returns false, so it
// cannot tell the two apart.
JNIEXPORT jboolean JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeStep(JNIEnv*, jclass, jfloat seconds) {
    return g_game && g_game->step(seconds) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeTouchesBegan(JNIEnv* env, jclass,
                                                                                       jintArray ids, jfloatArray xs,
                                                                                       jfloatArray ys) {
    touches(env, PhoneGame::TouchPhase::Began, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeTouchesMoved(JNIEnv* env, jclass,
                                                                                       jintArray ids, jfloatArray xs,
                                                                                       jfloatArray ys) {
    touches(env, PhoneGame::TouchPhase::Moved, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeTouchesEnded(JNIEnv* env, jclass,
                                                                                       jintArray ids, jfloatArray xs,
                                                                                       jfloatArray ys) {
    touches(env, PhoneGame::TouchPhase::Ended, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeTouchesCancelled(JNIEnv* env, jclass,
                                                                                           jintArray ids,
                                                                                           jfloatArray xs,
                                                                                           jfloatArray ys) {
    touches(env, PhoneGame::TouchPhase::Cancelled, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeBackKey(JNIEnv*, jclass) {
    if (g_game) g_game->backKey();
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativePause(JNIEnv*, jclass) {
    if (g_game) g_game->pause();
}

JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeResume(JNIEnv*, jclass) {
    if (g_game) g_game->resume();
}

JNIEXPORT jboolean JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeSaveFrame(JNIEnv* env, jclass,
                                                                                        jstring path) {
    // This refusal is silent; only a failure reported by the game itself is logged, with its error
    // text. Java sees the same false for either.
    if (!g_game || !path) return JNI_FALSE;
    std::string error;
    if (g_game->saveFrame(toUtf8(env, path), error)) return JNI_TRUE;
    eng::logError("frame not saved: " + error);
    return JNI_FALSE;
}

// Called from the audio thread, so it uses only g_audio and never g_game. It returns the number of
// frames written, 0 when there is no game or the arguments do not fit.
JNIEXPORT jint JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeAudioFill(JNIEnv* env, jclass,
                                                                                    jshortArray buffer, jint frames,
                                                                                    jint sampleRate) {
    // A frame is two samples, so 480 frames need an array of at least 960. The product is taken in
    // 64 bits because a jint would overflow from 1073741824 frames on.
    if (!buffer || frames < 1 || env->GetArrayLength(buffer) < jlong(frames) * 2) return 0;
    std::shared_ptr<eng::AudioPull> audio;
    {
        // Held just long enough to copy the pointer. Mixing under the lock would make nativeCreate
        // and nativeDestroy wait for the whole pull.
        std::lock_guard<std::mutex> hold(g_audioLock);
        audio = g_audio;
    }
    if (!audio) return 0;
    // One scratch buffer per audio thread, grown once to the callback's size.
    thread_local std::vector<int16_t> scratch;
    scratch.resize(size_t(frames) * 2);
    const int written = audio->fill(scratch.data(), frames, sampleRate);
    // Only the written frames are copied, so 100 frames move 200 samples and the rest of the Java
    // array keeps its old contents. The caller must go by the returned count.
    if (written > 0) env->SetShortArrayRegion(buffer, 0, written * 2, reinterpret_cast<const jshort*>(scratch.data()));
    return written;
}

// The sound is withdrawn before the game is destroyed, so a pull that starts later finds no output
// and returns 0. With no game running, the call changes nothing.
JNIEXPORT void JNICALL Java_jp_quorbelstane_app_pindol_PindolNative_nativeDestroy(JNIEnv*, jclass) {
    std::shared_ptr<eng::AudioPull> audio;
    {
        std::lock_guard<std::mutex> hold(g_audioLock);
        // Swapped out rather than reset, so that if this is the last reference the output is
        // destroyed after the lock is let go. The local keeps it alive until the function returns,
        // past the end of the game.
        audio.swap(g_audio);
    }
    g_game.reset();
    // A pull still under way on the audio thread holds its own reference; the mixer goes with
    // the last one.
}

} // extern "C"
