// The JNI tests' way to run each platform operation of the game (the native side of pindoltest.PlatformProbe).
#include <jni.h>

#include <string>
#include <thread>

#include "JniText.h"
#include "common/AppPlatform.h"

namespace {

const char* yes(bool b) { return b ? "true" : "false"; }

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
