// The browser's host services: the desktop's, with links, sharing and device facts answered by the page.
#pragma once

#include <functional>
#include <string>

#include "DesktopHost.h"

// The local game service and the notification schedule stay the desktop's (JSON files beside
// the store, here in the page's saved file system); `onSaved` runs after each of their writes
// so the page can make them durable. Links open in a new tab (http and https only); sharing
// uses the Web Share API where the browser has one, else copies the text to the clipboard.
class WebHost : public DesktopHost {
public:
    WebHost(std::string dataDir, std::string language, std::function<void()> onSaved);

    std::string GetModelName() override;
    std::string GetOSVersion() override;
    bool IsNetworked() override;
    void OpenURL(const std::string& url) override;
    void ShareWithText(const std::string& text) override;
    void ShareWithImage(const std::string& text, const std::string& imagePath) override;
    void LoginLeaderBoard() override;
    void LoginAchievement() override;
    void SendScore(const std::string& leaderboardId, int score) override;
    void SendAchievements() override;
    void RegistLocalPush(const std::string& text, int seconds, int id) override;
    void RemoveLocalPush(int firstId, int lastId) override;

    // The browser's preferred language as a two-letter code ("en" when it gives none).
    static std::string browserLanguage();

private:
    std::function<void()> onSaved_;
};
