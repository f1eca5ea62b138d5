// The browser's host services: the desktop's, with links, sharing and device facts answered by the page.
#include "WebHost.h"

#include <emscripten.h>
#include <spawn.h>

#include <cerrno>
#include <cstdlib>

#include "base/Log.h"

namespace {

// Each returns a string the caller frees; the page's script (pre.js) does the browser's part.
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

} // namespace

// A page starts no programs. The desktop's link opener is the only caller, and WebHost turns it
// off before every link, so this answers only a call that should never come.
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}

WebHost::WebHost(std::string dataDir, std::string language, std::function<void()> onSaved)
    : DesktopHost(std::move(dataDir), language.empty() ? browserLanguage() : std::move(language)),
      onSaved_(std::move(onSaved)) {}

std::string WebHost::browserLanguage() {
    std::string tag = take(webLanguage());
    std::string code = tag.substr(0, tag.find_first_of("-_"));
    for (char& c : code) c = char(std::tolower(static_cast<unsigned char>(c)));
    return code.empty() ? "en" : code;
}

std::string WebHost::GetModelName() {
    DesktopHost::GetModelName(); // recorded as on the desktop
    return "browser";
}

std::string WebHost::GetOSVersion() {
    DesktopHost::GetOSVersion();
    return take(webUserAgent());
}

bool WebHost::IsNetworked() {
    DesktopHost::IsNetworked();
    return webOnline() != 0;
}

void WebHost::OpenURL(const std::string& url) {
    // Recorded and checked as the desktop does; the desktop's opener is turned off in a page.
    setOpenUrlsForReal(false);
    DesktopHost::OpenURL(url);
    if (isOpenableUrl(url)) webOpen(url.c_str());
}

void WebHost::ShareWithText(const std::string& text) {
    DesktopHost::ShareWithText(text);
    webShare(text.c_str());
    if (onSaved_) onSaved_();
}

void WebHost::ShareWithImage(const std::string& text, const std::string& imagePath) {
    // The picture stays in the save (screenshot.png); what a page can share is the text.
    DesktopHost::ShareWithImage(text, imagePath);
    webShare(text.c_str());
    if (onSaved_) onSaved_();
}

void WebHost::LoginLeaderBoard() {
    DesktopHost::LoginLeaderBoard();
    if (onSaved_) onSaved_();
}

void WebHost::LoginAchievement() {
    DesktopHost::LoginAchievement();
    if (onSaved_) onSaved_();
}

void WebHost::SendScore(const std::string& leaderboardId, int score) {
    DesktopHost::SendScore(leaderboardId, score);
    if (onSaved_) onSaved_();
}

void WebHost::SendAchievements() {
    DesktopHost::SendAchievements();
    if (onSaved_) onSaved_();
}

void WebHost::RegistLocalPush(const std::string& text, int seconds, int id) {
    DesktopHost::RegistLocalPush(text, seconds, id);
    if (onSaved_) onSaved_();
}

void WebHost::RemoveLocalPush(int firstId, int lastId) {
    DesktopHost::RemoveLocalPush(firstId, lastId);
    if (onSaved_) onSaved_();
}
