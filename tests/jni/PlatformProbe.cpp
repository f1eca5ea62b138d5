// The JNI tests' way to run each platform operation of the game (the native side of pindoltest.PlatformProbe).
#include <jni.h>

#include <string>
#include <thread>

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

#include "JniText.h"
#include "audio/AudioEngine.h"
#include "common/AppPlatform.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "render/Texture.h"
#include "store/KeyValueStore.h"
#include "support/EglContext.h"
#include "support/FrameDiff.h"

namespace {

// Lets Java run an AppPlatform operation by name, with two strings and two integers as its
// possible arguments. The exported function converts the strings, run compares the name down one
// chain and calls the match, and the answer is converted back. Java can tell three results apart:
// text from a query, an empty string from an operation without an answer, and null for an unknown
// name.
const char* yes(bool b) { return b ? "true" : "false"; }

// The phone's GL surface as the tests stand it in: Java SE has no EGL, so the context is made
// here on the native side, current on the Java thread that runs the game.
std::unique_ptr<EglContext> g_surface;

// Pixels of the current framebuffer (w x h from its bottom left) that are not black.
std::string surfaceInk(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    if (glGetError() != GL_NO_ERROR) return "-1";
    long ink = 0;
    for (size_t i = 0; i < px.size(); i += 4) ink += px[i] > 16 || px[i + 1] > 16 || px[i + 2] > 16;
    return std::to_string(ink);
}

// "same" when two PNG files of one size match as the renderer checks require, else why not.
std::string compareFrames(const std::string& a, const std::string& b) {
    eng::Texture* ta = eng::Texture::createFromFile(a);
    eng::Texture* tb = eng::Texture::createFromFile(b);
    std::string answer = "unreadable";
    if (ta && tb && ta->getPixelWidth() == tb->getPixelWidth() && ta->getPixelHeight() == tb->getPixelHeight()) {
        const auto& pa = ta->pixels();
        const auto& pb = tb->pixels();
        FrameDiff d = FrameDiff::of(std::string(pa.begin(), pa.end()), std::string(pb.begin(), pb.end()),
                                    ta->getPixelWidth(), ta->getPixelHeight(), 32);
        answer = d.offShare() <= 0.005 ? "same" : d.describe();
    }
    return answer; // both textures go with the next frame's autorelease pool
}

// The answer of `op`, or false in `known` when there is no such operation.
std::string run(const std::string& op, const std::string& a, const std::string& b, int i, int j, bool& known) {
    known = true;
    const char* ca = a.c_str();
    const char* cb = b.c_str();
    if (op == "SetDisplay") AppPlatform::SetDisplay(i, j, 2, true);
    else if (op == "GetLanguage") return AppPlatform::GetLanguage();
    else if (op == "GetModelName") return AppPlatform::GetModelName();
    else if (op == "GetOSVersion") return AppPlatform::GetOSVersion();
    else if (op == "GetCarrier") return AppPlatform::GetCarrier();
    else if (op == "IsNetworked") return yes(AppPlatform::IsNetworked());
    else if (op == "OpenURL") AppPlatform::OpenURL(ca);
    else if (op == "OpenAppPage") AppPlatform::OpenAppPage();
    else if (op == "ShareWithText") AppPlatform::ShareWithText(ca, float(i), float(j));
    else if (op == "ShareWithImage") AppPlatform::ShareWithImage(ca, cb);
    else if (op == "ShareWithCapture") AppPlatform::ShareWithCapture(ca, float(i), float(j));
    else if (op == "IsInstalled") return yes(AppPlatform::IsInstalled(ca));
    else if (op == "ExecApp") AppPlatform::ExecApp(ca);
    else if (op == "IsLoginedLeaderBoard") return yes(AppPlatform::IsLoginedLeaderBoard());
    else if (op == "IsLoginedAchievement") return yes(AppPlatform::IsLoginedAchievement());
    else if (op == "LoginLeaderBoard") AppPlatform::LoginLeaderBoard();
    else if (op == "LoginAchievement") AppPlatform::LoginAchievement();
    else if (op == "ShowAchievement") AppPlatform::ShowAchievement();
    else if (op == "SendScore") AppPlatform::SendScore(ca, i);
    else if (op == "ShowLeaderBoard") AppPlatform::ShowLeaderBoard(ca);
    else if (op == "ResetAchievements") AppPlatform::ResetAchievements();
    else if (op == "AddAchievements") AppPlatform::AddAchievements(ca, i);
    else if (op == "SendAchievements") AppPlatform::SendAchievements();
    else if (op == "InitLocalPush") AppPlatform::InitLocalPush();
    else if (op == "IsInitLocalPush") return yes(AppPlatform::IsInitLocalPush());
    else if (op == "RegistLocalPush") AppPlatform::RegistLocalPush(ca, i, j);
    else if (op == "RemoveLocalPush") AppPlatform::RemoveLocalPush(i, j);
    else if (op == "ShowReviewAlert") AppPlatform::ShowReviewAlert();
    else if (op == "CheckUMP") AppPlatform::CheckUMP();
    else if (op == "TerminateApp") AppPlatform::TerminateApp();
    // OpenURL from a thread the VM has never seen: the bridge attaches it for the call.
    else if (op == "OpenURLFromNativeThread") std::thread([&] { AppPlatform::OpenURL(ca); }).join();
    else if (op == "MakeEglSurface") {
        std::string why;
        g_surface = EglContext::create(i, j, &why);
        return g_surface ? "ok" : "no EGL device: " + why;
    } else if (op == "DropEglSurface") g_surface.reset();
    else if (op == "SurfaceInk") return surfaceInk(i, j);
    else if (op == "CompareFrames") return compareFrames(a, b);
    else if (op == "OpenScreen") {
        eng::Scene* scene = ScreenRegistry::create(a);
        if (!scene) return "false";
        eng::Director::shared().replaceScene(scene);
        return "true";
    } else if (op == "StoreString") {
        eng::KeyValueStore* store = eng::KeyValueStore::shared();
        return store ? store->getString(a, "<none>") : "<no store>";
    } else if (op == "StopMusic") eng::AudioEngine::shared()->stopBackgroundMusic();
    else if (op == "MusicPlaying") return yes(eng::AudioEngine::shared()->isBackgroundMusicPlaying());
    else if (op == "PlayEffect") return std::to_string(eng::AudioEngine::shared()->playEffect(a));
    else known = false;
    return {};
}

} // namespace

extern "C" JNIEXPORT jstring JNICALL Java_pindoltest_PlatformProbe_call(JNIEnv* env, jclass, jstring op, jstring a,
                                                                        jstring b, jint i, jint j) {
    bool known = false;
    const std::string answer = run(toUtf8(env, op), toUtf8(env, a), toUtf8(env, b), i, j, known);
    return known ? toJava(env, answer) : nullptr;
}
