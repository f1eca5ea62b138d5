// The mining site: a roulette picks the pickaxe, the player digs a buried field, then places the drill on the treasure.
#include "hub/MiningLayer2.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "common/AppPlatform.h"
#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "core/Touch.h"
#include "hub/MiningBackground.h"
#include "hub/TitleLayer2.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "model/Item2.h"
#include "model/Mining2.h"
#include "scene/ClippingNode.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/ParticleBatchNode.h"
#include "scene/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionFade.h"
#include "ui/GameModelButtons.h"
#include "ui/PopupConfirm.h"
#include "ui/PopupMiniLayer.h"
#include "ui/PopupOk.h"
#include "ui/QSControlButton.h"
#include "ui/SceneTransition.h"

namespace {

// Makes the screen available under this name from static initialisation on; a scene is built only
// when the lambda runs.
static ScreenRegistration registration("mining", [] { return MiningLayer2::scene(); });

// Where the roulette waits before its entrance and where dig_appear() sends it back.
constexpr float kRouletteOffX = 1400;
// Speed lost per frame. predictStop() and updateRoulette() must both use it, or the prediction no
// longer matches the spin.
constexpr float kSpinStep = 0.1f;
// The near-boundary correction is made once the spin has slowed to this speed, and its size is
// about one frame at this speed.
constexpr float kCarrySpeed = 6;
constexpr int kFieldWidth = MiningLayer2::kColumns * MiningLayer2::kCellSize;
constexpr int kFieldHeight = MiningLayer2::kRows * MiningLayer2::kCellSize;
// Ahead of the layer's own touch handling, so OK is pressed even with the drill beside it.
constexpr int kOkButtonPriority = -1;
// The pickaxe's place during the dig (x; y is 60 below the top) and its swing's action tag.
constexpr float kPickelRest = 160;
// Marks the swing so that digging() can stop it alone.
constexpr int kSwingTag = 7001;

} // namespace

// The order matters: the index is also the slot on the disc, 60 degrees apart, and the value
// pickelRowForAngle() returns.
const MiningLayer2::PickelInfo MiningLayer2::kPickels[kPickelCount] = {
    {300, eng::Color3B(255, 125, 217), "mine_pickel_name_0"}, {240, eng::Color3B(64, 255, 255), "mine_pickel_name_1"},
    {200, eng::Color3B(255, 255, 255), "mine_pickel_name_2"}, {160, eng::Color3B(255, 180, 0), "mine_pickel_name_3"},
    {120, eng::Color3B(178, 178, 178), "mine_pickel_name_4"}, {100, eng::Color3B(255, 117, 42), "mine_pickel_name_5"},
};

// Group 0 buries nothing, so only items 6 to 23 turn up. The other groups add up to 60, 18 and 12:
// at most 90 of the 220 cells are filled.
const int MiningLayer2::kBurial[4][6] = {
    {0, 0, 0, 0, 0, 0},
    {15, 13, 11, 9, 7, 5},
    {4, 4, 3, 3, 2, 2},
    {3, 3, 2, 2, 1, 1},
};

eng::Scene* MiningLayer2::scene() { return eng::Scene::createWith(create()); }

MiningLayer2* MiningLayer2::create() { return eng::createWithInit<MiningLayer2>(); }

// The caller must pass a row from 0 to 5 and add the result to a parent. The cutter is tinted on
// its own, so the frame keeps its colours, and its tag allows it to be found later.
eng::Sprite* MiningLayer2::makePickel(int row) {
    eng::Sprite* frame = eng::Sprite::createWithSpriteFrameName("pickel_waku");
    eng::Sprite* cutter = eng::Sprite::createWithSpriteFrameName("pickel_cutter");
    cutter->setAnchorPoint(eng::Vec2(0, 0));
    cutter->setPosition(0, 0);
    cutter->setColor(kPickels[row].cutter);
    frame->addChild(cutter, 0, kCutterTag);
    return frame;
}

bool MiningLayer2::init() {
    if (!BaseLayer::init(false)) return false;
    const int w = GameBaseModel::getGameWidth(), h = GameBaseModel::getGameHeight();

    Game2* game = model_->getGame2();
    items_ = game->getItem2();
    mining_ = game->getMining2();
    phase_ = 0;
    // At a screen width of 960 the field runs from x = 80 to 880 and from y = 40 to 480.
    field_ = eng::Rect(float((w - kFieldWidth) / 2), 40, float(kFieldWidth), float(kFieldHeight));
    nearBoundary_ = false;
    pendingDig_ = false;
    dragging_ = false;
    touchColumn_ = touchRow_ = 0;
    digsRemaining_ = 0;
    pulse_ = 0;
    // This value stands until the drill is first moved. Pressing OK without dragging therefore
    // gives rank E, whatever the real distance to the treasure.
    closeness_ = 0.2f;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // Hardness 0 with item -1 is an empty cell. The ground stays empty until make_field()
            // runs.
            hardness_[r][c] = 0;
            buried_[r][c] = -1;
        }

    // Ground, and the darkness that dims everything but the field.
    background_ = MiningBackground::create("mining_bg0.png", eng::Size(float(w), float(h)));
    background_->setPosition(float(w / 2), float(h / 2));
    addChild(background_, -1);
    // The stencil covers the field and the clip is inverted, so the darkness is drawn only outside
    // it. The background is as large as the screen and centred on it, so the field's layer
    // coordinates also hold inside the clip.
    eng::LayerColor* stencil =
        eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), field_.size.width, field_.size.height);
    stencil->setPosition(field_.origin);
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.01f);
    clip->setInverted(true);
    darkness_ = eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), float(w), float(h));
    // Fully transparent for now; dig_appear_2() fades it in.
    darkness_->setOpacity(0);
    clip->addChild(darkness_);
    background_->addChild(clip);

    // The roulette waits off screen to the right; its pickaxes ride on the disc.
    roulette_ = eng::Node::create();
    roulette_->setPosition(kRouletteOffX, float(h / 2));
    addChild(roulette_, 2000);
    disc_ = eng::Sprite::createWithSpriteFrameName("roulette_disc2");
    roulette_->addChild(disc_);
    const eng::Size discSize = disc_->getContentSize();
    const eng::Vec2 centre(discSize.width / 2, discSize.height / 2);
    for (int i = 0; i < kPickelCount; ++i) {
        // Slots are laid out counterclockwise from the top, while the disc turns clockwise. Slot 1
        // sits at 150 degrees, so turning the disc by 60 brings it to the top, which is what
        // pickelRowForAngle() assumes.
        const float a = eng::degToRad(90.0f + 60.0f * i);
        eng::Node* slot = eng::Node::create();
        slot->setPosition(centre + eng::Vec2(std::cos(a), std::sin(a)) * 140);
        // Cancels the disc's turn, so a pickaxe stands upright when its slot is at the top.
        slot->setRotation(-60.0f * i);
        eng::Sprite* pick = makePickel(i);
        pick->setScale(0.8f);
        slot->addChild(pick);
        eng::LabelTTF* digs = eng::LabelTTF::create(std::to_string(kPickels[i].digs), "", 30);
        digs->setColor(eng::Color3B::white());
        digs->setPosition(0, -50);
        slot->addChild(digs);
        disc_->addChild(slot);
    }
    // A child of the roulette rather than of the disc, so it stays still during the spin, and
    // added later so it is drawn over the disc.
    roulette_->addChild(eng::Sprite::createWithSpriteFrameName("roulette_cap"));

    okButton_ = GameModelButtons::createLogoButton("logo_ok", 240, 100, this, &MiningLayer2::buttonOk);
    okButton_->setAnchorPoint(eng::Vec2(0, 1));
    okButton_->setPosition(50, float(h - 10));
    okButton_->setTouchPriority(kOkButtonPriority);
    // Hidden and disabled until drill_start(); the button belongs to the drill phase alone.
    okButton_->setVisible(false);
    okButton_->setEnabled(false);
    addChild(okButton_);

    eng::ParticleBatchNode* batch = eng::ParticleBatchNode::create("particle_hit.png", 500);
    particles_ = eng::ParticleSystem::create("particle_hit.plist");
    if (particles_) {
        // Stopped at once so that no burst shows before the first hit; digging() restarts the
        // system at each one.
        particles_->stopSystem();
        batch->addChild(particles_);
    }
    addChild(batch);

    setTouchMode(TouchMode::OneByOne);
    // Touches are ignored until dig_start() and are then switched on and off by the steps of the
    // visit.
    setTouchEnabled(false);

    // Only the visit's own flow leaves this screen.
    setKeypadEnabled(false);
    setEnableBack(false);
    return true;
}

void MiningLayer2::onEnterTransitionDidFinish() {
    BaseLayer::onEnterTransitionDidFinish();
    // The entrance starts only after the scene transition is over, so it is not played behind the
    // fade. From here each step starts the next through a callback.
    roulette_appear();
}

// ---------------------------------------------------------------- roulette

void MiningLayer2::roulette_appear() {
    const int w = GameBaseModel::getGameWidth(), h = GameBaseModel::getGameHeight();
    phase_ = 0;
    // The second delay lets the roulette rest for a moment before the question covers the screen.
    roulette_->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.6f),
        eng::EaseBackOut::create(eng::MoveTo::create(0.6f, eng::Vec2(float(w / 2 + 270), float(h / 2)))),
        eng::DelayTime::create(0.6f), eng::CallFunc::create(this, &MiningLayer2::roulette_intro)));
}

void MiningLayer2::roulette_intro() {
    const int w = GameBaseModel::getGameWidth(), h = GameBaseModel::getGameHeight();
    PopupConfirm* popup = PopupConfirm::create();
    popup->setCustomText(LocalizedString("mine_intro"), eng::TextHAlignment::Center);
    popup->getBaseLayer()->setPosition(float(w / 2 - 210), float(h / 2));
    popup->setYesCallback(this, &MiningLayer2::roulette_yes);
    popup->setNoCallback(this, &MiningLayer2::roulette_no);
    addChild(popup, popup->getZOrder());
    popup->showPopup(this);
}

// The phase is still 0 here, so back() also calls waitReady().
void MiningLayer2::roulette_no() { back(); }

void MiningLayer2::roulette_yes() {
    setEnableBack(false);
    // The spin sets phase 1 before updates are scheduled, so the first frame already goes to
    // updateRoulette().
    roulette_start();
    scheduleUpdate();
}

// Speeds run from 16.0 to 25.9 in steps of 0.1.
void MiningLayer2::roulette_start() { spin(16.0f + 0.1f * float(GameUtility::nextInt(100))); }

// Adds up the steps one by one instead of using a formula, so that float rounding follows the real
// spin. From 0 at speed 16 the sum 16 + 15.9 + ... + 0.1 is about 1288, which is 208 degrees after
// three full turns.
float MiningLayer2::predictStop(float rotation, float speed) {
    for (float s = speed; s > 0; s -= kSpinStep) rotation += s;
    return rotation;
}

bool MiningLayer2::isNearBoundary(int angle) {
    // The remainder of a negative number is negative in C++, so 360 is added before reducing
    // again: -30 becomes 330.
    const int a = ((angle % 360) + 360) % 360;
    // Boundaries lie at 30 + 60 k; "near" is 27..32 around each.
    return (a + 360 - 27) % 60 <= 5;
}

void MiningLayer2::spin(float speed) {
    // Cleared first so that a flag from an earlier spin cannot carry over.
    nearBoundary_ = false;
    spinSpeed_ = speed;
    const float predicted = predictStop(disc_->getRotation(), spinSpeed_);
    if (isNearBoundary(int(predicted) % 360)) nearBoundary_ = true;
    phase_ = 1;
    model_->playSE(SE_SWING);
}

// Runs once per frame in phase 1: turn, slow down, then either finish or correct the stop. The
// correction changes only the speed, so the disc never visibly jumps.
void MiningLayer2::updateRoulette() {
    if (spinSpeed_ > 0) {
        disc_->setRotation(disc_->getRotation() + spinSpeed_);
        spinSpeed_ -= kSpinStep;
    }
    // Tested after the step, so the frame that uses up the speed also ends the spin. Updates stop
    // here, which keeps the pickaxe step from being queued again on later frames.
    if (spinSpeed_ <= 0) {
        unscheduleUpdate();
        spinSpeed_ = 0;
        runAction(eng::Sequence::create(eng::DelayTime::create(0.6f),
                                        eng::CallFunc::create(this, &MiningLayer2::roulette_get_pickel)));
    } else if (spinSpeed_ <= kCarrySpeed && nearBoundary_) {
        // One more step at this speed carries the disc about 6 degrees off the boundary.
        nearBoundary_ = false;
        spinSpeed_ += kSpinStep;
    }
}

// Row k covers the 60 degrees centred on 60 k. Row 0 wraps around zero, from 330 to 359 and 0 to
// 29, so it is the fallthrough result.
int MiningLayer2::pickelRowForAngle(int angle) {
    const int a = ((angle % 360) + 360) % 360;
    if (a >= 30 && a < 90) return 1;
    if (a >= 90 && a < 150) return 2;
    if (a >= 150 && a < 210) return 3;
    if (a >= 210 && a < 270) return 4;
    if (a >= 270 && a < 330) return 5;
    return 0;
}

// Turns the disc's final angle into the number of digs and prepares the pickaxe for the next
// phase. The pickaxe stays hidden until dig_appear() shows it.
void MiningLayer2::roulette_get_pickel() {
    const int w = GameBaseModel::getGameWidth(), h = GameBaseModel::getGameHeight();
    const int row = pickelRowForAngle(int(disc_->getRotation()) % 360);
    digsRemaining_ = kPickels[row].digs;

    const std::string message = std::string(LocalizedString(kPickels[row].nameKey)) + "\n \n" +
                                LocalizedText::print("mine_get_pickel", digsRemaining_);

    // Removes a pickaxe from an earlier call, so at most one is attached to the layer.
    if (pickel_) pickel_->removeFromParent();
    pickel_ = eng::Node::create();
    pickel_->setPosition(float(w / 2), float(h / 2));
    pickel_->setVisible(false);
    pickel_->addChild(makePickel(row));
    digLabel_ = eng::LabelTTF::create("", "", 36);
    digLabel_->setColor(eng::Color3B::white());
    digLabel_->setPosition(0, -60);
    pickel_->addChild(digLabel_);
    addChild(pickel_);
    // At its first z order of 2000 the roulette would cover every layer child with a lower one; 0
    // puts it among the ordinary children.
    roulette_->setZOrder(0);

    PopupMiniLayer* popup = PopupMiniLayer::create();
    popup->setCustomText(message, eng::TextHAlignment::Center);
    // Closing the message is what starts the digging phase.
    popup->setHideCallback(this, &MiningLayer2::dig_appear);
    addChild(popup, popup->getZOrder());
    popup->showPopup(this);
    model_->playSE(SE_COIN);
}

// ---------------------------------------------------------------- digging

void MiningLayer2::dig_appear() {
    const int h = GameBaseModel::getGameHeight();
    // From phase 2 on, back() no longer calls waitReady(), because digStart() has been called
    // instead.
    phase_ = 2;
    mining_->digStart();
    roulette_->runAction(eng::Sequence::create(
        eng::EaseBackIn::create(eng::MoveTo::create(0.6f, eng::Vec2(kRouletteOffX, roulette_->getPositionY()))),
        eng::RemoveSelf::create()));
    // The node lives on until its exit ends and RemoveSelf drops it. Clearing both pointers now,
    // the disc being its child, means neither can outlive what it points to.
    roulette_ = nullptr;
    disc_ = nullptr;
    // Starts ten times too large and shrinks to normal size in flight. The 0.8 seconds before it
    // shows outlast the roulette's 0.6 second exit, and it lands on the rest point that digging()
    // uses.
    pickel_->setScale(10);
    pickel_->runAction(
        eng::Sequence::create(eng::DelayTime::create(0.8f), eng::Show::create(),
                              eng::Spawn::create(eng::MoveTo::create(0.6f, eng::Vec2(kPickelRest, float(h - 60))),
                                                 eng::RotateBy::create(0.6f, -1080), eng::ScaleTo::create(0.6f, 1)),
                              eng::CallFunc::create(this, &MiningLayer2::dig_appear_2)));
}

void MiningLayer2::dig_appear_2() {
    digLabel_->setString(std::to_string(digsRemaining_));
    // Leaving is allowed from here, while the field still ignores taps until the darkness has
    // faded in.
    setEnableBack(true);
    darkness_->runAction(eng::Sequence::create(eng::DelayTime::create(0.6f), eng::FadeTo::create(1, 50),
                                               eng::CallFunc::create(this, &MiningLayer2::dig_start)));
}

void MiningLayer2::dig_start() {
    // The ground must exist before taps are accepted. Updates were stopped at the end of the spin
    // and are needed again for updateDigging().
    make_field();
    scheduleUpdate();
    setTouchEnabled(true);
}

// Clears the field, then scatters the items of the burial table over random free cells.
void MiningLayer2::make_field() {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            hardness_[r][c] = 0;
            buried_[r][c] = -1;
        }
    for (int group = 0; group < 4; ++group)
        for (int j = 0; j < 6; ++j) {
            int n = kBurial[group][j];
            // A try that hits an occupied cell counts too, so the loop is certain to end, and an
            // unlucky item may be buried fewer times than the table says. With over half the cells
            // always free, 50 tries normally cover even the largest count of 15.
            for (int attempt = 0; n > 0 && attempt < kPlaceAttempts; ++attempt) {
                const int c = GameUtility::nextInt(kColumns);
                const int r = GameUtility::nextInt(kRows);
                if (buried_[r][c] != -1) continue;
                // Group 2, position 3 is item 15, for example.
                buried_[r][c] = 6 * group + j;
                // Later positions in a group are harder: position 0 takes 1 to 3 hits, position 5
                // takes 6 to 8. The result is at least 1, which digging() relies on to recognise a
                // filled cell.
                hardness_[r][c] = j + 1 + GameUtility::nextInt(3);
                --n;
            }
        }
}

void MiningLayer2::cellAt(const eng::Vec2& point, int& column, int& row) const {
    // With the field's left edge at 80, x = 205 gives 125 / 40, so column 3; x = 880 gives 20,
    // which is brought back to 19 below to stay inside the arrays.
    column = int((point.x - field_.origin.x) / kCellSize);
    row = int((point.y - field_.origin.y) / kCellSize);
    if (column > kColumns - 1) column = kColumns - 1;
    if (row > kRows - 1) row = kRows - 1;
    if (column < 0) column = 0;
    if (row < 0) row = 0;
}

void MiningLayer2::updateDigging() {
    // Touches only set the flag and the digging happens here, so at most one dig is used per frame
    // and several taps within a frame count as one, at the last point.
    if (!pendingDig_) return;
    pendingDig_ = false;
    digging();
    if (digsRemaining_ > 0) return;
    // The digs are used up: back, touches and updates all go off, so nothing can interrupt the
    // change to the drill.
    setEnableBack(false);
    setTouchEnabled(false);
    unscheduleUpdate();
    model_->playSE(SE_FINISH);
    // The delay also lets the 0.1 second swing finish, so the pickaxe's farewell starts from its
    // rest point.
    runAction(
        eng::Sequence::create(eng::DelayTime::create(0.6f), eng::CallFunc::create(this, &MiningLayer2::dig_finish_1)));
}

// Uses one dig on the touched cell. Empty or already broken ground costs a dig as well.
void MiningLayer2::digging() {
    if (digsRemaining_ <= 0) return;
    // A reference, so the changes below go straight into the field.
    int& hard = hardness_[touchRow_][touchColumn_];
    if (hard >= 1) {
        if (particles_) {
            particles_->setPosition(touchPoint_);
            particles_->resetSystem();
        }
        hard -= 1;
        // The last swing always breaks through.
        if (digsRemaining_ == 1) hard = 0;
        if (hard > 0) {
            model_->playSE(SE_CHIP);
        } else {
            // The item id stays in buried_ after the break; hardness 0 is what keeps the cell from
            // giving it a second time.
            const int item = buried_[touchRow_][touchColumn_];
            // Counted at the moment of the break. The flying sprite is only for show, so leaving
            // before it lands loses nothing.
            items_->increment(item);
            item_sprite(item, touchPoint_);
            model_->playSE(SE_BREAK);
        }
    }
    digsRemaining_ -= 1;
    if (digLabel_) digLabel_->setString(std::to_string(digsRemaining_));
    if (pickel_) {
        // Quick taps restart the swing from the rest point instead of stacking swings.
        pickel_->stopActionByTag(kSwingTag);
        // A swing stopped halfway can leave the pickaxe up to 20 points low, and the relative
        // moves below would keep that offset.
        pickel_->setPosition(kPickelRest, float(GameBaseModel::getGameHeight()) - 60);
        eng::Action* swing = eng::Sequence::create(eng::MoveBy::create(0.05f, eng::Vec2(0, -20)),
                                                   eng::MoveBy::create(0.05f, eng::Vec2(0, 20)));
        swing->setTag(kSwingTag);
        pickel_->runAction(swing);
    }
}

// The item hops 80 to 179 points to the left or right, lies there for three seconds, then slides
// to the lower right corner and is removed.
void MiningLayer2::item_sprite(int item, const eng::Vec2& point) {
    const int w = GameBaseModel::getGameWidth();
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(items_->getFilename(item));
    sprite->setPosition(point);
    sprite->setScale(0);
    addChild(sprite);
    const float direction = GameUtility::nextInt(2) != 0 ? -1.0f : 1.0f;
    const float dx = float(GameUtility::nextInt(100) + 80) * direction;
    const float dy = float(GameUtility::nextInt(50));
    sprite->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::JumpBy::create(0.2f, eng::Vec2(dx, dy), 100, 1), eng::ScaleTo::create(0.2f, 1)),
        eng::CallFuncN::create(this, &MiningLayer2::add_item), eng::DelayTime::create(3),
        eng::MoveTo::create(0.4f, eng::Vec2(float(w), 0)), eng::CallFuncN::create(this, &MiningLayer2::remove_item)));
}

// Called after the hop, so the list holds items that have landed and not yet been removed. It does
// not own them.
void MiningLayer2::add_item(eng::Node* sprite) { flying_.push_back(sprite); }

// The pointer leaves the list before the sprite leaves its parent, which may destroy it; otherwise
// flying_ could hold a dangling pointer.
void MiningLayer2::remove_item(eng::Node* sprite) {
    for (auto it = flying_.begin(); it != flying_.end(); ++it)
        if (*it == sprite) {
            flying_.erase(it);
            break;
        }
    sprite->removeFromParent();
}

void MiningLayer2::dig_finish_1() {
    if (digLabel_) digLabel_->setString("");
    // Three tumbling hops carry the pickaxe 500 points right and 700 down in 2.2 seconds. The
    // drill is called 0.6 seconds later, and only then does the node remove itself.
    pickel_->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::JumpBy::create(0.8f, eng::Vec2(200, -200), 100, 1), eng::RotateBy::create(0.8f, 1080)),
        eng::Spawn::create(eng::JumpBy::create(0.4f, eng::Vec2(100, -100), 80, 1), eng::RotateBy::create(0.4f, 360)),
        eng::Spawn::create(eng::JumpBy::create(1.0f, eng::Vec2(200, -400), 200, 1), eng::RotateBy::create(1.0f, 2160)),
        eng::DelayTime::create(0.6f), eng::CallFunc::create(this, &MiningLayer2::drill_appear),
        eng::RemoveSelf::create()));
    // The running action finishes with the node, so the layer drops both pointers now; the label
    // is its child and goes with it.
    pickel_ = nullptr;
    digLabel_ = nullptr;
}

// ---------------------------------------------------------------- drill

void MiningLayer2::drill_appear() {
    const int w = GameBaseModel::getGameWidth(), h = GameBaseModel::getGameHeight();
    phase_ = 3;
    // The treasure keeps 20 points from the lower left edges and at least as much from the others:
    // 20 to 779 across and 20 to 419 up, measured from the field's corner.
    treasure_ = eng::Vec2(field_.origin.x + float(GameUtility::nextInt(int(field_.size.width - 40)) + 20),
                          field_.origin.y + float(GameUtility::nextInt(int(field_.size.height - 40)) + 20));

    drill_ = eng::Node::create();
    drill_->setPosition(float(w / 2 + 240), float(h + 100));
    addChild(drill_, 10);
    radar_ = eng::Sprite::createWithSpriteFrameName("drill_rader");
    radar_->setColor(eng::Color3B(255, 255, 0));
    radar_->setOpacity(100);
    // Added before the shadow and the body, so the pulse is drawn beneath them.
    drill_->addChild(radar_);
    drill_->addChild(eng::Sprite::createWithSpriteFrameName("drill_shadow"));
    eng::Sprite* body = eng::Sprite::createWithSpriteFrameName("drill_body");
    body->setAnchorPoint(eng::Vec2(0.5f, 0));
    body->setPosition(0, 10);
    // Only the body bobs. The drill node itself stays still, so dragging and the distance to the
    // treasure are unaffected.
    body->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(0, 10)),
                                                                     eng::MoveBy::create(0.5f, eng::Vec2(0, -10)))));
    drill_->addChild(body);
    radar_->setScale(0.3f); // the pulse's smallest size until the first frame sets it

    // Updates were stopped after the last dig; in phase 3 they drive the radar, which already
    // pulses while the drill drops in.
    scheduleUpdate();
    drill_->runAction(eng::Sequence::create(
        eng::EaseBounceOut::create(eng::MoveTo::create(1.2f, eng::Vec2(float(w / 2 + 240), float(h / 2 - 100)))),
        eng::DelayTime::create(1), eng::CallFunc::create(this, &MiningLayer2::drill_intro)));
    model_->playSE(SE_APPEAR);
}

void MiningLayer2::drill_intro() {
    const int w = GameBaseModel::getGameWidth(), h = GameBaseModel::getGameHeight();
    PopupOk* popup = PopupOk::create();
    popup->setCustomText(LocalizedString("mine_drill_intro"), eng::TextHAlignment::Center);
    popup->getBaseLayer()->setPosition(float(w / 2 - 210), float(h / 2));
    // The drill can be dragged only after this message is closed.
    popup->setHideCallback(this, &MiningLayer2::drill_start);
    addChild(popup, popup->getZOrder());
    popup->showPopup(this);
}

// Turns on exactly what drill_finish() turns off, so answering no can use it again.
void MiningLayer2::drill_start() {
    okButton_->setVisible(true);
    okButton_->setEnabled(true);
    setTouchEnabled(true);
}

void MiningLayer2::drill_retry() { drill_start(); }

// Closeness falls evenly from 1 on the treasure to 0 at 200 points and beyond. At 50 points it is
// 150 / 200 = 0.75, which is rank B.
void MiningLayer2::placeDrill(const eng::Vec2& p) {
    drill_->setPosition(p);
    const float d = p.distance(treasure_);
    closeness_ = d < 200 ? (200 - d) / 200 : 0;
}

void MiningLayer2::updateRadar() {
    if (!radar_) return;
    // The pulse grows from 0.3 to 0.4 far from the treasure and to 1.0 right on it, so a larger
    // swing means a closer drill.
    radar_->setScale(0.3f + (float(pulse_) / 60.0f) * (0.1f + 0.6f * closeness_));
    // Counts from 0 to 60 and starts over, so one pulse takes 61 frames and its last frame reaches
    // the full size.
    pulse_ = pulse_ > 59 ? 0 : pulse_ + 1;
}

void MiningLayer2::drill_finish() {
    // Touches and the button go off while the question is open, so the drill cannot move between
    // OK and the answer. The drag is ended too, in case a finger is still down.
    setTouchEnabled(false);
    dragging_ = false;
    okButton_->setVisible(false);
    okButton_->setEnabled(false);
    if (!decidePopup_) {
        decidePopup_ = PopupConfirm::create();
        decidePopup_->setCustomText(LocalizedString("mine_drill_decide"), eng::TextHAlignment::Center);
        decidePopup_->setYesCallback(this, &MiningLayer2::drill_complete);
        decidePopup_->setNoCallback(this, &MiningLayer2::drill_retry);
        addChild(decidePopup_, decidePopup_->getZOrder());
    }
    decidePopup_->showPopup(this);
}

// Tests the highest rank first, so each limit needs only a lower bound. In distance from the
// treasure the limits are about 20, 40, 60, 90, 120 and 160 points for S to E; farther away is F.
int MiningLayer2::rankForCloseness(float c) {
    if (c >= 0.9f) return Mining2TresureRankS;
    if (c >= 0.8f) return Mining2TresureRankA;
    if (c >= 0.7f) return Mining2TresureRankB;
    if (c >= 0.55f) return Mining2TresureRankC;
    if (c >= 0.4f) return Mining2TresureRankD;
    if (c >= 0.2f) return Mining2TresureRankE;
    return Mining2TresureRankF;
}

void MiningLayer2::drill_complete() {
    unscheduleUpdate();
    if (model_->isEnableLocalPush() && !AppPlatform::IsInitLocalPush()) AppPlatform::InitLocalPush();
    // The rank comes from the drill's last placement and must reach the model before back() leaves
    // the screen.
    mining_->putDrill(static_cast<Mining2TresureRank>(rankForCloseness(closeness_)));
    back();
}

// ---------------------------------------------------------------- frame and touches

void MiningLayer2::update(float) {
    // The phase decides what a frame does, so it must be set before updates are scheduled. Phase 0
    // has no work per frame.
    switch (phase_) {
    case 1: updateRoulette(); break;
    case 2: updateDigging(); break;
    case 3: updateRadar(); break;
    default: break;
    }
}

// Returning false declines the touch, so its later moves do not come here. Accepted touches mean a
// dig in phase 2 and a drag in phase 3.
bool MiningLayer2::touchBegan(eng::Touch* touch) {
    const eng::Vec2 p = touch->getLocation();
    if (phase_ == 2) {
        if (!field_.containsPoint(p)) return false;
        // Cell and point are stored together for the next update: the cell decides what is hit,
        // the point where particles and items appear.
        cellAt(p, touchColumn_, touchRow_);
        touchPoint_ = p;
        pendingDig_ = true;
        return true;
    }
    if (phase_ == 3 && drill_) {
        const eng::Vec2 at = drill_->getPosition();
        // A grip radius of 180 around the finger against the drill as a point, so the drill can be
        // held from well beside it.
        if (!GameUtility::collisionCircle(p, 180, at, 0)) return false;
        dragging_ = true;
        // Keeps the drill from jumping under the finger. With the drill at (500, 220) and the
        // touch at (480, 200), the offset (20, 20) is added to each later touch point.
        dragOffset_ = at - p;
        return true;
    }
    return false;
}

void MiningLayer2::touchMoved(eng::Touch* touch) {
    if (!dragging_ || !drill_) return;
    const eng::Vec2 next = touch->getLocation() + dragOffset_;
    // A step out of the field ends the drag and leaves the drill at its last place inside. It
    // stays there until a new touch picks it up, even if this finger returns.
    if (field_.containsPoint(next)) placeDrill(next);
    else dragging_ = false;
}

void MiningLayer2::touchEnded(eng::Touch*) { dragging_ = false; }

void MiningLayer2::touchCancelled(eng::Touch*) { dragging_ = false; }

// ---------------------------------------------------------------- leaving

void MiningLayer2::back() {
    // Phases 0 and 1 mean that digStart() has not been called yet. In later phases the model
    // already knows about the visit.
    if (phase_ == 0 || phase_ == 1) mining_->waitReady();
    model_->playSE(SE_CANCEL);
    // Keeps taps from digging or dragging during the fade out.
    setTouchEnabled(false);
    eng::Scene* next = TitleLayer2::scene();
    if (next) eng::Director::shared().replaceScene(eng::TransitionFade::create(kSceneTransitionSeconds, next));
}

// ---------------------------------------------------------------- state access

int MiningLayer2::getHardness(int column, int row) const {
    // Outside the field the answer is the same as for ground with nothing left to break.
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return 0;
    return hardness_[row][column];
}

int MiningLayer2::getBuriedItem(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return -1;
    return buried_[row][column];
}

void MiningLayer2::setCell(int column, int row, int item, int hardness) {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return;
    // An item of -1 must come with hardness 0, because digging() treats any hardness of 1 or more
    // as holding an item and passes its id on to the item list.
    buried_[row][column] = item;
    hardness_[row][column] = hardness;
}
