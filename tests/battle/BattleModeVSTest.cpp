// The online battle screen against a second game's link on a real loopback relay: start, state stream, results, leaving.
#include "game/NormalScreens.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <thread>

#include "battle/BattleFighter0.h"
#include "battle/BattleModeVS.h"
#include "battle/BattleTitleLayer.h"
#include "battle/BattleWaitGame0.h"
#include "battle/NetworkLogicPvP.h"
#include "common/LocalizedText.h"
#include "platform/InputBindings.h"
#include "scene/LabelTTF.h"
#include "scene/TransitionScene.h"
#include "support/LoopbackRelay.h"
#include "ui/PopupReview2.h"
#include "ui/TapSprite.h"

namespace {

// A bare kit client that joins a room and never follows the handshake.
struct SilentPeer : net::RealtimeListener {
    net::RealtimeClient client{*this, ProductSettings::kRealtimeAppId, ProductSettings::kRealtimeAppVersion};
    void onAvailableRegions(const std::vector<std::string>&) override { client.selectRegion("jp"); }
    void connectReturn(int error, const std::string&, const std::string&) override {
        if (error == 0) client.opJoinRandomOrCreateRoom();
    }
    void start(int port) {
        net::ConnectOptions o;
        o.userName = "silent";
        o.serverPort = uint16_t(port);
        client.connect(o);
    }
};

class BattleModeVSTest : public NormalScreenTest {
protected:
    void SetUp() override {
        NormalScreenTest::SetUp();
        ASSERT_TRUE(relay.ok()) << relay.error();
        NetworkLogic::setRelayAddress("127.0.0.1", relay.port());
    }
    void TearDown() override {
        peer.reset();
        silent.reset();
        NetworkLogic::setRelayAddress("", 0);
        NormalScreenTest::TearDown();
    }

    // One frame of this game, one pump of the peer's link, and a moment for the packets.
    void step() {
        frame();
        if (peer) peer->run();
        if (silent) silent->client.service();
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
    // The screen in a room, then the peer joins: both start, this game as player 1 (or the
    // peer waits first, and this game is player 2).
    BattleModeVS* startMatch(bool asPlayer2 = false) {
        if (asPlayer2) {
            peer = std::make_unique<NetworkLogicPvP>("Rival");
            if (!stepUntil([&] { return peer->getState() == STATE_JOINED; })) return nullptr;
        }
        open(BattleModeVS::scene());
        BattleModeVS* vs = layerOf<BattleModeVS>();
        if (!vs) return nullptr;
        if (!asPlayer2) {
            if (!stepUntil([&] { return vs->getLink() && vs->getLink()->getState() == STATE_JOINED; })) return nullptr;
            peer = std::make_unique<NetworkLogicPvP>("Rival");
        }
        peer->setReportLimits(vs->reportLimits());
        if (!stepUntil([&] { return vs->getWaitGame() == nullptr && !peer->getCommandQueue().empty(); }))
            return nullptr;
        peer->getCommandQueue().pop();
        return vs;
    }
    BattleModeVS* startFight(bool asPlayer2 = false) {
        BattleModeVS* vs = startMatch(asPlayer2);
        if (!vs || !stepUntil([&] { return vs->getState() == BattleLayer::StateFight; })) return nullptr;
        return vs;
    }
    static net::Table roundOverTable(int hp1, int hp2) {
        net::Table t;
        t.set(1, net::Value(int32_t(hp1)));
        t.set(2, net::Value(int32_t(hp2)));
        return t;
    }
    std::vector<int> drainPeerCommands() {
        std::vector<int> out;
        for (auto& q = peer->getCommandQueue(); !q.empty(); q.pop()) out.push_back(q.front());
        return out;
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
    std::unique_ptr<SilentPeer> silent;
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
    peer->setReportLimits(vs->reportLimits());
    ASSERT_TRUE(stepUntil([&] { return vs->getWaitGame() == nullptr; }));
    EXPECT_EQ(vs->getState(), BattleLayer::StateCountdown);
    // A battle counts once it has a result, not when it starts.
    EXPECT_EQ(model->getBattleCount(), battles);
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
    // An HP no gauge holds is not applied: the report is dropped and counted.
    peer->sendEvent(kEventState, false, stateTable(3.0f, 999999));
    peer->run();
    peer->sendEvent(kEventState, false, stateTable(3.0f, 240));
    peer->run();
    ASSERT_TRUE(stepUntil([&] { return vs->getFighter(0)->getHP() == 240; }, 120));
    EXPECT_EQ(vs->getLink()->getDroppedReports(), 1);
}

TEST_F(BattleModeVSTest, AnOpponentWhoLeavesForfeitsAndThePlayerIsToldAndWinsOnce) {
    struct Case {
        const char* what;
        bool saysLeave;   // sends the leave event, else leaves the room without a word
        bool inCountdown; // before the fight begins
    } cases[] = {
        {"the leave event in the fight", true, false},
        {"leaving the room without a word", false, false},
        {"the leave event in the countdown", true, true},
    };
    for (const Case& c : cases) {
        const int wins = model->getWinCount(), battles = model->getBattleCount();
        BattleModeVS* vs = c.inCountdown ? startMatch() : startFight();
        ASSERT_NE(vs, nullptr) << c.what;
        if (c.saysLeave) {
            peer->sendEvent(kEventLeave, true, net::Table());
            peer->sendEvent(kEventPunch, false, stateTable(1, 500));
        }
        peer->setLastInput(NetworkLogic::INPUT_EXIT);
        peer->run();
        ASSERT_TRUE(stepUntil([&] { return vs->getNoticeLabel() != nullptr; }, 120)) << c.what;
        EXPECT_EQ(vs->getNoticeLabel()->getString(), LocalizedString("battle_vs_left")) << c.what;
        EXPECT_FALSE(vs->getFighter(1)->isPunching()) << c.what << ": what followed the leave was taken";
        EXPECT_EQ(vs->getState(), BattleLayer::StateMatchOver) << c.what;
        ASSERT_NE(vs->getResultLogo(), nullptr) << c.what;
        EXPECT_EQ(vs->getResultLogo()->getFrameName(), "battle_logo_win") << c.what;
        // Counted once, and the countdown running out does not restart the match.
        steps(60 * 3);
        EXPECT_EQ(vs->getState(), BattleLayer::StateMatchOver) << c.what;
        EXPECT_EQ(model->getWinCount(), wins + 1) << c.what;
        EXPECT_EQ(model->getBattleCount(), battles + 1) << c.what;
        EXPECT_TRUE(stepUntil([&] { return vs->getLink() == nullptr; }, 300)) << c.what;
        EXPECT_EQ(layerOf<BattleModeVS>(), vs) << c.what;
        peer.reset();
    }
}

TEST_F(BattleModeVSTest, TheEndingWordsReadOnOneLineOnAPanelInsideTheStage) {
    for (const char* language : {"en", "ja"}) {
        LocalizedText::setLanguage(language);
        LocalizedText::reset();
        BattleModeVS* vs = startFight();
        ASSERT_NE(vs, nullptr) << language;
        peer->setLastInput(NetworkLogic::INPUT_EXIT);
        peer->run();
        ASSERT_TRUE(stepUntil([&] { return vs->getNoticeLabel() != nullptr; }, 120)) << language;
        eng::LabelTTF* words = vs->getNoticeLabel();
        const eng::Rect panel = vs->getNoticePanel()->boundingBox();
        EXPECT_GE(panel.minX(), vs->getStageLeft()) << language;
        EXPECT_LE(panel.maxX(), vs->getStageLeft() + BattleLayer::kStageWidth) << language;
        for (const char* key : {"battle_vs_left", "battle_vs_lost"}) {
            words->setString(LocalizedString(key));
            EXPECT_EQ(words->getLayout().lines.size(), 1u) << language << " " << key;
            const eng::Rect box = words->boundingBox();
            EXPECT_GT(box.minY(), panel.minY()) << language << " " << key;
            EXPECT_LT(box.maxY(), panel.maxY()) << language << " " << key;
        }
        peer.reset();
    }
    LocalizedText::setLanguage("en");
    LocalizedText::reset();
}

TEST_F(BattleModeVSTest, ALinkThatFailsMidMatchEndsItWithNoResult) {
    const int wins = model->getWinCount(), battles = model->getBattleCount();
    BattleModeVS* vs = startFight();
    ASSERT_NE(vs, nullptr);
    vs->getFighter(1)->damage(100); // this game was ahead: it still gets no win
    steps(2);
    relay.stop();
    ASSERT_TRUE(stepUntil([&] { return vs->getNoticeLabel() != nullptr; }, 60 * 60 * 4)); // 3 s of silence
    EXPECT_EQ(vs->getNoticeLabel()->getString(), LocalizedString("battle_vs_lost"));
    EXPECT_EQ(vs->getState(), BattleLayer::StateMatchOver);
    EXPECT_EQ(vs->getResultLogo(), nullptr);
    EXPECT_EQ(vs->getLink(), nullptr);
    steps(120);
    EXPECT_EQ(model->getWinCount(), wins);
    EXPECT_EQ(model->getBattleCount(), battles);
    // The result buttons come: a rematch or a give-up from here.
    EXPECT_TRUE(vs->getResultLayer()->isVisible());
    EXPECT_FALSE(vs->getShareButton()->isVisible());
    EXPECT_FALSE(eng::InputBindings::shared().isBound(eng::BoundKey::A));
    vs->back();
    frame();
    ASSERT_TRUE(stepUntil([&] { return layerOf<BattleTitleLayer>() != nullptr; }, 120));
}

TEST_F(BattleModeVSTest, TheRoundEndsOnOneFinalStateOnBothGames) {
    // The peer's round ends first: this one ends on the peer's final HP and sends nothing back.
    BattleModeVS* vs = startFight();
    ASSERT_NE(vs, nullptr);
    peer->sendEvent(kEventRoundOver, true, roundOverTable(300, 120));
    peer->run();
    ASSERT_TRUE(stepUntil([&] { return vs->getState() == BattleLayer::StateRoundOver; }, 120));
    EXPECT_EQ(vs->getFighter(0)->getHP(), 300);
    EXPECT_EQ(vs->getFighter(1)->getHP(), 120);
    EXPECT_EQ(vs->getGauge(0)->getContentSize().width, 300 * BattleLayer::kGaugeWidth / BattleLayer::kHP);
    EXPECT_EQ(vs->getGauge(1)->getContentSize().width, 120 * BattleLayer::kGaugeWidth / BattleLayer::kHP);
    // A late report from the peer no longer moves the gauge.
    peer->sendEvent(kEventState, false, stateTable(2.0f, 10));
    peer->run();
    ASSERT_TRUE(stepUntil([&] { return vs->getResultLogo() != nullptr; }, 60 * 8));
    EXPECT_EQ(vs->getFighter(0)->getHP(), 300);
    EXPECT_EQ(vs->getResultLogo()->getFrameName(), "battle_logo_win");
    EXPECT_TRUE(peer->getRoundOverQueue().empty());
    peer.reset();

    // This round ends first (a knock-out here): the peer is told both final HP. A final state
    // player 2 sent before hearing of it does not change player 1's.
    vs = startFight();
    ASSERT_NE(vs, nullptr);
    vs->getFighter(1)->damage(BattleLayer::kHP);
    ASSERT_TRUE(stepUntil([&] { return vs->getState() == BattleLayer::StateRoundOver; }, 60));
    const int ours = vs->getFighter(0)->getHP();
    ASSERT_TRUE(stepUntil([&] { return !peer->getRoundOverQueue().empty(); }, 120));
    EXPECT_EQ(peer->getRoundOverQueue().front().hp[0], ours);
    EXPECT_EQ(peer->getRoundOverQueue().front().hp[1], 0);
    peer->sendEvent(kEventRoundOver, true, roundOverTable(0, 200));
    peer->run();
    ASSERT_TRUE(stepUntil([&] { return vs->getResultLogo() != nullptr; }, 60 * 8));
    EXPECT_EQ(vs->getFighter(0)->getHP(), ours);
    EXPECT_EQ(vs->getResultLogo()->getFrameName(), "battle_logo_win");
    peer.reset();

    // As player 2, both rounds ended apart: player 1's final state replaces this game's own,
    // gauges and logo alike.
    const int wins = model->getWinCount();
    vs = startFight(true);
    ASSERT_NE(vs, nullptr);
    ASSERT_EQ(vs->getLocalIndex(), 1);
    vs->getFighter(0)->damage(BattleLayer::kHP); // player 2 knocks fighter 1 out here
    ASSERT_TRUE(stepUntil([&] { return vs->getState() == BattleLayer::StateRoundOver; }, 60));
    peer->sendEvent(kEventRoundOver, true, roundOverTable(250, 0)); // fighter 2 went down there first
    peer->run();
    ASSERT_TRUE(stepUntil([&] { return vs->getFighter(0)->getHP() == 250; }, 120));
    EXPECT_EQ(vs->getGauge(0)->getContentSize().width, 250 * BattleLayer::kGaugeWidth / BattleLayer::kHP);
    EXPECT_EQ(vs->getGauge(1)->getContentSize().width, 0);
    ASSERT_TRUE(stepUntil([&] { return vs->getResultLogo() != nullptr; }, 60 * 8));
    EXPECT_EQ(vs->getResultLogo()->getFrameName(), "battle_logo_lose");
    EXPECT_EQ(model->getWinCount(), wins);
}

TEST_F(BattleModeVSTest, TheRightHandPlayersFighterIsOnTheFirstPlayersKeys) {
    BattleModeVS* vs = startMatch(true);
    ASSERT_NE(vs, nullptr);
    ASSERT_EQ(vs->getLocalIndex(), 1);
    auto& keys = eng::InputBindings::shared();
    ASSERT_TRUE(keys.isBound(eng::BoundKey::A));
    ASSERT_TRUE(keys.isBound(eng::BoundKey::B));
    EXPECT_EQ(keys.pointFor(eng::BoundKey::A), vs->getButtonCentre(BattleLayer::TagPunch2));
    EXPECT_EQ(keys.pointFor(eng::BoundKey::B), vs->getButtonCentre(BattleLayer::TagKick2));
    EXPECT_FALSE(keys.isBound(eng::BoundKey::P2A));
    EXPECT_FALSE(keys.isBound(eng::BoundKey::P2B));
}

TEST_F(BattleModeVSTest, APeersImpossibleReportsNeverReachTheWorld) {
    BattleModeVS* vs = startFight();
    ASSERT_NE(vs, nullptr);
    const float nan = std::nanf("");
    const float poison[] = {FLT_MAX, -FLT_MAX, 1e30f, -1e30f, nan, INFINITY, 1e6f};
    for (int i = 0; i < 60; ++i) {
        net::Table t = stateTable(1.0f, 400);
        t.set(1 + i % 6, net::Value(poison[i % 7]));
        peer->sendEvent(i % 2 ? kEventPunch : kEventState, false, t);
        if (i % 10 == 0) peer->sendEvent(kEventState, false, stateTable(1.0f, 1 << 30));
        if (i % 5 == 0) { // a hit "landing" far from the fighter would lower the HP with it
            net::Table h = stateTable(1.0f, 300);
            h.set(8 + i % 2, net::Value(poison[i % 7]));
            h.set(9 - i % 2, net::Value(0.0f));
            peer->sendEvent(kEventState, false, h);
        }
        peer->run();
        step();
    }
    steps(30);
    EXPECT_GE(vs->getLink()->getDroppedReports(), 72);
    EXPECT_EQ(vs->getState(), BattleLayer::StateFight);
    EXPECT_EQ(vs->getFighter(0)->getHP(), BattleLayer::kHP);
    const FighterB2Limits arena = vs->reportLimits();
    for (b2Body* b = vs->getWorld()->GetBodyList(); b; b = b->GetNext()) {
        const b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(b->GetAngle()));
        EXPECT_LT(std::fabs(p.x - vs->getStageLeftMeters()), arena.width + arena.margin);
        EXPECT_LT(v.Length(), arena.maxSpeed);
    }
    // What this game reports stays what a fighter can do: the peer takes every one.
    FighterB2Data last;
    EXPECT_GT(drainPeerStates(&last), 0u);
    EXPECT_EQ(peer->getDroppedReports(), 0);
}

TEST_F(BattleModeVSTest, APeerThatNeverAnswersIsLeftForAnotherRoom) {
    open(BattleModeVS::scene());
    BattleModeVS* vs = layerOf<BattleModeVS>();
    ASSERT_TRUE(stepUntil([&] { return vs->getLink()->getState() == STATE_JOINED; }));
    const std::string first = vs->getLink()->getRoomName();
    silent = std::make_unique<SilentPeer>();
    silent->start(relay.port());
    ASSERT_TRUE(stepUntil([&] { return vs->getLink() && vs->getLink()->isRoomFull(); }));
    // Five seconds of the game's clock in the full room, then a room of its own again.
    steps(int(60 * BattleModeVS::kHandshakeSeconds) - 30);
    ASSERT_NE(vs->getLink(), nullptr);
    EXPECT_EQ(vs->getLink()->getRoomName(), first);
    ASSERT_TRUE(stepUntil(
        [&] {
            return vs->getLink() && vs->getLink()->getState() == STATE_JOINED && vs->getLink()->getRoomName() != first;
        },
        120));
    EXPECT_NE(vs->getWaitGame(), nullptr);
    // and a real opponent meets it there
    peer = std::make_unique<NetworkLogicPvP>("Rival");
    ASSERT_TRUE(stepUntil([&] { return vs->getWaitGame() == nullptr; }));
    EXPECT_EQ(vs->getNameLabel(1)->getString(), "Rival");
}

// A relay that turns the player away (here: this address already holds the one connection it
// may) is heard at once and said as such, not taken for an unreachable service or waited on
// until the link times out.
TEST_F(BattleModeVSTest, ARelayThatTurnsThePlayerAwayIsSaidToBeBusy) {
    LoopbackRelay strict(1);
    ASSERT_TRUE(strict.ok()) << strict.error();
    NetworkLogic::setRelayAddress("127.0.0.1", strict.port());
    silent = std::make_unique<SilentPeer>();
    silent->start(strict.port());
    ASSERT_TRUE(stepUntil([&] { return silent->client.isInRoom(); }));
    const auto asked = std::chrono::steady_clock::now();
    open(BattleModeVS::scene());
    BattleModeVS* vs = layerOf<BattleModeVS>();
    ASSERT_TRUE(stepUntil([&] { return vs->getLink() == nullptr; }, 60 * 60 * 4));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_EQ(vs->getWaitGame()->getStatusLabel()->getString(), LocalizedString("battle_vs_busy"));
}

TEST_F(BattleModeVSTest, AnUnreachableServiceIsTriedAgainUntilItAnswers) {
    relay.stop();
    open(BattleModeVS::scene());
    BattleModeVS* vs = layerOf<BattleModeVS>();
    ASSERT_TRUE(stepUntil([&] { return vs->getLink() == nullptr; }, 60 * 60 * 4));
    EXPECT_EQ(vs->getWaitGame()->getStatusLabel()->getString(), LocalizedString("battle_vs_failed"));
    // The next try comes half a second later, and fails again.
    steps(int(60 * BattleModeVS::kRetryFirst) + 2);
    ASSERT_NE(vs->getLink(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return vs->getLink() == nullptr; }, 60 * 60 * 4));
    // The service is back (here: at another address): the try after a second finds it.
    LoopbackRelay back;
    ASSERT_TRUE(back.ok());
    NetworkLogic::setRelayAddress("127.0.0.1", back.port());
    steps(int(60 * BattleModeVS::kRetryFirst) + 2);
    EXPECT_EQ(vs->getLink(), nullptr) << "the pause did not grow";
    ASSERT_TRUE(stepUntil([&] { return vs->getLink() && vs->getLink()->getState() == STATE_JOINED; }, 120));
    EXPECT_EQ(vs->getWaitGame()->getStatusLabel()->getString(), LocalizedString("battle_vs_wait"));
    vs->back();
    ASSERT_TRUE(stepUntil([&] { return layerOf<BattleTitleLayer>() != nullptr; }, 300));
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

// The nodes of the arena with `tag`.
std::vector<eng::Node*> tagged(BattleLayer* b, int tag) {
    std::vector<eng::Node*> out;
    for (eng::Node* n : b->getChildren())
        if (n->getTag() == tag) out.push_back(n);
    return out;
}

TEST_F(BattleModeVSTest, AHitThePeerReportsOnOurFighterShowsWhereItLanded) {
    BattleModeVS* vs = startFight();
    ASSERT_NE(vs, nullptr);
    const float ppm = vs->getPixelsPerMeter();
    b2Body* torso = vs->getFighter(0)->getB2Body();
    const float x = vs->getFighter(1)->getB2Body()->GetPosition().x - vs->getStageLeftMeters();
    struct Case {
        const char* what;
        bool sendsPoint; // a game that does not know the hit point sends only the first seven keys
        int hp;
        b2Vec2 offset; // in the torso's frame
    } cases[] = {
        {"a report with the hit's point", true, 460, b2Vec2(0.6f, -0.3f)},
        {"a report without it", false, 430, b2Vec2(0, 0)},
    };
    int hp = BattleLayer::kHP;
    for (const Case& c : cases) {
        steps(40); // the last hit's effects are gone
        ASSERT_TRUE(tagged(vs, BattleLayer::kHitSparkTag).empty()) << c.what;
        net::Table t = stateTable(x, c.hp);
        if (c.sendsPoint) {
            t.set(8, net::Value(c.offset.x));
            t.set(9, net::Value(c.offset.y));
        }
        peer->sendEvent(kEventState, false, t);
        peer->run();
        ASSERT_TRUE(stepUntil([&] { return vs->getFighter(0)->getHP() == c.hp; }, 120)) << c.what;
        step(); // the shake's first move
        const std::vector<eng::Node*> sparks = tagged(vs, BattleLayer::kHitSparkTag);
        ASSERT_EQ(sparks.size(), 1u) << c.what;
        const b2Vec2 at = torso->GetWorldPoint(c.offset);
        EXPECT_NEAR(sparks[0]->getPosition().x, at.x * ppm, 4) << c.what;
        EXPECT_NEAR(sparks[0]->getPosition().y, at.y * ppm, 4) << c.what;
        const std::vector<eng::Node*> numbers = tagged(vs, BattleLayer::kHitNumberTag);
        ASSERT_EQ(numbers.size(), 1u) << c.what;
        auto* label = dynamic_cast<eng::LabelTTF*>(numbers[0]->getChildren().back());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), std::to_string(hp - c.hp)) << c.what;
        EXPECT_NE(vs->getGaugeBack(0)->getPosition(), vs->getGaugeHome(0)) << c.what << ": our gauge shakes";
        EXPECT_EQ(vs->getGaugeBack(1)->getPosition(), vs->getGaugeHome(1)) << c.what;
        // The same HP again is no new hit.
        peer->sendEvent(kEventState, false, t);
        peer->run();
        steps(3);
        EXPECT_EQ(tagged(vs, BattleLayer::kHitNumberTag).size(), 1u) << c.what;
        hp = c.hp;
    }

    // A hit here on the peer's fighter goes out in its torso's frame, with this report and the
    // ones after it, so that a lost report does not lose it.
    b2Body* theirs = vs->getFighter(1)->getB2Body();
    const b2Vec2 hitAt = theirs->GetWorldPoint(b2Vec2(-0.5f, 0.2f));
    vs->showHit(1, {hitAt.x, hitAt.y, 12});
    steps(2);
    drainPeerStates();
    steps(2);
    FighterB2Data last;
    ASSERT_GT(drainPeerStates(&last), 0u);
    ASSERT_TRUE(last.hasHit);
    EXPECT_NEAR(last.hitX, -0.5f, 0.01f);
    EXPECT_NEAR(last.hitY, 0.2f, 0.01f);
}

TEST_F(BattleModeVSTest, TheShareTextIsTheOutcomeAsTheRightHandPlayerSawIt) {
    struct Case {
        bool leftDown, rightDown; // knocked out this round
        const char* text;
    } cases[] = {
        {true, false, "battle_tw_text"},
        {false, true, "battle_tw_text_lose"},
        {true, true, "battle_tw_text_draw"},
    };
    for (const Case& c : cases) {
        BattleModeVS* vs = startFight(true);
        ASSERT_NE(vs, nullptr) << c.text;
        ASSERT_EQ(vs->getLocalIndex(), 1);
        if (c.leftDown) vs->getFighter(0)->damage(BattleLayer::kHP);
        if (c.rightDown) vs->getFighter(1)->damage(BattleLayer::kHP);
        ASSERT_TRUE(stepUntil([&] { return vs->getResultLogo() != nullptr; }, 60 * 8)) << c.text;
        EXPECT_EQ(vs->shareText(), LocalizedString(c.text));
        peer.reset();
    }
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
    ASSERT_TRUE(
        stepUntil([&] { return vs->getLink() == nullptr; }, 60 * 60 * 4)); // the kit gives up after 3 s of real time
    EXPECT_EQ(vs->getWaitGame()->getStatusLabel()->getString(), LocalizedString("battle_vs_failed"));
    EXPECT_EQ(layerOf<BattleModeVS>(), vs);
    vs->back();
    frame();
    ASSERT_TRUE(stepUntil([&] { return layerOf<BattleTitleLayer>() != nullptr; }, 120));
}

} // namespace
