// The browser's host services: language and device facts from the browser, links in a new tab, sharing, a local game service and local notifications kept in the save.
#include "WebHost.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/Log.h"
#include "core/Clock.h"
#include "platform/FileUtils.h"

namespace {

// The strings come back allocated for us to free; the page's script (pre.js) does the rest.
EM_JS(char*, webUserAgent, (), { return stringToNewUTF8(navigator.userAgent || ""); });
EM_JS(char*, webLanguage, (), { return stringToNewUTF8(navigator.language || "en"); });
EM_JS(int, webOnline, (), { return navigator.onLine ? 1 : 0; });
EM_JS(void, webOpen, (const char* url), { Module.pindolOpenUrl(UTF8ToString(url)); });
EM_JS(void, webShare, (const char* text), { Module.pindolShare(UTF8ToString(text)); });

std::string take(char* s) {
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

// A state file as JSON; null when absent. One that is there but not a JSON object (or array,
// when `array`) is moved aside as "<path>.damaged-<n>", so the next save cannot overwrite it.
nlohmann::json readState(const std::string& path, bool array) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (array ? j.is_array() : j.is_object()) return j;
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".damaged-" + std::to_string(n);
        if (std::ifstream(aside)) continue;
        if (std::rename(path.c_str(), aside.c_str()) == 0)
            eng::logWarn("host: \"" + path + "\" is not a valid state file; moved aside to " + aside);
        break;
    }
    return nullptr;
}

} // namespace

WebHost::WebHost(std::string dataDir, std::string language)
    : dataDir_(std::move(dataDir)), language_(language.empty() ? browserLanguage() : std::move(language)) {
    if (!dataDir_.empty() && dataDir_.back() != '/') dataDir_ += '/';
    loadState();
}

std::string WebHost::browserLanguage() {
    std::string tag = take(webLanguage());
    std::string code = tag.substr(0, tag.find_first_of("-_"));
    for (char& c : code) c = char(std::tolower(static_cast<unsigned char>(c)));
    return code.empty() ? "en" : code;
}

void WebHost::loadState() {
    // Only values of the expected type are taken: the files are the player's to edit.
    nlohmann::json gs = readState(dataDir_ + "gameservice.json", false);
    if (gs.is_object()) {
        if (gs.contains("signedIn") && gs["signedIn"].is_boolean()) signedIn_ = gs["signedIn"].get<bool>();
        if (gs.contains("scores") && gs["scores"].is_object())
            for (auto& [k, v] : gs["scores"].items())
                if (v.is_number_integer()) scores_[k] = v.get<int>();
        if (gs.contains("achievements") && gs["achievements"].is_object())
            for (auto& [k, v] : gs["achievements"].items())
                if (v.is_number_integer()) achievements_[k] = v.get<int>();
    }
    nlohmann::json ns = readState(dataDir_ + "notifications.json", true);
    if (ns.is_array())
        for (auto& n : ns)
            if (n.is_object() && n.contains("id") && n["id"].is_number_integer() && n.contains("text") &&
                n["text"].is_string() && n.contains("due") && n["due"].is_number())
                notifications_[n["id"].get<int>()] = Notification{n["text"].get<std::string>(), n["due"].get<double>()};
}

void WebHost::saveGameService() {
    nlohmann::json gs = {{"signedIn", signedIn_}, {"scores", scores_}, {"achievements", achievements_}};
    if (!eng::FileUtils::shared()->writeFile(dataDir_ + "gameservice.json", gs.dump(1)))
        eng::logError("host: cannot write the game service file in " + dataDir_);
}

void WebHost::saveNotifications() {
    nlohmann::json ns = nlohmann::json::array();
    for (auto& [id, n] : notifications_) ns.push_back({{"id", id}, {"text", n.text}, {"due", n.due}});
    if (!eng::FileUtils::shared()->writeFile(dataDir_ + "notifications.json", ns.dump(1)))
        eng::logError("host: cannot write the notification schedule in " + dataDir_);
}

int WebHost::deliverDueNotifications() {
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

std::string WebHost::GetOSVersion() { return take(webUserAgent()); }

bool WebHost::IsNetworked() { return webOnline() != 0; }

bool WebHost::isOpenableUrl(const std::string& url) {
    auto startsWith = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(startsWith("http://") || startsWith("https://"))) return false;
    for (unsigned char ch : url)
        if (ch < 0x21 || ch == 0x7f) return false; // no spaces or control characters
    return url.size() < 4096;
}

void WebHost::OpenURL(const std::string& url) {
    if (!isOpenableUrl(url)) {
        eng::logWarn("host: refusing to open '" + url + "': only http and https addresses are opened");
        return;
    }
    eng::logInfo("host: opening " + url);
    webOpen(url.c_str());
}

void WebHost::ShareWithText(const std::string& text) {
    if (!eng::FileUtils::shared()->writeFile(dataDir_ + "share.txt", text + "\n"))
        eng::logError("host: cannot write " + dataDir_ + "share.txt");
    webShare(text.c_str());
}

void WebHost::ShareWithImage(const std::string& text, const std::string& imagePath) {
    // The picture stays in the save (its path in share.txt); what a page can share is the text.
    if (!eng::FileUtils::shared()->writeFile(dataDir_ + "share.txt", text + "\n" + imagePath + "\n"))
        eng::logError("host: cannot write " + dataDir_ + "share.txt");
    webShare(text.c_str());
}

void WebHost::ExecApp(const std::string& package) { eng::logInfo("host: a page cannot start " + package); }

void WebHost::LoginLeaderBoard() {
    signedIn_ = true;
    saveGameService();
}

void WebHost::LoginAchievement() {
    signedIn_ = true;
    saveGameService();
}

void WebHost::ShowAchievement() {
    for (auto& [id, pct] : achievements_) eng::logInfo("achievement " + id + ": " + std::to_string(pct) + "%");
}

void WebHost::SendScore(const std::string& id, int score) {
    auto it = scores_.find(id);
    if (it == scores_.end() || score > it->second) scores_[id] = score;
    saveGameService();
}

void WebHost::ShowLeaderBoard(const std::string& id) {
    auto it = scores_.find(id);
    eng::logInfo("leaderboard " + id + ": best " + std::to_string(it == scores_.end() ? 0 : it->second));
}

void WebHost::AddAchievements(const std::string& id, int percent) {
    pendingAchievements_[id] = std::max(0, std::min(100, percent));
}

void WebHost::SendAchievements() {
    for (auto& [id, pct] : pendingAchievements_) achievements_[id] = std::max(achievements_[id], pct);
    pendingAchievements_.clear();
    saveGameService();
}

void WebHost::RegistLocalPush(const std::string& text, int seconds, int id) {
    notifications_[id] = Notification{text, eng::Clock::shared().epochSeconds() + seconds};
    saveNotifications();
}

void WebHost::RemoveLocalPush(int firstId, int lastId) {
    for (auto it = notifications_.begin(); it != notifications_.end();) {
        if (it->first >= firstId && it->first <= lastId) it = notifications_.erase(it);
        else ++it;
    }
    saveNotifications();
}

void WebHost::ShowReviewAlert() { eng::logInfo("host: the review prompt would show now"); }

void WebHost::CheckUMP() { eng::logInfo("host: consent check: no consent form is needed in the browser"); }
