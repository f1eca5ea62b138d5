// A game service and notification schedule kept on this device, for hosts with no store of their own.
#include "app/LocalGameService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/Log.h"
#include "core/Clock.h"
#include "platform/FileUtils.h"

namespace {

// A state file as JSON; null when absent. One that is there but not a JSON object (or array,
// when `array`) is named once and moved aside as "<path>.damaged-<n>", so the next save cannot
// overwrite what may still be read by hand.
nlohmann::json readState(const std::string& path, bool array) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (array ? j.is_array() : j.is_object()) return j;
    std::string aside;
    for (int n = 1; n < 1000; ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        if (!std::ifstream(candidate)) {
            aside = candidate;
            break;
        }
    }
    if (!aside.empty() && std::rename(path.c_str(), aside.c_str()) == 0)
        eng::logWarnOnce("host-state:" + path,
                         "host: \"" + path + "\" is not a valid state file; moved aside to " + aside);
    else eng::logWarnOnce("host-state:" + path, "host: \"" + path + "\" is not a valid state file; ignored");
    return nullptr;
}

// Integer values of `obj[key]` when it is an object; anything else in it is left out.
void readIntMap(const nlohmann::json& obj, const char* key, std::map<std::string, int>& out) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_object()) return;
    for (auto& [k, v] : it->items())
        if (v.is_number_integer()) out[k] = v.get<int>();
}

} // namespace

LocalGameService::LocalGameService(std::string dataDir) : dataDir_(std::move(dataDir)) {
    if (!dataDir_.empty() && dataDir_.back() != '/') dataDir_ += '/';
    load();
}

void LocalGameService::load() {
    nlohmann::json gs = readState(dataDir_ + "gameservice.json", false);
    if (gs.is_object()) {
        if (gs.contains("signedIn") && gs["signedIn"].is_boolean()) signedIn_ = gs["signedIn"].get<bool>();
        readIntMap(gs, "scores", scores_);
        readIntMap(gs, "achievements", achievements_);
    }
    nlohmann::json ns = readState(dataDir_ + "notifications.json", true);
    if (ns.is_array())
        for (auto& n : ns)
            if (n.is_object() && n.contains("id") && n["id"].is_number_integer() && n.contains("text") &&
                n["text"].is_string() && n.contains("due") && n["due"].is_number())
                notifications_[n["id"].get<int>()] = Notification{n["text"].get<std::string>(), n["due"].get<double>()};
}

// Written through FileUtils, which replaces the file by a rename: a crash never leaves half a
// file, and a symbolic link planted in the folder is never written through.
void LocalGameService::saveGameService() {
    nlohmann::json gs = {{"signedIn", signedIn_}, {"scores", scores_}, {"achievements", achievements_}};
    if (!eng::FileUtils::shared()->writeFile(dataDir_ + "gameservice.json", gs.dump(1)))
        eng::logError("host: cannot write the game service file in " + dataDir_);
}

void LocalGameService::saveNotifications() {
    nlohmann::json ns = nlohmann::json::array();
    for (auto& [id, n] : notifications_) ns.push_back({{"id", id}, {"text", n.text}, {"due", n.due}});
    if (!eng::FileUtils::shared()->writeFile(dataDir_ + "notifications.json", ns.dump(1)))
        eng::logError("host: cannot write the notification schedule in " + dataDir_);
}

void LocalGameService::signIn() {
    signedIn_ = true;
    saveGameService();
}

void LocalGameService::sendScore(const std::string& id, int score) {
    auto it = scores_.find(id);
    if (it == scores_.end() || score > it->second) scores_[id] = score;
    saveGameService();
}

int LocalGameService::bestScore(const std::string& id) const {
    auto it = scores_.find(id);
    return it == scores_.end() ? 0 : it->second;
}

void LocalGameService::showLeaderBoard(const std::string& id) const {
    eng::logInfo("leaderboard " + id + ": best " + std::to_string(bestScore(id)));
}

void LocalGameService::addPendingAchievement(const std::string& id, int percent) {
    pendingAchievements_[id] = std::max(0, std::min(100, percent));
}

void LocalGameService::sendAchievements() {
    for (auto& [id, pct] : pendingAchievements_) achievements_[id] = std::max(achievements_[id], pct);
    pendingAchievements_.clear();
    saveGameService();
}

int LocalGameService::achievementPercent(const std::string& id) const {
    auto it = achievements_.find(id);
    return it == achievements_.end() ? 0 : it->second;
}

void LocalGameService::showAchievements() const {
    for (auto& [id, pct] : achievements_) eng::logInfo("achievement " + id + ": " + std::to_string(pct) + "%");
}

void LocalGameService::schedule(const std::string& text, int seconds, int id) {
    notifications_[id] = Notification{text, eng::Clock::shared().epochSeconds() + seconds};
    saveNotifications();
}

void LocalGameService::unschedule(int firstId, int lastId) {
    for (auto it = notifications_.begin(); it != notifications_.end();) {
        if (it->first >= firstId && it->first <= lastId) it = notifications_.erase(it);
        else ++it;
    }
    saveNotifications();
}

int LocalGameService::deliverDue() {
    const double now = eng::Clock::shared().epochSeconds();
    int shown = 0;
    for (auto it = notifications_.begin(); it != notifications_.end();) {
        if (it->second.due <= now) {
            eng::logInfo("notification: " + it->second.text);
            it = notifications_.erase(it);
            ++shown;
        } else {
            ++it;
        }
    }
    if (shown) saveNotifications();
    return shown;
}
