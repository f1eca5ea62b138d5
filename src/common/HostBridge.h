// What the game asks of the host application: the platform-only services behind AppPlatform.
#pragma once

#include <string>

// The host installs one implementation at start; AppPlatform forwards to it. When none is
// installed every operation does nothing and returns false or an empty string.
// Strings are UTF-8. Called on the main thread only.
class HostBridge {
public:
    virtual ~HostBridge() = default;

    static HostBridge* shared();
    // Not owned; the host keeps it alive until it installs null.
    static void setShared(HostBridge* bridge);

    virtual void SetDisplay(int width, int height, int mode, bool fitShortSide) = 0;
    virtual std::string GetLanguage() = 0;
    virtual std::string GetModelName() = 0;
    virtual std::string GetOSVersion() = 0;
    virtual bool IsNetworked() = 0;
    virtual void OpenURL(const std::string& url) = 0;
    virtual void ShareWithText(const std::string& text) = 0;
    virtual void ShareWithImage(const std::string& text, const std::string& imagePath) = 0;
    virtual bool IsInstalled(const std::string& package) = 0;
    virtual void ExecApp(const std::string& package) = 0;
    virtual bool IsLoginedLeaderBoard() = 0;
    virtual bool IsLoginedAchievement() = 0;
    virtual void LoginLeaderBoard() = 0;
    virtual void LoginAchievement() = 0;
    virtual void ShowAchievement() = 0;
    virtual void SendScore(const std::string& leaderboardId, int score) = 0;
    virtual void ShowLeaderBoard(const std::string& leaderboardId) = 0;
    virtual void ResetAchievements() = 0;
    virtual void AddAchievements(const std::string& achievementId, int percent) = 0;
    virtual void SendAchievements() = 0;
    virtual void RegistLocalPush(const std::string& text, int seconds, int id) = 0;
    virtual void RemoveLocalPush(int firstId, int lastId) = 0;
    virtual void ShowReviewAlert() = 0;
    virtual void CheckUMP() = 0;
};
