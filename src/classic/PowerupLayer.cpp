// The first-generation power-up screen: coins buy attack and defence levels, and small fighters peek in carrying coins.
#include "classic/PowerupLayer.h"

#include <string>

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "classic/TapFighter.h"
#include "classic/TitleLayer.h"
#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "model/Status.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionFade.h"
#include "store/KeyValueStore.h"
#include "ui/GameModelButtons.h"
#include "ui/LabelCoin.h"
#include "ui/PopupLayer.h"
#include "ui/QSControlButton.h"
#include "widgets/Scale9Sprite.h"

namespace {

// Sells attack and defence levels for coins and hands out coins through two small fighters.
// renew() turns the model's coins and levels into gauges, prices and button states, so init(), a
// purchase and a collected coin all call it. Beside this, timed actions keep choosing a fighter at
// random and showing it with an amount from coinsFor(). tap_to_coin() takes the amount from the
// tag of the node it receives and saves it in the model.
static ScreenRegistration registration("classic-powerup", [] { return PowerupLayer::scene(); });

// The row index is also the level index given to Status and the button's tag, so the order attack,
// defence has to stay.
const char* const kIcons[PowerupLayer::kRows] = {"icon_attack", "icon_defense"};
const char* const kLogos[PowerupLayer::kRows] = {"logo_attack", "logo_defense"};
const eng::Color3B kWhite(255, 255, 255);
// Darker than kTooDear, so a row at its maximum looks different from one that merely costs too
// much.
const eng::Color3B kMaxed(127, 127, 127);
const eng::Color3B kTooDear(200, 200, 200);

} // namespace

eng::Scene* PowerupLayer::scene() { return eng::Scene::createWith(create()); }

PowerupLayer* PowerupLayer::create() { return eng::createWithInit<PowerupLayer>(); }

int PowerupLayer::coinsFor(int attackLevel, int defenceLevel) {
    const int L = (attackLevel + defenceLevel) / 2;
    // nextInt(0) would be a raw draw; with no level there is no random part.
    const int random = L > 0 ? GameUtility::nextInt(L) * GameUtility::nextInt(5) : 0;
    // Levels 10 and 15 give L = 12: the base is 106 and the random part runs from 0 to 11 * 4 =
    // 44, so the result is 106 to 150.
    int coins = random + 8 * L + 10;
    // One draw in thirty triples the whole amount, so 106 becomes 318.
    if (GameUtility::nextInt(30) == 0) coins *= 3;
    return coins;
}

bool PowerupLayer::init() {
    if (!BaseLayer::init(true)) return false;
    const int W = GameBaseModel::getGameWidth();
    const int H = GameBaseModel::getGameHeight();
    status_ = model_->getStatus();

    coinLabel_ = LabelCoin::create(0, false);
    if (!coinLabel_) return false;
    coinLabel_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    coinLabel_->setPosition(float(W / 2), 50);
    addChild(coinLabel_);

    for (int i = 0; i < kRows; ++i) {
        eng::Scale9Sprite* window = GameModelButtons::createWakuSprite(740, 140);
        // Rows are 180 points apart, the first centred 230 below the top and the second 410.
        window->setPosition(float(W / 2), float(H - 230 - 180 * i));
        addChild(window);
        const eng::Size ws = window->getContentSize();
        eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(kIcons[i]);
        icon->setAnchorPoint(eng::Vec2(0, 1));
        icon->setPosition(5, ws.height + 16);
        window->addChild(icon);
        eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName(LocalizedFrame(kLogos[i]));
        logo->setAnchorPoint(eng::Vec2(0, 1));
        logo->setPosition(icon->getPositionX() + icon->getContentSize().width, ws.height + 8);
        window->addChild(logo);

        eng::LayerColor* gauge = eng::LayerColor::create(eng::Color4B(127, 255, 255, 255), kGaugeWidth, 40);
        // While this flag is on, the position ignores the anchor, and the gauge would not sit
        // centred on its left edge.
        gauge->setIgnoreAnchorPointForPosition(false);
        gauge->setAnchorPoint(eng::Vec2(0, 0.5f));
        gauge->setPosition(20, ws.height / 2);
        window->addChild(gauge);
        // The width of 125 is only a start; renew() sets the real one before init() ends.
        fill_[i] = eng::LayerColor::create(eng::Color4B(0, 0, 255, 255), 125, 40);
        fill_[i]->setPosition(0, 0);
        gauge->addChild(fill_[i]);
        levelLabel_[i] = eng::LabelTTF::create("", "", 24);
        levelLabel_[i]->setColor(eng::Color3B::black());
        levelLabel_[i]->setAnchorPoint(eng::Vec2(0, 1));
        levelLabel_[i]->setPosition(0, -6);
        gauge->addChild(levelLabel_[i]);

        button_[i] = GameModelButtons::createButton(GameModelButtons::createMainButtonSprite(), 190, 120, this,
                                                    &PowerupLayer::buttonPowerup);
        button_[i]->setAnchorPoint(eng::Vec2(1, 0.5f));
        button_[i]->setPosition(ws.width - 10, ws.height / 2);
        // buttonPowerup() serves both rows and tells them apart by this tag.
        button_[i]->setTag(i);
        window->addChild(button_[i]);
        const eng::Size bs = button_[i]->getContentSize();
        eng::Sprite* levelup = eng::Sprite::createWithSpriteFrameName(LocalizedFrame("logo_levelup"));
        levelup->setPosition(bs.width / 2, 82);
        button_[i]->addChild(levelup);
        cost_[i] = LabelCoin::create(0, false);
        if (!cost_[i]) return false;
        cost_[i]->setPosition(bs.width / 2, 45);
        button_[i]->addChild(cost_[i]);
    }

    const TapFighterDirection sides[2] = {TapFighterRight, TapFighterLeft};
    for (int i = 0; i < 2; ++i) {
        tapFighter_[i] = TapFighter::create();
        if (!tapFighter_[i]) return false;
        tapFighter_[i]->setup(sides[i], this, &PowerupLayer::tap_to_coin);
        addChild(tapFighter_[i], 20);
        // Each pass starts its own endless chain, so two run side by side. A chain is not tied to
        // the fighter created in the same pass, because the side is drawn anew each time.
        goAfter(float(GameUtility::nextInt(5)));
    }

    QSControlButton* help = GameModelButtons::createOptionButton("icon_help", this, &PowerupLayer::buttonHelp);
    help->setAnchorPoint(eng::Vec2(1, 0));
    help->setPosition(float(W - 10), 10);
    addChild(help);
    helpPopup_ = PopupLayer::create();
    helpPopup_->setCustomText(LocalizedString("powerup_help"), eng::TextHAlignment::Center);
    addChild(helpPopup_, helpPopup_->getZOrder());

    renew();
    schedule(&PowerupLayer::renew_coin, 1, eng::kRepeatForever, 1);
    return true;
}

void PowerupLayer::renew() {
    const int coins = model_->getCoin();
    coinLabel_->setCoin(coins);
    const int levelMax = status_->getLevelMax();
    for (int i = 0; i < kRows; ++i) {
        const int level = status_->getLevel(i);
        // Multiplying first matters in integer maths: level / levelMax alone would be 0 below the
        // maximum. A maximum of 0 shows an empty gauge.
        fill_[i]->setContentSize(eng::Size(float(levelMax > 0 ? level * kGaugeWidth / levelMax : 0), 40));
        levelLabel_[i]->setString("Lv." + std::to_string(level));
        const int cost = status_->getNextExp(i);
        // Tested before the price, so a row at its maximum stays closed however many coins there
        // are.
        if (status_->isMaxLevel(i)) {
            button_[i]->setEnabled(false);
            button_[i]->setColor(kMaxed);
        } else {
            const bool affordable = coins >= cost;
            button_[i]->setEnabled(affordable);
            button_[i]->setColor(affordable ? kWhite : kTooDear);
        }
        cost_[i]->setCoin(cost);
    }
}

// Refreshes the number alone, once a second; the buttons change only in renew().
void PowerupLayer::renew_coin(float) { coinLabel_->setCoin(model_->getCoin()); }

bool PowerupLayer::buyLevel(GameModel* model, Status* status, int which) {
    const int cost = status->getNextExp(which);
    // The price is checked here again, so a purchase does not depend on the button state being up
    // to date.
    if (status->isMaxLevel(which) || model->getCoin() < cost) return false;
    eng::StoreTransaction buying; // the level and the coins paid for it land together
    // The level is raised before the coins are taken, so a refused level costs nothing. Both calls
    // have to stay within the life of the transaction object.
    if (!status->levelUp(which, cost)) return false;
    model->useCoin(cost);
    return true;
}

void PowerupLayer::buttonPowerup(eng::Ref* item) {
    eng::Node* node = dynamic_cast<eng::Node*>(item);
    if (!node) return;
    // Any tag other than 0 means the second row, which keeps the index within the two rows.
    const int i = node->getTag() ? 1 : 0;
    if (!buyLevel(model_, status_, i)) return;
    model_->playSE(SE_POWERUP);
    renew();
}

void PowerupLayer::buttonHelp(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    helpPopup_->showPopup(this);
}

void PowerupLayer::goAfter(float seconds) {
    runAction(eng::Sequence::create(eng::DelayTime::create(seconds),
                                    eng::CallFunc::create(this, &PowerupLayer::tap_fighter_go)));
}

void PowerupLayer::tap_fighter_go() {
    const int side = GameUtility::nextInt(2);
    // The amount is worked out at each appearance, so levels bought meanwhile already raise it.
    tapFighter_[side]->show(coinsFor(status_->getLevel(0), status_->getLevel(1)));
    // Schedules its own successor 2, 3 or 4 seconds later, which keeps the chain going.
    goAfter(float(GameUtility::nextInt(3) + 2));
}

void PowerupLayer::tap_to_coin(eng::Node* node) {
    if (!node) return;
    model_->saveCoin(node->getTag());
    // A full renew, not just the label, because the new coins may make a level affordable.
    renew();
}

void PowerupLayer::back() {
    model_->playSE(SE_CANCEL);
    eng::Director& director = eng::Director::shared();
    // Opened on its own (the host's --start), there is nothing underneath: the title takes over.
    if (director.sceneStackSize() <= 1) {
        if (eng::Scene* title = TitleLayer::scene()) director.replaceScene(eng::TransitionFade::create(0.8f, title));
        return;
    }
    // With another scene underneath, this one is simply removed and the earlier scene continues.
    director.popScene();
}
