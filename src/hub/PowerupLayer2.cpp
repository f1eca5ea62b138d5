// The fighter workshop: a draggable strip of the ten fighters, choosing, building and levelling them up.
#include "hub/PowerupLayer2.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "common/AppPlatform.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "fighter/Fighter2.h"
#include "fighter/FighterBase.h"
#include "hub/FighterGetLayer.h"
#include "hub/ItemLayer2.h"
#include "hub/TitleLayer2.h"
#include "model/FighterList.h"
#include "model/FighterModel.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "model/Item2.h"
#include "model/ObjectList.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/LayerGradient.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionFade.h"
#include "scene/TransitionSlideIn.h"
#include "ui/GameModelButtons.h"
#include "ui/LabelCoin.h"
#include "ui/PopupLayer.h"
#include "ui/QSControlButton.h"
#include "ui/SceneTransition.h"
#include "widgets/Scale9Sprite.h"

namespace {

// Static initialisation runs this before main, so it hands over a function rather than a scene:
// building one this early would need a director and a model that may not exist yet.
static ScreenRegistration registration("workshop", [] { return PowerupLayer2::scene(); });

// Action tags are looked up per node, so the two tags may share the value 1: this one goes on the
// selection frame, the other on the status panel and the make button.
constexpr int kFrameMoveTag = 1;
constexpr int kPanelMoveTag = 1;
constexpr uint8_t kDimmedOpacity = 60;
// Must match the two-element arrays in the header and clampStatus, which maps a tag to 0 or 1. The
// index is also cast to FighterStatusType, with 0 shown as HP and 1 as ATK.
constexpr int kStatusCount = 2;
constexpr int kPopupWidth = 600;
constexpr int kPopupHeight = 440;
constexpr int kBuildButtonPriority = -1001;
constexpr float kLevelFontSize = 22;
constexpr float kCountFontSize = 24;

const eng::Color3B kWhite(255, 255, 255);
// Grey for a button refused for good or for lack of materials; the lighter kTooDear marks a
// level-up whose price exceeds the coins, and kMissing colours the count of a material that falls
// short.
const eng::Color3B kRefused(127, 127, 127);
const eng::Color3B kTooDear(200, 200, 200);
const eng::Color3B kMissing(255, 0, 0);

// Slides `node` to `to` in `seconds`, replacing any slide still running.
void slide(eng::Node* node, const eng::Vec2& to, float seconds) {
    // Without this, two moves would pull the node towards different targets when the strip snaps
    // again within the slide time.
    node->stopActionByTag(kPanelMoveTag);
    eng::Action* move = eng::MoveTo::create(seconds, to);
    move->setTag(kPanelMoveTag);
    node->runAction(move);
}

// `fmt` must hold exactly one %d. The result is cut at 63 characters, which the short labels used
// here do not reach.
std::string format(const char* fmt, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

std::string format(const char* fmt, int a, int b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

} // namespace

eng::Scene* PowerupLayer2::scene() { return eng::Scene::createWith(create()); }

PowerupLayer2* PowerupLayer2::create() { return eng::createWithInit<PowerupLayer2>(); }

// Builds the nodes first, then places them for the fighter that is currently chosen. Returns false
// before touching the game records if the base layer fails.
bool PowerupLayer2::init() {
    if (!BaseLayer::init(true)) return false;
    const int width = GameBaseModel::getGameWidth();
    const int height = GameBaseModel::getGameHeight();

    game_ = model_->getGame2();
    items_ = game_->getItem2();
    fighterList_ = game_->getFighterList();
    touchStart_ = eng::Vec2(0, 0);
    stripStart_ = eng::Vec2(0, 0);
    fighterMax_ = fighterList_->getFighterMax();
    // -1 means none yet. It lets the first selectMenu below pass its "already selected" test and
    // move the frame, which starts at fighter 0. current_ is not a valid index until stopMenu has
    // run.
    current_ = -1;
    selected_ = -1;
    beganInFrame_ = false;
    // A fixed rectangle in screen coordinates around the middle of the screen, where the current
    // fighter rests. It does not follow the frame node, which travels with the strip. With a width
    // of 720 it spans x = 240 to 480.
    frameRect_ = eng::Rect(float(width / 2 - kFrameWidth / 2), float(height / 2 + 20 - kFrameHeight / 2),
                           float(kFrameWidth), float(kFrameHeight));

    addChild(eng::LayerGradient::create(eng::Color4B(234, 255, 34, 255), eng::Color4B(180, 189, 26, 255)));

    // The amount is a placeholder; renew() at the end of init writes the real coins.
    coinLabel_ = LabelCoin::create(1000000, false);
    coinLabel_->setPosition(float(width / 2), float(height - 125));
    addChild(coinLabel_);

    // Children added later are drawn over earlier ones of the same z-order, so the strip comes
    // before the panel and buttons that slide up over it.
    createStrip();
    createStatusPanel();
    createMenuButtons();
    createMakeButton();
    createBuildPopup();

    if (game_->isTutorialMode(Game2TutorialModeBuild)) {
        tutorial_goto_make();
    } else if (game_->isTutorialMode(Game2TutorialModePowerup)) {
        // The step is closed as soon as the screen opens, so its arrow and the stamina refill
        // happen once, whether or not the player buys a level.
        game_->setTutorialMode(Game2TutorialModeDone);
        game_->getObjectList()->recoveryAllStamina();
        tutorial_goto_lvup();
    }

    setTouchEnabled(true);
    // The order matters: stopMenu gives current_ a valid index, which renew() needs to find the
    // current model. Both calls are silent because the player did nothing to cause them.
    stopMenu(fighterList_->getFighterID(), false);
    selectMenu(fighterList_->getFighterID(), false);
    renew();
    return true;
}

void PowerupLayer2::createStrip() {
    const int width = GameBaseModel::getGameWidth();
    strip_ = eng::Node::create();
    // Puts fighter 0 in the middle; stopMenu later shifts the strip left by 340 for each further
    // fighter.
    strip_->setPosition(float(width / 2), 0);
    addChild(strip_);

    // Added before the fighters so that the frame is drawn behind them.
    createSelectionFrame();
    createFighters();
}

void PowerupLayer2::createSelectionFrame() {
    const int height = GameBaseModel::getGameHeight();
    frame_ = eng::Node::create();
    frame_->setContentSize(eng::Size(float(kFrameWidth), float(kFrameHeight)));
    frame_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Strip coordinates: x = 0 is fighter 0. The height equals the centre of frameRect_, so the
    // drawn frame and the tap area coincide when the selected fighter is in the middle.
    frame_->setPosition(0, float(height / 2 + 20));
    // One corner image serves four times. It is anchored at its own corner and turned clockwise by
    // 90 degrees per step, going from bottom left to top left, top right and bottom right.
    const struct {
        float x, y, degrees;
    } corners[] = {{0, 0, 0},
                   {0, float(kFrameHeight), 90},
                   {float(kFrameWidth), float(kFrameHeight), 180},
                   {float(kFrameWidth), 0, 270}};
    for (const auto& c : corners) {
        eng::Sprite* corner = eng::Sprite::createWithSpriteFrameName("select_fighter");
        corner->setAnchorPoint(eng::Vec2(0, 0));
        corner->setPosition(c.x, c.y);
        corner->setRotation(c.degrees);
        frame_->addChild(corner);
    }
    // The pulse carries no tag, so selectMenu can stop the frame's move by tag and leave the pulse
    // running.
    frame_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.5f, 1.06f), eng::ScaleTo::create(0.5f, 1.0f))));
    strip_->addChild(frame_);
}

void PowerupLayer2::createFighters() {
    const int height = GameBaseModel::getGameHeight();
    for (int i = 0; i < fighterMax_; ++i) {
        FighterBase* fighter = Fighter2::create(i);
        // A failed fighter is stored as null so that the vector index stays equal to the fighter
        // index; code that walks or reads the vector has to test for null.
        fighters_.push_back(fighter);
        if (!fighter) continue;
        fighter->setPosition(float(kFighterSpacing * i), float(fighter->getBasePosY()));
        strip_->addChild(fighter);
        if (!fighterList_->getFighterModel(i)->isUnlock()) {
            eng::Sprite* lock = eng::Sprite::createWithSpriteFrameName("lock_fighter");
            // The lock is a child of the fighter, so the fighter's own base height is subtracted
            // to bring locks to the same screen height whatever that base is.
            lock->setPosition(0, float(height / 2 + 20 - fighter->getBasePosY()));
            fighter->addChild(lock, 0, kLockTag);
        }
    }
}

void PowerupLayer2::createMenuButtons() {
    const int width = GameBaseModel::getGameWidth();
    QSControlButton* myapp = GameModelButtons::createMenuButton("icon_app", LocalizedString("bt_logo_myapp"), this,
                                                                &PowerupLayer2::buttonMyapp);
    myapp->setAnchorPoint(eng::Vec2(0, 0));
    myapp->setPosition(10, 10);
    addChild(myapp);
    const std::string itemLogo = LocalizedFrame("bt_logo_item");
    QSControlButton* item =
        GameModelButtons::createMenuButton("icon_item2", itemLogo.c_str(), this, &PowerupLayer2::buttonItem);
    item->setAnchorPoint(eng::Vec2(1, 0));
    item->setPosition(float(width - 10), 10);
    addChild(item);
}

void PowerupLayer2::createStatusPanel() {
    const int width = GameBaseModel::getGameWidth();
    eng::Scale9Sprite* panel = GameModelButtons::createWakuSprite(720, kPanelHeight);
    statusPanel_ = panel;
    statusPanel_->setAnchorPoint(eng::Vec2(0.5f, 0));
    // Starts far below the screen and hidden; the first stopMenu on a built fighter slides it up
    // to y = 10.
    statusPanel_->setPosition(float(width / 2), -720);
    statusPanel_->setVisible(false);
    addChild(statusPanel_);

    const char* icons[kStatusCount] = {"icon_hp", "icon_attack"};
    for (int j = 0; j < kStatusCount; ++j) {
        // Distance of row j below the first. With a panel height of 170 the icons sit at y = 125
        // and y = 45.
        const int w = 80 * j;
        eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(icons[j]);
        icon->setPosition(40, float(kPanelHeight - 45 - w));
        statusPanel_->addChild(icon);

        eng::LayerColor* barBack =
            eng::LayerColor::create(eng::Color4B(127, 255, 255, 255), float(kBarWidth), float(kBarHeight));
        // A layer ignores its anchor by default; switching that off makes the top-left anchor set
        // next take effect.
        barBack->setIgnoreAnchorPointForPosition(false);
        barBack->setAnchorPoint(eng::Vec2(0, 1));
        barBack->setPosition(70, float(kPanelHeight - 40 - w));
        statusPanel_->addChild(barBack);

        // The width is a placeholder; renewStatus sets it from the level. The bar is a child of
        // its background, so it grows from the left edge.
        bars_[j] = eng::LayerColor::create(eng::Color4B(0, 0, 255, 255), 107, float(kBarHeight));
        bars_[j]->setPosition(0, 0);
        barBack->addChild(bars_[j]);

        levelLabels_[j] = eng::LabelTTF::create("", "", kLevelFontSize);
        levelLabels_[j]->setColor(eng::Color3B::black());
        levelLabels_[j]->setAnchorPoint(eng::Vec2(0, 0));
        levelLabels_[j]->setPosition(0, 32);
        barBack->addChild(levelLabels_[j]);

        QSControlButton* button = GameModelButtons::createButton(GameModelButtons::createMainButtonSprite(), 200, 70,
                                                                 this, &PowerupLayer2::buttonPowerup);
        keepDisabledUntinted(button);
        button->setPosition(float(720 - 110), float(kPanelHeight - 45 - w));
        // buttonPowerup serves both rows and reads this tag to learn which status was pressed.
        button->setTag(j);
        statusPanel_->addChild(button);
        powerupButtons_[j] = button;

        powerupCosts_[j] = LabelCoin::create(0, false);
        powerupCosts_[j]->setPosition(100, 35);
        button->addChild(powerupCosts_[j], 5);
    }
}

void PowerupLayer2::createMakeButton() {
    const int width = GameBaseModel::getGameWidth();
    makeButton_ = GameModelButtons::createButton(GameModelButtons::createMainButtonSprite(), 420, 130, this,
                                                 &PowerupLayer2::buttonMake);
    makeButton_->setAnchorPoint(eng::Vec2(0.5f, 0));
    // With the anchor at the bottom and a height of 130, the button lies exactly below the screen
    // edge until stopMenu slides it up to y = 30.
    makeButton_->setPosition(float(width / 2), -130);
    makeButton_->setVisible(false);
    addChild(makeButton_);

    eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName(LocalizedFrame("bt_make"));
    logo->setPosition(190, 65);
    makeButton_->addChild(logo, 5);
    eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName("icon_make");
    icon->setAnchorPoint(eng::Vec2(0, 0.5f));
    const eng::Size logoSize = logo->getContentSize();
    // Relative to the logo, so the icon stays 5 points to its right whatever the width of the
    // localized image.
    icon->setPosition(logoSize.width + 5, logoSize.height / 2);
    logo->addChild(icon);
}

// Builds the popup once, with placeholder icons and empty labels. buttonMake fills it for the
// current fighter at each opening.
void PowerupLayer2::createBuildPopup() {
    buildPopup_ = PopupLayer::create(kPopupWidth, kPopupHeight, true);
    addChild(buildPopup_, PopupLayer::kZOrder);
    eng::Node* base = buildPopup_->getBaseLayer();

    buildButton_ = GameModelButtons::createButton(GameModelButtons::createMainButtonSprite(), 320, 70, this,
                                                  &PowerupLayer2::buttonMakeYes);
    keepDisabledUntinted(buildButton_);
    buildButton_->setAnchorPoint(eng::Vec2(0.5f, 0));
    buildButton_->setPosition(300, 10);
    buildButton_->setTouchPriority(kBuildButtonPriority);
    base->addChild(buildButton_, 5);
    buildCost_ = LabelCoin::create(0, false);
    buildCost_->setPosition(160, 35);
    buildButton_->addChild(buildCost_, 5);

    eng::Sprite* arrow = eng::Sprite::createWithSpriteFrameName("make_arrow");
    arrow->setPosition(300, 220);
    base->addChild(arrow);

    const int offsets[2] = {-220, -110};
    // Slots are numbered row by row: 0 and 1 at y = 275, 2 and 3 at y = 165, with x = 90 and 200
    // in both rows. buttonMake fills them by the same number, and the total must equal
    // kMaterialSlots.
    int k = 0;
    for (int j = 0; j < 2; ++j) {
        for (int offset : offsets) {
            eng::LayerColor* cell = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), 100, 100);
            cell->setIgnoreAnchorPointForPosition(false);
            cell->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            cell->setPosition(float(offset + 310), float(220 + 55 - 110 * j));
            base->addChild(cell);

            materialIcons_[k] = eng::Sprite::createWithSpriteFrameName("item_icon01");
            materialIcons_[k]->setPosition(50, 60);
            cell->addChild(materialIcons_[k]);

            materialLabels_[k] = eng::LabelTTF::create("", "", kCountFontSize);
            materialLabels_[k]->setColor(eng::Color3B::black());
            materialLabels_[k]->setPosition(50, 10);
            cell->addChild(materialLabels_[k]);
            ++k;
        }
    }
}

void PowerupLayer2::keepDisabledUntinted(QSControlButton* button) {
    // The screen tints refused buttons itself; without a background of their own the disabled
    // state would darken them a second time.
    if (button)
        button->setBackgroundSpriteForState(GameModelButtons::createMainButtonSprite(), eng::ControlState::Disabled);
}

// Needs a valid current_, so it must not be called before the first stopMenu in init.
FighterModel* PowerupLayer2::currentModel() const { return fighterList_->getFighterModel(current_); }

// Null for an index outside the roster as well as for a fighter that could not be created.
// buttonMakeYes relies on this when it asks for the one after the last.
FighterBase* PowerupLayer2::getFighter(int index) const {
    if (index < 0 || index >= int(fighters_.size())) return nullptr;
    return fighters_[index];
}

void PowerupLayer2::onEnterTransitionDidFinish() {
    BaseLayer::onEnterTransitionDidFinish();
    // The item list and the reveal are pushed over this screen, so coins and levels are read
    // afresh once it is in view again.
    renew();
    if (game_->isTutorialMode(Game2TutorialModeFight)) tutorial_goto_back();
}

// --- redrawing

void PowerupLayer2::renew() {
    renewCoin();
    renewStatus();
    renewFighters();
}

void PowerupLayer2::renewCoin() { coinLabel_->setCoin(game_->getCoin()); }

void PowerupLayer2::renewStatus() {
    FighterModel* fighter = currentModel();
    const char* labels[kStatusCount] = {"HP Lv.%d", "ATK Lv.%d"};
    for (int j = 0; j < kStatusCount; ++j) {
        FighterStatus* status = fighter->getStatus(static_cast<FighterStatusType>(j));
        const int level = status->getLevel();
        const int levelMax = status->getLevelMax();
        // Multiplying first keeps the integer division from dropping to 0: level 3 of 10 gives 3 *
        // 430 / 10 = 129 points. A maximum of 0 gives an empty bar instead of a division by zero.
        const int barWidth = levelMax == 0 ? 0 : level * kBarWidth / levelMax;
        bars_[j]->setContentSize(eng::Size(float(barWidth), float(kBarHeight)));
        levelLabels_[j]->setString(format(labels[j], level));

        QSControlButton* button = powerupButtons_[j];
        // Tested before the price, so a finished status shows the maximum mark and no cost even
        // when the player has plenty of coins.
        if (status->isMaxLevel()) {
            button->setEnabled(false);
            button->setColor(kRefused);
            powerupCosts_[j]->setMax(true);
        } else {
            const int price = status->getNextExp();
            // Having exactly the price is enough.
            const bool affordable = game_->getCoin() >= price;
            button->setEnabled(affordable);
            button->setColor(affordable ? kWhite : kTooDear);
            // Clears the mark a previously shown fighter may have left, since both rows are reused
            // for the whole roster.
            powerupCosts_[j]->setMax(false);
            powerupCosts_[j]->setCoin(price);
        }
    }
}

void PowerupLayer2::renewFighters() {
    for (int i = 0; i < int(fighters_.size()); ++i) {
        FighterBase* fighter = fighters_[i];
        if (!fighter) continue;
        // A locked fighter in the middle matches neither branch and keeps the opacity it had, so
        // it stays dimmed.
        if (i != current_) fighter->setOpacity(kDimmedOpacity);
        else if (fighterList_->getFighterModel(i)->isUnlock()) fighter->setOpacity(255);
    }
}

// --- the strip

int PowerupLayer2::validationMenuID(int index) const { return std::max(0, std::min(index, fighterMax_ - 1)); }

bool PowerupLayer2::calcMenuID(int offset) {
    const int half = kFighterSpacing / 2;
    // Adding half a spacing rounds to the nearest fighter: 509 gives 679 / 340 = 1, while 510
    // gives 680 / 340 = 2. The separate test for small offsets also catches a strip pulled past
    // its left end, where the division would give a negative index.
    const int index = offset < half ? 0 : std::min((offset + half) / kFighterSpacing, fighterMax_ - 1);
    if (index == current_) return false;
    current_ = index;
    return true;
}

void PowerupLayer2::stopMenu(int index, bool sound) {
    const int width = GameBaseModel::getGameWidth();
    // Set before anything else, because the strip target, currentModel and renewStatus below all
    // read it.
    current_ = validationMenuID(index);
    // Ends an earlier snap that is still running, which would otherwise compete with the new one.
    strip_->stopAllActions();
    strip_->runAction(eng::MoveTo::create(0.1f, eng::Vec2(float(width / 2 - kFighterSpacing * current_), 0)));
    if (sound) model_->playSE(SE_SWING);

    FighterModel* fighter = currentModel();
    // The fighter's state decides what is shown: the status panel if built, the make button if
    // unlocked but not built, neither if locked. Visibility doubles as the "already up" flag, so
    // moving between two built fighters refreshes the panel without sliding it again.
    if (fighter->isBuild()) {
        renewStatus();
        if (!statusPanel_->isVisible()) {
            statusPanel_->setVisible(true);
            slide(statusPanel_, eng::Vec2(float(width / 2), 10), 0.2f);
        }
    } else if (statusPanel_->isVisible()) {
        slide(statusPanel_, eng::Vec2(float(width / 2), -kPanelHeight), 0.2f);
        statusPanel_->setVisible(false);
    }

    if (fighter->isUnlock() && !fighter->isBuild()) {
        if (!makeButton_->isVisible()) {
            makeButton_->setVisible(true);
            slide(makeButton_, eng::Vec2(float(width / 2), 30), 0.2f);
        }
    } else if (makeButton_->isVisible()) {
        slide(makeButton_, eng::Vec2(float(width / 2), -130), 0.2f);
        makeButton_->setVisible(false);
    }
}

void PowerupLayer2::selectMenu(int index, bool sound) {
    const int i = validationMenuID(index);
    // Browsing to an unbuilt fighter therefore leaves the previous choice in force, and tapping
    // the selected one again neither replays the sound nor restarts the move.
    if (i == selected_ || !fighterList_->getFighterModel(i)->isBuild()) return;
    selected_ = i;
    fighterList_->setFighterID(i);
    frame_->stopActionByTag(kFrameMoveTag);
    // The target is in strip coordinates, so the frame stays with its fighter while the strip is
    // dragged. The height is kept as it is.
    eng::Action* move = eng::EaseBackInOut::create(
        eng::MoveTo::create(0.4f, eng::Vec2(float(kFighterSpacing * i), frame_->getPositionY())));
    move->setTag(kFrameMoveTag);
    frame_->runAction(move);
    if (sound) model_->playSE(SE_SELECT);
}

void PowerupLayer2::touchesBegan(const std::vector<eng::Touch*>& touches) {
    if (touches.empty()) return;
    touchStart_ = touches.front()->getLocation();
    // Catches a strip that is still snapping, so its position read next is where the finger took
    // hold and no running move pulls it away during the drag.
    strip_->stopAllActions();
    stripStart_ = strip_->getPosition();
    beganInFrame_ = frameRect_.containsPoint(touchStart_);
}

void PowerupLayer2::touchesMoved(const std::vector<eng::Touch*>& touches) {
    if (touches.empty()) return;
    const eng::Vec2 p = touches.front()->getLocation();
    // Computed from the start of the touch rather than added up move by move, so rounding cannot
    // build up and the strip stays under the finger.
    const float stripX = stripStart_.x + (p.x - touchStart_.x);
    strip_->setPosition(stripX, 0);
    // How far the strip has moved left of its resting place for fighter 0. With a width of 720, a
    // strip at x = 160 gives 360 - 160 = 200, which calcMenuID turns into fighter 1.
    const int offset = int(-(stripX - float(GameBaseModel::getGameWidth() / 2)));
    // The dimming is redrawn when the middle fighter changes, not on each move. The panel and the
    // make button wait for stopMenu at release.
    if (calcMenuID(offset)) renewFighters();
}

void PowerupLayer2::touchesEnded(const std::vector<eng::Touch*>& touches) {
    if (touches.empty()) return;
    const eng::Vec2 p = touches.front()->getLocation();
    // current_ was kept up to date by touchesMoved, so this just settles the strip on it. A plain
    // tap snaps silently.
    stopMenu(current_, std::abs(touchStart_.x - p.x) > kSnapSoundDistance);
    // The touch must both begin and end in the frame, so a swipe that leaves it only browses. This
    // comes after stopMenu, so the fighter chosen is the one the strip settled on.
    if (beganInFrame_ && frameRect_.containsPoint(p)) selectMenu(current_, true);
    beganInFrame_ = false;
}

// --- buttons

void PowerupLayer2::buttonPowerup(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::Node*>(sender);
    if (!item) return;
    // The tag was set to the row number in createStatusPanel; clamping keeps it a valid status for
    // whatever sender arrives.
    FighterStatus* status = currentModel()->getStatus(static_cast<FighterStatusType>(clampStatus(item->getTag())));
    if (!game_->buyStatusLevel(status)) return; // the level and its price in one commit
    model_->playSE(SE_POWERUP);
    // A full redraw is needed: the spent coins can make the other status too dear as well.
    renew();
}

void PowerupLayer2::buttonMake(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    FighterModel* fighter = currentModel();
    const FighterMaterialInfo& info = fighter->getMaterialInfo();

    eng::Node* base = buildPopup_->getBaseLayer();
    // The popup is reused, so the fighter from the last opening has to go before the new one is
    // added. The pointer is overwritten at once and may become null if creation fails.
    if (popupFighter_) popupFighter_->removeFromParent();
    popupFighter_ = Fighter2::create(current_);
    if (popupFighter_) {
        // Right of the arrow: with a popup of 600 by 440 this is (450, 220), level with the arrow
        // at (300, 220).
        popupFighter_->setPosition(float(buildPopup_->getWidth() / 4 * 3), float(buildPopup_->getHeight() / 2));
        base->addChild(popupFighter_);
    }

    for (int k = 0; k < kMaterialSlots; ++k) {
        const int id = info.itemKind[k];
        const int count = info.itemCount[k];
        // A slot without a material has the id -1 or a count of 0. It is hidden, and its id is not
        // used to look up a picture or a stock.
        const bool used = id != -1 && count != 0;
        materialIcons_[k]->setVisible(used);
        materialLabels_[k]->setVisible(used);
        if (!used) continue;
        materialIcons_[k]->setDisplayFrameWithName(items_->getFilename(id));
        const int owned = items_->getNum(id);
        if (owned < count) {
            // Needed first, owned in brackets: needing 5 and owning 2 shows "5(2)" in red. With 7
            // owned it shows just "5".
            materialLabels_[k]->setString(format("%d(%d)", count, owned));
            materialLabels_[k]->setColor(kMissing);
        } else {
            materialLabels_[k]->setString(format("%d", count));
            // The colour is set back because the label may still be red from another fighter.
            materialLabels_[k]->setColor(eng::Color3B::black());
        }
    }

    buildCost_->setCoin(info.coin);
    const bool enable = fighter->isEnableBuild();
    buildButton_->setEnabled(enable);
    buildButton_->setColor(enable ? kWhite : kRefused);
    // The tutorial branch below may have blocked closing at an earlier opening, so it is allowed
    // again here first.
    buildPopup_->setEnableClose(true);
    buildPopup_->showPopup(this);

    if (game_->isTutorialMode(Game2TutorialModeBuild)) {
        tutorial_goto_buy();
        // During this tutorial step the popup cannot be closed, which leaves the build button as
        // the way on.
        buildPopup_->setEnableClose(false);
    }
}

void PowerupLayer2::buttonMakeYes(eng::Ref*) {
    // Paying, the built flag, the selection and the tutorial step are saved as one.
    if (!game_->buildFighter(current_)) return;
    buildPopup_->hidePopup();
    renewCoin();
    if (FighterBase* next = getFighter(current_ + 1)) {
        // A lock exists just on fighters that were locked when the screen was built. It shrinks
        // for one second and then removes itself; after the last fighter there is no next one.
        if (eng::Node* lock = next->getChildByTag(kLockTag))
            lock->runAction(eng::Sequence::create(eng::ScaleTo::create(1.0f, 0), eng::RemoveSelf::create()));
    }
    // The fighter now counts as built, so stopMenu swaps the make button for the status panel and
    // selectMenu accepts it. Before buildFighter both would have treated it as unbuilt.
    stopMenu(current_, false);
    selectMenu(current_, false);

    // Pushed, not replaced, so this screen stays alive beneath the reveal and is shown again
    // afterwards.
    if (eng::Scene* reveal = eng::Scene::createWith(FighterGetLayer::create()))
        eng::Director::shared().pushScene(eng::TransitionFade::create(1.5f, reveal, kWhite));
}

void PowerupLayer2::buttonItem(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    if (eng::Scene* list = ItemLayer2::scene())
        eng::Director::shared().pushScene(eng::TransitionSlideInB::create(0.2f, list));
}

void PowerupLayer2::buttonMyapp(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    AppPlatform::OpenAppPage();
}

void PowerupLayer2::back() {
    model_->playSE(SE_CANCEL);
    // Replaces the scene, unlike the item list, which is pushed: leaving for the title gives this
    // screen up.
    if (eng::Scene* title = TitleLayer2::scene())
        eng::Director::shared().replaceScene(eng::TransitionFade::create(kSceneTransitionSeconds, title));
}

// --- tutorial

void PowerupLayer2::tutorial_goto_make() {
    game_->addTutorialArrow(this, eng::Vec2(float(GameBaseModel::getGameWidth() / 2 + 160), 140));
}

void PowerupLayer2::tutorial_goto_buy() {
    game_->addTutorialArrow(this, eng::Vec2(float(GameBaseModel::getGameWidth() / 2 + 30),
                                            float(GameBaseModel::getGameHeight() / 2 - 140)));
}

void PowerupLayer2::tutorial_goto_back() {
    eng::Sprite* arrow = game_->addTutorialArrow(this, eng::Vec2(50, float(GameBaseModel::getGameHeight() - 70)));
    if (!arrow) return;
    // Turned upside down and anchored at its top edge, so the arrow hangs below the given point
    // near the top left corner.
    arrow->setFlipY(true);
    arrow->setAnchorPoint(eng::Vec2(0.5f, 1));
}

void PowerupLayer2::tutorial_goto_lvup() {
    eng::Sprite* arrow = game_->addTutorialArrow(this, eng::Vec2(float(GameBaseModel::getGameWidth() / 2 + 250), 220));
    if (!arrow) return;
    arrow->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // After three seconds the arrow shrinks to nothing while making three full turns (1080 / 360)
    // in one second. It is left in place at scale 0, not removed by this sequence.
    arrow->runAction(
        eng::Sequence::create(eng::DelayTime::create(3.0f),
                              eng::Spawn::create(eng::ScaleBy::create(1.0f, 0), eng::RotateBy::create(1.0f, -1080))));
}
