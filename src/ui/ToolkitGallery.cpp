// A screen that shows the toolkit's pieces: a button per popup kind, the button kinds, coin labels and the reveal layer.
#include "ui/ToolkitGallery.h"

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInterval.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "scene/LabelTTF.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionSlideIn.h"
#include "ui/GameModelButtons.h"
#include "ui/GameUtilityWidgets.h"
#include "ui/InputLayer.h"
#include "ui/KiraLayer.h"
#include "ui/LabelCoin.h"
#include "ui/PopupConfirm.h"
#include "ui/PopupMiniLayer.h"
#include "ui/PopupOk.h"
#include "ui/PopupReview.h"
#include "ui/PopupReview2.h"
#include "ui/QSControlButton.h"

namespace {

// Registers a demo screen under the name "toolkit" and builds it in init(): two rows of captioned
// buttons, samples of the button factories and three coin labels. Most handlers play a sound and
// then open one popup on this layer, while the name entry and the reveal are pushed as scenes of
// their own. What the user did last is kept in the layer: the coin amount, the answer to the
// question and the entered name. Answers and names come back through callbacks set before the
// popup or scene is shown.
static ScreenRegistration registration("toolkit", [] { return ToolkitGallery::scene(); });

const char* const kLongText =
    "A popup shows its text inside the frame, wrapped to the window's width, with the buttons below it.";

// The reveal of the gallery: three coins in a row, each grown in with the star burst.
class GalleryKira : public KiraLayer {
public:
    static GalleryKira* create() { return eng::createWithInit<GalleryKira>(); }
    // The first three calls each replace the previous coin with a new one; the fourth finds shown_
    // at 3, takes the last coin away and pops the scene.
    void nextItem() override {
        KiraLayer::nextItem();
        if (item_) item_->removeFromParent();
        item_ = nullptr;
        if (shown_ == 3) {
            eng::Director::shared().popScene();
            // Leaves before openItem(), which would use the item_ just set to null.
            return;
        }
        ++shown_;
        // shown_ is already counted up here, so items 1 and 3 get icon_shop and item 2 gets
        // icon_back.
        item_ = eng::Sprite::createWithSpriteFrameName(shown_ == 2 ? "icon_back" : "icon_shop");
        item_->setPosition(float(GameBaseModel::getGameWidth() / 2), float(GameBaseModel::getGameHeight() / 2));
        // Starts from nothing, because openItem() animates the scale up from whatever it is now.
        item_->setScale(0);
        addChild(item_);
        openItem();
    }
    // Grows the coin in half a second, overshooting a little before it settles at three times
    // zoomRate_; openFinish runs after the growth because it is the second step of the sequence.
    void openItem() override {
        showParticle();
        item_->runAction(eng::Sequence::create(eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, zoomRate_ * 3)),
                                               eng::CallFunc::create(this, &GalleryKira::openFinish)));
    }

private:
    // Coins shown so far, 0 to 3.
    int shown_ = 0;
};

} // namespace

eng::Scene* ToolkitGallery::scene() { return eng::Scene::createWith(create()); }

ToolkitGallery* ToolkitGallery::create() { return eng::createWithInit<ToolkitGallery>(); }

QSControlButton* ToolkitGallery::addButton(const char* title, int x, int y, void (ToolkitGallery::*action)(eng::Ref*)) {
    QSControlButton* b =
        GameModelButtons::createButton(GameModelButtons::createMainButtonSprite(), 200, 64, this, action);
    eng::LabelTTF* label = eng::LabelTTF::create(title, "", 26);
    // Half of the button's 200 x 64, which puts the caption in its middle.
    label->setPosition(100, 32);
    b->addChild(label, 3);
    b->setPosition(float(x), float(y));
    addChild(b);
    return b;
}

bool ToolkitGallery::init() {
    if (!BaseLayer::init(true)) return false;
    const int w = GameBaseModel::getGameWidth(), h = GameBaseModel::getGameHeight();
    const int cx = w / 2;

    eng::LabelTTF* title = eng::LabelTTF::create("Screen toolkit", "", 36);
    title->setColor(eng::Color3B::black());
    title->setPosition(float(cx), float(h - 50));
    addChild(title);

    // Four columns 220 apart, symmetric about the centre: buttons 200 wide leave gaps of 20. The
    // rows are 80 apart, so buttons 64 high leave 16 between them.
    addButton("Popup", cx - 330, 470, &ToolkitGallery::openPopup);
    addButton("Alert", cx - 110, 470, &ToolkitGallery::openMini);
    addButton("OK", cx + 110, 470, &ToolkitGallery::openOk);
    addButton("Confirm", cx + 330, 470, &ToolkitGallery::openConfirm);
    addButton("Review", cx - 330, 390, &ToolkitGallery::openReview);
    addButton("Review 2", cx - 110, 390, &ToolkitGallery::openReview2);
    addButton("Name", cx + 110, 390, &ToolkitGallery::openInput);
    addButton("Reveal", cx + 330, 390, &ToolkitGallery::openReveal);

    // The button kinds of the factories.
    QSControlButton* menu = GameModelButtons::createMenuButton("icon_ranking", LocalizedString("bt_logo_ranking"), this,
                                                               &ToolkitGallery::addCoins);
    menu->setPosition(float(cx - 240), 250);
    addChild(menu);
    QSControlButton* option = GameModelButtons::createOptionButton("icon_config", this, &ToolkitGallery::addCoins);
    option->setPosition(float(cx - 110), 250);
    addChild(option);
    QSControlButton* logo = GameModelButtons::createLogoButton("logo_ok", 200, 80, this, &ToolkitGallery::addCoins);
    logo->setPosition(float(cx + 50), 250);
    addChild(logo);
    QSControlButton* plain = GameModelButtons::createButton(GameModelButtons::createSubButtonSprite(), 120, 80, this,
                                                            &ToolkitGallery::addCoins);
    plain->setPosition(float(cx + 240), 250);
    addChild(plain);

    // Kept in a member because addCoins() updates it; the two labels after it are fixed samples,
    // one created with a gain of 1250 and one set to its maximum display.
    coins_ = LabelCoin::create(0, false);
    coins_->setPosition(float(cx - 200), 120);
    addChild(coins_);
    LabelCoin* gain = LabelCoin::create(1250, true);
    gain->setPosition(float(cx + 20), 120);
    addChild(gain);
    LabelCoin* max = LabelCoin::create(0, false);
    max->setMax(true);
    max->setPosition(float(cx + 250), 120);
    addChild(max);
    return true;
}

void ToolkitGallery::back() {
    model_->playSE(SE_CANCEL);
    eng::Director::shared().end();
}

// The order is the same for the other popups built here: set the text, add the popup at its own
// z-order, then show it with this layer as owner.
void ToolkitGallery::openPopup(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    PopupLayer* p = PopupLayer::create();
    p->setCustomText(kLongText, eng::TextHAlignment::Left);
    addChild(p, p->getZOrder());
    p->showPopup(this);
}

void ToolkitGallery::openMini(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    GameUtilityWidgets::popupAlert(this, "Tap anywhere to close this notice.");
}

void ToolkitGallery::openOk(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    PopupOk* p = PopupOk::create();
    p->setCustomText(kLongText, eng::TextHAlignment::Center);
    addChild(p, p->getZOrder());
    p->showPopup(this);
}

void ToolkitGallery::openConfirm(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    PopupConfirm* p = PopupConfirm::create();
    p->setCustomText("Spend 100 coins on a new fighter?", eng::TextHAlignment::Center);
    p->setYesCallback(this, &ToolkitGallery::answeredYes);
    p->setNoCallback(this, &ToolkitGallery::answeredNo);
    addChild(p, p->getZOrder());
    p->showPopup(this);
}

// No yes callback is needed, since PopupReview::buttonYes opens the store page itself.
void ToolkitGallery::openReview(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    PopupReview* p = PopupReview::create();
    p->setCustomText("Enjoying the game? Would you rate it in the store?", eng::TextHAlignment::Center);
    addChild(p, p->getZOrder());
    p->showPopup(this);
}

// The review prompt follows from the hide callback that PopupReview2::init() sets, so nothing has
// to be connected here.
void ToolkitGallery::openReview2(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    PopupReview2* p = PopupReview2::create();
    p->setCustomText("Thank you for playing! Tell us what you think.", eng::TextHAlignment::Center);
    addChild(p, p->getZOrder());
    p->showPopup(this);
}

void ToolkitGallery::openInput(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    InputLayer* input = InputLayer::create();
    eng::Scene* s = eng::Scene::createWith(input);
    if (!s) return;
    input->setTargetOk(this, &ToolkitGallery::nameEntered);
    // Offers the last accepted name again, or "Player" while none has been entered.
    input->setEditBox(600, 60, 6, lastName_.empty() ? "Player" : lastName_.c_str(),
                      "Enter your name (up to 6 letters)");
    eng::Director::shared().pushScene(eng::TransitionSlideInR::create(0.3f, s));
}

void ToolkitGallery::openReveal(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    if (eng::Scene* s = eng::Scene::createWith(GalleryKira::create())) eng::Director::shared().pushScene(s);
}

// The test against 100000000 comes before the multiplication to keep it within an int: 99999999
// still grows to 999999999, but another step from there would overflow, so it goes to 0.
void ToolkitGallery::addCoins(eng::Ref*) {
    model_->playSE(SE_COIN);
    // 9, 99, ... up to the nine-digit maximum, then back to 0.
    coinAmount_ = coinAmount_ >= 100000000 ? 0 : coinAmount_ * 10 + 9;
    coins_->setCoin(coinAmount_);
}

// The answer comes while the question still shrinks; its notice waits until the question is
// off the modal stack, which pops whatever is on top.
void ToolkitGallery::answeredYes() {
    // Stored in a member because showAnswer() runs later from a call action that passes no
    // arguments.
    lastAnswer_ = "yes";
    // 0.2 s is twice the 0.1 s a popup takes to shrink, so the question has been hidden by then.
    runAction(
        eng::Sequence::create(eng::DelayTime::create(0.2f), eng::CallFunc::create(this, &ToolkitGallery::showAnswer)));
}

void ToolkitGallery::answeredNo() {
    lastAnswer_ = "no";
    runAction(
        eng::Sequence::create(eng::DelayTime::create(0.2f), eng::CallFunc::create(this, &ToolkitGallery::showAnswer)));
}

void ToolkitGallery::showAnswer() { GameUtilityWidgets::popupAlert(this, "You said " + lastAnswer_ + "."); }

// `text` is a heap-allocated std::string that this callback owns and must delete. An empty entry
// leaves the former name in place.
void ToolkitGallery::nameEntered(eng::Node*, void* text) {
    auto* name = static_cast<std::string*>(text);
    if (!name->empty()) lastName_ = *name;
    delete name;
}
