// The online battle screen against a second game's link on a real loopback relay: start, state stream, results, leaving.
#include "game/NormalScreens.h"

#include <box2d/box2d.h>

#include <chrono>
#include <thread>

#include "common/LocalizedText.h"
#include "battle/BattleFighter0.h"
#include "battle/BattleModeVS.h"
#include "battle/BattleTitleLayer.h"
#include "battle/BattleWaitGame0.h"
#include "battle/NetworkLogicPvP.h"
#include "scene/LabelTTF.h"
#include "scene/TransitionScene.h"
#include "support/LoopbackRelay.h"
#include "ui/PopupReview2.h"
#include "ui/TapSprite.h"

namespace {

class BattleModeVSTest : public NormalScreenTest {
protected:
    void SetUp() override {
        NormalScreenTest::SetUp();
        ASSERT_TRUE(relay.ok()) << relay.error();
        NetworkLogic::setRelayAddress("127.0.0.1", relay.port());
    }
    void TearDown() override {
        peer.reset();
        NetworkLogic::setRelayAddress("", 0);
        NormalScreenTest::TearDown();
    }

    // One frame of this game, one pump of the peer's link, and a moment for the packets.
    void step() {
        frame();
        if (peer) peer->run();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    template <class F> bool stepUntil(F done, int frames = 60 * 10) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // The screen in a room, then the peer joins: both start, this game as player 1.
    BattleModeVS* startMatch() {
        open(BattleModeVS::scene());
        BattleModeVS* vs = layerOf<BattleModeVS>();
        if (!vs) return nullptr;
        if (!stepUntil([&] { return vs->getLink() && vs->getLink()->getState() == STATE_JOINED; })) return nullptr;
        peer = std::make_unique<NetworkLogicPvP>("Rival");
        if (!stepUntil([&] { return vs->getWaitGame() == nullptr && !peer->getCommandQueue().empty(); })) return nullptr;
        peer->getCommandQueue().pop();
        return vs;
    }
    // The latest state the peer received from this game (and how many came).
    size_t drainPeerStates(FighterB2Data* last = nullptr) {
        size_t n = 0;
        for (auto& q = peer->getStateQueue(); !q.empty(); q.pop(), ++n)
            if (last) *last = q.front();
        return n;
    }
    static net::Table stateTable(float x, int hp) {
        net::Table t;
        t.set(1, net::Value(x));
        t.set(2, net::Value(2.0f));
        t.set(3, net::Value(0.25f));
        for (int k = 4; k <= 6; ++k) t.set(k, net::Value(0.0f));
        t.set(7, net::Value(int32_t(hp)));
        return t;
    }

    LoopbackRelay relay;
    std::unique_ptr<NetworkLogicPvP> peer;
};

TEST_F(BattleModeVSTest, BothGamesStartFromOneEventAndStreamTheirFighters) {
    open(BattleModeVS::scene());
    BattleModeVS* vs = layerOf<BattleModeVS>();
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(vs->getWaitGame(), nullptr);
    EXPECT_EQ(vs->getWinsNeeded(), 1);
    const int battles = model->getBattleCount();
    EXPECT_EQ(vs->getWaitGame()->getStatusLabel()->getString(), LocalizedString("battle_vs_connect"));
    ASSERT_TRUE(stepUntil([&] { return vs->getLink()->getState() == STATE_JOINED; }));
    step();
    EXPECT_EQ(vs->getWaitGame()->getGameState(), BattleWaitGame0::kRunning);
    EXPECT_EQ(vs->getWaitGame()->getStatusLabel()->getString(), LocalizedString("battle_vs_wait"));

    peer = std::make_unique<NetworkLogicPvP>("Rival");
    ASSERT_TRUE(stepUntil([&] { return vs->getWaitGame() == nullptr; }));
    EXPECT_EQ(vs->getState(), BattleLayer::StateCountdown);
    EXPECT_EQ(model->getBattleCount(), battles + 1);
    EXPECT_EQ(vs->getLocalIndex(), 0);
    EXPECT_EQ(vs->getNameLabel(0)->getString(), model->getBattleName());
    EXPECT_EQ(vs->getNameLabel(1)->getString(), "Rival");
    EXPECT_TRUE(vs->getButtonLayer(0)->isVisible());
    EXPECT_FALSE(vs->getButtonLayer(1)->isVisible());
    ASSERT_TRUE(stepUntil([&] { return !peer->getCommandQueue().empty(); }));
    EXPECT_EQ(peer->getCommandQueue().front(), kEventStart);
    peer->getCommandQueue().pop();
    EXPECT_EQ(peer->getEnemyName(), model->getBattleName());

    // No state goes out before the fight; then one a frame, plain while nothing was started.
    EXPECT_EQ(drainPeerStates(), 0u);
    ASSERT_TRUE(stepUntil([&] { return vs->getState() == BattleLayer::StateFight; }));
    steps(10);
    FighterB2Data last;
    EXPECT_GE(drainPeerStates(&last), 5u);
    EXPECT_TRUE(peer->getCommandQueue().empty());
    const b2Vec2 torso = vs->getFighter(0)->getB2Body()->GetPosition();
    EXPECT_NEAR(last.x + vs->getStageLeftMeters(), torso.x, 0.5f);
    EXPECT_EQ(last.hp, vs->getFighter(1)->getHP());

    // An attack is announced once, by the next state event; two between events count as the later.
    vs->getFighter(0)->punch();
    vs->getFighter(0)->kick();
    steps(6);
    std::vector<int> commands;
    for (auto& q = peer->getCommandQueue(); !q.empty(); q.pop()) commands.push_back(q.front());
    EXPECT_EQ(commands, std::vector<int>{kEventKick});

    // Several reports in one frame: only the newest moves the mirrored fighter and sets our HP.
    peer->sendEvent(kEventState, false, stateTable(1.0f, 400));
    peer->sendEvent(kEventState, false, stateTable(2.0f, 300));
    peer->sendEvent(kEventState, false, stateTable(3.0f, 250));
    peer->run();
    ASSERT_TRUE(stepUntil([&] { return vs->getFighter(0)->getHP() == 250; }, 120));
    // Reports are applied before the next step, which moves the body on by at most a frame.
    EXPECT_NEAR(vs->getFighter(1)->getB2Body()->GetPosition().x, 3.0f + vs->getStageLeftMeters(), 0.2f)
        << "stage left " << vs->getStageLeftMeters();
    // Whatever the peer claims, the gauge keeps its bounds.
    peer->sendEvent(kEventState, false, stateTable(3.0f, 999999));
    peer->run();
    ASSERT_TRUE(stepUntil([&] { return vs->getFighter(0)->getHP() == vs->getFighter(0)->getHPMax(); }, 120));
}

TEST_F(BattleModeVSTest, APeersLeaveIsAnsweredAndWhatFollowsItIsNotTaken) {
    BattleModeVS* vs = startMatch();
    ASSERT_NE(vs, nullptr);
    ASSERT_TRUE(stepUntil([&] { return vs->getState() == BattleLayer::StateFight; }));
    peer->sendEvent(kEventLeave, true, net::Table());
    peer->sendEvent(kEventPunch, false, stateTable(1, 500));
    peer->run();
    ASSERT_TRUE(stepUntil([&] { return vs->getLink() == nullptr; }, 300));
    EXPECT_FALSE(vs->getFighter(1)->isPunching());
    bool answered = false;
    for (auto& q = peer->getCommandQueue(); !q.empty(); q.pop()) answered |= q.front() == kEventLeave;
    EXPECT_TRUE(answered);
    // The fight goes on locally; the screen stays.
    EXPECT_EQ(layerOf<BattleModeVS>(), vs);
    EXPECT_EQ(vs->getState(), BattleLayer::StateFight);
}

TEST_F(BattleModeVSTest, OnlyThePeerHurtsTheLocalFighter) {
    BattleModeVS* vs = startMatch();
    ASSERT_NE(vs, nullptr);
    ASSERT_TRUE(stepUntil([&] { return vs->getState() == BattleLayer::StateFight; }));
    BattleFighter0* local = vs->getFighter(0);
    BattleFighter0* remote = vs->getFighter(1);
    const float stageLeft = vs->getStageLeftMeters();
    const b2Vec2 home = local->getB2Body()->GetPosition();
    const b2Vec2 from = remote->getB2Body()->GetPosition();
    // The peer's fighter rushes through ours, report after report, and the peer says ours is
    // unhurt: the crash on this screen must not cost our fighter anything.
    const int frames = 12;
    const float speed = (from.x - home.x) * 1.5f / (frames / 60.0f);
    int lowest = local->getHP();
    for (int i = 0; i < frames; ++i) {
        net::Table t;
        t.set(1, net::Value(from.x - stageLeft - speed * i / 60.0f));
        t.set(2, net::Value(from.y));
        t.set(3, net::Value(0.0f));
        t.set(4, net::Value(-speed));
        t.set(5, net::Value(0.0f));
        t.set(6, net::Value(0.0f));
        t.set(7, net::Value(int32_t(BattleLayer::kHP)));
        peer->sendEvent(kEventState, false, t);
        peer->run();
        step();
        lowest = std::min(lowest, local->getHP());
    }
    steps(10);
    lowest = std::min(lowest, local->getHP());
    EXPECT_EQ(lowest, BattleLayer::kHP);
    EXPECT_EQ(vs->getState(), BattleLayer::StateFight);
    // The crash did happen: our fighter was shoved, and the peer's fighter, whose HP this
    // game decides, was hurt by ours.
    EXPECT_GT((local->getB2Body()->GetPosition() - home).Length(), 0.1f);
    EXPECT_LT(remote->getHP(), BattleLayer::kHP);

    // A lower HP from the peer is a hit; at 0 our fighter is out and the match lost.
    FighterB2Data before;
    drainPeerStates(&before);
    peer->sendEvent(kEventState, false, stateTable(before.x + 2.0f, 0));
    peer->run();
    ASSERT_TRUE(stepUntil([&] { return vs->getResultLogo() != nullptr; }, 60 * 8));
    EXPECT_TRUE(local->isDead());
    EXPECT_EQ(vs->getResultLogo()->getFrameName(), "battle_logo_lose");
}

TEST_F(BattleModeVSTest, OneRoundDecidesAndTheReviewComesAtTheTenthFiftiethAndHundredthWin) {
    struct Case {
        int winsBefore;
        bool popup;
    } cases[] = {{8, false}, {9, true}, {49, true}, {99, true}, {100, false}};
    for (const Case& c : cases) {
        while (model->getWinCount() < c.winsBefore) model->incWinCount();
        BattleModeVS* vs = startMatch();
        ASSERT_NE(vs, nullptr) << c.winsBefore;
        ASSERT_TRUE(stepUntil([&] { return vs->getState() == BattleLayer::StateFight; }));
        vs->getFighter(1)->damage(BattleLayer::kHP); // this game decides the remote fighter's HP
        ASSERT_TRUE(stepUntil([&] { return vs->getResultLogo() != nullptr; }, 60 * 8)) << c.winsBefore;
        EXPECT_EQ(vs->getResultLogo()->getFrameName(), "battle_logo_win");
        EXPECT_EQ(model->getWinCount(), c.winsBefore + 1);
        steps(int(60 * 1.3));
        PopupReview2* popup = nullptr;
        for (eng::Node* n : vs->getChildren())
            if (auto* p = dynamic_cast<PopupReview2*>(n)) popup = p;
        EXPECT_EQ(popup != nullptr, c.popup) << c.winsBefore;
        if (popup) {
            EXPECT_NE(popup->getCustomLabel()->getString().find(std::to_string(c.winsBefore + 1)), std::string::npos);
        }
        // The match over, the link has left and ended.
        EXPECT_TRUE(stepUntil([&] { return vs->getLink() == nullptr; }, 300));
        peer.reset();
    }
}

TEST_F(BattleModeVSTest, ADrawOrALossLeavesTheWinCount) {
    model->incWinCount();
    BattleModeVS* vs = startMatch();
    ASSERT_NE(vs, nullptr);
    ASSERT_TRUE(stepUntil([&] { return vs->getState() == BattleLayer::StateFight; }));
    vs->getFighter(0)->damage(BattleLayer::kHP);
    vs->getFighter(1)->damage(BattleLayer::kHP);
    ASSERT_TRUE(stepUntil([&] { return vs->getResultLogo() != nullptr; }, 60 * 8));
    EXPECT_EQ(vs->getResultLogo()->getFrameName(), "battle_logo_draw");
    EXPECT_EQ(model->getWinCount(), 1);
    peer.reset();

    vs = startMatch();
    ASSERT_NE(vs, nullptr);
    ASSERT_TRUE(stepUntil([&] { return vs->getState() == BattleLayer::StateFight; }));
    vs->getFighter(0)->damage(BattleLayer::kHP);
    ASSERT_TRUE(stepUntil([&] { return vs->getResultLogo() != nullptr; }, 60 * 8));
    EXPECT_EQ(vs->getResultLogo()->getFrameName(), "battle_logo_lose");
    EXPECT_FALSE(vs->getShareButton()->isVisible());
    EXPECT_EQ(model->getWinCount(), 1);
}

TEST_F(BattleModeVSTest, GivingUpWhileWaitingLeavesAndASecondPressLeavesAtOnce) {
    model->setWaitCoin(10);
    open(BattleModeVS::scene());
    BattleModeVS* vs = layerOf<BattleModeVS>();
    ASSERT_TRUE(stepUntil([&] { return vs->getLink()->getState() == STATE_JOINED; }));
    vs->back();
    vs->back();
    EXPECT_TRUE(vs->isLeaving());
    frame();
    ASSERT_TRUE(stepUntil([&] { return layerOf<BattleTitleLayer>() != nullptr; }, 120));

    // One press: the link leaves the room and ends, then the screen goes.
    open(BattleModeVS::scene());
    vs = layerOf<BattleModeVS>();
    ASSERT_TRUE(stepUntil([&] { return vs->getLink()->getState() == STATE_JOINED; }));
    vs->back();
    ASSERT_TRUE(stepUntil([&] { return layerOf<BattleTitleLayer>() != nullptr; }, 300));
}

TEST_F(BattleModeVSTest, NoRelaySaysTheConnectionFailedAndGivingUpLeavesAtOnce) {
    relay.stop();
    open(BattleModeVS::scene());
    BattleModeVS* vs = layerOf<BattleModeVS>();
    ASSERT_NE(vs, nullptr);
    ASSERT_TRUE(stepUntil([&] { return vs->getLink() == nullptr; }, 60 * 60 * 4)); // the kit gives up after 3 s of real time
    EXPECT_EQ(vs->getWaitGame()->getStatusLabel()->getString(), LocalizedString("battle_vs_failed"));
    EXPECT_EQ(layerOf<BattleModeVS>(), vs);
    vs->back();
    frame();
    ASSERT_TRUE(stepUntil([&] { return layerOf<BattleTitleLayer>() != nullptr; }, 120));
}

} // namespace
