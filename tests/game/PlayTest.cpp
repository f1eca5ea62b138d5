// The fight screen: pad and keys to control bits, the opening, the rival stream and its scores, hits on the gauges, pausing and the end of a run.
#include "NormalScreens.h"

#include "fighter/Fighter00.h"
#include "fighter/Fighter01.h"
#include "fighter/FighterBase.h"
#include "hub/TitleLayer2.h"
#include "model/FighterList.h"
#include "model/FighterModel.h"
#include "model/FighterStatus.h"
#include "normal/NormalText.h"
#include "normal/PlayLayer2.h"
#include "normal/ResultLayer2.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Sprite.h"
#include "ui/PopupLayer.h"
#include "ui/QSControlButton.h"

#include <algorithm>
#include <filesystem>
#include <typeinfo>

namespace {

// Plays the fight screen frame by frame on the virtual clock and reads the outcome from the layer,
// the fighters, the recorded audio and the model. A test usually calls fight(), which opens the
// scene and steps until the countdown is over, then queues touches or acts on a fighter directly.
// Neither shows on the screen until frame() has run, so act, step, check is the order throughout.
// beatRival() carries the run from one bout to the next, while press() and lowestDip() step frames
// themselves and return what they saw on the way. The last test stands apart and checks the text
// formatter without a screen.
class PlayTest : public NormalScreenTest {
protected:
    // Opens the fight and waits for the countdown to end (1.8 s).
    PlayLayer2* fight() {
        open(PlayLayer2::scene());
        PlayLayer2* play = layerOf<PlayLayer2>();
        if (!play) return nullptr;
        // The limit of 3 s leaves room above the opening. The outcome of the wait is not passed
        // on, so a null from fight() means that the layer is missing, not that the countdown is
        // still running.
        runUntil([&] { return play->getState() == PlayLayer2::StateFight; }, 3);
        return play;
    }
    // The rival's knock-out as the fight sees it, then the slide-in of the next one.
    static void beatRival(PlayLayer2* play) {
        // Taking off the full maximum brings the rival to 0 or below whatever it has left, so this
        // works in the middle of a bout too.
        play->getRival()->addHP(-play->getRival()->getHPMax());
        // This frame lets the layer notice the knock-out and leave StateFight. Without it the wait
        // below would find the old StateFight and return at once.
        frame();
        runUntil([&] { return play->getState() == PlayLayer2::StateFight; }, 3);
    }
    static eng::Vec2 centre(const eng::Rect& r) { return eng::Vec2(r.midX(), r.midY()); }
    // Presses the points with fingers 1, 2, ... for one frame and returns the bits in force.
    static int press(PlayLayer2* play, const std::vector<eng::Vec2>& points) {
        // Finger ids start at 1 because tap() uses id 0.
        for (size_t i = 0; i < points.size(); ++i) down(int(i) + 1, points[i].x, points[i].y);
        frame();
        // Read before the fingers are lifted. The second frame then handles the releases, so the
        // next call starts with no finger down.
        const int bits = play->getPressed();
        for (size_t i = 0; i < points.size(); ++i) up(int(i) + 1, points[i].x, points[i].y);
        frame();
        return bits;
    }
    // The lowest the gauge back of `side` goes below its rest over the next `frames` frames.
    static float lowestDip(PlayLayer2* play, int side, int frames) {
        // The rest height is taken on entry, so call this before the shake starts and with no
        // earlier shake still running. The result is 0 when the gauge never dips and negative
        // otherwise.
        const float rest = play->getGaugeBack(side)->getPositionY();
        float low = 0;
        for (int i = 0; i < frames; ++i) {
            frame();
            low = std::min(low, play->getGaugeBack(side)->getPositionY() - rest);
        }
        return low;
    }
    double playerAttack() {
        // Reads the attack of the fighter now selected in the roster, so the expected damage
        // follows the game's data instead of a fixed number.
        FighterList* roster = model->getGame2()->getFighterList();
        return roster->getFighterModel(roster->getFighterID())->getStatus(FighterStatusAtk)->getValue();
    }
};

TEST_F(PlayTest, FingersOnThePadAndKeysPressTheirZonesBits) {
    PlayLayer2* play = fight();
    ASSERT_NE(play, nullptr);
    const eng::Vec2 keyA = centre(play->getButtons()[0].rect), keyB = centre(play->getButtons()[1].rect);
    // The pad is centred on (154, 154), and these points lie 98 above and below it and 77 to
    // either side.
    const eng::Vec2 up(154, 252), right(231, 154), downP(154, 56), left(77, 154);
    struct Case {
        const char* what;
        std::vector<eng::Vec2> points;
        int bits;
    };
    // Bits are up 1, right 2, down 4, left 8, A 16 and B 32, and several fingers are joined by OR.
    // A corner sets two bits with one finger, so up-right with key A is 1 + 2 + 16 = 19. Opposite
    // directions are both kept here, up and down giving 5; the fighter's reaction settles which
    // one wins.
    const Case cases[] = {
        {"up", {up}, 1},
        {"right", {right}, 2},
        {"down", {downP}, 4},
        {"left", {left}, 8},
        {"up-left corner", {{56, 252}}, 9},
        {"up-right corner", {{252, 252}}, 3},
        {"down-left corner", {{56, 56}}, 12},
        {"down-right corner", {{252, 56}}, 6},
        {"top edge of the band is up's", {{154, 196}}, 1},
        {"the centre line is right's", {{154, 154}}, 2},
        {"the pad's outer corner", {{308, 308}}, 3},
        {"off the pad", {{420, 300}}, 0},
        {"key A", {keyA}, 16},
        {"key B", {keyB}, 32},
        {"A and B with two fingers", {keyA, keyB}, 48},
        {"up and down", {up, downP}, 5},
        {"right and left", {right, left}, 10},
        {"corner and key", {{252, 252}, keyA}, 19},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(press(play, c.points), c.bits) << c.what;
        // The direct lookup must agree with a real press of the same point. In the cases with two
        // fingers only the first point is compared, so "up and down" checks 1 against 1 here.
        EXPECT_EQ(play->controlBitsAt(c.points[0]), press(play, {c.points[0]})) << c.what;
    }

    // The desktop keys are held touches inside the same zones; two arrows make a diagonal.
    auto& keys = eng::InputBindings::shared();
    const std::pair<eng::BoundKey, int> bound[] = {{eng::BoundKey::Up, 1},   {eng::BoundKey::Right, 2},
                                                   {eng::BoundKey::Down, 4}, {eng::BoundKey::Left, 8},
                                                   {eng::BoundKey::A, 16},   {eng::BoundKey::B, 32}};
    // Each key's point is mapped back through the pad, so moving a zone without moving its key's
    // point fails here.
    for (const auto& [key, bits] : bound) {
        ASSERT_TRUE(keys.isBound(key));
        EXPECT_EQ(play->controlBitsAt(keys.pointFor(key)), bits);
    }
    // Two held arrows add up like two fingers: up and right give 1 + 2 = 3, down and left give 4 +
    // 8 = 12.
    EXPECT_EQ(press(play, {keys.pointFor(eng::BoundKey::Up), keys.pointFor(eng::BoundKey::Right)}), 3);
    EXPECT_EQ(press(play, {keys.pointFor(eng::BoundKey::Down), keys.pointFor(eng::BoundKey::Left)}), 12);
}

TEST_F(PlayTest, UpWinsOverDownRightOverLeftAndACornerJumpsForward) {
    PlayLayer2* play = fight();
    ASSERT_NE(play, nullptr);
    FighterBase* player = play->getPlayer();
    struct Case {
        const char* what;
        std::vector<eng::Vec2> points;
        bool jumps;
        bool crouches;
        int dx; // sign of the step
    };
    const Case cases[] = {
        {"up and down: up", {{154, 252}, {154, 56}}, true, false, 0},
        {"right and left: right", {{231, 154}, {77, 154}}, false, false, 1},
        {"up-right corner: jump and step in one frame", {{252, 252}}, true, false, 1},
        {"down-left corner: crouch and back away", {{56, 56}}, false, true, -1},
    };
    for (const Case& c : cases) {
        // A jump from the case before may still be in the air, and isJumping() would then be true
        // whatever this case presses.
        runUntil([&] { return !player->isJumping(); }, 3);
        // Every case starts on the ground at x 300, so the step can be measured against that
        // number.
        player->setPosition(300, float(player->getBasePosY()));
        for (size_t i = 0; i < c.points.size(); ++i) down(int(i) + 1, c.points[i].x, c.points[i].y);
        frame();
        EXPECT_EQ(player->isJumping(), c.jumps) << c.what;
        EXPECT_EQ(player->isCrouching(), c.crouches) << c.what;
        const float dx = player->getPositionX() - 300;
        // Reduces the step to its sign: a move from 300 to 296 gives 0 - 1 = -1, and no move gives
        // 0. The walking speed can change without touching the table.
        EXPECT_EQ((dx > 0) - (dx < 0), c.dx) << c.what;
        for (size_t i = 0; i < c.points.size(); ++i) up(int(i) + 1, c.points[i].x, c.points[i].y);
        frame();
        EXPECT_FALSE(player->isCrouching()) << c.what << ": released, the fighter stands up";
    }
}

TEST_F(PlayTest, HeldKeysRepeatPunchesAndBothKeysHeadButt) {
    PlayLayer2* play = fight();
    ASSERT_NE(play, nullptr);
    FighterBase* player = play->getPlayer();
    const eng::Vec2 keyA = centre(play->getButtons()[0].rect), keyB = centre(play->getButtons()[1].rect);

    down(1, keyA.x, keyA.y);
    int punching = 0, other = 0;
    for (int i = 0; i < 120; ++i) {
        frame();
        // Each bool adds 0 or 1, so these are counts of frames out of the 120, which is two
        // seconds.
        punching += player->isPunch();
        other += player->isKick() || player->isHeading();
    }
    up(1, keyA.x, keyA.y);
    EXPECT_GE(player->getAttackNum(), 3u) << "a held key punches again as each punch ends";
    EXPECT_GT(punching, 60);
    EXPECT_EQ(other, 0);
    // The last punch may outlive the release. Waiting for it to end lets the head butt start from
    // an idle fighter.
    runUntil([&] { return !player->isPunch(); }, 1);

    down(1, keyA.x, keyA.y);
    // Both presses are queued before the next frame, so the layer sees the keys together and never
    // a lone A that would start a punch.
    down(2, keyB.x, keyB.y);
    frame();
    EXPECT_TRUE(player->isHeading());
    int wrong = 0;
    for (int i = 0; i < 60; ++i) {
        frame();
        wrong += player->isPunch() || player->isKick();
    }
    EXPECT_EQ(wrong, 0);
    up(1, keyA.x, keyA.y);
    up(2, keyB.x, keyB.y);
}

TEST_F(PlayTest, OpeningCountsDownThenFightsToTheMusic) {
    open(PlayLayer2::scene());
    PlayLayer2* play = layerOf<PlayLayer2>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getState(), PlayLayer2::StateSetUp);
    EXPECT_EQ(play->getScoreLabel()->getString(), "★ 0");
    // Gauges full, each 350 wide, meeting 40 apart in the middle.
    EXPECT_FLOAT_EQ(play->getGaugeBar(0)->getContentSize().width, 350);
    EXPECT_FLOAT_EQ(play->getGaugeBack(0)->boundingBox().maxX(), 460);
    EXPECT_FLOAT_EQ(play->getGaugeBack(1)->boundingBox().minX(), 500);
    EXPECT_FLOAT_EQ(play->getPlayer()->getPositionX(), 300);
    // The fighters stand 180 to either side of the middle of the 960 wide screen: 480 - 180 = 300
    // and 480 + 180 = 660.
    EXPECT_FLOAT_EQ(play->getRival()->getPositionX(), 660);

    // With the frame stepped by open(), this is 46 frames, and the next wait makes it 51, so the
    // set-up must end between them. The later waits reach 105 and 111 frames, which bracket the
    // end of the countdown at 108 frames, or 1.8 s.
    runFor(0.75);
    EXPECT_EQ(play->getState(), PlayLayer2::StateSetUp);
    runFor(0.1);
    EXPECT_EQ(play->getState(), PlayLayer2::StateCountdown);
    // A finger during the countdown is not seen.
    down(1, 154, 252);
    runFor(0.9);
    EXPECT_EQ(play->getState(), PlayLayer2::StateCountdown);
    EXPECT_EQ(audio_->currentMusic(), "");
    runFor(0.1);
    EXPECT_EQ(play->getState(), PlayLayer2::StateFight);
    EXPECT_EQ(audio_->currentMusic(), PlayLayer2::kMusic);
    frame();
    // The finger is still down when the fight starts, yet its press came too early to count and
    // holding it still adds nothing.
    EXPECT_EQ(play->getPressed(), 0);
    up(1, 154, 252);
}

TEST_F(PlayTest, BeatenRivalsScoreAndTheStreamWrapsAtTheRosterEnd) {
    PlayLayer2* play = fight();
    ASSERT_NE(play, nullptr);
    FighterBase* player = play->getPlayer();
    EXPECT_EQ(typeid(*play->getRival()), typeid(Fighter00));

    // Five punches, then the first rival down: 800 + 800 / 5.
    for (int i = 0; i < 5; ++i) {
        player->punch();
        runUntil([&] { return !player->isPunch(); }, 1);
    }
    ASSERT_EQ(player->getAttackNum(), 5u);
    // Done by hand instead of through beatRival(), because the state and the points have to be
    // read before the next rival has slid in.
    play->getRival()->addHP(-play->getRival()->getHPMax());
    frame();
    EXPECT_EQ(play->getState(), PlayLayer2::StateNext);
    EXPECT_EQ(play->getPoints(), 960);
    EXPECT_EQ(play->getDefeated(), 1);
    runUntil([&] { return play->getState() == PlayLayer2::StateFight; }, 3);
    EXPECT_EQ(typeid(*play->getRival()), typeid(Fighter01));
    EXPECT_DOUBLE_EQ(play->getRival()->getHPMax(), 2000);
    EXPECT_FLOAT_EQ(player->getPositionX(), 300);
    EXPECT_FLOAT_EQ(play->getRival()->getPositionX(), 660);
    EXPECT_EQ(play->getScoreLabel()->getString(), "★ 1");
    EXPECT_NE(play->getCapture(), nullptr) << "each bout after the first starts with a capture";

    // One punch: 1600 + 1600.
    player->punch();
    runUntil([&] { return !player->isPunch(); }, 1);
    beatRival(play);
    EXPECT_EQ(play->getPoints(), 960 + 3200);

    // Two rivals are down already, so eight more make ten, and the eleventh bout begins at roster
    // index 0 with index 1 to follow.
    for (int beaten = 2; beaten < 10; ++beaten) beatRival(play);
    EXPECT_EQ(play->getDefeated(), 10);
    EXPECT_EQ(typeid(*play->getRival()), typeid(Fighter00)) << "the eleventh rival is roster index 0 again";
    EXPECT_EQ(play->getNextRival(), 1);

    // Goes on to 31 beaten rivals, past the point where the strength stops growing. The hp doubles
    // per row, 1000 * 2^1 = 2000 for the second rival, and is held at 1000 * 2^29 even though more
    // than 29 rivals are down.
    for (int beaten = 10; beaten < 31; ++beaten) beatRival(play);
    EXPECT_EQ(play->getPower(), 29);
    EXPECT_DOUBLE_EQ(play->getRival()->getHPMax(), 1000 * std::ldexp(1.0, 29)) << "the strength stays at row 29";
}

TEST_F(PlayTest, BetweenRivalsFingersAreForgottenUntilTheyMoveButHeldKeysCarryOn) {
    PlayLayer2* play = fight();
    ASSERT_NE(play, nullptr);
    const auto& keys = eng::InputBindings::shared();
    // A bound key is fed in as a touch under its own id, and that id is how the layer can tell it
    // from finger 1 at the change of rival.
    const int keyId = eng::InputBindings::touchIdFor(eng::BoundKey::Right);
    const eng::Vec2 key = keys.pointFor(eng::BoundKey::Right);
    down(keyId, key.x, key.y);
    down(1, 154, 252); // a finger on up
    frame();
    EXPECT_EQ(play->getPressed(), 3);

    beatRival(play);
    frame();
    EXPECT_EQ(play->getPressed(), 2) << "the held key is back, the still finger is not";
    // One point of movement is enough, and the new place still lies in the up zone, so the bits
    // return to 1 + 2 = 3.
    eng::TouchDispatcher::shared().queueMoved(1, {155, 252});
    frame();
    EXPECT_EQ(play->getPressed(), 3) << "the finger is seen again once it moves";
    up(keyId, key.x, key.y);
    up(1, 155, 252);
    frame();
    EXPECT_EQ(play->getPressed(), 0);
}

TEST_F(PlayTest, BothDownInOneFrameCountsTheRivalThenEndsTheRun) {
    PlayLayer2* play = fight();
    ASSERT_NE(play, nullptr);
    // Both are knocked out before a single frame runs, so the layer meets the two at once and has
    // to choose an order.
    play->getPlayer()->addHP(-1e9);
    play->getRival()->addHP(-1e9);
    frame();
    EXPECT_EQ(play->getState(), PlayLayer2::StateNext);
    EXPECT_EQ(play->getDefeated(), 1);
    // Waits for StateNext to end rather than for StateFight to begin. The fight starts and ends
    // within one frame here, so StateFight is never seen between frames.
    ASSERT_TRUE(runUntil([&] { return play->getState() != PlayLayer2::StateNext; }, 3));
    // The new bout's first fighting frame ends the run: the player is still at 0 hp.
    EXPECT_EQ(play->getState(), PlayLayer2::StateFinish);
    EXPECT_EQ(typeid(*play->getRival()), typeid(Fighter01));
    EXPECT_DOUBLE_EQ(play->getRival()->getHP(), 2000);
    // The beaten rival still counts although the player fell with it. Without any attack the bonus
    // is not divided, so the points are 800 + 800 = 1600.
    EXPECT_EQ(model->getTmpScore(), 1);
    EXPECT_EQ(model->getTmpScore0(), 1600);
    EXPECT_EQ(audio_->currentMusic(), "");
}

TEST_F(PlayTest, HitsShakeTheGaugesCountersHarderAndAGuardNotAtAll) {
    PlayLayer2* play = fight();
    ASSERT_NE(play, nullptr);
    FighterBase* player = play->getPlayer();
    FighterBase* rival = play->getRival();
    // Damage is cut to whole points, so an attack of 100 makes a kick worth 80 and a counter worth
    // 160.
    const int kick = int(playerAttack() * 0.8f);
    const int punch = int(playerAttack());
    // Both fighters still and idle at the given places, no shake left over. The rival's own
    // program starts again on the next frame, so each case acts in the same frame.
    auto stand = [&](float px, float rx) {
        // lowestDip() takes the gauge's height on entry as its rest, and a shake still running
        // would give it a wrong one.
        runUntil(
            [&] {
                return play->getGaugeBack(0)->getNumberOfRunningActions() == 0 &&
                       play->getGaugeBack(1)->getNumberOfRunningActions() == 0;
            },
            2);
        for (FighterBase* f : {player, rival}) {
            // Drops what the last case left behind, such as an announced kick that is still on its
            // way, before the pose is reset.
            f->stopAllActions();
            f->reset();
        }
        player->setPosition(px, float(player->getBasePosY()));
        rival->setPosition(rx, float(rival->getBasePosY()));
    };

    // The rival announces a kick; the player's kick answers it: a counter, double damage.
    stand(300, 390);
    rival->kickWithMotion();
    player->kick();
    // The hp is read after the moves have been started but before any frame. The hit lands while
    // lowestDip() steps, so it falls inside the measured difference.
    double before = rival->getHP();
    // Sampled at 60 frames a second: the big shake dips below a normal shake's -8.
    const float big = lowestDip(play, 1, 30);
    EXPECT_LT(big, -9);
    EXPECT_GE(big, -12);
    EXPECT_DOUBLE_EQ(before - rival->getHP(), 2 * kick);
    EXPECT_FALSE(rival->isMotionKick()) << "the announced kick is cancelled";
    // The bar's width is cut down to a whole number: 840 of 1000 hp gives 840 * 350 / 1000 = 294.
    EXPECT_FLOAT_EQ(play->getGaugeBar(1)->getContentSize().width, float(int(rival->getHP() * 350 / rival->getHPMax())));

    // The same announcement answered with a punch: a normal hit and a normal shake.
    stand(300, 390);
    rival->kickWithMotion();
    player->punch();
    before = rival->getHP();
    EXPECT_NEAR(lowestDip(play, 1, 30), -8, 0.01);
    EXPECT_DOUBLE_EQ(before - rival->getHP(), punch);
    EXPECT_TRUE(rival->isMotionKick()) << "the kick is still coming";

    // The player backing away at the wall guards: half the damage and a still gauge.
    stand(50, 150);
    const eng::Vec2 left(77, 154);
    // The guard comes from holding left, away from the rival on the right. The press and the punch
    // below reach the layer in the same frame.
    down(1, left.x, left.y);
    before = player->getHP();
    rival->punch();
    EXPECT_FLOAT_EQ(lowestDip(play, 0, 40), 0);
    EXPECT_DOUBLE_EQ(before - player->getHP(), 50);
    up(1, left.x, left.y);
    // Steps once so the release is handled before the next case, which needs the same punch to
    // land unguarded.
    frame();

    // Without the guard the same punch costs 100 and shakes the player's gauge.
    stand(50, 150);
    before = player->getHP();
    rival->punch();
    EXPECT_NEAR(lowestDip(play, 0, 40), -8, 0.01);
    EXPECT_DOUBLE_EQ(before - player->getHP(), 100);
}

TEST_F(PlayTest, PauseHoldsTheFightOnceAndResumeOrGiveUpLeavesIt) {
    PlayLayer2* play = fight();
    ASSERT_NE(play, nullptr);
    QSControlButton* pauseButton = play->getPauseButton();
    ASSERT_TRUE(pauseButton->isVisible());
    const eng::Vec2 pausePoint = centre(pauseButton->worldBoundingBox());
    // Taken before the button is touched, so the later comparison also covers the frames of the
    // tap itself.
    const float rivalX = play->getRival()->getPositionX();

    tap(pausePoint.x, pausePoint.y);
    frame();
    EXPECT_EQ(play->getState(), PlayLayer2::StatePause);
    EXPECT_TRUE(audio_->isBackgroundMusicPaused());
    EXPECT_TRUE(play->getPausePopup()->isShow());
    runFor(1);
    EXPECT_FLOAT_EQ(play->getRival()->getPositionX(), rivalX) << "nothing moves while paused";
    play->pause(); // a second request is ignored
    EXPECT_EQ(play->getState(), PlayLayer2::StatePause);

    // Resume is the right-hand button of the popup.
    eng::Node* base = play->getPausePopup()->getBaseLayer();
    // The popup's base layer has its own coordinates, so the button's place, 70 right of its
    // centre, is turned into a screen point for the tap. The popup is kept between pauses, which
    // is why base serves again for the give-up button, 70 to the left.
    const eng::Vec2 resume =
        base->convertToWorldSpace(eng::Vec2(base->getContentSize().width / 2 + 70, base->getContentSize().height / 2));
    runFor(0.3); // past the button guard
    tap(resume.x, resume.y);
    frame();
    EXPECT_EQ(play->getState(), PlayLayer2::StateFight);
    EXPECT_FALSE(audio_->isBackgroundMusicPaused());
    EXPECT_EQ(audio_->currentMusic(), PlayLayer2::kMusic);
    // Resuming a fight that is not paused must change nothing, just like the second pause above.
    play->resume();
    EXPECT_EQ(play->getState(), PlayLayer2::StateFight);

    // A key held over a pause carries on after it, and its release is heard.
    const int keyId = eng::InputBindings::touchIdFor(eng::BoundKey::Left);
    const eng::Vec2 key = eng::InputBindings::shared().pointFor(eng::BoundKey::Left);
    down(keyId, key.x, key.y);
    frame();
    runFor(0.3);
    tap(pausePoint.x, pausePoint.y);
    frame();
    ASSERT_EQ(play->getState(), PlayLayer2::StatePause);
    runFor(0.3);
    tap(resume.x, resume.y);
    frame();
    ASSERT_EQ(play->getState(), PlayLayer2::StateFight);
    // The key went down before the pause and was never pressed again, so bit 8 must come back by
    // itself with the fight.
    EXPECT_EQ(play->getPressed(), 8);
    up(keyId, key.x, key.y);
    frame();
    EXPECT_EQ(play->getPressed(), 0);

    // Give up: back to the title world, nothing recorded.
    runFor(0.5);
    tap(pausePoint.x, pausePoint.y);
    frame();
    ASSERT_EQ(play->getState(), PlayLayer2::StatePause);
    runFor(0.3); // past the button guard, the popup grown in
    const eng::Vec2 giveup =
        base->convertToWorldSpace(eng::Vec2(base->getContentSize().width / 2 - 70, base->getContentSize().height / 2));
    // Throws away the sounds so far, so the count below covers the give-up tap alone.
    effects();
    tap(giveup.x, giveup.y);
    frame();
    EXPECT_EQ(count(effects(), SE_CANCEL), 1);
    EXPECT_EQ(audio_->currentMusic(), "");
    // The title has replaced the fight by now, so only the running scene and the model are asked
    // from here on.
    runFor(1);
    EXPECT_NE(layerOf<TitleLayer2>(), nullptr);
    EXPECT_EQ(model->getGame2()->getCoin(), 0);
    EXPECT_EQ(model->getGame2()->getPlayCount(), 0);
}

TEST_F(PlayTest, TheTutorialFightHasNoPauseButton) {
    // The mode is set before the scene opens. The button is still created for this fight, but
    // hidden and disabled, so getPauseButton() does not return null.
    model->getGame2()->setTutorialMode(Game2TutorialModeFight);
    PlayLayer2* play = fight();
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->getPauseButton()->isVisible());
    EXPECT_FALSE(play->getPauseButton()->isEnabled());
}

TEST_F(PlayTest, ALostRunHandsScoreCaptureAndScreenshotToTheResult) {
    PlayLayer2* play = fight();
    ASSERT_NE(play, nullptr);
    beatRival(play);
    // Copied now because the result screen will have replaced the layer by the time the coins are
    // checked.
    const int points = play->getPoints();
    ASSERT_EQ(points, 1600);
    eng::Sprite* capture = play->getCapture();
    ASSERT_NE(capture, nullptr);
    // The folder is shared by tests in one process, so a screenshot left by another run would
    // satisfy the check below. Removing a file that does not exist is no error.
    std::filesystem::remove(writable_ + "screenshot.png");

    play->getPlayer()->addHP(-1e9);
    frame();
    EXPECT_EQ(play->getState(), PlayLayer2::StateFinish);
    EXPECT_GE(count(effects(), SE_FINISH), 1);
    runFor(0.5);
    EXPECT_TRUE(std::filesystem::exists(writable_ + "screenshot.png"));
    runFor(1);
    ResultLayer2* result = layerOf<ResultLayer2>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getScore(), 1);
    EXPECT_NE(result->getPhoto(), nullptr) << "the photo of the last bout";
    // The result has taken the capture out of the model's slot, so TearDown() finds nothing there
    // to release.
    EXPECT_EQ(model->getGame2()->getCaptureSprite(), nullptr);
    // Five coins a point: 1600 * 5 = 8000. The score and high score count beaten rivals instead,
    // here 1.
    EXPECT_EQ(model->getGame2()->getCoin(), points * 5);
    EXPECT_EQ(model->getGame2()->getHighScore(), 1);
}

TEST_F(PlayTest, ARunLostAgainstTheFirstRivalLeavesNothing) {
    PlayLayer2* play = fight();
    ASSERT_NE(play, nullptr);
    play->getPlayer()->addHP(-1e9);
    frame();
    runFor(1.5);
    ResultLayer2* result = layerOf<ResultLayer2>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getScore(), 0);
    EXPECT_EQ(model->getTmpScore0(), 0);
    // A capture is made at the start of each bout after the first, so a run that ends in the first
    // one has no photo to show.
    EXPECT_EQ(result->getPhoto(), nullptr);
    EXPECT_EQ(model->getGame2()->getCoin(), 0);
}

} // namespace

// The texts are assets: only the first "%d" is filled, nothing reaches printf.
TEST(NormalTextTest, FillsTheFirstNumberAndLeavesOtherConversionsAlone) {
    const struct {
        const char* format;
        int value;
        const char* text;
    } cases[] = {
        {"★ %d", 7, "★ 7"},
        {"%d KO", -3, "-3 KO"},
        {"no number", 5, "no number"},
        {"%d and %d", 1, "1 and %d"},
        {"100%% %d", 2, "100% 2"},
        {"%s %n %d", 4, "%s %n 4"},
        {"trailing %", 9, "trailing %"},
    };
    // A doubled percent sign becomes one, while %s, %n, a lone % and a second %d stay as they are.
    // The format is added to the message to tell which row failed.
    for (const auto& c : cases) EXPECT_EQ(NormalText::formatIntText(c.format, c.value), c.text) << c.format;
}
