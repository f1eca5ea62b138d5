// The second-generation title world: the field of breakable objects, the idle fighter, the menus, the settings popup and the mining spot.
#include "hub/TitleLayer2.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "base/Log.h"
#include "common/AppPlatform.h"
#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "common/ProductSettings.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "core/Touch.h"
#include "hub/CoinRobotLayer2.h"
#include "hub/MiningLayer2.h"
#include "hub/ObjectSprite.h"
#include "hub/PowerupLayer2.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/SpriteBatchNode.h"
#include "scene/TransitionFade.h"
#include "scene/TransitionFadeTR.h"
#include "scene/TransitionSlideIn.h"
#include "scene/TransitionSplitRows.h"
#include "ui/GameModelButtons.h"
#include "ui/GameUtilityWidgets.h"
#include "ui/PopupLayer.h"
#include "ui/PopupMiniLayer.h"
#include "ui/PopupReview.h"
#include "ui/PopupReview2.h"
#include "ui/QSControlButton.h"
#include "ui/SceneTransition.h"
#include "ui/TapSprite.h"
#include "widgets/Menu.h"
#include "widgets/MenuItemSprite.h"
#include "widgets/MenuItemToggle.h"
#include "widgets/Scale9Sprite.h"

// Runs the title scene as a small game of its own. Scheduled calls put objects from the saved
// slots on the field and refresh the mining spot, while touch events merely record points and
// flags that the per-frame update turns into hits, pick-ups and fighter taps. A broken object or
// an opened chest ends in splashItems, which counts the materials at once and then animates them
// to the corner. Counts change in memory while the title is on stage and are written by a timed
// check and on exit, so onEnter and onExit must stay paired. The saved tutorial mode decides
// whether the regular field runs or scripted objects and arrows take its place.
const char* const TitleLayer2::kVersionText = "Ver2.38";
const char* const TitleLayer2::kBattleComingKey = "title_battle_coming";

// Static, so it outlives each layer: the logo plays for the first title built in a run of the app,
// and later visits skip it.
bool TitleLayer2::logoShown_ = false;

namespace {

// Registers the factory under a name during static initialisation, so the title can be built by
// name through the registry, the way this code itself asks for "play" and "battle".
static ScreenRegistration registration("title", [] { return TitleLayer2::scene(); });

constexpr float kFieldWidth = 550;
constexpr float kCellWidth = 110;
constexpr float kCellHeight = 70;
// Compared after counting from zero, so the chip sound comes on every 16th held update: the
// counter must already read 15 before it plays.
constexpr int kHitSoundTicks = 15;
constexpr float kPickRadius = 60;
constexpr float kItemRadius = 10;
constexpr float kMiningX = 60; // the spot stands this far in from the right edge
constexpr float kMiningY = 170;
constexpr float kArrowToWorkshopY = 100;
const eng::Color3B kPressedTint(190, 190, 190);

// The point near the bottom right where materials fly when collected, the same corner that holds
// the power-up button.
eng::Vec2 corner() {
    return eng::Vec2(float(GameBaseModel::getGameWidth()) - TitleLayer2::kCornerInset, TitleLayer2::kCornerInset);
}

// Replaces the running scene through `T`, when there is a scene to go to.
template <class T> void replaceThrough(eng::Scene* next) {
    if (next) eng::Director::shared().replaceScene(T::create(kSceneTransitionSeconds, next));
}

} // namespace

eng::Scene* TitleLayer2::scene() { return eng::Scene::createWith(create()); }

TitleLayer2* TitleLayer2::create() { return eng::createWithInit<TitleLayer2>(); }

// Builds everything the scheduled calls and onEnter rely on. The toggles must exist before
// onEnter, because renew sets their index, and the mining nodes must exist before updateMining2
// first runs.
bool TitleLayer2::init() {
    if (!BaseLayer::init(true)) return false;
    const int w = GameBaseModel::getGameWidth();

    game_ = model_->getGame2();
    items_ = game_->getItem2();
    objectList_ = game_->getObjectList();
    mining_ = game_->getMining2();
    touching_ = released_ = false;
    touchPoint_ = pressPoint_ = eng::Vec2(0, 0);
    hitTicks_ = 0;
    // Centres the 550-wide field on the screen and lifts it 5 units. With a game width of 640 the
    // origin is (45, 5).
    fieldOrigin_ = eng::Vec2(float((w - int(kFieldWidth)) / 2), 5);

    objectSheet_ = eng::SpriteBatchNode::create("tex_ver2_UntitledSheet.png");
    if (!objectSheet_) {
        // A plain node stands in for the batch node, so the rest of the code can add children to
        // objectSheet_ without checking which of the two it got.
        eng::logWarn("title: the hub sheet image is missing; objects are drawn one by one");
        objectSheet_ = eng::Node::create();
    }
    // Left at the layer's origin on purpose: update compares touch points in layer space directly
    // with the boxes and positions of the sheet's children.
    addChild(objectSheet_);

    gauge_ = eng::LayerColor::create(eng::Color4B(255, 255, 255, 127), 100, 10);
    gauge_->setIgnoreAnchorPointForPosition(false);
    gauge_->setAnchorPoint(eng::Vec2(0.5f, 0));
    gauge_->setVisible(false);
    addChild(gauge_);
    gaugeBar_ = eng::LayerColor::create(eng::Color4B(0, 255, 0, 255), 100, 10);
    gaugeBar_->setIgnoreAnchorPointForPosition(false);
    // Anchored at its right edge, so scaling it in x makes the bar shrink towards the right end of
    // the gauge. update has to move it to the new width whenever the gauge is resized.
    gaugeBar_->setAnchorPoint(eng::Vec2(1, 0));
    gaugeBar_->setPosition(100, 0);
    gauge_->addChild(gaugeBar_);

    createMiningSpot();
    createLogo();
    createTexts();
    createButtons();

    scorePopup_ = PopupMiniLayer::createWithRecycle();
    addChild(scorePopup_, scorePopup_->getZOrder());
    createSettingsPopup();

    startTutorial();

    loginAlert_ = LocalizedText::print("leaderboard_logging", ProductSettings::kGameServiceName);

    setEnableBack(false);
    setTouchEnabled(true);
    scheduleUpdate();

    // Until the tutorial is done neither timer is started, so the field holds just the scripted
    // objects and the mining spot stays hidden. The check is made once here, so a tutorial
    // finished later takes effect when the title is next built.
    if (game_->isTutorialMode(Game2TutorialModeDone)) {
        schedule([this](float) { updateObject(); }, "updateObject", 0.1f, eng::kRepeatForever, 1.5f);
        schedule([this](float) { updateMining2(); }, "updateMining2", 1.0f, eng::kRepeatForever, 3.0f);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Set-up pieces

void TitleLayer2::createMiningSpot() {
    const eng::Vec2 spot(float(GameBaseModel::getGameWidth()) - kMiningX, kMiningY);

    miningTouch_ = TapSprite::createWithSpriteFrameName("dummy");
    miningTouch_->setContentSize(eng::Size(100, 100));
    miningTouch_->setPosition(spot);
    miningTouch_->setVisible(false);
    miningTouch_->setEndedCallback(this, &TitleLayer2::touchMining);
    addChild(miningTouch_);

    drillTimer_ = eng::Node::create();
    drillTimer_->setPosition(spot);
    drillTimer_->setVisible(false);
    eng::Sprite* dimmed = eng::Sprite::createWithSpriteFrameName("mining_tresure");
    dimmed->setOpacity(127);
    drillTimer_->addChild(dimmed);
    // The text is a placeholder; updateMining2 sets the real time in the same call that makes the
    // timer visible.
    drillLabel_ = eng::LabelTTF::create("59:23", "", 22);
    drillLabel_->setColor(eng::Color3B::black());
    drillLabel_->setPosition(0, -35);
    drillTimer_->addChild(drillLabel_);
    addChild(drillTimer_);

    tresureMark_ = eng::Node::create();
    tresureMark_->setPosition(spot);
    tresureMark_->setVisible(false);
    eng::Sprite* chest = eng::Sprite::createWithSpriteFrameName("mining_tresure");
    chest->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(3), eng::JumpBy::create(0.6f, eng::Vec2(0, 0), 15, 2))));
    tresureMark_->addChild(chest);
    eng::Sprite* balloon = eng::Sprite::createWithSpriteFrameName("tw_balloon");
    balloon->setFlipX(true);
    balloon->setAnchorPoint(eng::Vec2(0.68f, 0));
    balloon->setPosition(0, 50);
    const eng::Size bs = balloon->getContentSize();
    // Also a placeholder, replaced with the chest's rank just before the balloon pops in.
    rankLabel_ = eng::LabelTTF::create("ランク", "", 20, eng::Size(152, 0), eng::TextHAlignment::Center);
    rankLabel_->setColor(eng::Color3B(0, 180, 0));
    rankLabel_->setPosition(float(int(bs.width) / 2), float(int(bs.height) / 2 + 16));
    balloon->addChild(rankLabel_);
    tresureMark_->addChild(balloon);
    addChild(tresureMark_);

    miningIcon_ = eng::Node::create();
    miningIcon_->setPosition(spot);
    miningIcon_->setVisible(false);
    eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName("mining_icon");
    icon->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(2.8f), eng::ScaleTo::create(0.2f, 1.18f), eng::ScaleTo::create(0.2f, 1),
        eng::ScaleTo::create(0.2f, 1.18f), eng::ScaleTo::create(0.2f, 1))));
    miningIcon_->addChild(icon);
    addChild(miningIcon_);
}

// Shows the logo for one second, fades it over the next and hides it, so it is gone after two
// seconds. The flag is set before anything is built, so a second call does nothing.
void TitleLayer2::createLogo() {
    if (logoShown_) return;
    logoShown_ = true;
    const int w = GameBaseModel::getGameWidth();
    const int h = GameBaseModel::getGameHeight();
    eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName("title_logo");
    logo->setPosition(float(w / 2), float(h / 2 + 50));
    addChild(logo, kZLogo);
    eng::Sprite* sub = eng::Sprite::createWithSpriteFrameName(LocalizedString("title_logo_sub"));
    sub->setPosition(logo->getContentSize().width / 2, -40);
    logo->addChild(sub);
    for (eng::Node* n : {static_cast<eng::Node*>(logo), static_cast<eng::Node*>(sub)})
        n->runAction(eng::Sequence::create(eng::DelayTime::create(1), eng::FadeOut::create(1), eng::Hide::create()));
}

void TitleLayer2::createTexts() {
    const int h = GameBaseModel::getGameHeight();
    eng::LabelTTF* version = eng::LabelTTF::create(kVersionText, "", 20);
    version->setColor(eng::Color3B::black());
    version->setAnchorPoint(eng::Vec2(0, 1));
    version->setPosition(10, float(h - 100));
    addChild(version);

    eng::LabelTTF* best = eng::LabelTTF::create(LocalizedText::print("title_score", game_->getHighScore()), "", 20);
    best->setColor(eng::Color3B::black());
    best->setAnchorPoint(eng::Vec2(0, 1));
    best->setPosition(10, version->getPositionY() - version->getContentSize().height - 5);
    addChild(best);
}

void TitleLayer2::createButtons() {
    const int w = GameBaseModel::getGameWidth();
    const int h = GameBaseModel::getGameHeight();

    QSControlButton* config = GameModelButtons::createOptionButton("icon_config", this, &TitleLayer2::buttonConfig);
    config->setAnchorPoint(eng::Vec2(0, 1));
    config->setPosition(10, float(h - 10));
    addChild(config);

    QSControlButton* ranking = GameModelButtons::createMenuButton("icon_ranking", LocalizedString("bt_logo_ranking"),
                                                                  this, &TitleLayer2::buttonRanking);
    ranking->setAnchorPoint(eng::Vec2(0, 0));
    ranking->setPosition(10, 10);
    addChild(ranking);
    QSControlButton* powerup = GameModelButtons::createMenuButton("icon_hp", LocalizedString("bt_logo_powerup"), this,
                                                                  &TitleLayer2::buttonPowerup);
    powerup->setAnchorPoint(eng::Vec2(1, 0));
    powerup->setPosition(float(w - 10), 10);
    addChild(powerup);

    battleButton_ = GameModelButtons::createBattleButton();
    battleButton_->setEndedCallback(this, &TitleLayer2::buttonBattleMode);
    battleButton_->setPosition(10, float(h / 2));
    // The four moves add up to zero (-5 + 5 - 5 + 5), so the button ends each 3.8 second round
    // where it began and doesn't drift however long it repeats. The coin robot's sway (20 - 40 +
    // 20) follows the same rule.
    battleButton_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(3), eng::MoveBy::create(0.2f, eng::Vec2(-5, 0)),
                              eng::MoveBy::create(0.2f, eng::Vec2(5, 0)), eng::MoveBy::create(0.2f, eng::Vec2(-5, 0)),
                              eng::MoveBy::create(0.2f, eng::Vec2(5, 0)))));
    addChild(battleButton_);

    // During the tutorial this button is not created at all, so check the pointer before using it
    // anywhere else.
    if (!game_->isTutorial()) {
        coinRobotButton_ = TapSprite::createWithSpriteFrameName("coin_robot_icon");
        coinRobotButton_->setEndedCallback(this, &TitleLayer2::buttonCoinRobot);
        coinRobotButton_->setPosition(float(w) - 60, float(h / 2 + 130));
        coinRobotButton_->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::DelayTime::create(5), eng::MoveBy::create(0.4f, eng::Vec2(20, 0)),
            eng::MoveBy::create(0.6f, eng::Vec2(-40, 0)), eng::MoveBy::create(0.4f, eng::Vec2(20, 0)))));
        addChild(coinRobotButton_);
    }
}

eng::MenuItemSprite* TitleLayer2::makeIconItem(const char* icon) {
    return GameModelButtons::createIconItem(&GameModelButtons::createMainButtonSprite, icon);
}

void TitleLayer2::createSettingsPopup() {
    settingsPopup_ = PopupLayer::create();

    eng::MenuItemSprite* help = makeIconItem("icon_help");
    help->setTarget(this, &TitleLayer2::buttonHelp);
    help->setPosition(160, 280);

    // The order of the two images is a rule: index 0 is on and index 1 is off. buttonSound,
    // buttonNotify and the renew methods all depend on it.
    soundToggle_ = eng::MenuItemToggle::create(this, &TitleLayer2::buttonSound,
                                               {makeIconItem("icon_sound_on"), makeIconItem("icon_sound_off")});
    soundToggle_->setPosition(260, 280);
    notifyToggle_ = eng::MenuItemToggle::create(this, &TitleLayer2::buttonNotify,
                                                {makeIconItem("icon_notify_on"), makeIconItem("icon_notify_off")});
    notifyToggle_->setPosition(360, 280);

    // The normal and pressed states each need a node of their own, so the same button is built
    // twice and the second one is darkened with the tint.
    eng::Node* reviewImages[2];
    for (int i = 0; i < 2; ++i) {
        eng::Scale9Sprite* base = GameModelButtons::createMainButtonSprite();
        base->setPreferredSize(eng::Size(280, 100));
        eng::LabelTTF* label = eng::LabelTTF::create(LocalizedString("review_label"), "", 32);
        label->setPosition(140, 50);
        base->addChild(label);
        reviewImages[i] = base;
    }
    reviewImages[1]->setColor(kPressedTint);
    eng::MenuItemSprite* review = eng::MenuItemSprite::create(reviewImages[0], reviewImages[1]);
    review->setTarget(this, &TitleLayer2::buttonReview);
    review->setPosition(260, 170);

    eng::Menu* menu = eng::Menu::create(help, soundToggle_, notifyToggle_, review);
    menu->setPosition(0, 0);
    settingsPopup_->setCustomMenu(menu);
    addChild(settingsPopup_, settingsPopup_->getZOrder());
}

// Resumes the tutorial from the stored mode each time the title is built. A player who left while
// still in the break step starts again from the tree, since progress between tree and rock is not
// part of the mode.
void TitleLayer2::startTutorial() {
    const eng::Vec2 workshop(float(GameBaseModel::getGameWidth()) - 60, kArrowToWorkshopY);
    switch (game_->getTutorialMode()) {
    case Game2TutorialModeBreak:
        // The wait outlasts the logo, which has faded by two seconds, so the tree and its arrow
        // don't appear beneath it.
        runAction(eng::Sequence::create(eng::DelayTime::create(2.8f),
                                        eng::CallFunc::create(this, &TitleLayer2::tutorial_add_tree)));
        break;
    case Game2TutorialModeBuild:
    case Game2TutorialModePowerup: game_->addTutorialArrow(this, workshop); break;
    case Game2TutorialModeFight: tutorial_add_enemy(); break;
    case Game2TutorialModeDone: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void TitleLayer2::onEnter() {
    BaseLayer::onEnter();
    items_->getSaveGroup().setAutosave(false);
    savedMaterials_ = items_->toString();
    schedule([this](float) { saveChangedMaterials(); }, "saveMaterials", kMaterialSaveSeconds);
    renew();
}

// Compares the materials as text and writes only when something differs, so an idle title causes
// no writes. The snapshot moves forward after the save, which makes the next comparison relative
// to what was last written.
void TitleLayer2::saveChangedMaterials() {
    std::string now = items_->toString();
    if (now == savedMaterials_) return;
    items_->saveData(); // one commit for every count and flag
    savedMaterials_ = std::move(now);
}

// Saves without comparing, so anything gained since the last timed check is kept. Autosave is
// turned back on for the screens that follow; leaving it off would make their changes depend on an
// explicit save.
void TitleLayer2::onExit() {
    unschedule("saveMaterials");
    items_->saveData();
    items_->getSaveGroup().setAutosave(true);
    BaseLayer::onExit();
}

void TitleLayer2::back() { model_->terminateApp(); }

// ---------------------------------------------------------------------------------------------
// The field

eng::Vec2 TitleLayer2::getObjectPos(int x, int y) const {
    eng::Vec2 p = fieldOrigin_ + eng::Vec2(kCellWidth * float(x), kCellHeight * float(y));
    if (y % 2 != 0) p.x += kCellWidth / 2;
    return p;
}

// Puts the sprite both in the sheet, to be drawn, and in objects_, to be hit, and the two must
// stay in step. Returns null if no sprite could be made, and then neither is touched. staminaId is
// the slot that breakObject and touchFighter later recycle.
ObjectSprite* TitleLayer2::addObject(const char* frame, float seconds, int staminaId, int objectId, bool fighter,
                                     const eng::Vec2& point) {
    model_->playSE(SE_APPEAR);
    ObjectSprite* sprite = ObjectSprite::create(frame, seconds, staminaId, objectId, fighter);
    if (!sprite) return nullptr;
    sprite->setPosition(point);
    // Objects lower on the field get a higher order and so cover those behind them: at y 75 an
    // object is drawn over one at y 145.
    objectSheet_->addChild(sprite, GameBaseModel::getGameHeight() - int(point.y));
    objects_.push_back(sprite);
    sprite->doSpeedup();
    return sprite;
}

// Finds the first slot that is ready to return and has no sprite yet, adds it and stops. One
// object per call makes a full field fill up one by one, at least 0.1 second apart, rather than
// all at once.
void TitleLayer2::updateObject() {
    const int count = objectList_->getStaminaMax();
    for (int i = 0; i < count; ++i) {
        ObjectStamina* slot = objectList_->getStaminaModel(i);
        if (!slot || !slot->isRevive()) continue;
        // A slot can stay ready while its object is standing there, so without this test the same
        // slot would gain another sprite on every call.
        const bool onField = std::any_of(objects_.begin(), objects_.end(),
                                         [i](const ObjectSprite* o) { return o->getStaminaID() == i; });
        if (onField) continue;
        const int objectId = slot->getObjectID();
        const ObjectInfo& row = ObjectList::getObjectInfo(objectId);
        addObject(row.frameName, row.breakTime, i, objectId, row.type == ObjectTypeFighter,
                  getObjectPos(slot->getPutX(), slot->getPutY()));
        return;
    }
}

// Follows the first touch of the event and ignores the others. The press point changes only at the
// start of a touch, so that update can compare where the finger went down with where it came up.
// An empty list leaves the last points as they were.
void TitleLayer2::recordTouch(const std::vector<eng::Touch*>& touches, bool began) {
    if (touches.empty()) return;
    touchPoint_ = convertTouchToNodeSpace(touches.front());
    if (began) {
        pressPoint_ = touchPoint_;
        touching_ = true;
    }
}

void TitleLayer2::touchesBegan(const std::vector<eng::Touch*>& touches) { recordTouch(touches, true); }

void TitleLayer2::touchesMoved(const std::vector<eng::Touch*>& touches) { recordTouch(touches, false); }

// Only raises a flag; the tap itself is judged in the next update. touching_ is cleared here, so
// that update no longer hits objects or picks up items for this touch.
void TitleLayer2::touchesEnded(const std::vector<eng::Touch*>& touches) {
    recordTouch(touches, false);
    touching_ = false;
    released_ = true;
    gauge_->setVisible(false);
}

void TitleLayer2::touchesCancelled(const std::vector<eng::Touch*>& touches) { touchesEnded(touches); }

// Does the work for the recorded touch. While the finger is down, it hits the first breakable
// object under it and sweeps up loose items; after a release it looks once for a tapped fighter.
// Fighters are left out of the hold search, so holding one wears nothing down.
void TitleLayer2::update(float) {
    // The sheet sits at the layer's origin, so the touch point is in the objects' space too.
    if (touching_) {
        auto held = std::find_if(objects_.begin(), objects_.end(), [this](const ObjectSprite* o) {
            return !o->isFighter() && o->boundingBox().containsPoint(touchPoint_);
        });
        if (held != objects_.end()) {
            ObjectSprite* object = *held;
            const eng::Size size = object->getContentSize();
            // The gauge spans 80 percent of the object, so an object 100 wide gets a gauge of 80.
            // The bar's position must follow, since its right edge is the anchor.
            const float width = size.width * 0.8f;
            gauge_->changeWidthAndHeight(width, 10);
            gauge_->setPosition(object->getPosition() + eng::Vec2(0, size.height + 10));
            gaugeBar_->changeWidthAndHeight(width, 10);
            gaugeBar_->setPosition(width, 0);
            gaugeBar_->setScaleX(object->getScaleRemain());
            // Each update with the finger on the object counts as one hit, and a true result means
            // it has just broken.
            if (object->touch()) {
                // Removing the entry makes the iterator invalid, which is why the pointer was
                // copied out first. breakObject searches the list again for the sake of other
                // callers and finds nothing to remove here.
                objects_.erase(held);
                breakObject(object);
            } else {
                gauge_->setVisible(true);
                if (hitTicks_++ >= kHitSoundTicks) {
                    model_->playSE(SE_CHIP);
                    hitTicks_ = 0;
                }
            }
        } else {
            gauge_->setVisible(false);
        }

        bool picked = false;
        for (auto it = looseItems_.begin(); it != looseItems_.end();) {
            eng::Sprite* item = *it;
            // Tests a 60-unit circle round the finger against a 10-unit one on the item, so a
            // sweep near an item is enough to collect it.
            if (!GameUtility::collisionCircle(touchPoint_, kPickRadius, item->getPosition(), kItemRadius)) {
                ++it;
                continue;
            }
            // Stopping the actions also cancels the pending removeItem call, so both of its jobs
            // are done here instead: the item leaves looseItems_ below, and the new sequence ends
            // by removing the sprite.
            item->stopAllActions();
            item->runAction(
                eng::Sequence::create(eng::JumpTo::create(0.6f, corner(), 300, 1), eng::RemoveSelf::create()));
            it = looseItems_.erase(it);
            picked = true;
        }
        // One sound covers every item swept up in this frame.
        if (picked) model_->playSE(SE_COUNT);
    }

    if (released_) {
        released_ = false;
        for (ObjectSprite* o : objects_) {
            if (!o->isFighter()) continue;
            const eng::Rect box = o->boundingBox();
            // Both the press and the release must fall inside the same fighter's box, so a drag
            // that merely ends on a fighter, or one that slides off it, doesn't start a fight.
            if (box.containsPoint(touchPoint_) && box.containsPoint(pressPoint_)) {
                touchFighter(o);
                break;
            }
        }
    }
}

// Turns an object into materials and frees its slot. The box and slot number are read before the
// sprite is removed, because it may not exist afterwards.
void TitleLayer2::breakObject(ObjectSprite* sprite) {
    if (!sprite) return;
    const ObjectInfo& row = ObjectList::getObjectInfo(sprite->getObjectID());
    const eng::Rect box = sprite->boundingBox();
    const int slot = sprite->getStaminaID();
    objects_.erase(std::remove(objects_.begin(), objects_.end(), sprite), objects_.end());

    std::vector<int> drops;
    for (const ObjectDrop& drop : row.drops) {
        // The count is a fixed part plus a random one. The draw is skipped when extra is below 1,
        // so base 2 with extra 0 gives exactly 2, and a negative total is treated as none. A kind
        // with count 2 is listed twice, as splashItems expects one entry per item.
        const int count = drop.base + (drop.extra >= 1 ? GameUtility::nextInt(drop.extra) : 0);
        drops.insert(drops.end(), size_t(std::max(count, 0)), drop.kind);
    }
    splashItems(eng::Vec2(box.midX(), box.midY()), drops);

    objectList_->recycleStamina(slot);
    sprite->removeFromParent();
    model_->playSE(SE_BREAK);

    // The break step is told apart by slot number: tutorial_add_tree uses slot 0 and
    // tutorial_add_rock slot 1. Breaking the tree brings the rock, and breaking the rock moves the
    // mode on and points to the workshop. Changing either slot number would stall the tutorial.
    if (game_->isTutorialMode(Game2TutorialModeBreak)) {
        if (slot == 0) {
            tutorial_add_rock();
        } else if (slot == 1) {
            game_->setTutorialMode(Game2TutorialModeBuild);
            tutorial_goto_powerup();
        }
    }
}

// Uses up the fighter's slot and leaves for the fight. The first time, the how-to screen is shown
// instead, and doHowto is called beforehand so that later taps go straight to play.
void TitleLayer2::touchFighter(ObjectSprite* sprite) {
    if (!sprite) return;
    model_->playSE(SE_SELECT);
    objectList_->recycleStamina(sprite->getStaminaID());
    if (model_->isHowto()) {
        replaceThrough<eng::TransitionSplitRows>(ScreenRegistry::create("play"));
    } else {
        model_->doHowto();
        replaceThrough<eng::TransitionFadeTR>(ScreenRegistry::create("howto"));
    }
}

// Throws one sprite per entry out of the point. What the player owns is settled here and not when
// a sprite is collected: picking items up or letting them fly off by themselves changes only the
// animation.
void TitleLayer2::splashItems(const eng::Vec2& point, const std::vector<int>& items) {
    const int h = GameBaseModel::getGameHeight();
    for (size_t k = 0; k < items.size(); ++k) {
        const int id = items[k];
        const std::string frame = items_->getFilename(id);
        // Counted before the animation starts, so leaving the title halfway through loses nothing;
        // onExit saves it.
        items_->increment(id);

        const int dx = 100 - GameUtility::nextInt(200);
        const int dy = GameUtility::nextInt(100) + 60;
        eng::Sprite* item = eng::Sprite::createWithSpriteFrameName(frame);
        item->setPosition(point);
        item->setScale(0);
        // The order is based on twice the screen height, which places items above the standing
        // objects, whose order stays below one screen height.
        objectSheet_->addChild(item, 2 * h - dy);
        // An item can be picked up only once its 0.2 second jump is over, when addItem lists it.
        // Left alone, it waits 3 seconds plus 0.1 for each earlier item (the sixth waits 3.5),
        // flies to the corner and is removed. The stagger makes the items leave one after another.
        item->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::JumpBy::create(0.2f, eng::Vec2(float(dx), float(dy)), 100, 1),
                               eng::ScaleTo::create(0.2f, 1)),
            eng::CallFuncN::create(this, &TitleLayer2::addItem), eng::DelayTime::create(3 + 0.1f * float(k)),
            eng::MoveTo::create(0.4f, corner()), eng::CallFuncN::create(this, &TitleLayer2::removeItem)));
    }
}

void TitleLayer2::addItem(eng::Node* sprite) {
    if (auto* item = dynamic_cast<eng::Sprite*>(sprite)) looseItems_.push_back(item);
}

// The end of an item nobody picked up. It is taken off the list before it leaves the sheet, so
// update can't reach a sprite that is gone.
void TitleLayer2::removeItem(eng::Node* sprite) {
    if (!sprite) return;
    looseItems_.erase(std::remove(looseItems_.begin(), looseItems_.end(), sprite), looseItems_.end());
    sprite->removeFromParent();
    model_->playSE(SE_COUNT);
}

// ---------------------------------------------------------------------------------------------
// The tutorial

void TitleLayer2::tutorial_add_tree() {
    const eng::Vec2 p = fieldOrigin_ + eng::Vec2(220, 140);
    const ObjectInfo& row = ObjectList::getObjectInfo(8);
    addObject(row.frameName, row.breakTime, 0, 8, false, p);
    game_->addTutorialArrow(this, p + eng::Vec2(0, 200));
}

void TitleLayer2::tutorial_add_rock() {
    const eng::Vec2 p = fieldOrigin_ + eng::Vec2(495, 70);
    const ObjectInfo& row = ObjectList::getObjectInfo(1);
    addObject(row.frameName, row.breakTime, 1, 1, false, p);
    game_->addTutorialArrow(this, p + eng::Vec2(0, 110));
}

// Places object 0 as a fighter at cell (3, 2), in slot 2, clear of the two slots used by the break
// step. Being a fighter, it answers to a tap rather than a hold.
void TitleLayer2::tutorial_add_enemy() {
    const eng::Vec2 p = fieldOrigin_ + eng::Vec2(330, 140);
    const ObjectInfo& row = ObjectList::getObjectInfo(0);
    addObject(row.frameName, row.breakTime, 2, 0, true, p);
    game_->addTutorialArrow(this, p + eng::Vec2(0, 130));
}

void TitleLayer2::tutorial_goto_powerup() {
    game_->addTutorialArrow(this, eng::Vec2(float(GameBaseModel::getGameWidth()) - 60, kArrowToWorkshopY));
}

// ---------------------------------------------------------------------------------------------
// The mining spot

std::string TitleLayer2::drillTimeText(int t) {
    if (t <= 0) return "";
    char buf[32];
    if (t < 3600) std::snprintf(buf, sizeof buf, "%02d:%02d", t / 60 % 60, t % 60);
    else std::snprintf(buf, sizeof buf, "%d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
    return buf;
}

void TitleLayer2::popIn(eng::Node* node) {
    node->setVisible(true);
    node->setScale(0);
    node->runAction(eng::EaseBounceOut::create(eng::ScaleTo::create(0.5f, 1)));
}

// Asks the mining state to refresh itself and then matches the spot to it once a second. The ready
// and chest looks pop in, with their sound, only if not already visible; otherwise the animation
// would restart at every call. Each branch hides the looks that don't belong to it.
void TitleLayer2::updateMining2() {
    mining_->renewState();
    if (mining_->isReady()) {
        if (!miningIcon_->isVisible()) {
            miningTouch_->setVisible(true);
            model_->playSE(SE_APPEAR);
            popIn(miningIcon_);
        }
        drillTimer_->setVisible(false);
        tresureMark_->setVisible(false);
    } else if (mining_->isDrill()) {
        drillTimer_->setVisible(true);
        drillLabel_->setString(drillTimeText(mining_->getRemainAppearTime()));
        miningIcon_->setVisible(false);
        tresureMark_->setVisible(false);
        miningTouch_->setVisible(false);
    } else if (mining_->isAppear()) {
        if (!tresureMark_->isVisible()) {
            miningTouch_->setVisible(true);
            rankLabel_->setString(mining_->getRankTextWithStars());
            model_->playSE(SE_APPEAR);
            popIn(tresureMark_);
        }
        miningIcon_->setVisible(false);
        drillTimer_->setVisible(false);
    } else {
        miningTouch_->setVisible(false);
        miningIcon_->setVisible(false);
        drillTimer_->setVisible(false);
        tresureMark_->setVisible(false);
    }
}

// Decides by the state at the moment of the tap, not by what is drawn, since the pictures are
// refreshed just once a second. In any state but ready or chest the tap does nothing.
void TitleLayer2::touchMining(eng::Node*) {
    if (mining_->isReady()) {
        model_->playSE(SE_SWING);
        // The icon stands 60 from the right edge, so this puts it 140 beyond that edge while the
        // scene changes.
        miningIcon_->setPositionX(miningIcon_->getPositionX() + 200);
        replaceThrough<eng::TransitionFadeTR>(MiningLayer2::scene());
    } else if (mining_->isAppear()) {
        model_->playSE(SE_POWERUP);
        const std::vector<int> items = mining_->openTresure();
        splashItems(tresureMark_->getPosition() - eng::Vec2(60, 0), items);
        tresureMark_->setVisible(false);
        // Read after openTresure so that this chest is included: a count of 1 means the first
        // ever. The review request comes for that chest and for the first of rank S, one second
        // later, to let the items spread first.
        const bool firstOpened = mining_->getOpenCount() == 1;
        const bool firstRankS = mining_->isRankS() && mining_->getRankS_count() == 1;
        if (firstOpened || firstRankS)
            runAction(eng::Sequence::create(eng::DelayTime::create(1),
                                            eng::CallFunc::create(this, &TitleLayer2::review_tresure_popup)));
    }
}

void TitleLayer2::review_tresure_popup() {
    PopupReview2* popup = PopupReview2::create();
    if (!popup) return;
    popup->setCustomText(LocalizedText::print("review_tresure", mining_->getRankChar().c_str()) +
                             LocalizedString("review_request_2"),
                         eng::TextHAlignment::Center);
    addChild(popup, popup->getZOrder());
    popup->showPopup(this);
}

// ---------------------------------------------------------------------------------------------
// Buttons and the settings popup

void TitleLayer2::buttonConfig(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    settingsPopup_->showPopup(this);
}

// Pushes the help scene on top rather than replacing this one, so the title is kept for the
// return. The button guard drops a quick second press, which would otherwise push help twice.
void TitleLayer2::buttonHelp(eng::Ref*) {
    if (!model_->isEnableButton()) return;
    model_->doButtonGuard();
    model_->playSE(SE_DECIDE);
    if (eng::Scene* howto = ScreenRegistry::create("howto.help"))
        eng::Director::shared().pushScene(eng::TransitionFadeTR::create(kSceneTransitionSeconds, howto));
}

void TitleLayer2::buttonSound(eng::Ref*) {
    // The toggle has already moved on; a dropped press shows the model's switch again.
    if (model_->isEnableButton()) {
        model_->doButtonGuard();
        model_->setSoundOn(soundToggle_->getSelectedIndex() == 0);
    }
    renewSound();
}

void TitleLayer2::buttonNotify(eng::Ref*) {
    if (model_->isEnableButton()) {
        model_->doButtonGuard();
        model_->setLocalPush(notifyToggle_->getSelectedIndex() == 0);
    }
    renewNotify();
}

void TitleLayer2::buttonReview(eng::Ref*) {
    if (!model_->isEnableButton()) return;
    model_->doButtonGuard();
    AppPlatform::OpenURL(ProductSettings::kStorePageUrl);
}

// Keeps the score as it is when the records check out; otherwise sends the negative of validScore,
// so that a doubtful record doesn't enter as a positive score.
int TitleLayer2::rankingScore(int highScore, bool recordsCorrect) {
    if (recordsCorrect) return highScore;
    return -GameModel::validScore(highScore);
}

// Without a login it shows the notice, starts the login and stops, so the player has to press
// again afterwards. With one, it sends the score and keeps a message up for 3.5 seconds, then
// opens the board half a second after the message is told to close.
void TitleLayer2::buttonRanking(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    if (!AppPlatform::IsLoginedLeaderBoard()) {
        GameUtilityWidgets::popupAlert(this, loginAlert_);
        AppPlatform::LoginLeaderBoard();
        return;
    }
    AppPlatform::SendScore(ProductSettings::kLeaderboardId, rankingScore(game_->getHighScore(), game_->isCorrectAll()));
    scorePopup_->setCustomText(LocalizedString("sending_scores"), eng::TextHAlignment::Center);
    scorePopup_->showPopup(this);
    runAction(eng::Sequence::create(eng::DelayTime::create(3.5f), eng::CallFunc::create(this, &TitleLayer2::hidePopup),
                                    eng::DelayTime::create(0.5f),
                                    eng::CallFunc::create(this, &TitleLayer2::showRanking)));
}

void TitleLayer2::hidePopup() { scorePopup_->hidePopup(); }

void TitleLayer2::showRanking() { AppPlatform::ShowLeaderBoard(ProductSettings::kLeaderboardId); }

void TitleLayer2::buttonPowerup(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    replaceThrough<eng::TransitionFade>(PowerupLayer2::scene());
}

void TitleLayer2::buttonBattleMode(eng::Node*) {
    model_->playSE(SE_DECIDE);
    // The battle title is a screen of another folder, so it may fail to build without this one
    // knowing why: the player stays here with a notice.
    if (eng::Scene* battle = ScreenRegistry::create("battle")) {
        replaceThrough<eng::TransitionSlideInL>(battle);
        return;
    }
    GameUtilityWidgets::popupAlert(this, LocalizedString(kBattleComingKey));
}

void TitleLayer2::buttonCoinRobot(eng::Node*) {
    model_->playSE(SE_DECIDE);
    replaceThrough<eng::TransitionSlideInR>(eng::Scene::createWith(CoinRobotLayer2::create()));
}

// Sets both toggles from the model. It runs on every entry, so the popup shows the current
// settings even if they were changed while the title was off stage.
void TitleLayer2::renew() {
    renewSound();
    renewNotify();
}

void TitleLayer2::renewSound() { soundToggle_->setSelectedIndex(model_->getSoundOn() ? 0 : 1); }

void TitleLayer2::renewNotify() { notifyToggle_->setSelectedIndex(model_->isEnableLocalPush() ? 0 : 1); }
