// A game service and notification schedule kept on this device, for hosts with no store of their own.
#pragma once

#include <map>
#include <string>

// Sign-in, best scores and achievements persist in `<dataDir>/gameservice.json`, the schedule in
// `<dataDir>/notifications.json`; both are read once at construction and rewritten whole (through
// a temporary and a rename) after every change. The files are the player's to edit: only values
// of the expected type are taken, and a file that is not JSON of the right shape is moved aside
// as "<name>.damaged-<n>" rather than overwritten by the next save. Not thread-safe: the host
// calls it from the game's thread.
class LocalGameService {
public:
    struct Notification {
        std::string text;
        double due; // seconds since the epoch
    };

    explicit LocalGameService(std::string dataDir);

    bool signedIn() const { return signedIn_; }
    void signIn();

    // Keeps the better of `score` and the best so far.
    void sendScore(const std::string& leaderboardId, int score);
    int bestScore(const std::string& leaderboardId) const;
    // Logs the board's best score, as a stand-in for the store's board.
    void showLeaderBoard(const std::string& leaderboardId) const;

    // Progress is gathered (clamped to 0..100) and only kept on send, where it never goes back.
    void resetPendingAchievements() { pendingAchievements_.clear(); }
    void addPendingAchievement(const std::string& achievementId, int percent);
    void sendAchievements();
    int achievementPercent(const std::string& achievementId) const;
    // Logs every achievement's progress.
    void showAchievements() const;

    // Schedules `text` `seconds` from now under `id`, replacing what that id had.
    void schedule(const std::string& text, int seconds, int id);
    // Drops the notifications whose ids lie in [firstId, lastId].
    void unschedule(int firstId, int lastId);
    // Shows (logs) and drops the notifications whose time has come; returns how many.
    int deliverDue();
    // The schedule as persisted, by id.
    const std::map<int, Notification>& notifications() const { return notifications_; }

private:
    void load();
    void saveGameService();
    void saveNotifications();

    std::string dataDir_; // empty or ending in '/'
    bool signedIn_ = false;
    std::map<std::string, int> scores_;
    std::map<std::string, int> achievements_;
    std::map<std::string, int> pendingAchievements_;
    std::map<int, Notification> notifications_;
};
