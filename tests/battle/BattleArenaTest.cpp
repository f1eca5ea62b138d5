// Tests for the battle arena's round and match flow, the two local modes and the battle title, on the virtual clock.
#include "game/NormalScreens.h"

#include "base/Log.h"
#include "battle/BattleFighter0.h"
#include "battle/BattleModeMulti.h"
#include "battle/BattleModeSingle.h"
#include "battle/BattleTitleLayer.h"
#include "common/LocalizedText.h"
#include "core/TouchDispatcher.h"
#include "level/LevelSprite.h"
#include "model/GameModel.h"
#include "platform/InputBindings.h"
#include "scene/LabelAtlas.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/TransitionScene.h"
#include "ui/InputLayer.h"
#include "ui/PopupMiniLayer.h"
#include "ui/QSControlButton.h"
#include "ui/TapSprite.h"
#include "widgets/EditBox.h"
#include "widgets/Menu.h"
#include "widgets/MenuItem.h"

#include <box2d/box2d.h>

#include <cmath>
#include <fstream>

namespace {

// Plays whole matches in the real arena, frame by frame. A test opens a mode's scene, steps until
// the arena reaches a state, forces what it needs by dealing damage or by moving the physics
// bodies directly, and then checks scores, nodes, sounds and calls to the host. Waits have a limit
// in simulated seconds and report failure by returning false or null, so callers must check the
// result before going on. The fixture holds the shared stepping helpers, and free functions
// between the tests serve single groups of them.
class BattleArenaTest : public NormalScreenTest {
protected:
    template <class T> T* openMode() {
        open(T::scene());
        return layerOf<T>();
    }

public:
    // Runs until the arena is in `state` (the fight by default); false after 40 seconds.
    static bool untilFight(BattleLayer* b, int state = BattleLayer::StateFight) { return until(b, state); }
    // Public, like untilFight(), because the free function sharedAfter() calls both from outside
    // the fixture.
    std::vector<std::string> shares() { return host.callsOf("ShareWithImage"); }

protected:
    // Runs until the arena is in `state`; false after `limit` seconds.
    static bool until(BattleLayer* b, int state, double limit = 40) {
        return runUntil([b, state] { return b->getState() == state; }, limit);
    }
    // Knocks fighter `loser` out as soon as the round is on, and lets the arena see it.
    static void knockOut(BattleLayer* b, int loser) {
        // A failed ASSERT leaves this helper but not the test that called it. Waiting for the
        // fight here lets a test call knockOut() again straight away: the second call sits out the
        // end of the round and the next countdown.
        ASSERT_TRUE(until(b, BattleLayer::StateFight));
        b->getFighter(loser)->damage(BattleLayer::kHP);
        // The damage alone does not end the round; the arena notices the empty hit points when it
        // next steps.
        frame();
        ASSERT_EQ(b->getState(), BattleLayer::StateRoundOver);
    }
    // The top layer of the running scene, once any transition is over.
    template <class T> T* settledOn(double limit = 3) {
        T* found = nullptr;
        runUntil(
            [&found] {
                // While a transition runs, it is itself the running scene, so the search waits for
                // it to end.
                if (dynamic_cast<eng::TransitionScene*>(running())) return false;
                return (found = layerOf<T>()) != nullptr;
            },
            limit);
        // Still null when the limit ran out, since the wait ends as soon as a layer is found.
        return found;
    }
    // Plays ten seconds of a computer match with taps on fighter 1's punch button every third
    // of a second; returns where both torsos were on every frame, and the hit points.
    static std::vector<float> playScripted(unsigned seed) {
        // An empty screen first, so that whatever ran before draws no more random numbers.
        eng::Director::shared().replaceScene(eng::Scene::create());
        runFrames(2);
        // Seeded after the empty screen has taken over and right before the arena is built, so the
        // numbers drawn while building it belong to the sequence too.
        GameUtility::setSeed(seed);
        eng::Director::shared().replaceScene(BattleModeSingle::scene());
        runFrames(1);
        BattleModeSingle* b = nullptr;
        for (eng::Node* n : eng::Director::shared().getRunningScene()->getChildren())
            if (auto* s = dynamic_cast<BattleModeSingle*>(n)) b = s;
        std::vector<float> trace;
        // An empty trace tells the caller that no arena was found.
        if (!b) return trace;
        const eng::Vec2 punch = b->getButtonCentre(BattleLayer::TagPunch1);
        // 720 frames with eight values each, so a full trace holds 5760 floats.
        for (int i = 0; i < 60 * 12; ++i) {
            // Presses on frames 0, 20, 40 and so on, and releases two frames later.
            if (i % 20 == 0) down(0, punch.x, punch.y);
            if (i % 20 == 2) up(0, punch.x, punch.y);
            frame();
            // Each frame adds x, y, angle and hit points of fighter 0, then the same four of
            // fighter 1. Readers of the trace count on this order: seen from the end, -8 is
            // fighter 0's x, -5 its hit points and -1 fighter 1's hit points.
            for (int f = 0; f < 2; ++f) {
                const b2Body* t = b->getFighter(f)->getB2Body();
                trace.push_back(t->GetPosition().x);
                trace.push_back(t->GetPosition().y);
                trace.push_back(t->GetAngle());
                trace.push_back(float(b->getFighter(f)->getHP()));
            }
        }
        return trace;
    }
};

TEST_F(BattleArenaTest, DrawsCountForBothAndTheLastRoundDecidesTheLogo) {
    BattleModeMulti* b = openMode<BattleModeMulti>();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->getButtonLayer(0)->isVisible() && b->getButtonLayer(1)->isVisible());
    knockOut(b, 1); // fighter 1 takes the first round
    EXPECT_EQ(b->getLastOutcome(), BattleLayer::OutcomeFighter1);
    EXPECT_EQ(b->getTimeStep(), BattleLayer::kSlowStep);
    knockOut(b, 0); // fighter 2 the second: 1-1
    EXPECT_EQ(b->getWins(0), 1);
    EXPECT_EQ(b->getWins(1), 1);
    // The third round runs out with nobody hurt: a draw, a win for each, and the match is over.
    ASSERT_TRUE(until(b, BattleLayer::StateFight));
    EXPECT_EQ(b->getTimeLeft(), 30);
    // One second more than the 30 the round lasts.
    ASSERT_TRUE(until(b, BattleLayer::StateRoundOver, 31));
    EXPECT_EQ(b->getTimeLeft(), 0);
    EXPECT_EQ(b->getLastOutcome(), BattleLayer::OutcomeDraw);
    // The draw adds one win to both, so 1-1 becomes 2-2 and the match ends with neither ahead; the
    // logo therefore has to follow the last round.
    EXPECT_EQ(b->getWins(0), 2);
    EXPECT_EQ(b->getWins(1), 2);
    EXPECT_EQ(b->getRoundCount(), 3);
    ASSERT_TRUE(until(b, BattleLayer::StateMatchOver, 6));
    ASSERT_NE(b->getResultLogo(), nullptr);
    EXPECT_EQ(b->getResultLogo()->getFrameName(), "battle_logo_draw");
    EXPECT_TRUE(b->getShareButton()->isVisible());
    EXPECT_FALSE(b->getHeadUpLayer()->isVisible());
    runFor(4);
    // Two marks for each fighter, all lit at 2-2.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(b->getWinMark(i)->isVisible()) << "mark " << i;
    EXPECT_TRUE(b->getResultLayer()->isVisible());
    EXPECT_EQ(b->getResultLayer()->getPosition(), eng::Vec2(0, 0));
}

// Every fighter laid down on the open floor (turned about its ballast, put just clear of the floor)
// stands up again within a second and a half of fixed steps, and stays up.
TEST_F(BattleArenaTest, AFighterLaidDownStandsUpWithinASecondAndAHalf) {
    // The fighters face each other, so the same turn means opposite falls: +90 lays fighter 1 on
    // its back, while fighter 2 needs -90 for that. `fighter` counts from 0, the texts from 1.
    struct Case {
        int fighter;
        float degrees; // counter-clockwise on screen
        const char* how;
    } cases[] = {
        {0, 90, "fighter 1 on its back"},  {0, -90, "fighter 1 on its face"}, {1, -90, "fighter 2 on its back"},
        {1, 100, "fighter 2 on its face"}, {0, 170, "fighter 1 on its head"}, {1, -60, "fighter 2 on its side"},
    };
    for (const Case& c : cases) {
        // A fresh arena for each case, so no fall starts from the pose the last one ended in.
        BattleModeMulti* b = openMode<BattleModeMulti>();
        ASSERT_TRUE(until(b, BattleLayer::StateFight)) << c.how;
        const std::string prefix = c.fighter ? "fighter1_" : "fighter0_";
        std::vector<b2Body*> parts;
        for (b2Body* body = b->getWorld()->GetBodyList(); body; body = body->GetNext()) {
            // Bodies without a level sprite give null here and are passed over.
            LevelSprite* s = LevelSprite::fromBody(body);
            if (s && s->getUniqueName().rfind(prefix, 0) == 0) parts.push_back(body);
        }
        ASSERT_EQ(parts.size(), 5u);
        const b2Vec2 pivot = b->getFighter(c.fighter)->getWeightBody()->GetPosition();
        const b2Rot turn(c.degrees * 3.14159265f / 180);
        for (b2Body* body : parts) {
            // Turns the fighter as one rigid piece: positions go round the pivot and each body's
            // own angle grows by the same amount, so the parts keep their places relative to one
            // another and the joints are not pulled apart. At 90 degrees a part 1 m above the
            // ballast ends 1 m to its left.
            body->SetTransform(pivot + b2Mul(turn, body->GetPosition() - pivot), body->GetAngle() + turn.GetAngle());
            // At rest, so that getting up owes nothing to speed left over from the fight.
            body->SetLinearVelocity(b2Vec2_zero);
            body->SetAngularVelocity(0);
        }
        // Then down onto the floor: whatever of it meets the stage just clear of it.
        float lowest = 1e9f;
        for (b2Body* body : parts)
            for (b2Fixture* fx = body->GetFixtureList(); fx; fx = fx->GetNext()) {
                // Shapes whose mask leaves out category bit 1 do not count: they pass through the
                // floor, and one hanging lower would leave the fighter too high.
                if (!(fx->GetFilterData().maskBits & 1)) continue;
                b2AABB box;
                fx->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
                lowest = std::min(lowest, box.lowerBound.y);
            }
        // The top of the stage, converted from pixels to the metres the physics world uses.
        const float floor = float(GameBaseModel::getGameHeight() - BattleLayer::kStageHeight) / b->getPixelsPerMeter();
        // Three metres back from the rival, so it lies on the open floor.
        const b2Vec2 shift(c.fighter ? 3.0f : -3.0f, floor + 0.05f - lowest);
        for (b2Body* body : parts) body->SetTransform(body->GetPosition() + shift, body->GetAngle());
        BattleFighter0* f = b->getFighter(c.fighter);
        // Makes sure the fighter really is down before timing it. The smallest turn, 60 degrees,
        // is 1.047 rad and just passes.
        ASSERT_GT(std::fabs(f->lean()), 1.0f) << c.how;
        int frames = 0;
        // 90 frames are a second and a half at 60 frames per second.
        while (frames < 90 && std::fabs(f->lean()) > BattleFighter0::kUprightAngle) {
            frame();
            ++frames;
        }
        EXPECT_LT(frames, 90) << c.how << ": still leaning " << f->lean() << " rad";
        // Another second catches a fighter that merely swung through the upright position.
        runFor(1);
        EXPECT_LT(std::fabs(f->lean()), BattleFighter0::kUprightAngle) << c.how << " fell again";
        EXPECT_TRUE(f->isLanding()) << c.how;
        EXPECT_EQ(b->getState(), BattleLayer::StateFight);
    }
}

// A key pressed and let go within the frame, as the host hands it on.
void pressKey(eng::BoundKey key) {
    eng::InputBindings::shared().deliver(key, true);
    eng::InputBindings::shared().deliver(key, false);
}

TEST_F(BattleArenaTest, KeysAttackAsTheyGoDownAndOnlyWhileARoundIsFought) {
    BattleModeMulti* b = openMode<BattleModeMulti>();
    ASSERT_TRUE(until(b, BattleLayer::StateCountdown));
    pressKey(eng::BoundKey::A);
    EXPECT_FALSE(b->getFighter(0)->isPunching()) << "no attack before the fight";
    ASSERT_TRUE(until(b, BattleLayer::StateFight));
    // Each key fires its own fighter's attack at once, with no release and no touch.
    struct Case {
        eng::BoundKey key;
        int fighter;
        bool kick;
    } cases[] = {{eng::BoundKey::A, 0, false},
                 {eng::BoundKey::B, 0, true},
                 {eng::BoundKey::P2A, 1, false},
                 {eng::BoundKey::P2B, 1, true}};
    for (const Case& c : cases) {
        BattleFighter0* f = b->getFighter(c.fighter);
        // Both codes are cleared so that whatever is read after the key press was set by that key,
        // and the rival's code can be shown to stay empty.
        f->clearEventCode();
        b->getFighter(1 - c.fighter)->clearEventCode();
        pressKey(c.key);
        EXPECT_EQ(f->getEventCode(), c.kick ? BattleFighter0::kEventKick : BattleFighter0::kEventPunch);
        EXPECT_EQ(c.kick ? f->isKicking() : f->isPunching(), true);
        EXPECT_EQ(b->getFighter(1 - c.fighter)->getEventCode(), BattleFighter0::kEventNone);
        // Its button shows pressed while the attack runs.
        const int tag = c.fighter ? (c.kick ? BattleLayer::TagKick2 : BattleLayer::TagPunch2)
                                  : (c.kick ? BattleLayer::TagKick1 : BattleLayer::TagPunch1);
        auto* item = dynamic_cast<eng::MenuItem*>(b->getButtonMenu(c.fighter)->getChildByTag(tag));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isSelected());
        // The pressed look is brief and ends by itself, although the key was released long before.
        runFor(0.2);
        EXPECT_FALSE(item->isSelected());
    }
    // Keys reach the fighters through their own actions, so no touch is open under the id reserved
    // for this key.
    EXPECT_EQ(eng::TouchDispatcher::shared().activeTouch(eng::InputBindings::touchIdFor(eng::BoundKey::A)), nullptr);

    // Against the computer only fighter 1 has keys.
    BattleModeSingle* single = openMode<BattleModeSingle>();
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(eng::InputBindings::shared().hasAction(eng::BoundKey::A));
    EXPECT_FALSE(eng::InputBindings::shared().hasAction(eng::BoundKey::P2A));
}

TEST_F(BattleArenaTest, KeysOnTheResultPressNothing) {
    BattleModeMulti* b = openMode<BattleModeMulti>();
    // One win is enough, so the first knock-out ends the match.
    b->setWinsNeeded(1);
    knockOut(b, 1);
    ASSERT_TRUE(until(b, BattleLayer::StateMatchOver, 6));
    runFor(2); // the rematch and share buttons are up
    for (eng::BoundKey key : {eng::BoundKey::A, eng::BoundKey::B, eng::BoundKey::P2A, eng::BoundKey::P2B}) {
        pressKey(key);
        runFor(0.2);
    }
    EXPECT_TRUE(host.callsOf("ShareWithImage").empty());
    // A rematch would have put a new arena on screen, so finding the same object shows that none
    // was started.
    EXPECT_EQ(layerOf<BattleModeMulti>(), b) << "no rematch either";
    EXPECT_EQ(b->getFighter(0)->getEventCode(), BattleFighter0::kEventNone);
    // The rematch's new arena has its keys again once the old one has gone.
    b->buttonRematch(nullptr);
    // Gives the scene change time to begin; without it settledOn() could return the old arena,
    // which is still running at that moment.
    runFor(0.1);
    ASSERT_NE(settledOn<BattleModeMulti>(), nullptr);
    EXPECT_TRUE(eng::InputBindings::shared().hasAction(eng::BoundKey::A));
    EXPECT_TRUE(eng::InputBindings::shared().hasAction(eng::BoundKey::P2B));
}

// The nodes of the arena with `tag`.
std::vector<eng::Node*> tagged(BattleLayer* b, int tag) {
    std::vector<eng::Node*> out;
    for (eng::Node* n : b->getChildren())
        if (n->getTag() == tag) out.push_back(n);
    return out;
}

TEST_F(BattleArenaTest, AHitShowsASparkSizedByItsDamageItsNumberAndAShortGaugeShake) {
    BattleModeMulti* b = openMode<BattleModeMulti>();
    ASSERT_TRUE(until(b, BattleLayer::StateFight));
    const float ppm = b->getPixelsPerMeter();
    // The values are x and y in metres and the damage. The first hit is light, the second heavy.
    b->showHit(1, {10, 8, 3});
    b->showHit(1, {20, 8, 60});
    frame();
    std::vector<eng::Node*> sparks = tagged(b, BattleLayer::kHitSparkTag);
    ASSERT_EQ(sparks.size(), 2u);
    // Metres times pixels per metre gives the place on screen.
    EXPECT_EQ(sparks[0]->getPosition(), eng::Vec2(10 * ppm, 8 * ppm));
    // Damage 60 must give a spark more than twice the size of the one for damage 3.
    EXPECT_LT(sparks[0]->getScale() * 2, sparks[1]->getScale()) << "a hard blow makes a far bigger spark";
    std::vector<eng::Node*> numbers = tagged(b, BattleLayer::kHitNumberTag);
    ASSERT_EQ(numbers.size(), 2u);
    // The digits are expected in the last child of the number's node.
    auto* label = dynamic_cast<eng::LabelTTF*>(numbers[1]->getChildren().back());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "60");
    const float startY = numbers[1]->getPosition().y;
    EXPECT_NE(b->getGaugeBack(1)->getPosition(), b->getGaugeHome(1)) << "the hit fighter's gauge shakes";
    EXPECT_EQ(b->getGaugeBack(0)->getPosition(), b->getGaugeHome(0));
    // After 0.4 s the sparks are gone and the gauge is at rest, but the numbers are still rising;
    // they need the next 0.4 s to disappear, which is why numbers[1] can still be read here.
    runFor(0.4);
    EXPECT_EQ(b->getGaugeBack(1)->getPosition(), b->getGaugeHome(1)) << "and comes back to rest";
    EXPECT_TRUE(tagged(b, BattleLayer::kHitSparkTag).empty());
    EXPECT_GT(numbers[1]->getPosition().y, startY + 10) << "the number rises";
    runFor(0.4);
    EXPECT_TRUE(tagged(b, BattleLayer::kHitNumberTag).empty());

    // In play, every hit the physics lands shows where it landed.
    const BattleFighter0* target = b->getFighter(1);
    int shown = 0, hits = 0;
    // Stops at the third hit, or after 600 frames if the punches do not land.
    for (int i = 0; i < 60 * 10 && hits < 3; ++i) {
        if (i % 20 == 0) b->getFighter(0)->punch();
        const int hp = target->getHP();
        frame();
        // A drop in hit points is the sign of a hit, so frames without one are skipped.
        if (target->getHP() == hp) continue;
        ++hits;
        for (eng::Node* spark : tagged(b, BattleLayer::kHitSparkTag)) {
            const eng::Vec2 torso = target->getBodySprite()->getPosition();
            if (std::fabs(spark->getPosition().x - torso.x) < 120 && std::fabs(spark->getPosition().y - torso.y) < 160)
                ++shown;
        }
    }
    EXPECT_EQ(hits, 3) << "steady punches land";
    // At least, not exactly: a spark left from an earlier hit may still be near the torso and be
    // counted again.
    EXPECT_GE(shown, hits);
}

// Ends a one-round match by knocking out `loser`, or as a draw when it is -1, and returns what
// the share button hands the host.
template <class Mode> std::string sharedAfter(BattleArenaTest& t, Mode* b, int loser) {
    // Failures come back as text because ASSERT cannot be used in a function that returns a value;
    // the caller's search for the expected words then fails and prints that text.
    b->setWinsNeeded(1);
    if (!BattleArenaTest::untilFight(b)) return "no fight";
    if (loser >= 0) b->getFighter(loser)->damage(BattleLayer::kHP);
    else b->result(); // both untouched: a draw
    if (!BattleArenaTest::untilFight(b, BattleLayer::StateMatchOver)) return "no result";
    // The host's list of calls keeps growing, so the new share is recognised by the count rising
    // by exactly one.
    const size_t before = t.shares().size();
    b->buttonShare(nullptr);
    const std::vector<std::string> calls = t.shares();
    return calls.size() == before + 1 ? calls.back() : "shared " + std::to_string(calls.size() - before) + " times";
}

TEST_F(BattleArenaTest, TheSharedTextSaysHowTheMatchEnded) {
    // `loser` is the fighter knocked out, or -1 for a draw. With two players the text names the
    // winner: loser 0 gives the second player's name, loser 1 gives "Player".
    struct Case {
        bool twoPlayers;
        int loser;
        std::string text;
    } cases[] = {
        {false, 1, LocalizedString("battle_tw_text")},
        {false, 0, LocalizedString("battle_tw_text_lose")},
        {false, -1, LocalizedString("battle_tw_text_draw")},
        {true, 0,
         LocalizedText::fill(LocalizedString("battle_tw_text_2p"), {{"s", LocalizedString("battle_2p_name")}})},
        {true, 1, LocalizedText::fill(LocalizedString("battle_tw_text_2p"), {{"s", "Player"}})},
        {true, -1, LocalizedString("battle_tw_text_draw")},
    };
    for (const Case& c : cases) {
        const std::string shared = c.twoPlayers ? sharedAfter(*this, openMode<BattleModeMulti>(), c.loser)
                                                : sharedAfter(*this, openMode<BattleModeSingle>(), c.loser);
        EXPECT_NE(shared.find(c.text), std::string::npos) << shared;
        // The winning text is allowed just for a win against the computer; the other five results
        // must not contain it.
        if (c.loser != 1 || c.twoPlayers) {
            EXPECT_EQ(shared.find(LocalizedString("battle_tw_text")), std::string::npos) << "says I won: " << shared;
        }
    }
}

// Relative luminance contrast of two colours (1 to 21).
double contrast(eng::Color3B a, eng::Color3B b) {
    auto lum = [](eng::Color3B c) {
        // Undoes the sRGB curve, since luminance is a weighted sum of linear light and not of the
        // stored 0 to 255 values.
        auto lin = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
    };
    const double la = lum(a), lb = lum(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(BattleArenaTest, NamesReadClearlyOnTheBandThatHoldsThem) {
    BattleModeSingle* b = openMode<BattleModeSingle>();
    ASSERT_NE(b, nullptr);
    eng::LayerColor* band = nullptr;
    // The band has no accessor, so it is found as the colour layer that is as wide as the stage.
    for (eng::Node* n : b->getHeadUpLayer()->getChildren())
        if (auto* c = dynamic_cast<eng::LayerColor*>(n); c && c->getContentSize().width == BattleLayer::kStageWidth)
            band = c;
    ASSERT_NE(band, nullptr);
    const eng::Color3B back(BattleLayer::kNameBand.r, BattleLayer::kNameBand.g, BattleLayer::kNameBand.b);
    for (int i = 0; i < 2; ++i) {
        eng::LabelTTF* name = b->getNameLabel(i);
        // 4.5 is the minimum contrast the WCAG guidelines ask of normal text at level AA.
        EXPECT_GE(contrast(name->getColor(), back), 4.5) << "name " << i;
        const eng::Rect ink = name->worldBoundingBox(), under = band->worldBoundingBox();
        // Two opposite corners inside the band mean the whole rectangle is inside.
        EXPECT_TRUE(under.containsPoint(eng::Vec2(ink.minX(), ink.minY())) &&
                    under.containsPoint(eng::Vec2(ink.maxX(), ink.maxY())))
            << "name " << i << " runs off its band";
    }
}

TEST_F(BattleArenaTest, TheWinCountSaysWinOrWins) {
    struct Case {
        const char* lang;
        int wins;
        const char* text;
    } cases[] = {{"en", 0, "0 online wins"},
                 {"en", 1, "1 online win"},
                 {"ja", 1, "オンライン 1勝"},
                 {"en", 2, "2 online wins"},
                 {"ja", 2, "オンライン 2勝"}}; // the count only goes up
    for (const Case& c : cases) {
        // Reset first, so the texts of the case before do not mix with the language chosen next.
        LocalizedText::reset();
        LocalizedText::setLanguage(c.lang);
        GameModel* model = GameModel::sharedInstance();
        while (model->getWinCount() < c.wins) model->incWinCount();
        // The title is opened after the language and the count are set, so its label is built from
        // both.
        BattleTitleLayer* title = openMode<BattleTitleLayer>();
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(model->getWinCount(), c.wins);
        EXPECT_EQ(title->getWinLabel()->getString(), c.text);
    }
    // Does not leave the last case's Japanese selected.
    LocalizedText::reset();
}

TEST_F(BattleArenaTest, AKnockOutAsTheTimerRunsOutEndsTheRoundOnce) {
    BattleModeMulti* b = openMode<BattleModeMulti>();
    ASSERT_TRUE(until(b, BattleLayer::StateFight));
    // Stops with one second on the clock, so a single further tick brings it to zero.
    ASSERT_TRUE(runUntil([b] { return b->getTimeLeft() == 1; }, 31));
    b->getFighter(1)->damage(BattleLayer::kHP);
    frame();
    ASSERT_EQ(b->getState(), BattleLayer::StateRoundOver);
    // The timer's last tick in that same frame finds the round already over.
    b->count_up(1);
    // The tick still counts down from 1 to 0, but reaching zero must not judge the round a second
    // time, so rounds and wins stay as the knock-out left them.
    EXPECT_EQ(b->getTimeLeft(), 0);
    EXPECT_EQ(b->getRoundCount(), 1);
    EXPECT_EQ(b->getWins(0), 1);
    EXPECT_EQ(b->getWins(1), 0);
    // A second result might also arrive late, so the round count is read again after two seconds.
    runFor(2);
    EXPECT_EQ(b->getRoundCount(), 1);
}

TEST_F(BattleArenaTest, WinMarkAtThreeSecondsCaptureAtFourResultAtFive) {
    BattleModeSingle* b = openMode<BattleModeSingle>();
    ASSERT_NE(b, nullptr);
    b->setWinsNeeded(1);
    knockOut(b, 1);
    eng::Sprite* mark = b->getWinMark(0);
    EXPECT_FALSE(mark->isVisible());
    // 2.95 s and then another 0.1 s bracket the three-second mark: the win mark must be hidden
    // before it and visible after it.
    runFor(2.95);
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(b->getState(), BattleLayer::StateRoundOver);
    runFor(0.1);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_GT(mark->getScale(), 5); // growing down from 10
    EXPECT_EQ(b->getState(), BattleLayer::StateAfterSlow);
    // The slow motion is over and the normal time step is back.
    EXPECT_EQ(b->getTimeStep(), BattleLayer::kStep);
    runFor(0.4);
    EXPECT_FLOAT_EQ(mark->getScale(), 1);
    // The world stands still after the slow motion.
    b2Body* torso = b->getFighter(0)->getB2Body();
    const b2Vec2 before = torso->GetPosition();
    // Unchanged over 0.3 s, although a body still being simulated would have shifted at least
    // slightly.
    runFor(0.3);
    EXPECT_EQ(torso->GetPosition(), before);
    EXPECT_EQ(b->getScreenshot(), nullptr);
    runFor(0.25); // 4.05 s
    ASSERT_NE(b->getScreenshot(), nullptr);
    // The picture also has to reach the disk, because sharing passes it on as a file.
    EXPECT_TRUE(std::filesystem::exists(writable_ + "screenshot.png"));
    EXPECT_EQ(b->getState(), BattleLayer::StateAfterSlow);
    runFor(0.9); // 4.95 s
    EXPECT_EQ(b->getState(), BattleLayer::StateAfterSlow);
    runFor(0.1);
    EXPECT_EQ(b->getState(), BattleLayer::StateMatchOver);
    EXPECT_EQ(b->getResultLogo()->getFrameName(), "battle_logo_win");
    EXPECT_EQ(b->getScreenshot(), nullptr); // handed to the framed picture
    ASSERT_NE(b->getCaptureFrame(), nullptr);
    runFor(3);
    EXPECT_EQ(b->getCaptureFrame()->getPosition(), eng::Vec2(float(GameBaseModel::getGameWidth() - 95), 155));
    // The frame may turn several times on its way, and fmod drops the full turns: 520 degrees
    // counts as 160.
    EXPECT_NEAR(std::fmod(b->getCaptureFrame()->getRotation(), 360.0f), 160, 1e-3);

    // Sharing hands the host the text and the share point.
    b->buttonShare(nullptr);
    const std::vector<std::string> shared = host.callsOf("ShareWithImage");
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_NE(shared[0].find(LocalizedString("battle_tw_text")), std::string::npos) << shared[0];
    EXPECT_NE(shared[0].find("screenshot.png"), std::string::npos) << shared[0];
}

TEST_F(BattleArenaTest, LosingTheLastRoundShowsTheLoseLogoWithoutShareOrPicture) {
    BattleModeSingle* b = openMode<BattleModeSingle>();
    b->setWinsNeeded(1);
    knockOut(b, 0);
    // The result comes about five seconds after the knock-out, so six are enough.
    ASSERT_TRUE(until(b, BattleLayer::StateMatchOver, 6));
    EXPECT_EQ(b->getResultLogo()->getFrameName(), "battle_logo_lose");
    EXPECT_FALSE(b->getShareButton()->isVisible());
    EXPECT_EQ(b->getCaptureFrame(), nullptr);
}

TEST_F(BattleArenaTest, TheComputerNeverAttacksInTheAirAndItsButtonsStayHidden) {
    BattleModeSingle* b = openMode<BattleModeSingle>();
    ASSERT_TRUE(until(b, BattleLayer::StateFight));
    EXPECT_FALSE(b->getButtonLayer(1)->isVisible());
    EXPECT_FALSE(b->getButtonMenu(1)->isEnabled());
    EXPECT_TRUE(b->getButtonMenu(0)->isEnabled());
    BattleFighter0* cpu = b->getFighter(1);
    // The computer's whole fighter is lifted half a metre (above the landing height) and held there.
    std::vector<std::pair<b2Body*, b2Vec2>> parts;
    // Collects the fighter's bodies by their name prefix, each with its own position raised by 0.5
    // m, so the whole pose can be restored on every frame.
    for (b2Body* body = b->getWorld()->GetBodyList(); body; body = body->GetNext()) {
        LevelSprite* s = LevelSprite::fromBody(body);
        if (s && s->getUniqueName().rfind("fighter1_", 0) == 0)
            parts.emplace_back(body, body->GetPosition() + b2Vec2(0, 0.5f));
    }
    ASSERT_EQ(parts.size(), 5u);
    int attacks = 0;
    for (int i = 0; i < 600; ++i) {
        // Repeated before every frame, because gravity and the joints move the bodies in each
        // step.
        for (auto& p : parts) {
            p.first->SetTransform(p.second, 0);
            p.first->SetLinearVelocity(b2Vec2(0, 0));
            p.first->SetAngularVelocity(0);
        }
        // Checks the premise: the fighter must count as airborne, or the absence of attacks would
        // prove nothing.
        ASSERT_FALSE(cpu->isLanding());
        frame();
        // Adds 1 when the frame brought an attack. The code is cleared afterwards so that the same
        // attack is not counted again on the next frame.
        attacks += cpu->getEventCode() != BattleFighter0::kEventNone;
        cpu->clearEventCode();
    }
    EXPECT_EQ(attacks, 0);
    // Held standing instead, it attacks about once every 40 frames.
    for (int i = 0; i < 600; ++i) {
        for (auto& p : parts) {
            // Taking the 0.5 m off again gives the positions recorded at the start, with the feet
            // on the floor.
            p.first->SetTransform(p.second - b2Vec2(0, 0.5f), 0);
            p.first->SetLinearVelocity(b2Vec2(0, 0));
            p.first->SetAngularVelocity(0);
        }
        ASSERT_TRUE(cpu->isLanding());
        frame();
        attacks += cpu->getEventCode() != BattleFighter0::kEventNone;
        cpu->clearEventCode();
    }
    // One attack in about 40 frames makes some 15 in 600. The limits are wide because the moments
    // are random.
    EXPECT_GT(attacks, 6);
    EXPECT_LT(attacks, 30);
}

TEST_F(BattleArenaTest, TheSameSeedAndTouchesPlayTheSameMatch) {
    const std::vector<float> first = playScripted(99);
    const std::vector<float> second = playScripted(99);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    size_t differs = 0;
    while (differs < first.size() && first[differs] == second[differs]) ++differs;
    // Eight values belong to one frame, so index 803 would be reported as frame 100.
    EXPECT_EQ(differs, first.size()) << "first difference on frame " << differs / 8;
    // And the taps did something: both fighters moved and someone was hurt.
    EXPECT_NE(first[first.size() - 8], first[0]);
    EXPECT_TRUE(first[first.size() - 5] < 500 || first[first.size() - 1] < 500);
}

TEST_F(BattleArenaTest, GivingUpMidRoundGoesBackToTheBattleTitle) {
    BattleModeSingle* b = openMode<BattleModeSingle>();
    ASSERT_TRUE(until(b, BattleLayer::StateFight));
    // Taps the button on screen instead of calling its handler, so the way from touch to button is
    // covered as well.
    const eng::Rect r = b->getGiveupButton()->worldBoundingBox();
    tap(r.midX(), r.midY());
    EXPECT_EQ(count(effects(), SE_CANCEL), 1);
    EXPECT_NE(settledOn<BattleTitleLayer>(), nullptr);
}

TEST_F(BattleArenaTest, TitleGivesTheDefaultNameAndKeepsItWhenTheNewOneIsEmpty) {
    // The default name is given just when none is stored, so the model has to start without one.
    ASSERT_TRUE(model->getFirstName().empty());
    open(BattleTitleLayer::scene());
    BattleTitleLayer* t = layerOf<BattleTitleLayer>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(model->getFirstName(), LocalizedString("battle_play_name"));
    EXPECT_EQ(t->getNameLabel()->getString(), "Name: Player");
    EXPECT_EQ(t->getWinLabel()->getString(), "0 online wins");
    t->name_change(nullptr, new std::string());
    EXPECT_EQ(model->getFirstName(), "Player");
    t->name_change(nullptr, new std::string("Kenta"));
    EXPECT_EQ(model->getFirstName(), "Kenta");
    EXPECT_EQ(t->getNameLabel()->getString(), "Name: Kenta");
    // Only the first %s or %d is filled, whatever else the text holds.
    EXPECT_EQ(BattleTitleLayer::fill("100%% %s %s %d", "x"), "100% x %s %d");
}

// The online battle and the first generation are other screens; until this build carries
// them, their buttons give a notice and the title stays.
TEST_F(BattleArenaTest, UnbuiltModesAndABrokenLevelGiveANoticeOnTheTitle) {
    open(BattleTitleLayer::scene());
    BattleTitleLayer* t = layerOf<BattleTitleLayer>();
    // The newest notice on the title.
    auto notice = [t]() -> std::string {
        std::string text;
        for (eng::Node* n : t->getChildren())
            if (auto* p = dynamic_cast<PopupMiniLayer*>(n); p && p != t->getScorePopup() && p->getCustomLabel())
                text = p->getCustomLabel()->getString();
        return text;
    };
    // When the screen is registered, the button has a real target and no notice is due, so the
    // check applies just to builds without it.
    if (!ScreenRegistry::has(BattleTitleLayer::kOnlineScreen)) {
        t->buttonPlayVS(nullptr);
        EXPECT_EQ(notice(), LocalizedString("battle_vs_coming"));
    }
    runFor(4);
    if (!ScreenRegistry::has(BattleTitleLayer::kClassicScreen)) {
        // The handler takes the pressed item as its sender, and a plain node with tag 0 stands in
        // for it.
        eng::Node link;
        link.setTag(0);
        t->buttonNormalMode(&link);
        EXPECT_EQ(notice(), LocalizedString("battle_classic_coming"));
    }
    runFor(4);

    // A damaged level found first on the search path: one line naming it, a notice, no battle.
    const std::string dir = writable_ + "bad-level/";
    std::filesystem::create_directories(dir);
    // Has the name of the real level file, but its first body carries a type outside the accepted
    // range.
    std::ofstream(dir + "pindol_battle.plhs") << "{\"body\": [{\"type\": 9}]}";
    std::vector<std::string> paths = eng::FileUtils::shared()->searchPaths();
    // Put in front, because the first directory that holds the file wins.
    paths.insert(paths.begin(), dir);
    eng::FileUtils::shared()->setSearchPaths(paths);
    // Capturing covers just the button press, so the text searched below comes from loading this
    // level.
    eng::setLogCapture(true);
    t->buttonPlay1P(nullptr);
    const std::string log = eng::takeLogCapture();
    eng::setLogCapture(false);
    EXPECT_NE(log.find("level pindol_battle.plhs: body 0: \"type\" is out of range"), std::string::npos) << log;
    EXPECT_EQ(notice(), LocalizedString("battle_level_broken"));
    // A scene change would have begun within this second; the same title object must still be
    // there.
    runFor(1);
    EXPECT_EQ(layerOf<BattleTitleLayer>(), t);
}

} // namespace
