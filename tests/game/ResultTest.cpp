// The result screen: best score and payout, the timed entrance and count-up, the photo, sharing, the review prompt and the way back.
#include "NormalScreens.h"

#include "common/ProductSettings.h"
#include "fighter/FighterBase.h"
#include "hub/FighterGetLayer.h"
#include "hub/TitleLayer2.h"
#include "model/Variable.h"
#include "normal/ResultLayer2.h"
#include "scene/LabelAtlas.h"
#include "scene/LabelTTF.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"
#include "ui/GameUtilityWidgets.h"
#include "ui/LabelCoin.h"
#include "ui/PopupReview2.h"

#include <algorithm>

namespace {

class ResultTest : public NormalScreenTest {
protected:
    // A run of `defeated` rivals and `points` points, after a best of `oldBest`.
    ResultLayer2* result(int defeated, int points, int oldBest = 0) {
        // The model must be filled before the screen opens, because opening records the run.
        // setValue overwrites the best directly, so it can also lower it between runs. Each call
        // of this helper counts as one more play.
        model->getGame2()->getHighScoreVariable()->setValue(oldBest);
        model->setTmpScore(defeated);
        model->setTmpScore0(points);
        open(ResultLayer2::scene());
        return layerOf<ResultLayer2>();
    }
    static eng::Vec2 centre(eng::Node* n) {
        // Uses world coordinates, the ones tap expects, so it also works for a node nested in a
        // moving parent.
        const eng::Rect r = n->worldBoundingBox();
        return eng::Vec2(r.midX(), r.midY());
    }
};

TEST_F(ResultTest, TheRunIsRecordedAndPaidAsFiveTimesThePoints) {
    model->getGame2()->saveCoin(100);
    ResultLayer2* r = result(3, 960, 5);
    ASSERT_NE(r, nullptr);
    // Five coins of 960 points each make 4800 on top of the 100 saved before. The payout is booked
    // when the screen opens, long before the coin labels appear.
    EXPECT_EQ(model->getGame2()->getCoin(), 100 + 4800);
    EXPECT_EQ(model->getGame2()->getPlayCount(), 1);
    EXPECT_EQ(model->getGame2()->getHighScore(), 5) << "the record keeps the best";
    ASSERT_EQ(r->getCoinLabels().size(), 5u);
    for (LabelCoin* coin : r->getCoinLabels()) EXPECT_EQ(coin->getNumber()->getString(), "960");
    EXPECT_EQ(r->getShareText(), "I knocked out 3 rivals in a row in Pindol! #pindol");
    EXPECT_EQ(r->getShareTextWithLinks(), r->getShareText() + "\niOS: " + ProductSettings::kIosStoreLink +
                                              "\nAndroid: " + ProductSettings::kAndroidStoreLink);

    // The second run uses the same model, so the play count goes on to 2, and 8 beats the old best
    // of 5.
    ResultLayer2* better = result(8, 0, 5);
    ASSERT_NE(better, nullptr);
    EXPECT_EQ(model->getGame2()->getHighScore(), 8);
    EXPECT_EQ(model->getGame2()->getPlayCount(), 2);
}

TEST_F(ResultTest, ScoreSevenTicksFromFourSecondsAndTheBarLandsAtSevenPointSeven) {
    ResultLayer2* r = result(7, 960);
    ASSERT_NE(r, nullptr);
    // Reading the effects also empties the list, so this drops the sounds of the opening and each
    // later read covers a single frame.
    effects();
    const float barX = r->getBar()->getPositionX();
    // Centred on the right part of the screen, below it until the count-up is over.
    EXPECT_FLOAT_EQ(r->getBar()->getPositionY(), -320);
    std::vector<int> tickFrames, coinFrames;
    int landed = -1, ready = -1;
    std::vector<int> shownAt;
    // 480 frames are 8 s, just past the expected landing at 7.7 s.
    for (int f = 1; f <= 480; ++f) {
        frame();
        const std::vector<std::string> played = effects();
        for (int i = 0; i < count(played, SE_COUNT); ++i) tickFrames.push_back(f);
        for (int i = 0; i < count(played, SE_COIN); ++i) coinFrames.push_back(f);
        // Height 0 alone is not enough: the bar counts as landed only when no action is running on
        // it any more.
        if (landed < 0 && r->getBar()->getPositionY() == 0 && r->getBar()->getNumberOfRunningActions() == 0) landed = f;
        if (ready < 0 && r->isReady()) ready = f;
        if (f % 6 == 0) shownAt.push_back(r->getShownScore());
    }
    // Frame f is at f / 60 s after entry; one frame of slack for the step that crosses it.
    ASSERT_EQ(tickFrames.size(), 7u);
    // The first tick comes at 4 s, frame 240, and one follows every 0.1 s, or 6 frames, up to the
    // score of 7.
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(tickFrames[k], 240 + 6 * k, 1) << "tick " << k;
    ASSERT_EQ(coinFrames.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(coinFrames[i], 342 + 12 * i, 1) << "coin " << i; // 5.7 s + 0.2 i
    // The landing is at 7 s plus 0.1 s per point of score: 7.7 s * 60 = 462. The screen has to
    // become ready in that same frame.
    EXPECT_NEAR(landed, 462, 1);
    EXPECT_EQ(ready, landed);
    EXPECT_EQ(r->getShownScore(), 7);
    EXPECT_EQ(r->getScoreLabel()->getString(), "7");
    EXPECT_FLOAT_EQ(r->getBar()->getPositionX(), barX);
    // The unit follows the width of the number and overlaps its right edge by 10, so it has to be
    // placed again when the digits change.
    EXPECT_FLOAT_EQ(r->getUnitSprite()->getPositionX(), r->getScoreLabel()->getContentSize().width - 10);
    // The panel dropped in and is centred on the screen's height; the coins rose by 40.
    EXPECT_FLOAT_EQ(r->getPanel()->getPositionY(), 320);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(r->getCoinLabels()[i]->isVisible());
        // The coins are stacked 20 apart, so they end at heights 40, 60, 80, 100 and 120.
        EXPECT_FLOAT_EQ(r->getCoinLabels()[i]->getPositionY(), 20 * i + 40);
    }
}

TEST_F(ResultTest, NothingCountsForAScoreOfZeroAndTheScreenIsDeafUntilReady) {
    ResultLayer2* r = result(0, 0);
    ASSERT_NE(r, nullptr);
    const eng::Vec2 share = r->getSharePoint();
    // With a score of 0 the landing is at 7.0 s, so at 5.9 s neither back nor a tap on the share
    // point may have an effect.
    runFor(5.9);
    r->back();
    tap(share.x, share.y);
    EXPECT_NE(layerOf<ResultLayer2>(), nullptr);
    EXPECT_TRUE(host.callsOf("ShareWithImage").empty());
    EXPECT_FALSE(r->isReady());
    runFor(1.2); // 7.1 s: landed at 7.0
    EXPECT_TRUE(r->isReady());
    EXPECT_EQ(r->getScoreLabel()->getString(), "0");
    EXPECT_EQ(r->getShownScore(), 0);
    EXPECT_EQ(count(effects(), SE_COUNT), 0);
}

TEST_F(ResultTest, ThePhotoOfTheLastBoutAndSharingItThroughTheHost) {
    eng::Sprite* capture = GameUtilityWidgets::createCapture();
    ASSERT_NE(capture, nullptr);
    // The slot does not add a reference of its own for the sprite, so without this retain the
    // handover would have nothing to pass on.
    capture->retain(); // the play screen's reference, handed over with the slot
    capture->setFlipY(true);
    model->getGame2()->setCaptureSprite(capture);
    ResultLayer2* r = result(4, 100);
    ASSERT_NE(r, nullptr);
    // The result screen has emptied the slot and taken the sprite over; it now hangs in the photo
    // frame.
    EXPECT_EQ(model->getGame2()->getCaptureSprite(), nullptr);
    eng::Node* photo = r->getPhoto();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->getParent(), r->getBar());
    EXPECT_FLOAT_EQ(photo->getRotation(), 30);
    EXPECT_FLOAT_EQ(photo->getContentSize().width, 960 * 0.11f);
    EXPECT_FLOAT_EQ(photo->getContentSize().height, 640 * 0.12f);
    ASSERT_EQ(photo->getChildrenCount(), 1u);
    EXPECT_EQ(photo->getChildren()[0], capture);
    // At a tenth of its size a 960 by 640 picture is 96 by 64, which leaves a border inside the
    // frame of 105.6 by 76.8.
    EXPECT_FLOAT_EQ(capture->getScale(), 0.1f);

    // A score of 4 lands at 7.4 s; the 9 s are only an upper limit, which is why readiness is
    // asserted again afterwards.
    runUntil([&] { return r->isReady(); }, 9);
    ASSERT_TRUE(r->isReady());
    runFor(0.5);
    eng::Node* shareButton = nullptr;
    for (eng::Node* n : r->getBar()->getChildren())
        if (auto* s = dynamic_cast<eng::Sprite*>(n); s && s->getFrameName() == "bt_share2") shareButton = s;
    ASSERT_NE(shareButton, nullptr);
    // Clears the sounds of the entrance so that the one decide sound counted below belongs to the
    // tap.
    effects();
    const eng::Vec2 at = centre(shareButton);
    tap(at.x, at.y);
    frame();
    EXPECT_EQ(count(effects(), SE_DECIDE), 1);
    const std::vector<std::string> shared = host.callsOf("ShareWithImage");
    ASSERT_EQ(shared.size(), 1u);
    // Compares against the bridge's "Name(arg,arg)" form. The host gets the text with the store
    // links and the path of the picture in the writable folder.
    EXPECT_EQ(shared[0], "ShareWithImage(" + r->getShareTextWithLinks() + "," + writable_ + "screenshot.png)");
    EXPECT_FLOAT_EQ(r->getSharePoint().x, r->getBar()->getPositionX() + 115);
    EXPECT_FLOAT_EQ(r->getSharePoint().y, 85);
}

TEST_F(ResultTest, TheReviewPromptComesTheFirstTimeTheBestReachesThreeFiveOrTen) {
    struct Case {
        int oldBest, score;
        Game2TutorialMode mode;
        bool prompt, arrow;
        Game2TutorialMode modeAfter;
    };
    // The prompt needs a best that was below 3, 5 or 10 and now reaches it. 4 -> 12 passes two of
    // these marks but shows one popup, 3 -> 4 passes none, and 10 -> 30 has none left. An
    // unfinished tutorial suppresses the prompt even for 0 -> 3.
    const Case cases[] = {
        {2, 3, Game2TutorialModeDone, true, false, Game2TutorialModeDone},
        {3, 4, Game2TutorialModeDone, false, false, Game2TutorialModeDone},
        {4, 12, Game2TutorialModeDone, true, false, Game2TutorialModeDone},
        {9, 10, Game2TutorialModeDone, true, false, Game2TutorialModeDone},
        {10, 30, Game2TutorialModeDone, false, false, Game2TutorialModeDone},
        {0, 2, Game2TutorialModeDone, false, false, Game2TutorialModeDone},
        // The tutorial's first fight: the arrow instead, and the tutorial moves on.
        {0, 3, Game2TutorialModeFight, false, true, Game2TutorialModePowerup},
        {0, 3, Game2TutorialModePowerup, false, false, Game2TutorialModePowerup},
    };
    for (const Case& c : cases) {
        model->getGame2()->setTutorialMode(c.mode);
        ResultLayer2* r = result(c.score, 0, c.oldBest);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getReviewPopup() != nullptr, c.prompt) << c.oldBest << " -> " << c.score;
        // Stops 0.1 s before the landing at 7 + 0.1 * score: for a score of 12 that is 8.1 s, and
        // the 0.2 s below lead past 8.2 s. The popup already exists by then but must still be
        // hidden.
        runFor(c.score * 0.1 + 6.9);
        if (c.prompt) {
            EXPECT_FALSE(r->getReviewPopup()->isShow()) << "not before the bar lands";
        }
        runFor(0.2);
        ASSERT_TRUE(r->isReady());
        if (c.prompt) {
            EXPECT_TRUE(r->getReviewPopup()->isShow());
            EXPECT_EQ(r->getReviewPopup()->getCustomLabel()->getString(),
                      "You beat " + std::to_string(c.score) +
                          " rivals in a row!\nIf you enjoy Pindol, a review in the store would help us a lot!");
        }
        eng::Node* arrow = r->getChildByTag(Game2::kTutorialArrowTag);
        // Only the run that started in the fight step gets the arrow; the same score in the
        // power-up step shows neither arrow nor prompt.
        EXPECT_EQ(arrow != nullptr, c.arrow) << c.oldBest << " -> " << c.score;
        if (arrow) {
            EXPECT_FLOAT_EQ(arrow->getPositionX(), r->getBar()->getPositionX() + 50);
        }
        EXPECT_EQ(model->getGame2()->getTutorialMode(), c.modeAfter);
    }
}

TEST_F(ResultTest, BackWhenReadyHidesTheFightersAndFadesToTheTitle) {
    ResultLayer2* r = result(1, 960);
    ASSERT_NE(r, nullptr);
    // Going back replaces the scene, so this reference keeps the layer alive until the matching
    // release at the end.
    r->retain();
    runUntil([&] { return r->isReady(); }, 9);
    ASSERT_TRUE(r->isReady());
    // The demo fighters grew in and wander on the left, apart, never fighting.
    FighterBase* left = r->getDemoLeft();
    FighterBase* right = r->getDemoRight();
    ASSERT_TRUE(left && right);
    EXPECT_FLOAT_EQ(left->getScale(), 1);
    // The start values lie far outside the screen, so the first frame replaces them all.
    float minLeft = 1e9, maxLeft = -1e9, minRight = 1e9, maxRight = -1e9;
    // 20 s of wandering. The two ranges, 80 to 300 and 320 to 540, never overlap, and the attack
    // count is checked every frame because a short attack would be gone by the end.
    for (int i = 0; i < 1200; ++i) {
        frame();
        minLeft = std::min(minLeft, left->getPositionX());
        maxLeft = std::max(maxLeft, left->getPositionX());
        minRight = std::min(minRight, right->getPositionX());
        maxRight = std::max(maxRight, right->getPositionX());
        ASSERT_EQ(left->getAttackNum() + right->getAttackNum(), 0u);
    }
    EXPECT_GE(minLeft, 80);
    EXPECT_LE(maxLeft, 300);
    EXPECT_GE(minRight, 320);
    EXPECT_LE(maxRight, 540);
    EXPECT_LT(minLeft, maxLeft);

    effects();
    // Goes through the director instead of calling back() directly, so the test also covers that
    // the screen is registered for the key. The fighters must be hidden at once, before another
    // frame runs.
    eng::Director::shared().dispatchBackKey();
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(right->isVisible());
    EXPECT_EQ(count(effects(), SE_CANCEL), 1);
    // The title is expected only once the fade has had time to finish.
    runFor(1);
    EXPECT_NE(layerOf<TitleLayer2>(), nullptr);
    r->release();
}

} // namespace
