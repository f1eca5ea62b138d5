// The browser's host services: language and device facts from the browser, links in a new tab, sharing, a local game service and local notifications kept in the save.
#include "WebHost.h"

#include <emscripten.h>

#include <cctype>
#include <cstdlib>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace {

// The strings come back allocated for us to free; the page's script (pre.js) does the rest.
EM_JS(char*, webUserAgent, (), { return stringToNewUTF8(navigator.userAgent || ""); });
// The fallback covers a browser that reports no language, so the page's side hands back "en"
// instead of an empty string.
EM_JS(char*, webLanguage, (), { return stringToNewUTF8(navigator.language || "en"); });
EM_JS(int, webOnline, (), { return navigator.onLine ? 1 : 0; });
EM_JS(void, webOpen, (const char* url), { Module.pindolOpenUrl(UTF8ToString(url)); });
EM_JS(void, webShare, (const char* text), { Module.pindolShare(UTF8ToString(text)); });

// Copies a string allocated by the page into a std::string and frees the original, so pass each
// pointer here once and do not use it afterwards. Null gives an empty string, and freeing null
// does nothing.
std::string take(char* s) {
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

} // namespace

// service_ is built from dataDir_, so dataDir_ has to stay declared before it in the class:
// members are initialised in declaration order.
WebHost::WebHost(std::string dataDir, std::string language)
    : dataDir_(std::move(dataDir)), language_(language.empty() ? browserLanguage() : std::move(language)),
      service_(dataDir_) {
    // File names are appended directly to dataDir_, so "/save" becomes "/save/" to give
    // "/save/share.txt". An empty directory stays empty and does not turn into the root.
    if (!dataDir_.empty() && dataDir_.back() != '/') dataDir_ += '/';
}

// Keeps what precedes the first "-" or "_", in lower case: "pt-BR" gives "pt". A tag with no
// separator is kept whole, because substr accepts npos as its length. Being static, it can run
// while the constructor is still initialising members.
std::string WebHost::browserLanguage() {
    std::string tag = take(webLanguage());
    std::string code = tag.substr(0, tag.find_first_of("-_"));
    // tolower is undefined for negative values, which a plain char may hold, hence the cast.
    for (char& c : code) c = char(std::tolower(static_cast<unsigned char>(c)));
    return code.empty() ? "en" : code;
}

std::string WebHost::GetOSVersion() { return take(webUserAgent()); }

// The browser's flag only rules out being offline; true does not promise that a given server can
// be reached.
bool WebHost::IsNetworked() { return webOnline() != 0; }

bool WebHost::isOpenableUrl(const std::string& url) {
    auto startsWith = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(startsWith("http://") || startsWith("https://"))) return false;
    // Read as unsigned, the bytes of UTF-8 characters are 0x80 and up and pass; as signed chars
    // they would be negative and fail the test below.
    for (unsigned char ch : url)
        if (ch < 0x21 || ch == 0x7f) return false; // no spaces or control characters
    // The longest address accepted is 4095 bytes.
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

// Each share replaces share.txt. A failed write is logged, and the text still goes to the page.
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

// Leaderboards and achievements share one sign-in, so either login call makes both IsLogined
// queries follow the same state.
void WebHost::LoginLeaderBoard() { service_.signIn(); }

void WebHost::LoginAchievement() { service_.signIn(); }

void WebHost::ShowAchievement() { service_.showAchievements(); }

void WebHost::SendScore(const std::string& id, int score) { service_.sendScore(id, score); }

void WebHost::ShowLeaderBoard(const std::string& id) { service_.showLeaderBoard(id); }

// Progress is only added to the pending set here; SendAchievements() submits it and
// ResetAchievements() drops it.
void WebHost::AddAchievements(const std::string& id, int percent) { service_.addPendingAchievement(id, percent); }

void WebHost::SendAchievements() { service_.sendAchievements(); }

void WebHost::RegistLocalPush(const std::string& text, int seconds, int id) { service_.schedule(text, seconds, id); }

void WebHost::RemoveLocalPush(int firstId, int lastId) { service_.unschedule(firstId, lastId); }

void WebHost::ShowReviewAlert() { eng::logInfo("host: the review prompt would show now"); }

void WebHost::CheckUMP() { eng::logInfo("host: consent check: no consent form is needed in the browser"); }
