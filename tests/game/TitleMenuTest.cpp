// Title world menus: the mining spot's pictures and treasure, the drill timer, the ranking submission, the settings toggles, the help button and the battle notice.
#include "game/TitleFixture.h"

#include <algorithm>

#include "battle/BattleTitleLayer.h"
#include "common/LocalizedText.h"
#include "common/ProductSettings.h"
#include "common/ScreenRegistry.h"
#include "hub/TitleLayer2.h"
#include "model/Game2.h"
#include "normal/HowToLayer2.h"
#include "save/SaveGroup.h"
#include "scene/LabelTTF.h"
#include "scene/Scene.h"
#include "ui/PopupLayer.h"
#include "ui/PopupMiniLayer.h"
#include "ui/PopupReview2.h"
#include "ui/TapSprite.h"
#include "widgets/MenuItemToggle.h"

namespace {

// Common start of the mining record's keys; setMining() adds the field names to it.
const std::string kMining = std::string(SaveGroup::kKeyPrefix) + "Mining2";

class TitleMenuTest : public TitleFixture {
protected:
    // Stage size that the tap positions are worked out from. The mining spot, for example, is
    // tapped at x = 960 - 60 = 900.
    static constexpr float kW = 960, kH = 640;

    Mining2* mining() { return game2()->getMining2(); }
    int now() const { return int(eng::Clock::shared().epochSecondsInt()); }

    // Puts the mining record in a state as if it had been saved so.
    void setMining(int state, int timeStamp, int rank = 0, int rankS = 0, int opened = 0) {
        eng::KeyValueStore* s = eng::KeyValueStore::shared();
        s->setInt(kMining + ".mainState", state);
        s->setInt(kMining + ".timeStamp", timeStamp);
        s->setInt(kMining + ".tresureRank", rank);
        s->setInt(kMining + ".rankS_count", rankS);
        s->setInt(kMining + ".openCount", opened);
        // Makes the running model take over the stored values. The title does not follow at once:
        // a test must call updateMining2() or wait for the redraw that comes each second.
        mining()->loadData();
    }
    // Looks at direct children only, so a popup nested deeper is not counted. Classes derived from
    // T count as well.
    template <class T> static size_t countChildren(eng::Node* parent) {
        const auto& c = parent->getChildren();
        return size_t(std::count_if(c.begin(), c.end(), [](eng::Node* n) { return dynamic_cast<T*>(n) != nullptr; }));
    }
    // Visibility of the spot's four parts in one value, so a test compares the whole picture and
    // also notices a part left over from the previous state.
    struct Spot {
        bool touch, icon, timer, mark;
        bool operator==(const Spot& o) const {
            return touch == o.touch && icon == o.icon && timer == o.timer && mark == o.mark;
        }
    };
    static Spot spot(TitleLayer2* t) {
        return {t->getMiningTouchArea()->isVisible(), t->getMiningIcon()->isVisible(), t->getDrillTimer()->isVisible(),
                t->getTresureMark()->isVisible()};
    }
    // Meant for the list from sounds(), which hands over what was played since its last call and
    // starts afresh. Calling sounds() with the result unused therefore just clears it.
    long countOf(const std::vector<std::string>& list, SE_ID id) {
        return std::count(list.begin(), list.end(), se(id));
    }
    // Compares the full call text, arguments included, so a call with another score or board does
    // not count.
    long hostCalls(const std::string& call) const { return std::count(host.calls.begin(), host.calls.end(), call); }
};

TEST_F(TitleMenuTest, DrillTimerShowsMinutesAndSecondsUnderAnHourAndHoursFromThen) {
    // 3725 s is 1 h, 2 min and 5 s. Hours appear from exactly 3600 s and have no leading zero,
    // while minutes below an hour have two digits. Nothing left, or less than nothing, gives empty
    // text.
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {{3725, "1:02:05"}, {59, "00:59"}, {3599, "59:59"}, {3600, "1:00:00"}, {1, "00:01"}, {0, ""}, {-4, ""}};
    for (const Case& c : cases) EXPECT_EQ(TitleLayer2::drillTimeText(c.seconds), c.text) << c.seconds;

    // On the spot: a drill placed 3600 - 3725 s from now, then one with 59 s left.
    TitleLayer2* t = runTitle();
    // The time left is the time stamp plus 3600 s minus now. A stamp 125 s ahead leaves 3725 s,
    // and one 3541 s back leaves 59 s.
    setMining(3, now() + 125);
    t->updateMining2();
    EXPECT_EQ(spot(t), (Spot{false, false, true, false}));
    EXPECT_EQ(t->getDrillLabel()->getString(), "1:02:05");
    setMining(3, now() - 3541);
    t->updateMining2();
    EXPECT_EQ(t->getDrillLabel()->getString(), "00:59");
}

TEST_F(TitleMenuTest, MiningSpotShowsOneOfFourPicturesFromTheMiningState) {
    TitleLayer2* t = runTitle();
    // The spot is still empty because its first redraw comes only at 3 s.
    EXPECT_EQ(spot(t), (Spot{false, false, false, false}));
    // The spot is redrawn every second from 3 s on.
    setMining(1, now());
    wait(3.1f);
    EXPECT_EQ(spot(t), (Spot{true, true, false, false}));
    EXPECT_EQ(countOf(sounds(), SE_APPEAR), 12) << "eleven objects and the mining icon";
    // Carries the title past the next redraw with the state unchanged, so a redraw that showed the
    // icon anew would be heard.
    wait(1.0f);
    EXPECT_EQ(countOf(sounds(), SE_APPEAR), 0) << "an icon already shown is not shown again";

    // The stamp is 4000 s old, past the 3600 s a drill takes, and the treasure is waiting. The
    // touch area stays on, as the treasure is opened by tapping the same spot.
    setMining(4, now() - 4000, Mining2TresureRankB);
    t->updateMining2();
    EXPECT_EQ(spot(t), (Spot{true, false, false, true}));
    EXPECT_EQ(t->getRankLabel()->getString(), mining()->getRankTextWithStars());

    setMining(0, now());
    t->updateMining2();
    EXPECT_EQ(spot(t), (Spot{false, false, false, false}));
    // Waiting turns into ready after 5 s by itself.
    wait(5.1f);
    // No updateMining2() here: both the change of state and the new picture have to come from the
    // title's own updates.
    EXPECT_EQ(spot(t), (Spot{true, true, false, false}));
}

TEST_F(TitleMenuTest, TappingAReadySpotGoesDigging) {
    TitleLayer2* t = runTitle();
    setMining(1, now());
    t->updateMining2();
    wait(0.6f);
    // Read after the wait, once the icon has had time to appear, so that the shift of 200 is
    // measured from its resting place.
    const float x = t->getMiningIcon()->getPositionX();
    // Drops the sound of the icon appearing and whatever came before, leaving only what the tap
    // plays.
    sounds();
    tap(eng::Vec2(kW - 60, 170));
    frame();
    EXPECT_EQ(countOf(sounds(), SE_SWING), 1);
    EXPECT_FLOAT_EQ(t->getMiningIcon()->getPositionX(), x + 200);
}

TEST_F(TitleMenuTest, OpeningATreasureCreditsItAndAsksForAReviewOnlyTheFirstTimes) {
    // The field opened counts treasures before this one, so 0 means the first ever. The field
    // rankS already includes the treasure waiting here, so a rank S with a count of 1 is the first
    // of its kind and 2 is a later one.
    struct Case {
        int opened, rank, rankS;
        bool review;
    } cases[] = {
        {0, Mining2TresureRankA, 0, true},  // the first treasure ever
        {3, Mining2TresureRankA, 0, false}, // a later rank A
        {3, Mining2TresureRankS, 1, true},  // the first rank S
        {3, Mining2TresureRankS, 2, false}, // a later rank S
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opened " << c.opened << " rank " << c.rank << " S " << c.rankS);
        TitleLayer2* t = runTitle();
        setMining(4, now() - 4000, c.rank, c.rankS, c.opened);
        t->updateMining2();
        wait(0.6f);
        // Adds up all kinds because the test does not fix which items a treasure holds, only that
        // there are eight in total.
        int before = 0;
        for (int k = 0; k < Item2::kKindMax; ++k) before += game2()->getItem2()->getNum(k);
        sounds();

        tap(eng::Vec2(kW - 60, 170));
        frame();
        EXPECT_EQ(countOf(sounds(), SE_POWERUP), 1);
        int after = 0;
        for (int k = 0; k < Item2::kKindMax; ++k) after += game2()->getItem2()->getNum(k);
        EXPECT_EQ(after - before, 8);
        EXPECT_FALSE(t->getTresureMark()->isVisible());
        // Within a frame of the tap the spot is back to waiting, so the same treasure cannot be
        // credited by a second tap.
        EXPECT_TRUE(mining()->isWait());
        // The review popup comes about 1 s after the tap. It must be absent at 0.9 s in every
        // case, and at 1.1 s it is there only where the case asks for it.
        wait(0.9f);
        EXPECT_EQ(countChildren<PopupReview2>(t), 0u);
        wait(0.2f);
        EXPECT_EQ(countChildren<PopupReview2>(t), c.review ? 1u : 0u);
        // Clears the stage so that the next case starts from a new title.
        eng::Director::shared().reset();
    }
}

TEST_F(TitleMenuTest, RankingSubmitsTheBestScoreNegatedWhenARecordFailsItsCheck) {
    EXPECT_EQ(TitleLayer2::rankingScore(12, true), 12);
    EXPECT_EQ(TitleLayer2::rankingScore(12, false), -12);
    // A negative score gives 0 even when the check fails, so negating can never turn it into a
    // positive score of 3.
    EXPECT_EQ(TitleLayer2::rankingScore(-3, false), 0);

    // Everything below relies on a best score of 12, so the test stops if it was not accepted.
    ASSERT_TRUE(game2()->registHighScore(12));
    TitleLayer2* t = runTitle();
    const std::string id = ProductSettings::kLeaderboardId;
    // Forgets the calls made while the title opened; only those caused by the tap are counted.
    host.calls.clear();
    tap(eng::Vec2(60, 60));
    frame();
    EXPECT_EQ(hostCalls("SendScore(" + id + ",12)"), 1);
    EXPECT_TRUE(t->getScorePopup()->isShow());
    // The score goes out at once, but the board waits. The popup is still up at 3.4 s and gone at
    // 3.7 s, and the board opens only after that, by 4.2 s.
    wait(3.4f);
    EXPECT_TRUE(t->getScorePopup()->isShow());
    wait(0.3f);
    EXPECT_FALSE(t->getScorePopup()->isShow());
    EXPECT_EQ(hostCalls("ShowLeaderBoard(" + id + ")"), 0);
    wait(0.5f);
    EXPECT_EQ(hostCalls("ShowLeaderBoard(" + id + ")"), 1);

    // A tampered check on the best score.
    eng::KeyValueStore::shared()->setInt(std::string(SaveGroup::kKeyPrefix) + "Game2.Variable.highscore.tmp", 1);
    // Brings the changed check value into the running model. The score itself is still 12, but the
    // two no longer agree.
    game2()->getHighScoreVariable()->loadData();
    ASSERT_FALSE(game2()->isCorrectAll());
    tap(eng::Vec2(60, 60));
    frame();
    // The score is still submitted, now as -12, so the sign carries the result of the check.
    EXPECT_EQ(hostCalls("SendScore(" + id + ",-12)"), 1);
}

TEST_F(TitleMenuTest, RankingWithoutTheGameServiceExplainsAndSignsIn) {
    // Set before the title is built, so the title sees a signed-out player from the start.
    host.logined = false;
    TitleLayer2* t = runTitle();
    host.calls.clear();
    tap(eng::Vec2(60, 60));
    frame();
    EXPECT_EQ(hostCalls("LoginLeaderBoard()"), 1);
    EXPECT_EQ(host.callsOf("SendScore").size(), 0u);
    ASSERT_EQ(countChildren<PopupMiniLayer>(t), 2u) << "the score popup and the notice";
    PopupMiniLayer* notice = nullptr;
    // The score popup is always a child of the title, so the notice is the popup that is not that
    // one.
    for (eng::Node* n : t->getChildren())
        if (auto* p = dynamic_cast<PopupMiniLayer*>(n); p && p != t->getScorePopup()) notice = p;
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isShow());
    EXPECT_EQ(notice->getCustomLabel()->getString(), t->getLoginAlertText());
}

TEST_F(TitleMenuTest, SettingsTogglesFollowTheModel) {
    // Set before the title enters, because the toggles take their position from the model then.
    // Index 0 means on and 1 means off.
    model->setLocalPush(false);
    TitleLayer2* t = runTitle();
    EXPECT_EQ(t->getSoundToggle()->getSelectedIndex(), 0u);
    EXPECT_EQ(t->getNotifyToggle()->getSelectedIndex(), 1u);
    EXPECT_FALSE(t->getSettingsPopup()->isShow());

    tap(eng::Vec2(50, kH - 50));
    wait(0.4f);
    ASSERT_TRUE(t->getSettingsPopup()->isShow());
    const eng::Vec2 sound(480, 380), notify(580, 380);

    // Clears the sounds of opening the popup, so the check for SE_DECIDE below covers the toggles
    // alone.
    sounds();
    tap(sound);
    EXPECT_FALSE(model->getSoundOn());
    EXPECT_EQ(t->getSoundToggle()->getSelectedIndex(), 1u);
    // A second press within the guard is dropped and the toggle keeps showing the model.
    tap(sound);
    // Without the guard this press would turn the sound back on. The toggle is checked too, since
    // it must not flip when the model did not change.
    EXPECT_FALSE(model->getSoundOn());
    EXPECT_EQ(t->getSoundToggle()->getSelectedIndex(), 1u);
    // Outlasts the guard, so the next press counts.
    wait(0.4f);
    tap(notify);
    EXPECT_TRUE(model->isEnableLocalPush());
    EXPECT_EQ(t->getNotifyToggle()->getSelectedIndex(), 0u);
    wait(0.4f);
    tap(sound);
    EXPECT_TRUE(model->getSoundOn());
    EXPECT_EQ(t->getSoundToggle()->getSelectedIndex(), 0u);
    EXPECT_EQ(countOf(sounds(), SE_DECIDE), 0) << "the toggles play no sound of their own";

    // The review button opens the store page.
    wait(0.4f);
    host.calls.clear();
    tap(eng::Vec2(480, 270));
    EXPECT_EQ(host.callsOf("OpenURL").size(), 1u);

    // Coming back from a screen pushed over it sets the toggles from the model again.
    eng::Director::shared().pushScene(eng::Scene::create());
    frame();
    // Changed while the title is covered, so no press on the toggle is involved. The title has to
    // read the model when it enters again.
    model->setSoundOn(false);
    eng::Director::shared().popScene();
    frame();
    EXPECT_EQ(t->getSoundToggle()->getSelectedIndex(), 1u);
}

TEST_F(TitleMenuTest, BattleButtonGivesANoticeWhenTheBattleTitleCannotBeMade) {
    // A battle title that fails to build leaves the player on the title with a notice, not a
    // transition into nothing.
    ScreenRegistry::add("battle", [] { return static_cast<eng::Scene*>(nullptr); });
    // The registry outlives this test. The destructor puts the real battle title back even when an
    // ASSERT returns early; otherwise later tests would get the null scene.
    struct Restore {
        ~Restore() {
            ScreenRegistry::add("battle", [] { return BattleTitleLayer::scene(); });
        }
    } restore;
    TitleLayer2* t = runTitle();
    eng::Scene* title = eng::Director::shared().getRunningScene();
    tap(eng::Vec2(40, kH / 2));
    frame();
    frame();
    PopupMiniLayer* notice = nullptr;
    for (eng::Node* n : t->getChildren())
        if (auto* p = dynamic_cast<PopupMiniLayer*>(n); p && p != t->getScorePopup()) notice = p;
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getCustomLabel()->getString(), LocalizedString(TitleLayer2::kBattleComingKey));
    // Leaves time for a transition to show up, so the check that the title is still running means
    // something.
    wait(1.0f);
    EXPECT_EQ(eng::Director::shared().getRunningScene(), title);
}

TEST_F(TitleMenuTest, HelpPushesTheHowToThatPopsBackAndThatScreenIsNoStartScreen) {
    // The title reaches the how-to through the screen registry; the pushed one is for screens only.
    EXPECT_TRUE(ScreenRegistry::has("howto"));
    // The name howto.help must be missing both from the lookup and from the list of names, so
    // nothing can offer that screen as a place to start.
    EXPECT_FALSE(ScreenRegistry::has("howto.help"));
    const auto names = ScreenRegistry::names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "howto.help"), 0);

    TitleLayer2* t = runTitle();
    eng::Scene* title = eng::Director::shared().getRunningScene();
    // Calls the handler directly instead of tapping, with no sender.
    t->buttonHelp(nullptr);
    wait(1.0f);
    HowToLayer2* howto = nullptr;
    for (eng::Node* n : eng::Director::shared().getRunningScene()->getChildren())
        if (auto* h = dynamic_cast<HowToLayer2*>(n)) howto = h;
    ASSERT_NE(howto, nullptr);
    // Tells the how-to that it was pushed over the title, which remains underneath to return to.
    EXPECT_TRUE(howto->isFromHelp());
    eng::Director::shared().popScene();
    wait(0.1f);
    // Compares scene pointers: popping must bring back the same title and not build another.
    EXPECT_EQ(eng::Director::shared().getRunningScene(), title);
}

TEST_F(TitleMenuTest, CoinRobotButtonOnlyOnceTheTutorialIsDone) {
    // Before the tutorial is done the button is not created at all, so callers have to expect null
    // and not a hidden button.
    EXPECT_EQ(runTitle(Game2TutorialModePowerup)->getCoinRobotButton(), nullptr);
    eng::Director::shared().reset();
    TitleLayer2* t = runTitle(Game2TutorialModeDone);
    ASSERT_NE(t->getCoinRobotButton(), nullptr);
    EXPECT_EQ(t->getCoinRobotButton()->getPosition(), eng::Vec2(kW - 60, kH / 2 + 130));
}

} // namespace
