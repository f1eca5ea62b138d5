// Host platform services: every operation reaches the host with its arguments, and nothing breaks without one.
#include "RecordingHostBridge.h"

#include "common/AppPlatform.h"
#include "core/Director.h"
#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs a table of AppPlatform calls against a recording bridge and compares what arrives there.
// operations() supplies the rows, each with a closure that makes one call and turns its result
// into text. One test runs the rows with the bridge installed through HostBridge::setShared,
// another runs them with none, and both compare against the same table. The other tests cover
// answers given locally, the screenshot share and the end of the director. The installed bridge is
// process-wide state, so it has to be cleared before the fixture that owns it goes away.
struct Op {
    const char* name;
    std::function<std::string()> run; // the result as text ("" for operations without one)
    const char* call;                 // what the host sees
    const char* withHost;             // the result the host's answers give
    const char* withoutHost;          // the result with no host installed
};

// Turns a bool into text so that yes/no operations fit the same string comparison as the others.
std::string yes(bool v) { return v ? "true" : "false"; }

// The arguments inside a closure and the text in `call` are written separately, so a change to one
// needs the same change to the other.
std::vector<Op> operations() {
    return {
        {"SetDisplay",
         [] {
             AppPlatform::SetDisplay(960, 640, 1, false);
             return std::string();
         },
         "SetDisplay(960,640,1,false)", "", ""},
        {"GetLanguage", [] { return AppPlatform::GetLanguage(); }, "GetLanguage()", "ja", ""},
        {"GetModelName", [] { return AppPlatform::GetModelName(); }, "GetModelName()", "TestPhone", ""},
        {"GetOSVersion", [] { return AppPlatform::GetOSVersion(); }, "GetOSVersion()", "1.0", ""},
        {"IsNetworked", [] { return yes(AppPlatform::IsNetworked()); }, "IsNetworked()", "true", "false"},
        {"OpenURL",
         [] {
             AppPlatform::OpenURL("https://example.org/");
             return std::string();
         },
         "OpenURL(https://example.org/)", "", ""},
        {"ShareWithText",
         [] {
             // The numbers 10 and 20 do not show up in the expected call; the recorded text holds
             // the message alone.
             AppPlatform::ShareWithText("hello", 10, 20);
             return std::string();
         },
         "ShareWithText(hello)", "", ""},
        {"ShareWithImage",
         [] {
             AppPlatform::ShareWithImage("hi", "/tmp/a.png");
             return std::string();
         },
         "ShareWithImage(hi,/tmp/a.png)", "", ""},
        {"IsInstalled", [] { return yes(AppPlatform::IsInstalled("jp.example")); }, "IsInstalled(jp.example)", "true",
         "false"},
        {"ExecApp",
         [] {
             AppPlatform::ExecApp("jp.example");
             return std::string();
         },
         "ExecApp(jp.example)", "", ""},
        {"IsLoginedLeaderBoard", [] { return yes(AppPlatform::IsLoginedLeaderBoard()); }, "IsLoginedLeaderBoard()",
         "true", "false"},
        {"IsLoginedAchievement", [] { return yes(AppPlatform::IsLoginedAchievement()); }, "IsLoginedAchievement()",
         "true", "false"},
        {"LoginLeaderBoard",
         [] {
             AppPlatform::LoginLeaderBoard();
             return std::string();
         },
         "LoginLeaderBoard()", "", ""},
        {"LoginAchievement",
         [] {
             AppPlatform::LoginAchievement();
             return std::string();
         },
         "LoginAchievement()", "", ""},
        {"ShowAchievement",
         [] {
             AppPlatform::ShowAchievement();
             return std::string();
         },
         "ShowAchievement()", "", ""},
        {"SendScore",
         [] {
             AppPlatform::SendScore("board", 123);
             return std::string();
         },
         "SendScore(board,123)", "", ""},
        {"ShowLeaderBoard",
         [] {
             AppPlatform::ShowLeaderBoard("board");
             return std::string();
         },
         "ShowLeaderBoard(board)", "", ""},
        {"ResetAchievements",
         [] {
             AppPlatform::ResetAchievements();
             return std::string();
         },
         "ResetAchievements()", "", ""},
        {"AddAchievements",
         [] {
             AppPlatform::AddAchievements("ach", 40);
             return std::string();
         },
         "AddAchievements(ach,40)", "", ""},
        {"SendAchievements",
         [] {
             AppPlatform::SendAchievements();
             return std::string();
         },
         "SendAchievements()", "", ""},
        {"RegistLocalPush",
         [] {
             AppPlatform::RegistLocalPush("come back", 3600, 1005);
             return std::string();
         },
         "RegistLocalPush(come back,3600,1005)", "", ""},
        {"RemoveLocalPush",
         [] {
             AppPlatform::RemoveLocalPush(1000, 1006);
             return std::string();
         },
         "RemoveLocalPush(1000,1006)", "", ""},
        {"ShowReviewAlert",
         [] {
             AppPlatform::ShowReviewAlert();
             return std::string();
         },
         "ShowReviewAlert()", "", ""},
        {"CheckUMP",
         [] {
             AppPlatform::CheckUMP();
             return std::string();
         },
         "CheckUMP()", "", ""},
        {"OpenAppPage",
         [] {
             // Has no host call of its own: it must arrive as an OpenURL with a fixed address that
             // the caller does not pass.
             AppPlatform::OpenAppPage();
             return std::string();
         },
         "OpenURL(https://quorbelstane.jp/apps/)", "", ""},
    };
}

class AppPlatformTest : public ::testing::Test {
protected:
    void TearDown() override {
        // `host` is a member and is destroyed after TearDown, so the shared pointer is cleared
        // first; otherwise it would dangle into the next test.
        HostBridge::setShared(nullptr);
        eng::FileUtils::shared()->setWritablePath("");
        // TerminateApp leaves the director ended, and that test asserts at its start that it has
        // not ended, so a repeated run depends on this reset.
        eng::Director::shared().reset();
    }
    RecordingHostBridge host;
};

TEST_F(AppPlatformTest, EveryOperationReachesTheHostWithItsArguments) {
    // The table expects "ja" from GetLanguage. The other expected answers are what the recording
    // bridge gives without further setup.
    host.language = "ja";
    HostBridge::setShared(&host);
    for (const Op& op : operations()) {
        // Emptied for each row, so the count of one below belongs to this operation and also
        // catches a call forwarded twice.
        host.calls.clear();
        EXPECT_EQ(op.run(), op.withHost) << op.name;
        // Stops the test before calls[0] is read from an empty list.
        ASSERT_EQ(host.calls.size(), 1u) << op.name;
        EXPECT_EQ(host.calls[0], op.call) << op.name;
    }
}

TEST_F(AppPlatformTest, WithoutAHostNothingHappensAndAnswersAreEmpty) {
    // No bridge is installed here; the test relies on the shared pointer being null, as TearDown
    // leaves it.
    for (const Op& op : operations()) EXPECT_EQ(op.run(), op.withoutHost) << op.name;
    EXPECT_EQ(AppPlatform::GetCarrier(), "android");
    // True although this test has not called InitLocalPush.
    EXPECT_TRUE(AppPlatform::IsInitLocalPush());
    AppPlatform::ShareWithCapture("text", 0, 0); // no host: no share, no crash
}

TEST_F(AppPlatformTest, LocalOperationsNeedNoHost) {
    HostBridge::setShared(&host);
    EXPECT_EQ(AppPlatform::GetCarrier(), "android");
    AppPlatform::InitLocalPush();
    EXPECT_TRUE(AppPlatform::IsInitLocalPush());
    // The recorder staying empty shows that the answers above were given without asking the host.
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(AppPlatformTest, ShareWithCaptureSharesTheScreenshotOfTheWritableDirectory) {
    const std::string dir = ::testing::TempDir() + "pindol_app_platform/";
    eng::FileUtils::shared()->setWritablePath(dir);
    HostBridge::setShared(&host);
    // 100 and 200 are not part of the expected call, and the capture must reach the host as a
    // single image share.
    AppPlatform::ShareWithCapture("my score", 100, 200);
    ASSERT_EQ(host.calls.size(), 1u);
    // Built from getWritablePath() and not from `dir`, so the check follows the path as FileUtils
    // reports it.
    EXPECT_EQ(host.calls[0],
              "ShareWithImage(my score," + eng::FileUtils::shared()->getWritablePath() + "screenshot.png)");
}

TEST_F(AppPlatformTest, TerminateAppEndsTheDirector) {
    // Without this check a director that had already ended would let the last line pass even if
    // TerminateApp did nothing.
    ASSERT_FALSE(eng::Director::shared().hasEnded());
    AppPlatform::TerminateApp();
    EXPECT_TRUE(eng::Director::shared().hasEnded());
}

} // namespace
