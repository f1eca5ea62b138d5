// The host application's platform services, forwarded to the installed host bridge.
#include "common/AppPlatform.h"

#include "common/HostBridge.h"
#include "common/ProductSettings.h"
#include "core/Director.h"
#include "platform/FileUtils.h"

namespace {
// Null pointers from callers become empty strings rather than crashing the bridge.
std::string str(const char* s) { return s ? std::string(s) : std::string(); }
} // namespace

// The bridge is fetched anew on each call instead of being cached, so the host may install or
// remove it between calls. The forwarders below follow the same pattern.
void AppPlatform::SetDisplay(int width, int height, int mode, bool fitShortSide) {
    if (HostBridge* h = HostBridge::shared()) h->SetDisplay(width, height, mode, fitShortSide);
}

// An empty string means that no host could be asked; choosing a default language is left to the
// caller.
std::string AppPlatform::GetLanguage() {
    HostBridge* h = HostBridge::shared();
    return h ? h->GetLanguage() : std::string();
}

std::string AppPlatform::GetModelName() {
    HostBridge* h = HostBridge::shared();
    return h ? h->GetModelName() : std::string();
}

std::string AppPlatform::GetOSVersion() {
    HostBridge* h = HostBridge::shared();
    return h ? h->GetOSVersion() : std::string();
}

// Needs no bridge, so the answer is the same with or without a host.
std::string AppPlatform::GetCarrier() { return "android"; }

// The && stops at a null bridge, so a missing host reads as offline.
bool AppPlatform::IsNetworked() {
    HostBridge* h = HostBridge::shared();
    return h && h->IsNetworked();
}

// A null address reaches the host as an empty string, not as a null pointer.
void AppPlatform::OpenURL(const char* url) {
    if (HostBridge* h = HostBridge::shared()) h->OpenURL(str(url));
}

void AppPlatform::OpenAppPage() { OpenURL(ProductSettings::kDownloadPageUrl); }

void AppPlatform::ShareWithText(const char* text, float, float) {
    if (HostBridge* h = HostBridge::shared()) h->ShareWithText(str(text));
}

void AppPlatform::ShareWithImage(const char* text, const char* imagePath) {
    if (HostBridge* h = HostBridge::shared()) h->ShareWithImage(str(text), str(imagePath));
}

void AppPlatform::ShareWithCapture(const char* text, float, float) {
    // Tested first so that no path is built when there is nobody to share with.
    if (!HostBridge::shared()) return;
    // No separator is inserted, so the writable path has to end with one.
    const std::string path = eng::FileUtils::shared()->getWritablePath() + "screenshot.png";
    ShareWithImage(text, path.c_str());
}

// False can mean either that the package is absent or that there is no host to ask.
bool AppPlatform::IsInstalled(const char* package) {
    HostBridge* h = HostBridge::shared();
    return h && h->IsInstalled(str(package));
}

void AppPlatform::ExecApp(const char* package) {
    if (HostBridge* h = HostBridge::shared()) h->ExecApp(str(package));
}

// Without a host this is false, so the title shows its sign-in notice and then calls a login that
// does nothing.
bool AppPlatform::IsLoginedLeaderBoard() {
    HostBridge* h = HostBridge::shared();
    return h && h->IsLoginedLeaderBoard();
}

bool AppPlatform::IsLoginedAchievement() {
    HostBridge* h = HostBridge::shared();
    return h && h->IsLoginedAchievement();
}

void AppPlatform::LoginLeaderBoard() {
    if (HostBridge* h = HostBridge::shared()) h->LoginLeaderBoard();
}

void AppPlatform::LoginAchievement() {
    if (HostBridge* h = HostBridge::shared()) h->LoginAchievement();
}

void AppPlatform::ShowAchievement() {
    if (HostBridge* h = HostBridge::shared()) h->ShowAchievement();
}

// Nothing is returned, so a caller cannot tell whether the score was delivered or even whether a
// host was there.
void AppPlatform::SendScore(const char* leaderboardId, int score) {
    if (HostBridge* h = HostBridge::shared()) h->SendScore(str(leaderboardId), score);
}

void AppPlatform::ShowLeaderBoard(const char* leaderboardId) {
    if (HostBridge* h = HostBridge::shared()) h->ShowLeaderBoard(str(leaderboardId));
}

void AppPlatform::ResetAchievements() {
    if (HostBridge* h = HostBridge::shared()) h->ResetAchievements();
}

// The percentage is passed on as given, with no range check here.
void AppPlatform::AddAchievements(const char* achievementId, int percent) {
    if (HostBridge* h = HostBridge::shared()) h->AddAchievements(str(achievementId), percent);
}

void AppPlatform::SendAchievements() {
    if (HostBridge* h = HostBridge::shared()) h->SendAchievements();
}

void AppPlatform::RegistLocalPush(const char* text, int seconds, int id) {
    if (HostBridge* h = HostBridge::shared()) h->RegistLocalPush(str(text), seconds, id);
}

void AppPlatform::RemoveLocalPush(int firstId, int lastId) {
    if (HostBridge* h = HostBridge::shared()) h->RemoveLocalPush(firstId, lastId);
}

void AppPlatform::ShowReviewAlert() {
    if (HostBridge* h = HostBridge::shared()) h->ShowReviewAlert();
}

void AppPlatform::CheckUMP() {
    if (HostBridge* h = HostBridge::shared()) h->CheckUMP();
}

// Goes straight to the director, so it works without a host too.
void AppPlatform::TerminateApp() { eng::Director::shared().end(); }
