// The desktop's host services: language, device facts, links, sharing, a local game service,
// local notifications, and the review and consent prompts (logged).
#include "DesktopHost.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <thread>

#include "base/Log.h"
#include "platform/FileUtils.h"

// Answers the game's host calls on a desktop. Each override first records its name and arguments
// in calls_, then acts: device facts come from uname and getifaddrs, links go to xdg-open, shared
// text goes to a file, and scores, achievements and notifications go to service_. takeCalls()
// hands the recorded calls over and leaves an empty list, so a call is seen once. calls_ has no
// lock, so host calls and takeCalls() must not run on different threads at once.
extern char** environ;

namespace {

// Writes through a new temporary file and a rename, so a crash never leaves half a file and a
// symbolic link planted in the folder is never written through.
bool writeFileAtomic(const std::string& path, const std::string& content) {
    return eng::FileUtils::shared()->writeFile(path, content);
}

// Only the first non-empty variable counts, even when it names no language: LC_ALL=C with
// LANG=ja_JP.UTF-8 gives "en", not "ja".
std::string languageFromLocale() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        // The first set variable decides; "C.UTF-8" is the C locale too, which has no language.
        const std::string s(v);
        // Drops territory, encoding and modifier: "de_AT@euro" becomes "de".
        std::string code = s.substr(0, s.find_first_of("_.@"));
        if (code.empty() || code == "C" || code == "POSIX") break;
        // The code ends up in file names: only a language code (two or three letters) is one.
        for (char& c : code) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (code.size() < 2 || code.size() > 3 ||
            code.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
            break;
        return code;
    }
    return "en";
}

} // namespace

// Members are built in the order the class declares them, so dataDir_ is ready when service_ takes
// it. service_ gets the folder as it was passed in; the closing slash is added afterwards, for the
// paths this class joins itself. An empty folder stays empty, which makes those paths relative to
// the working directory.
DesktopHost::DesktopHost(std::string dataDir, std::string language)
    : dataDir_(std::move(dataDir)), language_(language.empty() ? languageFromLocale() : std::move(language)),
      service_(dataDir_) {
    if (!dataDir_.empty() && dataDir_.back() != '/') dataDir_ += '/';
}

void DesktopHost::record(const std::string& op, nlohmann::json args) {
    // Both inner pairs start with a string, so the json library builds an object from them rather
    // than an array of arrays. A refused or merely logged call is listed here like one that was
    // carried out.
    calls_.push_back({{"op", op}, {"args", std::move(args)}});
}

nlohmann::json DesktopHost::takeCalls() {
    nlohmann::json out = std::move(calls_);
    // A moved-from json value is null. Without this reset, a second take with no call in between
    // would return null instead of an empty array.
    calls_ = nlohmann::json::array();
    return out;
}

// No timer runs in this class: it passes on due notifications only when its owner calls this, so
// the program has to do so regularly.
int DesktopHost::deliverDueNotifications() { return service_.deliverDue(); }

void DesktopHost::SetDisplay(int width, int height, int mode, bool fitShortSide) {
    // Recorded only; the window is not touched from here.
    record("SetDisplay", {width, height, mode, fitShortSide});
}

std::string DesktopHost::GetLanguage() {
    record("GetLanguage", nlohmann::json::array());
    return language_;
}

std::string DesktopHost::GetModelName() {
    record("GetModelName", nlohmann::json::array());
    utsname u{};
    if (uname(&u) != 0) return "desktop";
    // System and machine name, such as "Linux x86_64".
    return std::string(u.sysname) + " " + u.machine;
}

std::string DesktopHost::GetOSVersion() {
    record("GetOSVersion", nlohmann::json::array());
    utsname u{};
    if (uname(&u) != 0) return "";
    // This is the kernel's release, not the version of a distribution.
    return u.release;
}

bool DesktopHost::IsNetworked() {
    record("IsNetworked", nlohmann::json::array());
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    // Wants one interface that is up, running and not the loopback. ifa_addr may be null for an
    // interface without an address, and such an entry is passed over. A true answer means a link
    // exists, not that a server can be reached.
    for (ifaddrs* a = list; a; a = a->ifa_next)
        if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK))
            up = true;
    freeifaddrs(list);
    return up;
}

bool DesktopHost::isOpenableUrl(const std::string& url) {
    auto startsWith = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(startsWith("http://") || startsWith("https://"))) return false;
    // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass; as negative chars they
    // would count as below 0x21.
    for (unsigned char ch : url)
        if (ch < 0x21 || ch == 0x7f) return false; // no spaces or control characters
    return url.size() < 4096;
}

void DesktopHost::OpenURL(const std::string& url) {
    record("OpenURL", {url});
    if (!isOpenableUrl(url)) {
        eng::logWarn("host: refusing to open '" + url + "': only http and https addresses are opened");
        return;
    }
    if (!openForReal_) {
        eng::logInfo("host: would open " + url);
        return;
    }
    // Started directly, with no shell in between, so nothing in the address is interpreted.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid;
    // posix_spawnp returns an error number rather than setting errno, and pid holds a child only
    // when it returns 0. The const_cast merely fits the C signature; the strings are not changed.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        eng::logWarn("host: cannot start xdg-open for " + url);
        return;
    }
    eng::logInfo("host: opening " + url);
    // xdg-open returns quickly once the browser is asked; reap it off the main thread.
    std::thread([pid] {
        int status;
        // pid is captured by value because OpenURL() may have returned by now. A child nobody
        // waits for would stay a zombie until the program ends.
        waitpid(pid, &status, 0);
    }).detach();
}

void DesktopHost::ShareWithText(const std::string& text) {
    record("ShareWithText", {text});
    // Both share calls write this one file, so it holds the latest share only.
    std::string path = dataDir_ + "share.txt";
    if (writeFileAtomic(path, text + "\n")) eng::logInfo("host: shared text written to " + path);
    else eng::logError("host: cannot write " + path);
}

void DesktopHost::ShareWithImage(const std::string& text, const std::string& imagePath) {
    record("ShareWithImage", {text, imagePath});
    std::string path = dataDir_ + "share.txt";
    // The picture is not copied: the file names its path on the line after the text.
    if (writeFileAtomic(path, text + "\n" + imagePath + "\n"))
        eng::logInfo("host: shared text written to " + path + ", picture at " + imagePath);
    else eng::logError("host: cannot write " + path);
}

bool DesktopHost::IsInstalled(const std::string& package) {
    record("IsInstalled", {package});
    // No package counts as installed here, and ExecApp() accordingly starts nothing.
    return false;
}

void DesktopHost::ExecApp(const std::string& package) { record("ExecApp", {package}); }

bool DesktopHost::IsLoginedLeaderBoard() {
    record("IsLoginedLeaderBoard", nlohmann::json::array());
    // Leaderboard and achievements share one sign-in state in service_, so signing in through
    // either login call serves both.
    return service_.signedIn();
}

bool DesktopHost::IsLoginedAchievement() {
    record("IsLoginedAchievement", nlohmann::json::array());
    return service_.signedIn();
}

void DesktopHost::LoginLeaderBoard() {
    record("LoginLeaderBoard", nlohmann::json::array());
    service_.signIn();
}

void DesktopHost::LoginAchievement() {
    record("LoginAchievement", nlohmann::json::array());
    service_.signIn();
}

void DesktopHost::ShowAchievement() {
    record("ShowAchievement", nlohmann::json::array());
    service_.showAchievements();
}

void DesktopHost::SendScore(const std::string& id, int score) {
    record("SendScore", {id, score});
    service_.sendScore(id, score);
}

void DesktopHost::ShowLeaderBoard(const std::string& id) {
    record("ShowLeaderBoard", {id});
    service_.showLeaderBoard(id);
}

void DesktopHost::ResetAchievements() {
    record("ResetAchievements", nlohmann::json::array());
    service_.resetPendingAchievements();
}

void DesktopHost::AddAchievements(const std::string& id, int percent) {
    // Adding sends nothing by itself: the entry is handed over as pending, and SendAchievements()
    // is the separate call that follows.
    record("AddAchievements", {id, percent});
    service_.addPendingAchievement(id, percent);
}

void DesktopHost::SendAchievements() {
    record("SendAchievements", nlohmann::json::array());
    service_.sendAchievements();
}

void DesktopHost::RegistLocalPush(const std::string& text, int seconds, int id) {
    record("RegistLocalPush", {text, seconds, id});
    service_.schedule(text, seconds, id);
}

void DesktopHost::RemoveLocalPush(int firstId, int lastId) {
    record("RemoveLocalPush", {firstId, lastId});
    service_.unschedule(firstId, lastId);
}

void DesktopHost::ShowReviewAlert() {
    record("ShowReviewAlert", nlohmann::json::array());
    eng::logInfo("host: the review prompt would show now");
}

void DesktopHost::CheckUMP() {
    record("CheckUMP", nlohmann::json::array());
    eng::logInfo("host: consent check: no consent form is needed on the desktop");
}
