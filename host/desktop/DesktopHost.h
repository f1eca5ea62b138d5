// The desktop's host services: language, device facts, links, sharing, a local game service,
// local notifications, and the review and consent prompts (logged).
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "app/LocalGameService.h"
#include "common/HostBridge.h"

// Keeps every call in order for the script driver's `host` command. The game service and the
// notification schedule persist as JSON files in `dataDir` beside the store, written at once.
class DesktopHost : public HostBridge {
public:
    DesktopHost(std::string dataDir, std::string language);

    // Calls since the last take, as {"op": name, "args": [...]}.
    nlohmann::json takeCalls();
    // Shows (logs) and drops the notifications whose time has come; returns how many.
    int deliverDueNotifications();
    // The schedule as persisted, by id: {text, due (epoch seconds)}.
    using Notification = LocalGameService::Notification;
    const std::map<int, Notification>& notifications() const { return service_.notifications(); }
    int bestScore(const std::string& leaderboardId) const { return service_.bestScore(leaderboardId); }
    int achievementPercent(const std::string& achievementId) const {
        return service_.achievementPercent(achievementId);
    }

    // Opens `url` with xdg-open when it is an http or https address; refuses anything else.
    // Returns whether it was started. Exposed for tests (openUrlCommand builds the argv).
    static bool isOpenableUrl(const std::string& url);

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

    // Turns off xdg-open (tests and headless runs log instead of opening a browser).
    void setOpenUrlsForReal(bool on) { openForReal_ = on; }

private:
    void record(const std::string& op, nlohmann::json args);

    std::string dataDir_;
    std::string language_;
    nlohmann::json calls_ = nlohmann::json::array();
    LocalGameService service_;
    bool openForReal_ = true;
};
