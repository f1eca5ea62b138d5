// The coin robot screen: catching coins, the full pool parking the cart, GET and its flying effect, levelling up.
#include "game/ToolkitFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "hub/CoinRobotLayer2.h"
#include "model/CoinRobot.h"
#include "model/Game2.h"
#include "model/Level.h"
#include "scene/LabelAtlas.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Sprite.h"
#include "ui/LabelCoin.h"
#include "ui/QSControlButton.h"

namespace {

using eng::Vec2;

// Drives the coin robot screen through simulated time and taps, and compares what it shows with
// the model behind it. A test first prepares the model with coins, a level or elapsed time, then
// calls open(), which builds the layer in a new scene and runs a frame. After that it moves time
// with wait() or frame(), taps buttons at their world positions, and reads the results from both
// the screen and the Game2 and CoinRobot objects. Sounds are read out before a tap so that the
// next reading holds just what the tap caused.
class CoinRobotScreenTest : public ToolkitFixture {
protected:
    // The base class goes first because `model`, which both pointers below come from, belongs to
    // it.
    void SetUp() override {
        ToolkitFixture::SetUp();
        game = model->getGame2();
        robot = game->getCoinRobot();
    }

    // The scene holds the layer, and `screen` is a plain pointer to the latest one. After the
    // director is reset it must not be used until open() has run again.
    CoinRobotLayer2* open() {
        eng::Scene* scene = eng::Scene::create();
        screen = CoinRobotLayer2::create();
        scene->addChild(screen);
        eng::Director::shared().runWithScene(scene);
        frame();
        return screen;
    }
    // Starts the robot and lets `seconds` of wall time pass before the screen opens.
    void startRobotAndWait(double seconds) {
        // The robot is started before the clock moves, so the pool can fill from elapsed time
        // alone, with no frames stepped. Sixty seconds is enough to reach the limit of 1000.
        robot->refreshAndInit();
        eng::Clock::shared().advance(seconds);
    }
    static Vec2 centre(eng::Node* n) {
        const eng::Rect r = n->worldBoundingBox();
        return Vec2(r.midX(), r.midY());
    }
    float middle() const { return float(GameBaseModel::getGameWidth() / 2); }

    Game2* game = nullptr;
    CoinRobot* robot = nullptr;
    CoinRobotLayer2* screen = nullptr;
};

TEST_F(CoinRobotScreenTest, RoamingCartCatchesCoinsIntoThePool) {
    open();
    EXPECT_TRUE(robot->isInit());
    EXPECT_FALSE(screen->isPaused());
    wait(8);
    EXPECT_GT(screen->getCaughtCount(), 0);
    EXPECT_NE(screen->getCart()->getPositionX(), middle());
    // Never more than the 70 coins, each hidden again once below the ground line.
    int visible = 0;
    for (eng::Sprite* coin : screen->getCoins()) {
        if (!coin->isVisible()) continue;
        ++visible;
        // Caught coins are exempt from the ground line check.
        if (coin->getTag() != CoinRobotLayer2::kCaughtTag) {
            EXPECT_GE(coin->getPositionY(), 100);
        }
    }
    // Hidden coins stay in the list, so its size is fixed whatever is on show.
    EXPECT_EQ(screen->getCoins().size(), 70u);
    EXPECT_GT(visible, 0);
    EXPECT_EQ(screen->getPoolLabel()->getNumber()->getString(), std::to_string(robot->getPool()));
    // The fill takes the pool's share of the cart height less 8. A half-full pool in a cart 84
    // high gives 0.5 * 76 = 38. The cast to double keeps the ratio from being cut to 0.
    const int expected = int(double(robot->getPool()) / robot->getPoolMax() * (screen->getCartHeight() - 8));
    EXPECT_NEAR(screen->getFillHeight(), expected, 1);
}

TEST_F(CoinRobotScreenTest, FullPoolOnEntryParksTheCart) {
    startRobotAndWait(60);
    open();
    EXPECT_TRUE(robot->isPoolMax());
    EXPECT_EQ(robot->getPool(), 1000);
    EXPECT_TRUE(screen->isPaused());
    // Gives the cart time to reach the middle; the longer wait after it shows that it stays there.
    wait(1.2f);
    EXPECT_FLOAT_EQ(screen->getCart()->getPositionX(), middle());
    wait(5);
    EXPECT_FLOAT_EQ(screen->getCart()->getPositionX(), middle());
    EXPECT_EQ(screen->getCaughtCount(), 0);
    EXPECT_GT(screen->getPoolFill()->getNumberOfRunningActions(), 0u); // blinking
    EXPECT_GT(screen->getGetLogo()->getNumberOfRunningActions(), 0u);  // hopping
    EXPECT_EQ(screen->getFillHeight(), screen->getCartHeight() - 8);
    EXPECT_EQ(screen->getMaxLabel()->getString(), "MAX 1000");
}

TEST_F(CoinRobotScreenTest, GetCollectsOnceWhileTheEffectFlies) {
    startRobotAndWait(60);
    open();
    sounds();
    tap(centre(screen->getGetButton()));
    // The model is credited at the tap, while the coin label keeps its old number until the effect
    // lands.
    EXPECT_EQ(game->getCoin(), 1000);
    EXPECT_EQ(robot->getPool(), 0);
    EXPECT_FALSE(screen->isPaused());
    EXPECT_TRUE(screen->getGetEffect()->isVisible());
    EXPECT_EQ(sounds(), std::vector<std::string>{se(SE_SPARKLE)});

    // Past the button guard, but the effect is still on its way.
    wait(0.5f);
    const int pool = robot->getPool();
    // With an empty pool the second tap could pay nothing in either case and would prove nothing.
    ASSERT_GT(pool, 0);
    tap(centre(screen->getGetButton()));
    EXPECT_EQ(game->getCoin(), 1000);
    // The pool may go on growing during the tap, but it must not be emptied.
    EXPECT_GE(robot->getPool(), pool);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(screen->getCoinLabel()->getNumber()->getString(), "0");

    // It lands on the coin label, which then shows the collection.
    wait(1.0f);
    EXPECT_FALSE(screen->getGetEffect()->isVisible());
    EXPECT_EQ(screen->getCoinLabel()->getNumber()->getString(), "1000");
    const std::vector<std::string> landed = sounds();
    // Counted instead of comparing the whole list, so other sounds within this second do not
    // matter.
    EXPECT_EQ(std::count(landed.begin(), landed.end(), se(SE_COIN)), 1);
    EXPECT_EQ(std::count(landed.begin(), landed.end(), se(SE_SPARKLE)), 0);
    // The cart roams again and catches.
    wait(8);
    EXPECT_GT(screen->getCaughtCount(), 0);
}

TEST_F(CoinRobotScreenTest, LevelUpAtExactlyTheCostLeavesNothing) {
    const int cost = robot->getExpRemain();
    ASSERT_EQ(cost, 3010);
    // Exactly the price, to test the boundary: the button must be enabled at 3010 coins and 3010 -
    // 3010 leaves 0.
    game->saveCoin(cost);
    open();
    EXPECT_TRUE(screen->getLevelUpButton()->isEnabled());
    EXPECT_EQ(screen->getCostLabel()->getNumber()->getString(), "3010");
    sounds();
    tap(centre(screen->getLevelUpButton()));
    EXPECT_EQ(game->getCoin(), 0);
    EXPECT_EQ(robot->getLevel()->getLevel(), 2);
    EXPECT_EQ(sounds(), std::vector<std::string>{se(SE_POWERUP)});
    EXPECT_FALSE(screen->getLevelUpButton()->isEnabled());
    EXPECT_EQ(screen->getLevelUpButton()->getColor(), eng::Color3B(200, 200, 200));
    EXPECT_EQ(screen->getCostLabel()->getNumber()->getString(), "3040");
    EXPECT_EQ(screen->getCoinLabel()->getNumber()->getString(), "0");
    EXPECT_EQ(screen->getMaxLabel()->getString(), "MAX 2000");
    EXPECT_EQ(screen->getLevelLabel()->getString(), "Lv.2");
    // At level 2 the share is 0.02: the width is 133.2 cut to 133, the height 84.4 cut to 84, and
    // the level bar 4.8 of its 240.
    EXPECT_EQ(screen->getCartWidth(), int(660 * 0.02f + 120));
    EXPECT_EQ(screen->getCartHeight(), int(220 * 0.02f + 80));
    EXPECT_FLOAT_EQ(screen->getLevelFill()->getContentSize().width, 0.02f * 240);
    // Pressing it again without coins does nothing.
    wait(0.4f);
    tap(centre(screen->getLevelUpButton()));
    EXPECT_EQ(robot->getLevel()->getLevel(), 2);
}

TEST_F(CoinRobotScreenTest, MaxLevelGreysTheButtonAndShowsTheMaxMark) {
    robot->getLevel()->setLevel(100);
    // More than enough coins, so it is the level that disables the button. The grey differs too:
    // 127 here, 200 when coins are short.
    game->saveCoin(999999);
    open();
    EXPECT_FALSE(screen->getLevelUpButton()->isEnabled());
    EXPECT_EQ(screen->getLevelUpButton()->getColor(), eng::Color3B(127, 127, 127));
    EXPECT_TRUE(screen->getCostLabel()->getMaxMark()->isVisible());
    EXPECT_FALSE(screen->getCostLabel()->getNumber()->isVisible());
    // The share is 1 at level 100, so the width is 660 + 120.
    EXPECT_EQ(screen->getCartWidth(), 780);
    EXPECT_EQ(screen->getMaxLabel()->getString(), "MAX 100000");
}

TEST_F(CoinRobotScreenTest, LongFrameMovesCoinsAndFillsThePoolInProportion) {
    open();
    wait(1);
    // Coins of known speed classes, away from the cart.
    struct Seen {
        eng::Sprite* coin;
        float y;
    };
    std::vector<Seen> seen;
    // A tag of 0 or more is a coin's speed class. Coins above 400 still have room to fall for the
    // whole long frame.
    for (eng::Sprite* coin : screen->getCoins())
        if (coin->isVisible() && coin->getTag() >= 0 && coin->getPositionY() > 400)
            seen.push_back({coin, coin->getPositionY()});
    ASSERT_FALSE(seen.empty());
    const double poolBefore = robot->getPool();
    const float dt = 0.25f; // 15 frames at once
    // Clock and frame delta move by the same amount, so code that reads either one sees the same
    // quarter second.
    eng::Clock::shared().advance(dt);
    eng::Director::shared().stepFrame(dt);
    for (const Seen& s : seen) {
        // Points per 1/60 s frame: tag 10 gives 3, so such a coin must fall 45 over the 15 frames.
        const float speed = float(s.coin->getTag()) * 0.2f + 1;
        EXPECT_NEAR(s.y - s.coin->getPositionY(), 15 * speed, 1e-3) << "tag " << s.coin->getTag();
    }
    // The rate is also per 1/60 s frame, hence the factor of 15.
    EXPECT_NEAR(robot->getPool() - poolBefore, robot->getRate() * 15, 1.0);
}

TEST_F(CoinRobotScreenTest, BackArrowAndBackKeyReturnToTheTitle) {
    // Looks through the direct children of the running scene for the robot layer. It tells that
    // the screen is gone, not which scene replaced it.
    auto left = [] {
        eng::Scene* s = eng::Director::shared().getRunningScene();
        for (eng::Node* child : s->getChildren())
            if (dynamic_cast<CoinRobotLayer2*>(child)) return false;
        return true;
    };
    for (bool arrow : {true, false}) {
        open();
        sounds();
        if (arrow) tap(Vec2(40, float(GameBaseModel::getGameHeight() / 2)));
        else backKey();
        frame();
        EXPECT_EQ(sounds(), std::vector<std::string>{se(SE_DECIDE)}) << (arrow ? "arrow" : "key");
        wait(1);
        EXPECT_TRUE(left()) << (arrow ? "arrow" : "key");
        // Drops the scene of this round, so the second way out starts from a screen of its own.
        eng::Director::shared().reset();
        wait(0.4f);
    }
}

} // namespace
