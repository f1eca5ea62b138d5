// The phone's host services: every HostBridge operation as a static method of the Java host class.
#pragma once

#include <jni.h>

#include <map>
#include <string>

#include "common/HostBridge.h"

// Calls the static methods of the host class (kHostClass) with the names of the operations and
// the descriptors below. A method the class does not have, or has with another descriptor or
// not static, makes its operation do nothing and return false or an empty string; so does a
// Java exception thrown by the method. Either way the pending exception is cleared before the
// game goes on, and the reason is logged once per method.
//
// Holds a global reference to the class (released by the destructor, which must run while the
// VM lives). Each call takes the JNIEnv of the calling thread, attaching a thread the VM does
// not know (it is detached when the thread ends), and releases its local references before it
// returns. Strings go to Java as UTF-16 built from the game's UTF-8 and come back the same way.
class JniHostBridge : public HostBridge {
public:
    static const char* const kHostClass; // "jp/quorbelstane/app/pindol/pindol"

    // `hostClass` is any reference to the class (the bridge takes its own global one); null
    // gives a bridge whose every operation does nothing.
    JniHostBridge(JavaVM* vm, JNIEnv* env, jclass hostClass);
    ~JniHostBridge() override;
    JniHostBridge(const JniHostBridge&) = delete;
    JniHostBridge& operator=(const JniHostBridge&) = delete;

    // The JNIEnv of the calling thread, attaching it when needed; null when the VM refuses.
    static JNIEnv* envFor(JavaVM* vm);

    void SetDisplay(int width, int height, int mode, bool fitShortSide) override;
    std::string GetLanguage() override;
    std::string GetModelName() override;
    std::string GetOSVersion() override;
    bool IsNetworked() override;
    void OpenURL(const std::string& url) override;
    void ShareWithText(const std::string& text) override;
    void ShareWithImage(const std::string& text, const std::string& imagePath) override;
    bool IsInstalled(const std::string& package) override;
    void ExecApp(const std::string& package) override;
    bool IsLoginedLeaderBoard() override;
    bool IsLoginedAchievement() override;
    void LoginLeaderBoard() override;
    void LoginAchievement() override;
    void ShowAchievement() override;
    void SendScore(const std::string& leaderboardId, int score) override;
    void ShowLeaderBoard(const std::string& leaderboardId) override;
    void ResetAchievements() override;
    void AddAchievements(const std::string& achievementId, int percent) override;
    void SendAchievements() override;
    void RegistLocalPush(const std::string& text, int seconds, int id) override;
    void RemoveLocalPush(int firstId, int lastId) override;
    void ShowReviewAlert() override;
    void CheckUMP() override;

    // Not a game service but the text input's: the host's soft keyboard shown (an edit box
    // started editing) or hidden (it ended). Host method ShowKeyboard(Z)V.
    void ShowKeyboard(bool shown);

private:
    class Call;

    // The static method `name` with descriptor `signature`, looked up once; null when missing.
    jmethodID method(JNIEnv* env, const char* name, const char* signature);

    JavaVM* vm_;
    jclass class_ = nullptr;
    std::map<std::string, jmethodID> methods_;
};
