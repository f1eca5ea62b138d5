// The first-generation screens: the fight's controls, rivals and points; the title's routes; power-ups; the result's booking, popups, timing and pile.
#include "game/NormalScreens.h"

#include "app/IntroLayer.h"
#include "base/Log.h"
#include "classic/Fighter.h"
#include "classic/HowtoLayer.h"
#include "classic/PlayLayer.h"
#include "classic/PowerupLayer.h"
#include "classic/ResultLayer.h"
#include "classic/TapFighter.h"
#include "classic/TitleLayer.h"
#include "hub/TitleLayer2.h"
#include "model/Status.h"
#include "scene/LabelAtlas.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "ui/LabelCoin.h"
#include "ui/PopupMiniLayer.h"
#include "ui/PopupReview.h"
#include "ui/QSControlButton.h"
#include "widgets/MenuItemToggle.h"

#include <algorithm>

namespace {

// Shared steps for the tests below. A test opens a scene, takes its layer with layerOf and drives
// it by frames or by direct handler calls. layerOf yields null while no layer of that type is
// running, and several tests rely on that to see that a screen has gone.
class ClassicScreensTest : public NormalScreenTest {
protected:
    // Opens the fight and waits for the countdown to end (1.8 s).
    PlayLayer* fight() {
        open(PlayLayer::scene());
        PlayLayer* play = layerOf<PlayLayer>();
        // The 3 s limit leaves room beyond the 1.8 s countdown. If the layer is missing the wait
        // is skipped and null goes back to the caller.
        if (play) runUntil([&] { return play->getState() == PlayLayer::StateFight; }, 3);
        return play;
    }
    // Knocks the rival out and waits for the next one to stand ready; the seconds it took.
    static double beatRival(PlayLayer* play) {
        // A rival has 10000 HP, so a million is enough to knock it out in one call, even at the
        // highest defence the tests reach.
        play->getRival()->damage(1000000);
        frame();
        // One frame has already run, hence the start at 1/60. That frame must come before the
        // loop: it lets the layer react to the knock-out, while a state still reading StateFight
        // would end the loop at once with no wait measured.
        double t = 1.0 / 60;
        // The 5 s cap ends the loop if no new rival gets ready; the time returned is then far from
        // the 2 s the points test expects.
        while (play->getState() != PlayLayer::StateFight && t < 5) {
            frame();
            t += 1.0 / 60;
        }
        return t;
    }
    // Waits until a scene of layer T runs (transitions over); false after `limit` seconds.
    template <class T> static bool reaches(double limit) {
        return runUntil([] { return layerOf<T>() != nullptr; }, limit);
    }
    static eng::Vec2 centre(const eng::Rect& r) { return eng::Vec2(r.midX(), r.midY()); }
    // The result screen of a run: `beaten` rivals, `points` points, the given play count before it.
    ResultLayer* result(int beaten, int points, int playsBefore = 3, bool reviewed = false) {
        // All the model values go in before the scene opens, because the result books the run as
        // it is built. The play itself is counted there too: 3 plays before give 4 afterwards.
        model->setPlayCount(playsBefore);
        if (reviewed) model->doReview();
        // The same pair of values the fight leaves behind at the player's knock-out: rivals beaten
        // in TmpScore, points in TmpScore0.
        model->setTmpScore(beaten);
        model->setTmpScore0(points);
        open(ResultLayer::scene());
        return layerOf<ResultLayer>();
    }
};

// --- the fight

// Holding forward walks the player up to the rival and no further; the rival walking in stops
// there too; and at that distance the punches still land.
TEST_F(ClassicScreensTest, FightersWalkingIntoEachOtherStopAtContact) {
    PlayLayer* play = fight();
    ASSERT_NE(play, nullptr);
    Fighter* player = play->getPlayer();
    Fighter* rival = play->getRival();
    // Zero means just touching and a negative value means overlap. The rival stands to the right,
    // so its x is the larger one.
    auto gap = [&] { return rival->getPositionX() - player->getPositionX() - Fighter::kContactDistance; };
    ASSERT_GT(gap(), 300);
    for (int i = 0; i < 60 * 4; ++i) {
        play->setHeld(PlayLayer::ControlForward);
        frame();
    }
    EXPECT_GE(gap(), 0) << "the player walked into the rival";
    // What remains must be smaller than one step: a walker stops when its next step would carry it
    // past contact, so it need not end at exactly zero.
    EXPECT_LT(gap(), Fighter::kStep) << "the player stopped short";
    EXPECT_LT(player->getPositionX(), rival->getPositionX());
    // No frame runs between these calls, so the limit has to hold inside moveFoward itself and not
    // in some later correction by the layer.
    for (int i = 0; i < 30; ++i) rival->moveFoward();
    EXPECT_GE(gap(), 0) << "the rival walked into the player";
    const int hp = rival->getHP();
    for (int i = 0; i < 60 && rival->getHP() == hp; ++i) {
        // The punch is held for 2 frames of every 20, which gives separate presses at frames 0, 20
        // and 40. The loop ends as soon as one of them costs the rival HP.
        play->setHeld(i % 20 < 2 ? PlayLayer::ControlPunch : 0);
        frame();
    }
    EXPECT_LT(rival->getHP(), hp) << "a punch reaches the rival at contact";
}

// The pad's rectangles overlap, so the order in which they are tried decides. The centre (110,
// 110) gives 2 alone, and (80, 80) gives 4 although it also lies towards the left. The outer edge
// belongs to the pad: (220, 220) still gives 3, while (221, 110) gives 0.
TEST_F(ClassicScreensTest, TheFirstButtonRectangleContainingATouchWins) {
    PlayLayer* play = fight();
    ASSERT_NE(play, nullptr);
    struct Case {
        eng::Vec2 point;
        // Up is 1, forward 2, down 4 and back 8, and a corner adds its two neighbours: (40, 180)
        // is up and back, 1 + 8 = 9.
        int bits;
    } cases[] = {
        {{110, 180}, 1}, {{165, 110}, 2}, {{110, 40}, 4},  {{55, 110}, 8},  {{40, 180}, 9},
        {{180, 180}, 3}, {{40, 40}, 12},  {{180, 40}, 6},  {{110, 110}, 2}, {{110, 140}, 1},
        {{80, 140}, 1},  {{80, 80}, 4},   {{220, 220}, 3}, {{221, 110}, 0}, {{500, 300}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(play->buttonAt(c.point), c.bits) << c.point.x << "," << c.point.y;
    // The points come from the buttons' own boxes, so this check survives a change of layout,
    // unlike the fixed pad points above.
    EXPECT_EQ(play->buttonAt(centre(play->getKeyA()->boundingBox())), PlayLayer::ControlPunch);
    EXPECT_EQ(play->buttonAt(centre(play->getKeyB()->boundingBox())), PlayLayer::ControlKick);
    EXPECT_EQ(play->getKeyA()->getOpacity(), 160);
    EXPECT_EQ(play->getPad()->getOpacity(), 160);
    // The desktop keys hold touches inside the zones of their own bits.
    const auto& keys = eng::InputBindings::shared();
    EXPECT_EQ(play->buttonAt(keys.pointFor(eng::BoundKey::Up)), PlayLayer::ControlUp);
    EXPECT_EQ(play->buttonAt(keys.pointFor(eng::BoundKey::Right)), PlayLayer::ControlForward);
    EXPECT_EQ(play->buttonAt(keys.pointFor(eng::BoundKey::Down)), PlayLayer::ControlDown);
    EXPECT_EQ(play->buttonAt(keys.pointFor(eng::BoundKey::Left)), PlayLayer::ControlBack);
    EXPECT_EQ(play->buttonAt(keys.pointFor(eng::BoundKey::A)), PlayLayer::ControlPunch);
    EXPECT_EQ(play->buttonAt(keys.pointFor(eng::BoundKey::B)), PlayLayer::ControlKick);
}

TEST_F(ClassicScreensTest, EachTouchEventReplacesTheHeldButtonsSoAMoveDropsAStillFinger) {
    open(PlayLayer::scene());
    PlayLayer* play = layerOf<PlayLayer>();
    const eng::Vec2 forward(165, 110), punch = centre(play->getKeyA()->boundingBox());
    // Before the fight nothing is read.
    down(1, forward.x, forward.y);
    frame();
    EXPECT_EQ(play->getHeld(), 0);
    // The finger is lifted before the countdown ends, so that the fight starts with no touch left
    // over.
    up(1, forward.x, forward.y);
    frame();
    runUntil([&] { return play->getState() == PlayLayer::StateFight; }, 3);

    // Both fingers go down before the same frame, so their buttons arrive together and are
    // combined.
    down(1, forward.x, forward.y);
    down(2, punch.x, punch.y);
    frame();
    EXPECT_EQ(play->getHeld(), PlayLayer::ControlForward | PlayLayer::ControlPunch);
    // Only finger 1 is in this event. The held buttons are built anew from it, which drops the
    // punch although finger 2 has not moved or lifted.
    eng::TouchDispatcher::shared().queueMoved(1, {forward.x + 5, forward.y});
    frame();
    EXPECT_EQ(play->getHeld(), PlayLayer::ControlForward);
    up(1, forward.x + 5, forward.y);
    frame();
    EXPECT_EQ(play->getHeld(), 0); // the end clears all, though finger 2 is still down
    up(2, punch.x, punch.y);
    frame();
}

TEST_F(ClassicScreensTest, HoldingBothKeysHeadButtsInsteadOfPunchingOrKicking) {
    PlayLayer* play = fight();
    play->setHeld(PlayLayer::ControlPunch | PlayLayer::ControlKick);
    frame();
    EXPECT_TRUE(play->getPlayer()->isHeading());
    EXPECT_FALSE(play->getPlayer()->isPunch());
    EXPECT_FALSE(play->getPlayer()->isKick());
    play->setHeld(PlayLayer::ControlPunch);
    // The first 1 in the bounds below is the head butt, which counts as a single attack. One
    // second at about 0.2 s a punch adds 5, and the bounds allow one more or one less.
    runFor(1.0);
    // Held, the punch repeats about every 0.2 s.
    EXPECT_GE(play->getPlayer()->getAttackNum(), 1 + 4);
    EXPECT_LE(play->getPlayer()->getAttackNum(), 1 + 6);
    play->setHeld(PlayLayer::ControlBack);
    const float x = play->getPlayer()->getPositionX();
    frame();
    // One frame of holding back moves the player 6 units away from the rival.
    EXPECT_FLOAT_EQ(play->getPlayer()->getPositionX(), x - 6);
}

// The expected values fit half of (500 + 200 x beaten) plus that half divided by the attacks. For
// 1 beaten and 7 attacks: 350 + 350 / 7 = 400. For 9 and 3: 1150 + 383.3, cut to 1533. Zero
// attacks count as one, so there is no division by zero.
TEST_F(ClassicScreensTest, ARivalIsWorthMoreForFewerAttacks) {
    struct Case {
        int beaten, attacks, points;
    } cases[] = {{0, 1, 500}, {0, 10, 275}, {0, 0, 500}, {1, 1, 700}, {1, 7, 400}, {9, 3, 1533}};
    for (const Case& c : cases)
        EXPECT_EQ(PlayLayer::pointsFor(c.beaten, c.attacks), c.points) << c.beaten << "/" << c.attacks;

    for (int attacks : {1, 10}) {
        SCOPED_TRACE(attacks);
        PlayLayer* play = fight();
        for (int i = 0; i < attacks; ++i) {
            play->getPlayer()->punch();
            // 0.25 s is a little longer than the punch's repeat time of about 0.2 s, so each call
            // counts as an attack of its own.
            runFor(0.25);
        }
        ASSERT_EQ(play->getPlayer()->getAttackNum(), attacks);
        const double took = beatRival(play);
        EXPECT_EQ(play->getPoints(), attacks == 1 ? 500 : 275);
        EXPECT_EQ(play->getBeaten(), 1);
        EXPECT_NEAR(took, 2.0, 0.05);
        // The attack count belongs to one rival and starts again with the next, so a long fight
        // does not lower the points of later ones.
        EXPECT_EQ(play->getPlayer()->getAttackNum(), 0);
        EXPECT_EQ(play->getRival()->getHP(), 10000);
        // The label shows the number of the rival now being fought, one more than the number
        // beaten.
        EXPECT_EQ(play->getScoreLabel()->getString(), "★ 2");
    }
}

TEST_F(ClassicScreensTest, TheRivalLevelStopsAtNineWhileItsStrengthRisesToNinetyNine) {
    PlayLayer* play = fight();
    // Two rounds past 99 show that the strength stays at its cap instead of growing further.
    for (int beaten = 1; beaten <= 101; ++beaten) {
        beatRival(play);
        ASSERT_EQ(play->getBeaten(), beaten);
        EXPECT_EQ(play->getRivalLevel(), std::min(beaten, 9));
        const int n = std::min(beaten, 99);
        // Integer division throughout. After 50 rivals the punch is 50 * 3000 / 99 = 1515 plus
        // 600, so 2115, and the defence is 3500 / 99 = 35. After the first one the defence is
        // still 70 / 99 = 0.
        EXPECT_EQ(play->getRival()->getPunchPower(), n * 3000 / 99 + 600);
        EXPECT_EQ(play->getRival()->getDefence(), n * 70 / 99);
    }
    EXPECT_EQ(play->getRival()->getPunchPower(), 3600);
    // Even after 101 falls the new rival stands at its starting place and upright, with nothing
    // left over from the knock-out of the one before.
    EXPECT_FLOAT_EQ(play->getRival()->getPositionX(), float(GameBaseModel::getGameWidth() / 2 + 320));
    EXPECT_FLOAT_EQ(play->getRival()->getRotation(), 0);
}

TEST_F(ClassicScreensTest, ALevelZeroRivalActsInAboutOneFrameOfTen) {
    PlayLayer* play = fight();
    // Far apart the level-0 rival only walks: 10% act, then 50% x 80% move.
    int moves = 0;
    for (int i = 0; i < 6000; ++i) {
        const float x = play->getRival()->getPositionX();
        // Both fighters are put back before each turn, which keeps them 700 apart. Any walk then
        // shows as an x other than 800, and the steps never add up to bring them into punching
        // range.
        play->getRival()->setPosition(800, 340);
        play->getPlayer()->setPosition(100, 340);
        play->rival_program();
        moves += play->getRival()->getPositionX() != 800;
        (void)x;
    }
    // 4% of 6000 turns is about 240 moves. The tolerance of 0.012 allows 72 either way, more than
    // four standard deviations, so chance alone will hardly fail the test.
    EXPECT_NEAR(moves / 6000.0, 0.1 * 0.5 * 0.8, 0.012);
}

TEST_F(ClassicScreensTest, ThePlayersKnockOutHandsTheRunToTheResult) {
    PlayLayer* play = fight();
    // A single punch before the knock-out makes the rival worth the full 500 points checked below.
    play->getPlayer()->punch();
    runFor(0.3);
    beatRival(play);
    // Takes the sounds played so far, so that the count below is about the player's own knock-out
    // and not the rival's.
    effects();
    play->getPlayer()->damage(1000000);
    frame();
    EXPECT_EQ(play->getState(), PlayLayer::StateFinish);
    EXPECT_EQ(model->getTmpScore(), 1);
    EXPECT_EQ(model->getTmpScore0(), 500);
    EXPECT_GE(count(effects(), SE_FINISH), 1);
    EXPECT_TRUE(reaches<ResultLayer>(2.0));
}

TEST_F(ClassicScreensTest, BackLeavesTheFightForTheTitleOnce) {
    PlayLayer* play = fight();
    play->back();
    // The second press must do nothing: one cancel sound and one change of scene.
    play->back();
    EXPECT_EQ(count(effects(), SE_CANCEL), 1);
    EXPECT_TRUE(reaches<TitleLayer>(1.5));
}

// --- the title, the how-to and the power-up screen

TEST_F(ClassicScreensTest, StartShowsTheHowtoTheFirstTimeThenGoesStraightToTheFight) {
    open(TitleLayer::scene());
    ASSERT_FALSE(model->isHowto());
    layerOf<TitleLayer>()->buttonStart(nullptr);
    // The flag is set by the press itself, before the how-to has even appeared.
    EXPECT_TRUE(model->isHowto());
    ASSERT_TRUE(reaches<HowtoLayer>(1.5));
    runFor(0.4);
    tap(100, 100);
    ASSERT_TRUE(reaches<PlayLayer>(1.5));
    open(TitleLayer::scene());
    layerOf<TitleLayer>()->buttonStart(nullptr);
    EXPECT_TRUE(reaches<PlayLayer>(1.5));
}

TEST_F(ClassicScreensTest, RankingAndAwardsSendWhenSignedInAndAskToSignInOtherwise) {
    open(TitleLayer::scene());
    TitleLayer* title = layerOf<TitleLayer>();
    model->registHighScore(12);
    host.calls.clear();
    title->buttonRanking(nullptr);
    const std::string send = std::string("SendScore(") + TitleLayer::kLeaderboardId + ",12)";
    EXPECT_EQ(host.callsOf("SendScore"), std::vector<std::string>{send});
    EXPECT_TRUE(title->getMessagePopup()->isShow());
    // The message stays up past 3.45 s and is gone by 3.65 s. The board opens only after that, by
    // 4.1 s, so the two are never shown together.
    runFor(3.45);
    EXPECT_TRUE(title->getMessagePopup()->isShow());
    runFor(0.2);
    EXPECT_FALSE(title->getMessagePopup()->isShow());
    EXPECT_TRUE(host.callsOf("ShowLeaderBoard").empty());
    runFor(0.45);
    EXPECT_EQ(host.callsOf("ShowLeaderBoard").size(), 1u);

    title->buttonAchievement(nullptr);
    EXPECT_EQ(host.callsOf("SendAchievements").size(), 1u);
    runFor(4.1);
    EXPECT_EQ(host.callsOf("ShowAchievement").size(), 1u);

    host.logined = false;
    // Forgets the calls made while signed in, so that an empty SendScore list proves that nothing
    // was sent after signing out.
    host.calls.clear();
    title->buttonRanking(nullptr);
    title->buttonAchievement(nullptr);
    EXPECT_TRUE(host.callsOf("SendScore").empty());
    EXPECT_EQ(host.callsOf("LoginLeaderBoard").size(), 1u);
    EXPECT_EQ(host.callsOf("LoginAchievement").size(), 1u);
    EXPECT_NE(title->getSignInNotice().find("Google Play Game Service"), std::string::npos);
}

TEST_F(ClassicScreensTest, TheTitleSharesItsBestAndSwitchesTheSound) {
    model->registHighScore(7);
    open(TitleLayer::scene());
    TitleLayer* title = layerOf<TitleLayer>();
    host.calls.clear();
    title->buttonTwitter(nullptr);
    const auto shared = host.callsOf("ShareWithText");
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_NE(shared[0].find("7"), std::string::npos);
    EXPECT_NE(shared[0].find(TitleLayer::kDownloadPage), std::string::npos);

    eng::MenuItemToggle* toggle = title->getSoundToggle();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    // Lets the guard started by the share button run out; otherwise this first switch would be
    // refused as well.
    runFor(0.4);
    toggle->activate();
    EXPECT_FALSE(model->getSoundOn());
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    // Activating moves the toggle to its other side by itself. As the press is refused, the index
    // has to be set back from the model, or the switch would show sound on while it is off.
    toggle->activate(); // inside the button guard: the switch shows the model again
    EXPECT_FALSE(model->getSoundOn());
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
}

TEST_F(ClassicScreensTest, TheBattleButtonOpensTheBattleTitleOrSaysItIsComing) {
    open(TitleLayer::scene());
    TitleLayer* title = layerOf<TitleLayer>();
    title->buttonBattleMode(nullptr);
    frame();
    if (ScreenRegistry::has("battle")) {
        runFor(1.0);
        // The battle screen's type is not used here, so the test only sees that the classic title
        // is gone.
        EXPECT_EQ(layerOf<TitleLayer>(), nullptr);
    } else {
        bool notice = false;
        for (eng::Node* n : title->getChildren())
            if (auto* p = dynamic_cast<PopupMiniLayer*>(n))
                notice = notice || (p->isShow() && p != title->getMessagePopup());
        EXPECT_TRUE(notice);
    }
}

TEST_F(ClassicScreensTest, LevelUpsCostCoinsAndStopAtTheMaximum) {
    Status* status = model->getStatus();
    // One level below the maximum of 99, so a single purchase crosses the limit.
    status->getStat(0).setLevel(98);
    open(PowerupLayer::scene());
    PowerupLayer* powerup = layerOf<PowerupLayer>();
    // Too dear: disabled and greyed a little; a press is refused.
    EXPECT_FALSE(powerup->getButton(0)->isEnabled());
    EXPECT_EQ(powerup->getButton(1)->getColor(), eng::Color3B(200, 200, 200));
    const int cost = status->getNextExp(0);
    // Calling the handler directly gets past the disabled button, so the refusal has to come from
    // the handler's own check of the coins.
    powerup->buttonPowerup(powerup->getButton(0));
    EXPECT_EQ(status->getLevel(0), 98);
    model->saveCoin(cost + 5);
    // The buttons follow the purse only when the screen is renewed, so this must come after the
    // coins are added.
    powerup->renew();
    EXPECT_TRUE(powerup->getButton(0)->isEnabled());
    EXPECT_EQ(powerup->getButton(0)->getColor(), eng::Color3B(255, 255, 255));
    effects();
    powerup->buttonPowerup(powerup->getButton(0));
    EXPECT_EQ(status->getLevel(0), 99);
    EXPECT_EQ(model->getCoin(), 5);
    EXPECT_EQ(count(effects(), SE_POWERUP), 1);
    EXPECT_FALSE(powerup->getButton(0)->isEnabled());
    // Two greys tell the cases apart: 200 for a level that is too dear, 127 for one at its
    // maximum.
    EXPECT_EQ(powerup->getButton(0)->getColor(), eng::Color3B(127, 127, 127));
    EXPECT_EQ(powerup->getLevelLabel(0)->getString(), "Lv.99");
    EXPECT_FLOAT_EQ(powerup->getFill(0)->getContentSize().width, 500);
    // With more than enough coins the press is still refused at level 99, and nothing is charged.
    model->saveCoin(1000000);
    powerup->buttonPowerup(powerup->getButton(0));
    EXPECT_EQ(status->getLevel(0), 99);
    EXPECT_EQ(model->getCoin(), 1000005);
}

TEST_F(ClassicScreensTest, CoinFightersComeAndGoWhileThePowerupScreenIsOpen) {
    open(PowerupLayer::scene());
    PowerupLayer* powerup = layerOf<PowerupLayer>();
    int outings = 0;
    bool wasOut[2] = {false, false};
    for (int i = 0; i < 60 * 60; ++i) {
        frame();
        for (int s = 0; s < 2; ++s) {
            const bool out = powerup->getTapFighter(s)->isShown();
            // Counts only the change from hidden to shown, so a fighter that stays out for many
            // frames is one outing. In a minute two chains at 2-4 s make 30 to 60 calls; the lower
            // bound of 20 leaves room for ignored ones.
            outings += out && !wasOut[s];
            wasOut[s] = out;
        }
    }
    // Two chains, each every 2-4 s, into two fighters that ignore a call while out.
    EXPECT_GE(outings, 20);
    EXPECT_LE(outings, 60);
    const int before = model->getCoin();
    LabelCoin label;
    // The label's tag carries the number of coins that a tap on it is worth.
    label.setTag(18);
    powerup->tap_to_coin(&label);
    EXPECT_EQ(model->getCoin(), before + 18);
}

TEST_F(ClassicScreensTest, ThePowerupScreenPopsBackToWhatWasUnderIt) {
    open(TitleLayer::scene());
    layerOf<TitleLayer>()->buttonPowerup(nullptr);
    ASSERT_TRUE(reaches<PowerupLayer>(1.5));
    // The power-up screen is pushed on top of the title instead of replacing it, so back can
    // return to the scene below.
    EXPECT_EQ(eng::Director::shared().sceneStackSize(), 2u);
    layerOf<PowerupLayer>()->back();
    EXPECT_TRUE(reaches<TitleLayer>(0.5));
    EXPECT_EQ(eng::Director::shared().sceneStackSize(), 1u);
    // Opened on its own there is nothing to pop to: the title takes over instead of the app ending.
    open(PowerupLayer::scene());
    layerOf<PowerupLayer>()->back();
    EXPECT_TRUE(reaches<TitleLayer>(1.5));
    EXPECT_FALSE(eng::Director::shared().hasEnded());
}

// --- the result

TEST_F(ClassicScreensTest, TheResultBooksPlaysBestScoreAndCoinsWithTheBoost) {
    struct Case {
        bool boost;
        int coins, bonus;
    } cases[] = {{false, 1000, 0}, {true, 1200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boost);
        // Empties the purse, so that each case can compare the total itself. One point gives one
        // coin, and the boost adds a fifth: 1000 + 200.
        model->useCoin(model->getCoin());
        model->setFlagCoinBoost(c.boost);
        ResultLayer* r = result(4, 1000);
        EXPECT_EQ(model->getCoin(), c.coins);
        EXPECT_EQ(r->getBonus(), c.bonus);
        EXPECT_EQ(r->getBonusLabel() != nullptr, c.boost);
        EXPECT_EQ(model->getPlayCount(), 4);
        EXPECT_EQ(model->getHighScore(0), 4);
    }
    // The second run of 4 made no new best: the comment is the plain advice.
    EXPECT_FALSE(layerOf<ResultLayer>()->isNewBest());
    EXPECT_EQ(layerOf<ResultLayer>()->getComment()->getString(), LocalizedString("result_advice0"));
}

TEST_F(ClassicScreensTest, ThePopupFollowsTheFirstPlayAndEveryTenthUntilReviewed) {
    struct Case {
        int play;
        bool reviewed;
        const char* popup; // "powerup", "review" or none
    } cases[] = {{1, false, "powerup"}, {9, false, nullptr},   {10, false, "review"}, {10, true, nullptr},
                 {11, false, nullptr},  {20, false, "review"}, {20, true, nullptr},   {1, true, "powerup"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "play " << c.play << (c.reviewed ? " reviewed" : ""));
        // Plays and the review mark last beyond a scene, so each case needs a fresh model and
        // store. The director is reset first, so that no old screen is left using the purged
        // model, and the fixture's pointer is fetched again afterwards.
        eng::Director::shared().reset();
        GameModel::purgeForTests();
        eng::KeyValueStore::setShared(eng::makeMemoryStore());
        model = GameModel::sharedInstance();
        // The result books one play itself, so the count before it is one lower than the play
        // under test.
        ResultLayer* r = result(2, 100, c.play - 1, c.reviewed);
        EXPECT_EQ(ResultLayer::isReviewPlay(c.play, c.reviewed), c.popup && std::string(c.popup) == "review");
        EXPECT_EQ(r->isPopupPending(), c.popup != nullptr);
        EXPECT_EQ(dynamic_cast<PopupReview*>(r->getPopup()) != nullptr, c.popup && std::string(c.popup) == "review");
        EXPECT_EQ(r->getSceneToPush() != nullptr, c.popup && std::string(c.popup) == "powerup");
        // Two rivals take 0.2 s to fall at 0.1 s each, and the popup follows at 7 s plus that
        // time. The last 0.1 s is margin.
        runFor(0.2 + 7 + 0.1);
        // A popup object exists even when none is due. It then just stays hidden, so reading it
        // here needs no null check.
        EXPECT_EQ(r->getPopup()->isShow(), c.popup != nullptr);
    }
}

TEST_F(ClassicScreensTest, TheReviewPopupTitlesThePlayAndAgreeingMarksTheReviewDone) {
    ResultLayer* r = result(0, 0, 9);
    ASSERT_NE(dynamic_cast<PopupReview*>(r->getPopup()), nullptr);
    bool titled = false;
    for (eng::Node* n : r->getPopup()->getBaseLayer()->getChildren())
        if (auto* l = dynamic_cast<eng::LabelTTF*>(n)) titled = titled || l->getString() == "10 plays!";
    EXPECT_TRUE(titled);
    runFor(7.1);
    ASSERT_TRUE(r->getPopup()->isShow());
    host.calls.clear();
    static_cast<PopupReview*>(r->getPopup())->buttonYes(nullptr);
    runFor(0.5);
    EXPECT_TRUE(model->isReview());
    EXPECT_EQ(host.callsOf("OpenURL").size(), 1u);
    EXPECT_FALSE(r->isPopupPending());
}

TEST_F(ClassicScreensTest, ClosingTheFirstPlayPopupOpensThePowerupScreenOverTheResult) {
    ResultLayer* r = result(1, 500, 0);
    runFor(7.2);
    ASSERT_TRUE(r->getPopup()->isShow());
    // The pending popup blocks the button even though the screen has been up long enough for it to
    // work.
    r->buttonRetry(nullptr); // a popup is pending: ignored
    runFor(0.1);
    EXPECT_EQ(layerOf<ResultLayer>(), r);
    r->getPopup()->buttonClose(nullptr);
    ASSERT_TRUE(reaches<PowerupLayer>(1.5));
    layerOf<PowerupLayer>()->back();
    EXPECT_TRUE(reaches<ResultLayer>(0.5));
}

TEST_F(ClassicScreensTest, TheResultsButtonsWaitForSevenSecondsAfterTheFall) {
    ResultLayer* r = result(3, 900);
    // Three rivals add 0.3 s to the 7 s, so the buttons wake at about 7.3 s: still off at 7.25 s
    // and on at 7.35 s.
    runFor(7.15);
    r->buttonRetry(nullptr);
    runFor(0.1);
    EXPECT_EQ(layerOf<ResultLayer>(), r);
    EXPECT_FALSE(r->isButtonsEnabled());
    runFor(0.1);
    EXPECT_TRUE(r->isButtonsEnabled());
    host.calls.clear();
    r->buttonShare(nullptr);
    ASSERT_EQ(host.callsOf("ShareWithText").size(), 1u);
    EXPECT_NE(host.callsOf("ShareWithText")[0].find("3 rivals"), std::string::npos);
    r->buttonRetry(nullptr);
    EXPECT_TRUE(reaches<PlayLayer>(1.5));
}

TEST_F(ClassicScreensTest, ThirtyFightersFallForThreeSecondsFromFourAndPileUpInTheTray) {
    ResultLayer* r = result(30, 9000);
    runFor(3.95);
    EXPECT_EQ(r->getDropped(), 0);
    runFor(0.1);
    EXPECT_EQ(r->getDropped(), 1);
    // This reaches 6.9 s. The first fighter drops at about 4 s and the others follow 0.1 s apart,
    // so 29 are out and the last comes within the next 0.1 s.
    runFor(2.85);
    EXPECT_EQ(r->getDropped(), 29);
    runFor(0.1);
    EXPECT_EQ(r->getDropped(), 30);
    EXPECT_EQ(r->getScoreLabel()->getString(), "30");
    runFor(2.0);
    // Two more seconds add none: the drops stop at the number of rivals beaten.
    EXPECT_EQ(r->getDropped(), 30);
    EXPECT_LT(r->getMenu()->getPositionY(), 0);
    EXPECT_FALSE(r->isButtonsEnabled());
    runFor(1.1);
    // By 10 s the menu has risen and the buttons work.
    EXPECT_FLOAT_EQ(r->getMenu()->getPositionY(), 0);
    EXPECT_TRUE(r->isButtonsEnabled());
    runFor(6);
    const float W = float(GameBaseModel::getGameWidth()), H = float(GameBaseModel::getGameHeight());
    ASSERT_EQ(r->getFallen().size(), 30u);
    std::vector<eng::Vec2> settled;
    // Copies the positions, because the nodes keep moving. A height within 3 units of its copy a
    // second later means the pile has come to rest.
    for (eng::Node* f : r->getFallen()) settled.push_back(f->getPosition());
    runFor(1);
    // At rest in the tray: between the walls, above the floor, none still falling past the top.
    for (size_t i = 0; i < settled.size(); ++i) {
        const eng::Vec2 p = r->getFallen()[i]->getPosition();
        EXPECT_GT(p.x, 0);
        EXPECT_LT(p.x, W);
        EXPECT_GT(p.y, H - ResultLayer::kFloorDepth);
        EXPECT_LT(p.y, H + 100);
        EXPECT_NEAR(p.y, settled[i].y, 3);
    }
}

TEST_F(ClassicScreensTest, WithNoRivalBeatenNothingFallsAndTheScoreShowsZero) {
    ResultLayer* r = result(0, 0);
    runFor(8);
    EXPECT_EQ(r->getDropped(), 0);
    EXPECT_TRUE(r->getFallen().empty());
    EXPECT_EQ(r->getScoreLabel()->getString(), "0");
    r->back();
    EXPECT_TRUE(reaches<TitleLayer>(1.5));
}

TEST_F(ClassicScreensTest, WithoutItsLevelFileTheResultStillBooksTheRunAndCountsButNothingFalls) {
    // Works on a copy of the search paths without the texture folders, which leaves the level file
    // out of reach.
    std::vector<std::string> paths = eng::FileUtils::shared()->searchPaths();
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [](const std::string& p) { return p.find("texture") != std::string::npos; }),
                paths.end());
    eng::FileUtils::shared()->setSearchPaths(paths);
    // Capture has to start before the scene opens, as the message about the missing file is logged
    // while it is being built.
    eng::setLogCapture(true);
    ResultLayer* r = result(2, 600);
    const std::string log = eng::takeLogCapture();
    eng::setLogCapture(false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getLoader(), nullptr);
    EXPECT_NE(log.find("pindol_result.plhs"), std::string::npos) << log;
    EXPECT_EQ(model->getCoin(), 600);
    runFor(4.5);
    // The counter runs on time alone and reaches 2 without any bodies, so the score is still
    // right.
    EXPECT_EQ(r->getDropped(), 2);
    EXPECT_TRUE(r->getFallen().empty());
    EXPECT_EQ(r->getScoreLabel()->getString(), "2");
}

TEST_F(ClassicScreensTest, TheIntroOpensTheTitleOfTheSavedGameVersion) {
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        model->setGameVersion(version);
        open(IntroLayer::scene());
        // Waiting for either title lets a wrong choice fail at once in the next check instead of
        // running out the 5 s.
        ASSERT_TRUE(runUntil([&] { return layerOf<TitleLayer>() || layerOf<TitleLayer2>(); }, 5));
        EXPECT_EQ(layerOf<TitleLayer>() != nullptr, version == 0);
    }
}

} // namespace
