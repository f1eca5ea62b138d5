// The browser's host services: language and device facts from the browser, links in a new tab, sharing, a local game service and local notifications kept in the save.
#pragma once

#include <string>

#include "app/LocalGameService.h"
#include "common/HostBridge.h"

// The game service (sign-in, best scores, achievements) and the notification schedule persist
// as JSON files in `dataDir` beside the store (gameservice.json, notifications.json, the same
// files the desktop keeps), written at once; the page makes them durable at the frame's end.
// Links open in a new tab (http and https only); sharing uses the Web Share API where the
// browser has one, else copies the text to the clipboard.
class WebHost : public HostBridge {
public:
    WebHost(std::string dataDir, std::string language);

    // The browser's preferred language as a two-letter code ("en" when it gives none).
    static std::string browserLanguage();
    static bool isOpenableUrl(const std::string& url);
    // Shows (logs) and drops the notifications whose time has come; returns how many.
    int deliverDueNotifications() { return service_.deliverDue(); }

    void SetDisplay(int width, int height, int mode, bool fitShortSide) override {}
    std::string GetLanguage() override { return language_; }
    std::string GetModelName() override { return "browser"; }
    std::string GetOSVersion() override;
    bool IsNetworked() override;
    void OpenURL(const std::string& url) override;
    void ShareWithText(const std::string& text) override;
    void ShareWithImage(const std::string& text, const std::string& imagePath) override;
    bool IsInstalled(const std::string&) override { return false; }
    void ExecApp(const std::string& package) override;
    bool IsLoginedLeaderBoard() override { return service_.signedIn(); }
    bool IsLoginedAchievement() override { return service_.signedIn(); }
    void LoginLeaderBoard() override;
    void LoginAchievement() override;
    void ShowAchievement() override;
    void SendScore(const std::string& leaderboardId, int score) override;
    void ShowLeaderBoard(const std::string& leaderboardId) override;
    void ResetAchievements() override { service_.resetPendingAchievements(); }
    void AddAchievements(const std::string& achievementId, int percent) override;
    void SendAchievements() override;
    void RegistLocalPush(const std::string& text, int seconds, int id) override;
    void RemoveLocalPush(int firstId, int lastId) override;
    void ShowReviewAlert() override;
    void CheckUMP() override;

private:
    std::string dataDir_;
    std::string language_;
    LocalGameService service_;
};
