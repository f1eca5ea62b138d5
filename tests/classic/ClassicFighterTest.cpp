// The first-generation fighter and the coin fighter: strength, damage, attacks, jump, hits and the coin run.
#include "game/NormalScreens.h"

#include "classic/Fighter.h"
#include "classic/PowerupLayer.h"
#include "classic/TapFighter.h"
#include "ui/LabelCoin.h"

#include <set>

namespace {

class ClassicFighterTest : public NormalScreenTest {
protected:
    // A fighter standing at (x, 340) on a plain running scene.
    Fighter* stand(float x, int direction, int attack = 1, int defence = 1, int levelMax = 99) {
        // The scene is made by the first call and shared by later ones, so fighters of one test
        // can meet. Each test has its own fixture and starts without a scene.
        if (!scene_) {
            scene_ = eng::Scene::create();
            open(scene_);
        }
        Fighter* f = Fighter::create();
        // A direction of 1 faces right and -1 faces left; the levels default to 1 of 99, which
        // gives a defence of 0.
        f->setting(direction, attack, defence, levelMax);
        f->setPosition(x, 340);
        scene_->addChild(f);
        return f;
    }
    eng::Scene* scene_ = nullptr;
};

TEST_F(ClassicFighterTest, StrengthFollowsTheLevelsAndALevelMaximumOfZeroGivesNone) {
    // The expected values fit base + range x level / maximum, with the fraction cut off. For a
    // punch at 50 of 99 that is 600 + 3000 x 50 / 99 = 2115; the defence at 3 of 4 is 70 x 3 / 4 =
    // 52. With a maximum of 0 just the bases are left, and nothing is divided by it.
    struct Case {
        int attack, defence, levelMax;
        int punch, kick, heading, defence_;
    } cases[] = {
        {1, 1, 99, 630, 525, 420, 0}, {50, 50, 99, 2115, 1762, 1410, 35}, {99, 99, 99, 3600, 3000, 2400, 70},
        {0, 0, 99, 600, 500, 400, 0}, {5, 7, 0, 600, 500, 400, 0},        {3, 3, 4, 2850, 2375, 1900, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attack << "/" << c.defence << " of " << c.levelMax);
        Fighter* f = stand(200, 1, c.attack, c.defence, c.levelMax);
        EXPECT_EQ(f->getPunchPower(), c.punch);
        EXPECT_EQ(f->getKickPower(), c.kick);
        EXPECT_EQ(f->getHeadingPower(), c.heading);
        EXPECT_EQ(f->getDefence(), c.defence_);
    }
    EXPECT_EQ(stand(600, -1)->getRotationY(), 180);
}

TEST_F(ClassicFighterTest, DamageTakesGuardAndDefenceAndStaysBetweenZeroAndTheMaximum) {
    // Defence is a percentage taken off and a guard halves the rest: at level 99 it is 70, so 1000
    // costs 300, or 150 behind a guard. An odd 999 guarded costs 499. Negative damage heals, but
    // not beyond 10000.
    struct Case {
        int defenceLevel, startHP, amount;
        bool guard;
        int hp;
        SE_ID se;
    } cases[] = {
        {0, 10000, 1000, false, 9000, SE_BREAK},  {0, 10000, 1000, true, 9500, SE_CHIP},
        {99, 10000, 1000, false, 9700, SE_BREAK}, {99, 10000, 1000, true, 9850, SE_CHIP},
        {0, 10000, 999, true, 9501, SE_CHIP},     {0, 500, 500, false, 0, SE_FINISH},
        {0, 500, 40000, true, 0, SE_FINISH},      {0, 10000, -3000, false, 10000, SE_BREAK},
        {0, 9000, -500, false, 9500, SE_BREAK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " on " << c.startHP << (c.guard ? " guarding" : ""));
        Fighter* f = stand(400, 1, 1, c.defenceLevel);
        f->settingSe(SE_FINISH);
        f->reset();
        // Brings the HP down with an ordinary hit. This works because the rows that start below
        // 10000 have defence level 0; with a defence the hit would take less and the check below
        // would stop the test.
        if (c.startHP < 10000) f->damage(10000 - c.startHP);
        ASSERT_EQ(f->getHP(), c.startHP);
        // Reading the sounds also clears them, so the one from the preparing hit is not counted
        // below.
        effects();
        // The guard lasts until the next process(), and none runs before the damage.
        if (c.guard) f->moveBack();
        f->damage(c.amount);
        EXPECT_EQ(f->getHP(), c.hp);
        EXPECT_EQ(f->isKnockOut(), c.hp == 0);
        const auto played = effects();
        // Has to be fatal, because the next line reads the first entry.
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0], GameModel::fileForSE(c.se));
    }
}

TEST_F(ClassicFighterTest, AKnockedOutFighterFliesOffBackwardsSpinning) {
    Fighter* rival = stand(700, -1);
    rival->damage(20000);
    // Long enough for the whole flight: 500 to the right, away from where the rival faces, 500 up,
    // and two full turns.
    runFor(0.6);
    EXPECT_FLOAT_EQ(rival->getPositionX(), 1200);
    EXPECT_FLOAT_EQ(rival->getPositionY(), 840);
    EXPECT_FLOAT_EQ(rival->getRotation(), 720);
    EXPECT_EQ(count(effects(), SE_KNOCKOUT), 1);
}

TEST_F(ClassicFighterTest, AJumpTakesThirtyOneFramesAndLandsWhereItBegan) {
    Fighter* f = stand(300, 1);
    f->jump();
    float top = 340;
    // The jump moves by direct process() calls here, without the scene, so frames can be counted
    // exactly: it is still in the air after 30 and down on the 31st.
    for (int i = 0; i < 30; ++i) {
        f->process();
        top = std::max(top, f->getPositionY());
    }
    EXPECT_TRUE(f->isJumping());
    f->process();
    EXPECT_FALSE(f->isJumping());
    EXPECT_FLOAT_EQ(f->getPositionY(), 340);
    EXPECT_FLOAT_EQ(top, 340 + 240);
    // No jump from a crouch, no crouch in the air.
    f->crouchDown();
    // Refused: the fighter stays at the crouching height, 100 below its standing 340.
    f->jump();
    EXPECT_FALSE(f->isJumping());
    EXPECT_FLOAT_EQ(f->getPositionY(), 240);
    // Standing up first is what lets the following jump begin, and that jump is then the reason
    // the crouch is refused.
    f->crouchUp();
    f->jump();
    f->crouchDown();
    EXPECT_FALSE(f->isCrouching());
}

TEST_F(ClassicFighterTest, AnAttackIsIgnoredWhileTheSameOneRunsAndThePunchHitsOnlyOnItsWayBack) {
    Fighter* player = stand(300, 1);
    Fighter* rival = stand(390, -1); // 90 apart, where the rival likes to stand
    player->punch();
    // Not counted, since a punch is already under way; with the kick below the total is 2.
    player->punch();
    player->kick(); // a different attack may run alongside
    EXPECT_EQ(player->getAttackNum(), 2);
    // The fight tests hits once a frame; going out neither part is live yet.
    int hits = 0;
    for (int i = 0; i < 5; ++i) {
        frame();
        // The test call also deals the damage, so it is made once for each frame, as in a fight.
        hits += player->collisionFighter(rival);
    }
    EXPECT_EQ(hits, 0);
    for (int i = 0; i < 30; ++i) {
        frame();
        hits += player->collisionFighter(rival);
    }
    EXPECT_FALSE(player->isPunch());
    // One hit per swing: punch and kick landed together, once.
    EXPECT_EQ(hits, 1);
    // Both powers are taken in that single hit, and at defence level 1 nothing is held back: 10000
    // - 630 - 525 = 8845.
    EXPECT_EQ(rival->getHP(), 10000 - 630 - 525);
    // The first punch is over, so this one is accepted and the count goes on from 2 to 3.
    player->punch();
    EXPECT_EQ(player->getAttackNum(), 3);
}

TEST_F(ClassicFighterTest, TheHitTestMirrorsTheRivalsPartsTowardsThePlayer) {
    Fighter* player = stand(300, 1);
    Fighter* rival = stand(480, -1);
    rival->heading();
    // The mirrored head reaches left of the rival, towards the player, and lands once.
    int hits = 0;
    for (int i = 0; i < 40; ++i) {
        frame();
        // The head may overlap the player for several frames, yet one swing pays out once: 420
        // off, leaving 9580.
        hits += rival->collisionFighter(player);
    }
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(player->getHP(), 10000 - 420);
    // The player's own head-butt reaches right, towards the rival.
    const eng::Rect rest = player->partRect(player->getHead());
    player->heading();
    runFor(0.3);
    // Compared with the rectangle taken before the attack, so it measures the reach of the head
    // and not where it normally sits.
    EXPECT_GT(player->partRect(player->getHead()).maxX(), rest.maxX() + 150);
    // At rest the two heads are mirror images: the right edge of one lies as far right of 480 as
    // the left edge of the other lies left of 300. With an offset of 20 that is 500 + 280 = 780.
    EXPECT_FLOAT_EQ(rival->partRect(rival->getHead()).maxX() + rest.minX(), 480 + 300);
    // Far away, nothing lands.
    Fighter* far = stand(900, -1);
    far->heading();
    for (int i = 0; i < 40; ++i) {
        frame();
        EXPECT_FALSE(far->collisionFighter(player));
    }
    // Having no opponent is a valid call and counts as a miss.
    EXPECT_FALSE(far->collisionFighter(nullptr));
}

TEST_F(ClassicFighterTest, StepsStopAtTheEdgesAndBackingAwayGuardsForOneFrame) {
    Fighter* player = stand(52, 1);
    player->moveBack();
    // One step is 6, so 52 becomes 46, the last place allowed. The next step back leaves the
    // fighter there.
    EXPECT_FLOAT_EQ(player->getPositionX(), 46);
    EXPECT_TRUE(player->isGuarding());
    player->moveBack();
    EXPECT_FLOAT_EQ(player->getPositionX(), 46);
    player->process();
    EXPECT_FALSE(player->isGuarding());
    const float right = float(GameBaseModel::getGameWidth() - 52);
    Fighter* rival = stand(right, -1);
    rival->moveBack();
    rival->moveBack();
    // The right edge mirrors the left one: the width less 46 is the limit, so the second step back
    // changes nothing.
    EXPECT_FLOAT_EQ(rival->getPositionX(), right + 6);
    rival->moveFoward();
    EXPECT_FLOAT_EQ(rival->getPositionX(), right);
}

TEST_F(ClassicFighterTest, ACoinFighterCarriesEighteenCoinsAtLevelsOneAndFiftyFourOneTimeInThirty) {
    struct Case {
        int attack, defence;
        std::set<int> allowed;
    } cases[] = {{1, 1, {18, 54}}, {0, 0, {10, 30}}, {1, 2, {18, 54}}};
    for (const Case& c : cases) {
        std::map<int, int> seen;
        // The amounts are drawn at random, so this counts how often each one comes up in 900
        // tries.
        for (int i = 0; i < 900; ++i) seen[PowerupLayer::coinsFor(c.attack, c.defence)]++;
        for (const auto& s : seen) EXPECT_TRUE(c.allowed.count(s.first)) << s.first;
        // The set is sorted, so its first entry is the normal amount and its last the tripled one.
        // At one in thirty about 870 and 30 are expected; the bounds of 800 and 10 leave room for
        // chance.
        EXPECT_GT(seen[*c.allowed.begin()], 800);
        EXPECT_GT(seen[*c.allowed.rbegin()], 10);
    }
    // Level 3: nextInt(3) x nextInt(5) + 34, so 34 to 42.
    for (int i = 0; i < 300; ++i) {
        const int coins = PowerupLayer::coinsFor(3, 3);
        // The second range is the first one tripled: 3 x 34 = 102 to 3 x 42 = 126.
        EXPECT_TRUE((coins >= 34 && coins <= 42) || (coins >= 102 && coins <= 126)) << coins;
    }
}

struct Paid {
    // The amount arrives as the tag of the label. Each call adds an entry, so a double payment
    // would show.
    void take(eng::Node* label) { coins.push_back(label->getTag()); }
    std::vector<int> coins;
};

TEST_F(ClassicFighterTest, ACoinFighterPeeksInAndOutOrPaysWhenTapped) {
    eng::Scene* scene = eng::Scene::create();
    open(scene);
    Paid paid;
    TapFighter* right = TapFighter::create();
    // The name tells where it faces, not where it stands: it waits at the right edge, turned by
    // 180 degrees. The fighter calls back into paid later, so paid must outlive its use.
    right->setup(TapFighterLeft, &paid, &Paid::take);
    scene->addChild(right);
    const float W = float(GameBaseModel::getGameWidth());
    EXPECT_EQ(right->getPosition(), eng::Vec2(W, float(GameBaseModel::getGameHeight() / 2)));
    EXPECT_EQ(right->getMini()->getRotationY(), 180);

    // Untapped: in for 0.6 s, waits 1 s, out in 1 s.
    right->show(18);
    right->show(99); // ignored while out
    // The checks fall at 0.7 s (in place), 1.5 s (still waiting), 2.1 s (about halfway out) and
    // 2.7 s (gone).
    runFor(0.7);
    EXPECT_FLOAT_EQ(right->getPositionX(), W - 120);
    runFor(0.8);
    EXPECT_FLOAT_EQ(right->getPositionX(), W - 120);
    runFor(0.6);
    EXPECT_GT(right->getPositionX(), W - 120);
    EXPECT_TRUE(right->isShown());
    runFor(0.6);
    EXPECT_FALSE(right->isShown());
    EXPECT_EQ(right->getPosition().x, W);
    EXPECT_TRUE(paid.coins.empty());

    // Tapped while peeking: stops, floats the amount up and pays 1.6 s later.
    right->show(54);
    runFor(0.7);
    const eng::Vec2 at = right->getPosition();
    // Clears earlier sounds so that the coin can be counted alone.
    effects();
    // The middle of the 120 that show at the edge, at half the screen's height.
    tap(W - 60, float(GameBaseModel::getGameHeight() / 2));
    EXPECT_TRUE(right->isTouched());
    EXPECT_EQ(count(effects(), SE_COIN), 1);
    EXPECT_FALSE(right->getMini()->isVisible());
    EXPECT_TRUE(right->getCoinLabel()->isVisible());
    // Checked 1.4 s after the tap and again at 1.7 s, on either side of the payment at 1.6 s.
    runFor(1.4);
    EXPECT_EQ(right->getPosition(), at);
    EXPECT_TRUE(paid.coins.empty());
    runFor(0.3);
    // The amount given to show(), paid a single time.
    EXPECT_EQ(paid.coins, std::vector<int>{54});
    EXPECT_FALSE(right->isShown());
    EXPECT_FALSE(right->getCoinLabel()->isVisible());
    EXPECT_EQ(right->getPosition().x, W);
    // Taken out of the scene while paid still exists, since the fighter was given its address and
    // paid ends with this test.
    right->removeFromParent();
}

} // namespace
