// The waiting runner: jumps, spawning, what it stores on finish, and the panel collection screen.
#include "game/ToolkitFixture.h"

#include <set>

#include "battle/BattleWaitGame0.h"
#include "common/LocalizedText.h"
#include "scene/LabelAtlas.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Sprite.h"
#include "scene/SpriteBatchNode.h"

namespace {

using eng::Vec2;

// Runs a BattleWaitGame0 inside a live scene, one frame at a time, and checks its state, labels
// and node positions as well as what it writes to the model. Tests seed starting coins or panels
// in the model, call open() to build the runner, then show() to move it from kCreated to kRunning.
// From there runUntil() or wait() advances time, and jumps or taps act as the player. The helpers
// and tests share `game`, so open() must come before any of them uses it.
class BattleWaitTest : public ToolkitFixture {
protected:
    // Each call builds a new scene and points `game` at the new runner, so a test can open twice
    // to start afresh. The scene holds the node; `game` is only a plain pointer to it.
    BattleWaitGame0* open() {
        eng::Scene* scene = eng::Scene::create();
        game = BattleWaitGame0::create();
        scene->addChild(game);
        eng::Director::shared().runWithScene(scene);
        frame();
        return game;
    }
    // Runs the runner, jumping every `jumpEvery` frames, until `done` or `limit` frames.
    template <class Done> bool runUntil(Done done, int jumpEvery = 50, int limit = 60 * 120) {
        for (int i = 1; i <= limit; ++i) {
            // Counting from 1 puts the first default jump before frame 50, not at the start. A
            // jumpEvery of 0 turns jumping off and also keeps the modulo from dividing by zero.
            if (jumpEvery > 0 && i % jumpEvery == 0) game->jump();
            frame();
            if (done()) return true;
        }
        return false;
    }
    Vec2 collectButton() const { return Vec2(float(GameBaseModel::getGameWidth() - 20), 20); }

    BattleWaitGame0* game = nullptr;
};

TEST_F(BattleWaitTest, OverlayBlinksTheConnectingText) {
    open();
    EXPECT_EQ(game->getStatusLabel()->getString(), LocalizedString("battle_vs_connect"));
    // The division is done in integers first: a height of 642 gives 160 * 3 = 480, not 481.5.
    EXPECT_EQ(game->getStatusLabel()->getPositionY(), float(GameBaseModel::getGameHeight() / 4 * 3));
    game->setString("Looking");
    EXPECT_EQ(game->getStatusLabel()->getString(), "Looking");
    bool hidden = false;
    // One hidden frame out of 60 is enough, because |= keeps it even when the text is visible
    // again later.
    for (int i = 0; i < 60; ++i, frame()) hidden |= !game->getStatusLabel()->isVisible();
    EXPECT_TRUE(hidden);
}

TEST_F(BattleWaitTest, CoinLabelShowsTheStoredTotalFromTheFirstFrame) {
    model->setWaitCoin(120);
    open();
    EXPECT_EQ(game->getGameState(), BattleWaitGame0::kCreated);
    game->show();
    frame();
    EXPECT_EQ(game->getGameState(), BattleWaitGame0::kRunning);
    EXPECT_EQ(game->getCoinLabel()->getString(), "120");
}

TEST_F(BattleWaitTest, DoubleJumpAtMostAndLandingAtTheGround) {
    open();
    game->show();
    game->jump();
    EXPECT_EQ(game->getJumpCount(), 1);
    EXPECT_FALSE(game->isGrounded());
    frame();
    game->jump();
    EXPECT_EQ(game->getJumpCount(), 2);
    EXPECT_EQ(game->getVerticalSpeed(), 6);
    frame();
    const float speed = game->getVerticalSpeed();
    game->jump(); // a third tap in the air does nothing
    EXPECT_EQ(game->getJumpCount(), 2);
    EXPECT_EQ(game->getVerticalSpeed(), speed);
    // The 0 stops runUntil from tapping, so the hero can come down.
    ASSERT_TRUE(runUntil([&] { return game->isGrounded(); }, 0, 200));
    EXPECT_EQ(game->getHero()->getPositionY(), 0);
    EXPECT_EQ(game->getJumpCount(), 0);
    // The stage scrolls so that the hero stays 200 points from the left edge.
    EXPECT_EQ(game->getStageLayer()->getPositionX() + game->getHero()->getPositionX(), 200);
}

TEST_F(BattleWaitTest, LeavingStoresOnlyTheCoinsPickedUp) {
    model->setWaitCoin(40);
    open();
    game->show();
    wait(0.5f);
    game->finish();
    EXPECT_EQ(model->getWaitCoin(), 40);
    EXPECT_EQ(game->getGameState(), BattleWaitGame0::kFinished);

    open();
    game->show();
    // The exact match works because the count is tested after every frame; going from 4 to 6
    // within one frame would miss it.
    ASSERT_TRUE(runUntil([&] { return game->getCoinsCollected() == 5; }));
    EXPECT_EQ(model->getWaitCoin(), 40); // nothing stored while running
    EXPECT_EQ(game->getCoinLabel()->getString(), "45");
    game->hide();
    EXPECT_EQ(model->getWaitCoin(), 45);
    // The counter is cleared once its coins are added to the total, 40 + 5 = 45.
    EXPECT_EQ(game->getCoinsCollected(), 0);
    EXPECT_FALSE(game->isVisible());
    // Finished: the runner no longer moves.
    const float x = game->getHero()->getPositionX();
    wait(0.5f);
    EXPECT_EQ(game->getHero()->getPositionX(), x);
}

TEST_F(BattleWaitTest, GroupsAreSpawnedTwoHundredFortyApart) {
    open();
    game->show();
    // The same object is seen in many frames; the set keeps each position once.
    std::set<int> xs;
    // The predicate never succeeds, so all 2400 frames are sampled and the false result is ignored
    // on purpose.
    runUntil(
        [&] {
            for (eng::Sprite* s : game->getObjects()) xs.insert(int(s->getPositionX()));
            return false;
        },
        40, 60 * 40);
    ASSERT_GT(xs.size(), 20u);
    const int first = GameBaseModel::getGameWidth() - 140;
    for (int x : xs) {
        // With a spacing of 240, an object 300 past the first position gives 60, the second slot
        // of the next group. An object before the first position would give a negative remainder
        // and fail.
        const int offset = (x - first) % BattleWaitGame0::kGroupSpacing;
        EXPECT_TRUE(offset == 0 || offset == 60 || offset == 120) << x;
    }
}

TEST_F(BattleWaitTest, PanelsAreStoredAtOnceAndCountedOnTheCollectionScreen) {
    open();
    game->show();
    int owned = -1;
    auto total = [&] {
        int sum = 0;
        for (int n = 0; n < GameModel::kWaitPanelCount; ++n) sum += model->getWaitPanel(n);
        return sum;
    };
    ASSERT_TRUE(runUntil([&] { return total() > 0; }, 23, 60 * 600));
    for (int n = 0; n < GameModel::kWaitPanelCount; ++n)
        if (model->getWaitPanel(n) > 0) owned = n;
    // The count read later is "2": one from the pickup, one from this call.
    model->incWaitPanel(owned); // a panel already owned raises its count

    wait(0.4f); // the button guard of the jump taps
    tap(collectButton());
    wait(0.1f);
    ASSERT_EQ(game->getGameState(), BattleWaitGame0::kCollection);
    ASSERT_NE(game->getPanelScreen(), nullptr);
    // Count labels carry the tag 100 + panel number. The cast gives null for a missing child as
    // well as for one of another type.
    auto* count = dynamic_cast<eng::LabelAtlas*>(game->getPanelScreen()->getChildByTag(100 + owned));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "2");
    // The modulo wraps panel 29 round to 0. A panel that is not owned has no count label at all.
    EXPECT_EQ(game->getPanelScreen()->getChildByTag(100 + (owned + 1) % 30), nullptr);

    // The runner stands still and a tap does not jump while the collection is open.
    const Vec2 at = game->getHero()->getPosition();
    const int jumps = game->getJumpCount();
    tap(Vec2(300, 300));
    wait(0.2f);
    EXPECT_EQ(game->getHero()->getPosition(), at);
    EXPECT_EQ(game->getJumpCount(), jumps);

    wait(0.4f);
    tap(Vec2(20, 20)); // back
    wait(0.1f);
    EXPECT_EQ(game->getGameState(), BattleWaitGame0::kRunning);
    EXPECT_EQ(game->getPanelScreen(), nullptr);
}

TEST_F(BattleWaitTest, EveryRowsCountsShowUnderTheirPanels) {
    // One owned panel in each row of the grid, the last one of each row among them.
    const int owned[] = {0, 9, 14, 19, 23, 29};
    for (int n : owned) model->incWaitPanel(n);
    open();
    game->show();
    wait(0.4f);
    tap(collectButton());
    wait(0.1f);
    eng::LayerColor* screen = game->getPanelScreen();
    ASSERT_NE(screen, nullptr);
    const eng::Rect shown(0, 0, screen->getContentSize().width, screen->getContentSize().height);
    for (int n : owned) {
        eng::Node* count = screen->getChildByTag(100 + n);
        ASSERT_NE(count, nullptr) << n;
        eng::Node* panel = nullptr;
        // Panel sprites sit inside batch nodes, not directly on the screen, so each batch is
        // searched until one holds tag n.
        for (eng::Node* c : screen->getChildren())
            if (!panel && dynamic_cast<eng::SpriteBatchNode*>(c)) panel = c->getChildByTag(n);
        ASSERT_NE(panel, nullptr) << n;
        // Each box is in its own parent's coordinates, so comparing them relies on the batch node
        // sitting unshifted at the screen's origin.
        const eng::Rect box = count->boundingBox(), art = panel->boundingBox();
        // on the screen, under its own panel, and clear of the row below
        EXPECT_GE(box.minY(), shown.minY()) << n;
        EXPECT_LE(box.maxX(), shown.maxX()) << n;
        EXPECT_LE(box.maxY(), art.minY()) << n;
        // Rows are 110 apart and y grows upward. For art topping out at 390, the next row's top is
        // at 280, and the label may reach down to 279 with the one point of slack.
        EXPECT_GE(box.minY(), art.maxY() - 110 - 1) << n;
    }
}

} // namespace
