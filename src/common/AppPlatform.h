// The host application's platform services (language, device, links, sharing, game service, notifications).
#pragma once

#include <string>

// Static operations that forward to HostBridge::shared(). With no host installed each one
// does nothing and returns false or an empty string. Strings are UTF-8. Main thread only.
class AppPlatform {
public:
    AppPlatform() = delete;

    // Tells the host the design size, screen mode and fit-short-side flag (once, at start).
    static void SetDisplay(int width, int height, int mode, bool fitShortSide);
    static std::string GetLanguage();
    static std::string GetModelName();
    static std::string GetOSVersion();
    // Always "android": the game's store links are written for that carrier.
    static std::string GetCarrier();
    static bool IsNetworked();

    static void OpenURL(const char* url);
    // The maker's catalogue of apps, through OpenURL.
    static void OpenAppPage();
    // The two position arguments place the share sheet on tablets; the host does not use them.
    static void ShareWithText(const char* text, float x, float y);
    static void ShareWithImage(const char* text, const char* imagePath);
    // Shares the text with "screenshot.png" of the writable directory (saved there by the caller).
    static void ShareWithCapture(const char* text, float x, float y);
    static bool IsInstalled(const char* package);
    static void ExecApp(const char* package);

    static bool IsLoginedLeaderBoard();
    static bool IsLoginedAchievement();
    static void LoginLeaderBoard();
    static void LoginAchievement();
    static void ShowAchievement();
    static void SendScore(const char* leaderboardId, int score);
    static void ShowLeaderBoard(const char* leaderboardId);
    // One achievement report: ResetAchievements, AddAchievements for each entry, SendAchievements.
    static void ResetAchievements();
    static void AddAchievements(const char* achievementId, int percent);
    static void SendAchievements();

    // Local notifications need no set-up on this host.
    static void InitLocalPush() {}
    static bool IsInitLocalPush() { return true; }
    // Shows `text` after `seconds`; a later call with the same id replaces the earlier one.
    static void RegistLocalPush(const char* text, int seconds, int id);
    // Cancels the notifications firstId to lastId inclusive.
    static void RemoveLocalPush(int firstId, int lastId);

    static void ShowReviewAlert();
    // The user-consent check, once at start.
    static void CheckUMP();

    // Ends the director, which ends the app.
    static void TerminateApp();
};
