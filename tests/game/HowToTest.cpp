// The how-to: the demonstration loop ending in counters, the fingers, and when a touch leaves (first time, from help).
#include "NormalScreens.h"

#include "fighter/FighterBase.h"
#include "normal/HowToLayer2.h"
#include "normal/PlayLayer2.h"
#include "scene/LabelTTF.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"
#include "ui/QSControlButton.h"

#include <algorithm>

namespace {

// Drives the how-to screen through simulated time and taps, and reads the two demo fighters, the
// finger sprites and the running layer to judge it. Tests reach the screen in one of two ways:
// howto() sets the tutorial mode on the shared model and opens the plain scene, while the help
// case pushes a scene over another one. The mode has to be set first, because it decides whether
// an early touch is ignored or leaves. Conditions are polled with runUntil, and fixed waits use
// runFor.
class HowToTest : public NormalScreenTest {
protected:
    HowToLayer2* howto(Game2TutorialMode mode) {
        model->getGame2()->setTutorialMode(mode);
        open(HowToLayer2::scene());
        return layerOf<HowToLayer2>();
    }
};

TEST_F(HowToTest, EachDemonstrationIsAnsweredInsideTheFlashForACounter) {
    HowToLayer2* h = howto(Game2TutorialModeDone);
    ASSERT_NE(h, nullptr);
    FighterBase* player = h->getDemoPlayer();
    FighterBase* rival = h->getDemoRival();
    EXPECT_FLOAT_EQ(h->getStage()->getScale(), 0.7f);
    EXPECT_EQ(h->getProgram(), HowToLayer2::ProgramWait);
    // Heights are taken while the program still waits, before a finger has moved, so that later
    // rises can be measured from them.
    const float fingerRest[2] = {h->getFingerA()->getPositionY(), h->getFingerB()->getPositionY()};

    // Three demonstrations in turn: punch (finger A), kick (finger B), head-butt (both).
    struct Show {
        int motion; // the announced attack
        bool a, b;  // the fingers that rise
    };
    const Show shows[] = {
        {FighterAttackPunch, true, false}, {FighterAttackKick, false, true}, {FighterAttackHeading, true, true}};
    // Turns the rival's motion flags into one attack constant. It yields FighterAttackNone when no
    // flag is set, which is how the test sees that a counter has cancelled the attack.
    auto announcing = [&] {
        return rival->isMotionPunch()     ? FighterAttackPunch
               : rival->isMotionKick()    ? FighterAttackKick
               : rival->isMotionHeading() ? FighterAttackHeading
                                          : FighterAttackNone;
    };
    double rivalHp = rival->getHP();
    // The second round proves that the sequence wraps round to the punch. Six counters of 2 points
    // take 12 from the rival in all.
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 3; ++k) {
            const int motion = shows[k].motion;
            ASSERT_TRUE(runUntil([&] { return announcing() == motion; }, 8)) << "demonstration " << k;
            const int d = int(rival->getPositionX()) - int(player->getPositionX());
            EXPECT_GE(d, 90);
            EXPECT_LE(d, 110);
            // The step has already moved on when the attack is announced: 1 during the punch, 2
            // during the kick and 0 during the head-butt, since (2 + 1) % 3 is 0.
            EXPECT_EQ(h->getStep(), (k + 1) % 3);
            float rise[2] = {0, 0};
            ASSERT_TRUE(runUntil(
                [&] {
                    // The peak is gathered inside the polled condition because a finger goes up
                    // and comes down again. A single reading after the hit could miss the top.
                    rise[0] = std::max(rise[0], h->getFingerA()->getPositionY() - fingerRest[0]);
                    rise[1] = std::max(rise[1], h->getFingerB()->getPositionY() - fingerRest[1]);
                    return rival->getHP() < rivalHp;
                },
                3));
            // A counter: twice the demo player's power of 1, and the announced attack is gone.
            EXPECT_DOUBLE_EQ(rivalHp - rival->getHP(), 2);
            // Taking the new value as the baseline makes the next difference measure one hit only,
            // not the sum so far.
            rivalHp = rival->getHP();
            EXPECT_EQ(announcing(), FighterAttackNone);
            runFor(1.5);
            for (int i = 0; i < 2; ++i) {
                rise[i] = std::max(rise[i], (i ? h->getFingerB() : h->getFingerA())->getPositionY() - fingerRest[i]);
            }
            // A finger that takes no part must show a peak of exactly 0, so a wrong finger rising
            // even briefly fails here.
            EXPECT_FLOAT_EQ(rise[0], shows[k].a ? 185 : 0) << "finger A, demonstration " << k;
            EXPECT_FLOAT_EQ(rise[1], shows[k].b ? 185 : 0) << "finger B, demonstration " << k;
            EXPECT_FLOAT_EQ(h->getFingerA()->getPositionY(), fingerRest[0]);
        }
    }
    EXPECT_DOUBLE_EQ(player->getHP(), 100000) << "the rival's attacks never land";
    EXPECT_GT(rival->getHP(), 0);
}

TEST_F(HowToTest, TheFirstTimeTouchesWaitForTheHeadButtThenLeadToTheFight) {
    HowToLayer2* h = howto(Game2TutorialModeFight);
    ASSERT_NE(h, nullptr);
    // The extra reference keeps the layer alive after its scene is replaced, so h can still be
    // used until the matching release at the end.
    h->retain();
    int ignored = 0;
    while (!h->isCycleDone()) {
        // Taps every quarter of a second until the cycle is done, checking after each one that the
        // same layer is still running. The limit of 1000 taps, about 250 seconds, ends the loop if
        // the cycle never finishes.
        tap(600, 500);
        ASSERT_EQ(layerOf<HowToLayer2>(), h);
        ASSERT_LT(++ignored, 1000);
        runFor(0.25);
    }
    // More than 20 taps means over five seconds of ignored touches, so the loop cannot have passed
    // by finding the cycle done at the start.
    EXPECT_GT(ignored, 20);
    // The cycle is done as the head-butt is announced; the arrow points at the corner.
    EXPECT_TRUE(h->getDemoRival()->isMotionHeading());
    eng::Node* arrow = h->getChildByTag(Game2::kTutorialArrowTag);
    ASSERT_NE(arrow, nullptr);
    EXPECT_FLOAT_EQ(arrow->getPositionX(), 960 - 60);

    // On the desktop, key A touches the stage's key A.
    ASSERT_TRUE(eng::InputBindings::shared().isBound(eng::BoundKey::A));
    const eng::Vec2 a = eng::InputBindings::shared().pointFor(eng::BoundKey::A);
    tap(a.x, a.y);
    // Touch is switched off by the accepted tap itself, before any further frame runs. The next
    // second leaves time for the fight scene to take over.
    EXPECT_FALSE(h->isTouchEnabled());
    runFor(1);
    EXPECT_NE(layerOf<PlayLayer2>(), nullptr);
    h->release();
}

TEST_F(HowToTest, OnceTheTutorialIsOverATouchLeadsToTheFightAtOnce) {
    HowToLayer2* h = howto(Game2TutorialModeDone);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->getBackButton()->isVisible());
    tap(600, 500);
    runFor(1);
    EXPECT_NE(layerOf<PlayLayer2>(), nullptr);
}

TEST_F(HowToTest, OpenedFromHelpATouchOrTheBackKeyPopsBack) {
    for (bool byKey : {false, true}) {
        // A plain scene lies underneath, and its pointer is kept. The final comparison then shows
        // that leaving returns to this very scene and does not open a new one.
        eng::Scene* under = eng::Scene::create();
        open(under);
        eng::Director::shared().pushScene(HowToLayer2::sceneWithPopScene());
        frame();
        HowToLayer2* h = layerOf<HowToLayer2>();
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->isFromHelp());
        EXPECT_TRUE(h->getBackButton()->isVisible());
        runFor(0.4); // past the button guard
        if (byKey) eng::Director::shared().dispatchBackKey();
        else tap(600, 500);
        frame();
        EXPECT_EQ(running(), under) << (byKey ? "back key" : "touch");
    }
}

// The explanation hangs from below the stage at its own size (28 points, 800 wide) and, in each
// language, ends above the bottom edge: a text too long for the band would run off the screen.
TEST_F(HowToTest, TheExplanationFitsBelowTheStageAtItsSizeInEachLanguage) {
    for (const char* lang : {"en", "ja"}) {
        LocalizedText::reset();
        // The language must be chosen before the layer opens, because the label is matched below
        // against the text of the current language.
        LocalizedText::setLanguage(lang);
        HowToLayer2* h = howto(Game2TutorialModeDone);
        ASSERT_NE(h, nullptr) << lang;
        const std::string text = LocalizedString("howto2_explain");
        // A text equal to its own key counts as a missing translation, which would otherwise be
        // measured as a short text that fits.
        ASSERT_NE(text, "howto2_explain") << lang;
        eng::LabelTTF* explain = nullptr;
        // The label is found by its string among the direct children; children that are not labels
        // fail the cast and are skipped.
        for (eng::Node* n : h->getChildren()) {
            auto* label = dynamic_cast<eng::LabelTTF*>(n);
            if (label && label->getString() == text) explain = label;
        }
        ASSERT_NE(explain, nullptr) << lang;
        // On a canvas 640 high this is 320 - 230 = 90, so the text may be at most 86 high, which
        // keeps 4 points free above the bottom edge.
        const float top = float(GameBaseModel::getGameHeight() / 2 - 230);
        EXPECT_FLOAT_EQ(explain->getFontSize(), 28) << lang;
        EXPECT_FLOAT_EQ(explain->getScale(), 1) << lang;
        EXPECT_FLOAT_EQ(explain->getContentSize().width, 800) << lang;
        EXPECT_FLOAT_EQ(explain->getPositionX(), float(GameBaseModel::getGameWidth() / 2 - 400)) << lang;
        EXPECT_FLOAT_EQ(explain->getPositionY(), top) << lang;
        EXPECT_GT(explain->getContentSize().height, 0) << lang;
        EXPECT_LE(explain->getContentSize().height, top - 4) << lang << ": " << text;
    }
}

} // namespace
