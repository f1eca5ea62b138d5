// The desktop host services: links, the local game service and the notification schedule.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "DesktopHost.h"
#include "core/Clock.h"

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/pindol-host-XXXXXX";
        path = mkdtemp(tmpl);
        path += '/';
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(DesktopHost, OpensOnlyHttpAndHttpsAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/app", true}, {"http://example.org", true},     {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},    {"-h", false},                    {"https://a b", false},
        {"https://x\n--foo", false},       {"ftp://example.org", false},     {"", false},
    };
    for (auto& [url, ok] : cases) EXPECT_EQ(DesktopHost::isOpenableUrl(url), ok) << url;
}

TEST(DesktopHost, NotificationsReplaceByIdAndCancelByRangeAndPersist) {
    TempDir dir;
    eng::Clock::shared().useVirtual(1000);
    {
        DesktopHost host(dir.path, "en");
        host.RegistLocalPush("first", 60, 1000);
        host.RegistLocalPush("again", 120, 1000);
        host.RegistLocalPush("other", 30, 1003);
        host.RegistLocalPush("kept", 30, 1010);
        ASSERT_EQ(host.notifications().size(), 3u);
        EXPECT_EQ(host.notifications().at(1000).text, "again");
        EXPECT_DOUBLE_EQ(host.notifications().at(1000).due, 1120);
        host.RemoveLocalPush(1000, 1006);
        EXPECT_EQ(host.notifications().size(), 1u);
        auto calls = host.takeCalls();
        ASSERT_EQ(calls.size(), 5u);
        EXPECT_EQ(calls[0]["op"], "RegistLocalPush");
        EXPECT_EQ(calls[0]["args"], nlohmann::json({"first", 60, 1000}));
        EXPECT_EQ(calls[4]["op"], "RemoveLocalPush");
        EXPECT_TRUE(host.takeCalls().empty());
    }
    DesktopHost reopened(dir.path, "en");
    ASSERT_EQ(reopened.notifications().size(), 1u);
    EXPECT_EQ(reopened.deliverDueNotifications(), 0);
    eng::Clock::shared().advance(31);
    EXPECT_EQ(reopened.deliverDueNotifications(), 1);
    EXPECT_TRUE(reopened.notifications().empty());
    eng::Clock::shared().useReal();
}

TEST(DesktopHost, GameServiceKeepsBestScoresAndAchievementsAcrossRuns) {
    TempDir dir;
    {
        DesktopHost host(dir.path, "en");
        EXPECT_FALSE(host.IsLoginedLeaderBoard());
        host.LoginLeaderBoard();
        host.SendScore("board", 12);
        host.SendScore("board", 5);
        host.ResetAchievements();
        host.AddAchievements("ach.1", 40);
        host.AddAchievements("ach.2", 250);
        host.SendAchievements();
        host.AddAchievements("ach.1", 10);
        host.SendAchievements();
    }
    DesktopHost host(dir.path, "en");
    EXPECT_TRUE(host.IsLoginedAchievement());
    EXPECT_EQ(host.bestScore("board"), 12);
    EXPECT_EQ(host.achievementPercent("ach.1"), 40) << "a lower percent never takes back progress";
    EXPECT_EQ(host.achievementPercent("ach.2"), 100);
    EXPECT_EQ(host.GetLanguage(), "en");
}

} // namespace
