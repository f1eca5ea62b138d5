// After a lost run: the best score, the coin payout, the count-up, a photo of the last bout, sharing and the way back.
#include "normal/ResultLayer2.h"

#include "store/KeyValueStore.h"

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "common/AppPlatform.h"
#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "common/ProductSettings.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "fighter/Fighter2.h"
#include "fighter/FighterBase.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "normal/NormalText.h"
#include "scene/LabelAtlas.h"
#include "scene/Layer.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionFade.h"
#include "ui/GameModelButtons.h"
#include "ui/LabelCoin.h"
#include "ui/PopupReview2.h"
#include "ui/QSControlButton.h"
#include "ui/SceneTransition.h"
#include "ui/TapSprite.h"
#include "widgets/Scale9Sprite.h"

namespace {
// Builds the screen shown after a run and plays its entrance from delays fixed at init. The run is
// booked first, because the score it reads sets the share text, the number of count-up ticks and
// the delays of the coin labels and the button bar. The bar's action sequence ends in
// count_finish, which sets ready_; until then back and buttonShare return at once. back clears
// ready_ again before it asks the registry for the title screen, the same registry this line
// enters the screen into.
static ScreenRegistration registration("result", [] { return ResultLayer2::scene(); });
} // namespace

eng::Scene* ResultLayer2::scene() { return eng::Scene::createWith(create()); }

ResultLayer2* ResultLayer2::create() { return eng::createWithInit<ResultLayer2>(); }

// Each clause is one threshold: the old best lay below it and the new score reaches it. From 2 to
// 3 is true, from 3 to 4 is false, from 4 to 7 is true through the second clause. From 0 to 12
// crosses all three and still gives one prompt.
bool ResultLayer2::isReviewScore(int oldBest, int score) {
    return (oldBest <= 2 && score >= 3) || (oldBest <= 4 && score >= 5) || (oldBest <= 9 && score >= 10);
}

bool ResultLayer2::init() {
    if (!BaseLayer::init()) return false;
    ready_ = false;
    game_ = model_->getGame2();

    // Comes before the other steps: it fills score_, which they read, and returns the best as it
    // stood before this run, which the review prompt needs.
    const int oldBest = bookRun();
    createShareTexts();
    createButtonBar();
    createScorePanel();
    // Needs panel_, so it follows createScorePanel.
    createCoinLabels(model_->getTmpScore0());
    if (demoOn_) createDemoFighters();
    createReviewPrompt(oldBest);

    setEnableBack(false);

    // A score of 7 asks for 6 repeats after the first tick, which brings the shown number to 7.
    // Without the guard a score of 0 would turn score_ - 1 into a huge unsigned repeat count.
    if (score_ > 0) schedule(&ResultLayer2::count_score, 0.1f, unsigned(score_ - 1), 4);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Set-up pieces

int ResultLayer2::bookRun() {
    // Read before registHighScore, which may replace it; afterwards a new record could not be told
    // from an old one.
    const int oldBest = game_->getHighScore();
    score_ = model_->getTmpScore();
    shownScore_ = 0;
    {
        eng::StoreTransaction saving; // the play's score, coins and count land together
        game_->registHighScore(score_);
        // 12 points pay 60 coins. The factor matches the five labels of createCoinLabels, each
        // showing the points once, so change it together with kCoinLabels.
        game_->saveCoin(model_->getTmpScore0() * 5);
        game_->incPlayCount();
    }
    return oldBest;
}

void ResultLayer2::createShareTexts() {
    shareText_ = NormalText::formatInt("result2_tw_text", score_);
    // The store links are the product's, shared with the new-fighter reveal.
    shareTextLinks_ =
        shareText_ + "\niOS: " + ProductSettings::kIosStoreLink + "\nAndroid: " + ProductSettings::kAndroidStoreLink;
}

void ResultLayer2::createButtonBar() {
    const int W = GameBaseModel::getGameWidth();
    const int H = GameBaseModel::getGameHeight();
    // The bar of buttons, below the screen until the count-up is over.
    bar_ = eng::Layer::create();
    addChild(bar_, 10);
    QSControlButton* title = GameModelButtons::createMenuButton("icon_back", LocalizedString("bt_logo_title"), this,
                                                                &ResultLayer2::buttonTitle);
    title->setAnchorPoint(eng::Vec2(0, 0));
    title->setPosition(0, 10);
    bar_->addChild(title);
    const int T = int(title->getContentSize().width + 10);
    TapSprite* share = TapSprite::createWithSpriteFrameName("bt_share2");
    share->setEndedCallback(this, &ResultLayer2::buttonShare);
    share->setAnchorPoint(eng::Vec2(0, 0));
    share->setPosition(float(T), 10);
    bar_->addChild(share);
    const int S = int(float(T) + share->getContentSize().width);
    // S is the right edge of the share button, so the photo is centred on that button's upper
    // right corner. createPhoto adds to bar_, which therefore has to exist by now.
    createPhoto(eng::Vec2(float(S), share->getContentSize().height + 10));

    // Centres the buttons in the part right of the demo area, then shifts them 10 to the left.
    // With W 1136 and S 300 the spare half is (1136 - 300 - 630) / 2 = 103, so barX is 1136 - 413
    // = 723 and the buttons span 723 to 1023.
    const float barX = float(W - (S + (W - S - kDemoWidth) / 2 + 10));
    bar_->setPosition(barX, float(-H / 2));
    // The wait grows with the score so that the bar comes after the count-up: a score of 20 waits
    // 8 s and lands at 9 s. count_finish stands last in the sequence, so the buttons start to work
    // once the bar is at rest.
    bar_->runAction(eng::Sequence::create(eng::DelayTime::create(float(score_) * 0.1f + 6),
                                          eng::EaseBounceOut::create(eng::MoveTo::create(1, eng::Vec2(barX, 0))),
                                          eng::CallFunc::create(this, &ResultLayer2::count_finish)));
    // Measured from the bar's landed position, not its present one below the screen; sharing is
    // refused until it has landed.
    sharePoint_ = eng::Vec2(barX + 115, 85);
}

void ResultLayer2::createPhoto(const eng::Vec2& at) {
    // The photo of the last bout, a tilted snapshot with a white border.
    // The play screen's hold on the capture passes to this pointer; the frame keeps it after.
    eng::RefPtr<eng::Sprite> capture = eng::RefPtr<eng::Sprite>::adopt(game_->getCaptureSprite());
    // With no capture the bar simply has no photo and photo_ stays null.
    if (!capture) return;
    // Clears the model's pointer so that a later result screen cannot adopt the same reference a
    // second time.
    game_->setCaptureSprite(nullptr);
    const eng::Size size = capture->getContentSize();
    // The frame is slightly larger than the picture at scale 0.1, and the difference is the
    // border. A 1000 x 600 capture shows as 100 x 60 in a 110 x 72 frame, leaving 5 at each side
    // and 6 above and below.
    const float fw = size.width * 0.11f, fh = size.height * 0.12f;
    eng::LayerColor* frame = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), fw, fh);
    // A colour layer ignores its anchor when positioned unless told otherwise; without this, `at`
    // would be the frame's corner and not its centre.
    frame->setIgnoreAnchorPointForPosition(false);
    frame->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    frame->setPosition(at);
    frame->setRotation(30);
    bar_->addChild(frame, -10);
    capture->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    capture->setPosition(fw / 2, fh / 2);
    capture->setScale(0.1f);
    frame->addChild(capture);
    photo_ = frame;
}

void ResultLayer2::createScorePanel() {
    const int W = GameBaseModel::getGameWidth();
    const int H = GameBaseModel::getGameHeight();
    // The panel with the title and the score, dropping in from above.
    eng::Scale9Sprite* panel = GameModelButtons::createWakuSprite(W - kDemoWidth, 380);
    panel_ = panel;
    panel->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Starts one screen height above its resting place, and the MoveBy below takes exactly that
    // height off again: with H 640 it goes from 960 to 320. Change both together.
    panel->setPosition(float(W - (W - kDemoWidth) / 2 - 10), float(H + H / 2));
    addChild(panel);
    const eng::Size ps = panel->getContentSize();
    eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName(LocalizedString("logo_result"));
    logo->setPosition(ps.width / 2, ps.height - 40);
    panel->addChild(logo);
    scoreLabel_ = eng::LabelAtlas::create("0", "result_num_score.png", 72, 92, '0');
    if (scoreLabel_) {
        // Anchored at its right edge, so further digits extend to the left while the unit beside
        // it keeps its place on the panel.
        scoreLabel_->setAnchorPoint(eng::Vec2(1, 0.5f));
        scoreLabel_->setPosition(ps.width / 2, ps.height / 2);
        panel->addChild(scoreLabel_);
        unitSprite_ = eng::Sprite::createWithSpriteFrameName(LocalizedString("score_unit"));
        unitSprite_->setAnchorPoint(eng::Vec2(0, 0));
        unitSprite_->setPosition(scoreLabel_->getContentSize().width - 10, 0);
        scoreLabel_->addChild(unitSprite_);
    }
    panel->runAction(eng::Sequence::create(
        eng::DelayTime::create(2), eng::EaseBounceOut::create(eng::MoveBy::create(1, eng::Vec2(0, float(-H))))));
}

void ResultLayer2::createCoinLabels(int points) {
    // Five labels of the run's points rise one after another: the x5 payout.
    const eng::Size ps = panel_->getContentSize();
    // Each label starts 0.2 s after the one before, 25 further right and 20 higher. For a score of
    // 10 they appear at 6.0, 6.2, 6.4, 6.6 and 6.8 s, and the last stops rising at 7.3 s, before
    // the bar lands at 8 s.
    for (int i = 0; i < kCoinLabels; ++i) {
        LabelCoin* coin = LabelCoin::create(points, true);
        coin->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        coin->setVisible(false);
        coin->setPosition(ps.width / 2 + 25 * i, float(20 * i));
        panel_->addChild(coin);
        coin->runAction(eng::Sequence::create(eng::DelayTime::create(float(score_) * 0.1f + 5 + 0.2f * i),
                                              eng::CallFunc::create(this, &ResultLayer2::sound_coin),
                                              eng::Show::create(), eng::MoveBy::create(0.5f, eng::Vec2(0, 40))));
        coins_.push_back(coin);
    }
}

void ResultLayer2::createDemoFighters() {
    // Two demo fighters wander on the left; they never fight.
    demoLeft_ = Fighter2::create(0);
    demoRight_ = Fighter2::create(0);
    if (!demoLeft_ || !demoRight_) {
        // Both or neither: update and back test these pointers, and returning here also leaves the
        // per-frame update unscheduled.
        demoLeft_ = demoRight_ = nullptr;
        return;
    }
    demoLeft_->setting(nullptr, 1, 1000, 1, 1, 1, 0);
    demoLeft_->setPosition(190, 320);
    demoRight_->setting(nullptr, -1, 1000, 1, 1, 1, 0);
    demoRight_->setPosition(430, 320);
    for (FighterBase* f : {demoLeft_, demoRight_}) {
        f->setScale(0);
        addChild(f);
        f->runAction(
            eng::Sequence::create(eng::DelayTime::create(2), eng::EaseBounceOut::create(eng::ScaleTo::create(1, 1))));
    }
    scheduleUpdate();
}

void ResultLayer2::createReviewPrompt(int oldBest) {
    // The review prompt, the first time the best run reaches 3, 5 or 10 rivals.
    if (game_->isTutorial() || !isReviewScore(oldBest, score_)) return;
    // Built here but opened later by count_finish, so it does not cover the count-up.
    reviewPopup_ = PopupReview2::create();
    if (!reviewPopup_) return;
    reviewPopup_->setCustomText(NormalText::formatInt("review_win", score_) + LocalizedString("review_request_2"),
                                eng::TextHAlignment::Center);
    addChild(reviewPopup_, reviewPopup_->getZOrder());
}

// ---------------------------------------------------------------------------------------------
// The count-up and the buttons

void ResultLayer2::count_score(float) {
    model_->playSE(SE_COUNT);
    // Counts even when the label could not be created, so shownScore_ follows the ticks either
    // way.
    shownScore_ += 1;
    if (!scoreLabel_) return;
    scoreLabel_->setString(std::to_string(shownScore_));
    // The unit is a child of the label and is placed from its width, so it must be moved again
    // when the text widens, as from 9 to 10.
    if (unitSprite_) unitSprite_->setPosition(scoreLabel_->getContentSize().width - 10, 0);
}

void ResultLayer2::sound_coin() { model_->playSE(SE_COIN); }

void ResultLayer2::count_finish() {
    ready_ = true;
    // The tutorial step goes before the review prompt. Moving the mode on first means this branch
    // is taken once for the step; the arrow then points at the left end of the bar, where the
    // title button is.
    if (game_->isTutorialMode(Game2TutorialModeFight)) {
        game_->setTutorialMode(Game2TutorialModePowerup);
        game_->addTutorialArrow(this, eng::Vec2(bar_->getPositionX() + 50, 100));
    } else if (reviewPopup_) {
        reviewPopup_->showPopup(this);
    }
}

void ResultLayer2::update(float) {
    // The roll is made anew each frame, so a fighter moves on some frames and rests on others.
    // Both fighters accept the same rolls, since <= 9 and < 10 agree for integers.
    if (demoLeft_ && GameUtility::nextInt(100) <= 9) {
        const int x = int(demoLeft_->getPositionX());
        // Steers the fighter back towards its start at 190: up to 89 it goes right, from 291 it
        // goes left, and between them a second roll picks the side. The right fighter does the
        // same around 430, with 329 and 531.
        if (x <= 89) demoLeft_->moveRight();
        else if (x <= 290) {
            if (GameUtility::nextInt(100) > 49) demoLeft_->moveLeft();
            else demoLeft_->moveRight();
        } else demoLeft_->moveLeft();
    }
    if (demoRight_ && GameUtility::nextInt(100) < 10) {
        const int x = int(demoRight_->getPositionX());
        if (x <= 329) demoRight_->moveRight();
        else if (x <= 530) {
            if (GameUtility::nextInt(100) > 49) demoRight_->moveLeft();
            else demoRight_->moveRight();
        } else demoRight_->moveLeft();
    }
}

void ResultLayer2::buttonTitle(eng::Node*) { back(); }

void ResultLayer2::back() {
    if (!ready_) return;
    // Leaving once is enough: a second tap during the fade must not start another.
    ready_ = false;
    if (demoLeft_) demoLeft_->setVisible(false);
    if (demoRight_) demoRight_->setVisible(false);
    model_->playSE(SE_CANCEL);
    eng::Director::shared().replaceScene(
        eng::TransitionFade::create(kSceneTransitionSeconds, ScreenRegistry::create("title")));
}

void ResultLayer2::buttonShare(eng::Node*) {
    // Unlike back, this leaves ready_ set, so the player can share again or still leave.
    if (!ready_) return;
    model_->playSE(SE_DECIDE);
    AppPlatform::ShareWithCapture(shareTextLinks_.c_str(), sharePoint_.x, sharePoint_.y);
}
