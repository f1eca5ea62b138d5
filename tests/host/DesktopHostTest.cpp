// The desktop host services: links, the local game service and the notification schedule.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "base/Log.h"
#include "core/Clock.h"

namespace {

// Runs the desktop host against throwaway folders and checks its address filter, notification
// schedule, game service, locale handling and reading of damaged state files. TempDir makes a
// unique folder and deletes it with its contents when it leaves scope; its path ends in a slash,
// so a file name can be appended directly. Persistence is tested by destroying one host and
// building a second on the same folder. The clock, the environment variables and the log capture
// are shared by the whole process, so a test that changes one puts it back before it ends.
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
    // A web scheme alone is not enough: a space or a line break inside an https address refuses it
    // too, and "-h" stands for text that a command could take as an option.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/app", true},
        {"http://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-h", false},
        {"https://a b", false},
        {"https://x\n--foo", false},
        {"ftp://example.org", false},
        {"", false},
    };
    for (auto& [url, ok] : cases) EXPECT_EQ(DesktopHost::isOpenableUrl(url), ok) << url;
}

TEST(DesktopHost, NotificationsReplaceByIdAndCancelByRangeAndPersist) {
    TempDir dir;
    // Due times are the clock's time plus the delay, so the clock is fixed at 1000 to make them
    // exact: a delay of 120 gives 1120.
    eng::Clock::shared().useVirtual(1000);
    {
        DesktopHost host(dir.path, "en");
        host.RegistLocalPush("first", 60, 1000);
        // The same id as "first", so it replaces that entry: four registrations leave three
        // notifications.
        host.RegistLocalPush("again", 120, 1000);
        host.RegistLocalPush("other", 30, 1003);
        host.RegistLocalPush("kept", 30, 1010);
        ASSERT_EQ(host.notifications().size(), 3u);
        EXPECT_EQ(host.notifications().at(1000).text, "again");
        EXPECT_DOUBLE_EQ(host.notifications().at(1000).due, 1120);
        // Ids 1000 and 1003 fall in the range and go; 1010 lies outside it and stays.
        host.RemoveLocalPush(1000, 1006);
        EXPECT_EQ(host.notifications().size(), 1u);
        auto calls = host.takeCalls();
        // The call log counts requests, not surviving entries: four registrations and one removal.
        // Taking the log also empties it, as the second take shows.
        ASSERT_EQ(calls.size(), 5u);
        EXPECT_EQ(calls[0]["op"], "RegistLocalPush");
        EXPECT_EQ(calls[0]["args"], nlohmann::json({"first", 60, 1000}));
        EXPECT_EQ(calls[4]["op"], "RemoveLocalPush");
        EXPECT_TRUE(host.takeCalls().empty());
    }
    // The first host is destroyed by now, so what this one knows comes from the folder. "kept" is
    // due at 1000 + 30 = 1030: nothing is delivered at 1000, and one is at 1031.
    DesktopHost reopened(dir.path, "en");
    ASSERT_EQ(reopened.notifications().size(), 1u);
    EXPECT_EQ(reopened.deliverDueNotifications(), 0);
    eng::Clock::shared().advance(31);
    EXPECT_EQ(reopened.deliverDueNotifications(), 1);
    EXPECT_TRUE(reopened.notifications().empty());
    // The clock is shared, so later tests would stay on virtual time without this.
    eng::Clock::shared().useReal();
}

TEST(DesktopHost, GameServiceKeepsBestScoresAndAchievementsAcrossRuns) {
    TempDir dir;
    {
        DesktopHost host(dir.path, "en");
        EXPECT_FALSE(host.IsLoginedLeaderBoard());
        host.LoginLeaderBoard();
        host.SendScore("board", 12);
        // Lower than the 12 already sent, so the best score must stay 12.
        host.SendScore("board", 5);
        host.ResetAchievements();
        host.AddAchievements("ach.1", 40);
        // Percentages are capped: 250 is read back as 100.
        host.AddAchievements("ach.2", 250);
        host.SendAchievements();
        host.AddAchievements("ach.1", 10);
        host.SendAchievements();
    }
    DesktopHost host(dir.path, "en");
    // Signing in was done through the leader board, yet it counts for achievements too and
    // outlives the host that did it.
    EXPECT_TRUE(host.IsLoginedAchievement());
    EXPECT_EQ(host.bestScore("board"), 12);
    EXPECT_EQ(host.achievementPercent("ach.1"), 40) << "a lower percent never takes back progress";
    EXPECT_EQ(host.achievementPercent("ach.2"), 100);
    EXPECT_EQ(host.GetLanguage(), "en");
}

// The language comes from the locale when none is given; the C locale, with or without a
// character set, has none and means English.
TEST(DesktopHost, LanguageFromTheLocale) {
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* v : vars) {
        const char* old = std::getenv(v);
        // The value is copied because a later setenv may invalidate the pointer from getenv. The
        // optional keeps an unset variable apart from one set to an empty text, so each can be
        // restored as it was.
        saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* expected;
    };
    // LC_ALL outranks LANG: with C.UTF-8 in the first and ja_JP.UTF-8 in the second the answer is
    // English. Otherwise the part before the underscore is the language, so fr_FR@euro gives "fr".
    const Case cases[] = {
        {"", "ja_JP.UTF-8", "ja"},        {"", "C.UTF-8", "en"}, {"", "POSIX", "en"}, {"", "fr_FR@euro", "fr"},
        {"C.UTF-8", "ja_JP.UTF-8", "en"}, {"", "", "en"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lcAll, 1);
        // A value from the tester's own environment could otherwise decide the result.
        unsetenv("LC_MESSAGES");
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(DesktopHost(dir.path, "").GetLanguage(), c.expected) << c.lcAll << " / " << c.lang;
    }
    for (auto& [name, value] : saved) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
}

// The state files are the player's to edit: values of the wrong type are skipped, a file that
// is not JSON of the right shape is named once and ignored, and start-up goes on.
TEST(DesktopHost, DamagedStateFilesAreIgnored) {
    struct Case {
        const char* gameService;
        const char* notifications;
        bool signedIn;
        int score;
        size_t notificationCount;
        int warnings;
    };
    // The first two rows are well-formed files with unusable values, which are dropped without a
    // warning while good neighbours survive: score 7 and id 3 in the second row. In the last two
    // neither file has a usable shape, so each row expects two warnings, one per file. [true] is
    // valid JSON, but not the object the game service needs.
    const Case cases[] = {
        {R"({"signedIn": 1, "scores": {"board": "12"}})", R"([{"id": "1", "text": 2, "due": "soon"}])", false, 0, 0, 0},
        {R"({"signedIn": true, "scores": {"board": 7, "x": [1]}})", R"([7, {"id": 3, "text": "t", "due": 5}])", true, 7,
         1, 0},
        {"\x01junk{", R"({"id": 1})", false, 0, 0, 2},
        {R"([true])", "", false, 0, 0, 2},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::ofstream(dir.path + "gameservice.json", std::ios::binary) << c.gameService;
        std::ofstream(dir.path + "notifications.json", std::ios::binary) << c.notifications;
        // Capture starts before the host is built because the state files are read during
        // construction.
        eng::setLogCapture(true);
        DesktopHost host(dir.path, "en");
        const std::string log = eng::takeLogCapture();
        eng::setLogCapture(false);
        EXPECT_EQ(host.IsLoginedAchievement(), c.signedIn) << c.gameService;
        EXPECT_EQ(host.bestScore("board"), c.score) << c.gameService;
        EXPECT_EQ(host.notifications().size(), c.notificationCount) << c.notifications;
        // Each warning is one line, so counting line breaks counts warnings.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.warnings) << log;
        if (c.warnings) {
            EXPECT_NE(log.find("is not a valid state file"), std::string::npos) << log;
            // The damaged file is kept for the player, never overwritten by the next save.
            std::ifstream aside(dir.path + "notifications.json.damaged-1", std::ios::binary);
            std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
            EXPECT_EQ(kept, c.notifications);
            host.RegistLocalPush("after", 10, 1000);
            EXPECT_TRUE(std::ifstream(dir.path + "notifications.json.damaged-1"));
        }
    }
}

} // namespace
