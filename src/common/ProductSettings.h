// The product's settings in one place: store pages, platform service ids, the download page and the online service.
#pragma once

#include "net/wire/Limits.h"

// Values only, no behaviour. Changing one here changes it for every screen that shows or
// sends it; the ids must match what is registered with each store and service.
struct ProductSettings {
    // The game's store pages: the review prompts open the Android one, share texts end with both.
    static constexpr const char* kStorePageUrl =
        "https://play.google.com/store/apps/details?id=jp.quorbelstane.app.pindol";
    static constexpr const char* kIosStoreLink = "https://apps.apple.com/app/pindol/id6470000000";
    static constexpr const char* kAndroidStoreLink = kStorePageUrl;
    // The maker's page of all its apps ("more apps").
    static constexpr const char* kDownloadPageUrl = "https://quorbelstane.jp/apps/";

    // The platform game service: its name in the sign-in notice and the ids registered with it.
    static constexpr const char* kGameServiceName = "Google Play Game Service";
    static constexpr const char* kLeaderboardId = "jp.quorbelstane.app.pindol.leaderboard.ver2";
    // The first generation's best score and the battle mode's online wins have boards of their own.
    static constexpr const char* kLeaderboardIdVer1 = "jp.quorbelstane.app.pindol.leaderboard.ver1";
    static constexpr const char* kLeaderboardIdBattle = "jp.quorbelstane.app.pindol.leaderboard.battle";
    static constexpr const char* kAchievementScore30 = "jp.quorbelstane.app.pindol.achievement.score30";
    static constexpr const char* kAchievementWin100 = "jp.quorbelstane.app.pindol.achievement.win100";
    static constexpr const char* kAchievementAttack99 = "jp.quorbelstane.app.pindol.achievement.attack99";
    static constexpr const char* kAchievementDefense99 = "jp.quorbelstane.app.pindol.achievement.defense99";
    static constexpr const char* kAchievementPanel100 = "jp.quorbelstane.app.pindol.achievement.panel100";

    // The real-time service: both players' games must send the same application id and version
    // to be matched; a game with another version never meets this one.
    static constexpr const char* kRealtimeAppId = net::kDefaultAppId;
    static constexpr const char* kRealtimeAppVersion = "1.7";
    // Where the game looks for the relay unless told otherwise (pindol-relay listens there by default).
    static constexpr const char* kRelayHost = net::kDefaultRelayHost;
    static constexpr int kRelayPort = net::kDefaultRelayPort;
};
