// The waiting runner: a hero that runs and double-jumps over a scrolling stage, and the panel collection screen.
#include "battle/BattleWaitGame0.h"

#include <cstdio>
#include <string>

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "action/Animate.h"
#include "assets/AnimationCache.h"
#include "common/GameUtility.h"
#include "model/GameModel.h"
#include "scene/LabelAtlas.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"
#include "scene/SpriteBatchNode.h"
#include "widgets/Menu.h"
#include "widgets/MenuItemSprite.h"

namespace {

// Runs a small endless runner that can be shown and hidden, with a second screen listing the
// panels found so far. show() starts the updates; each one moves the hero, scrolls the stage the
// other way, adds the next group of objects and tests for hits. state_ gates it all: movement and
// jumps need kRunning, and the collection screen pauses the run by switching to kCollection. Coins
// are counted locally and reach the model only in finish(), while panels are recorded there at
// once. hide() ends the run through finish().
constexpr const char* kSheet = "pindol_UntitledSheet.png";
// Speeds are in points per update call, not per second. One jump climbs 6, 5.75, 5.5 and so on,
// peaks at 75 after 24 updates and lands on the 49th, 147 points further along.
constexpr float kRunSpeed = 3;
constexpr float kJumpSpeed = 6;
constexpr float kGravity = 0.25f;
constexpr float kHeroScreenX = 200;
constexpr float kGroundY = 80;

std::string panelFrame(int n) {
    char name[32];
    // Two digits with a leading zero: 3 gives "game0_panel_03".
    std::snprintf(name, sizeof name, "game0_panel_%02d", n);
    return name;
}

eng::MenuItemSprite* spriteItem(const char* frame) {
    // The item needs a sprite for each of its two states, and one node cannot have two parents, so
    // the same frame is loaded twice.
    return eng::MenuItemSprite::create(eng::Sprite::createWithSpriteFrameName(frame),
                                       eng::Sprite::createWithSpriteFrameName(frame));
}

} // namespace

BattleWaitGame0* BattleWaitGame0::create() { return eng::createWithInit<BattleWaitGame0>(); }

bool BattleWaitGame0::init() {
    if (!BattleWaitLayer::init()) return false;
    const int w = GameBaseModel::getGameWidth();

    model_ = GameModel::sharedInstance();
    state_ = kCreated;
    // The hero is drawn at x 200, so a point this far ahead of it lies at 200 + w - 140, which is
    // 60 beyond the right edge. Groups therefore appear out of sight.
    lookAhead_ = w - 140;
    nextSpawnX_ = lookAhead_;
    panelScreen_ = nullptr;

    gameLayer_ = eng::Layer::create();
    addChild(gameLayer_);
    eng::LayerColor* ground = eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), float(w), 5);
    // Layers ignore their anchor point by default; without this the top edge of the bar would not
    // sit at kGroundY.
    ground->setIgnoreAnchorPointForPosition(false);
    ground->setAnchorPoint(eng::Vec2(0, 1));
    ground->setPosition(0, kGroundY);
    gameLayer_->addChild(ground);
    stageLayer_ = eng::Layer::create();
    // Puts the stage's origin on the ground line, so a height of 0 there means standing on the
    // ground.
    stageLayer_->setPosition(kHeroScreenX, kGroundY);
    gameLayer_->addChild(stageLayer_);
    batch_ = eng::SpriteBatchNode::create(kSheet);
    stageLayer_->addChild(batch_);

    eng::MenuItemSprite* collect = spriteItem("game0_bt_menu");
    collect->setTarget(this, &BattleWaitGame0::buttonCollect);
    collect->setAnchorPoint(eng::Vec2(1, 0));
    collect->setPosition(float(w), 0);
    eng::Menu* menu = eng::Menu::create(collect);
    menu->setPosition(0, 0);
    addChild(menu);

    grounded_ = true;
    verticalSpeed_ = 0;
    jumpCount_ = 0;

    hero_ = eng::Sprite::createWithSpriteFrameName("game0_hero0");
    hero_->setAnchorPoint(eng::Vec2(0.5f, 0));
    hero_->setPosition(0, 0);
    batch_->addChild(hero_, 10);
    // Without the animation the hero still runs, drawn as a single frame.
    if (eng::Animation* run = eng::AnimationCache::shared().getAnimation("game0_hero_anime"))
        hero_->runAction(eng::RepeatForever::create(eng::Animate::create(run)));

    // coinBase_ is the stored total and coinsCollected_ this run's gain; the label shows their
    // sum. show() reads both afresh.
    coinBase_ = model_->getWaitCoin();
    coinsCollected_ = 0;

    eng::Sprite* coinIcon = eng::Sprite::createWithSpriteFrameName("game0_coin0");
    coinIcon->setAnchorPoint(eng::Vec2(1, 0.5f));
    coinIcon->setPosition(float(w / 2), 35);
    addChild(coinIcon);
    coinLabel_ = eng::LabelAtlas::create("999999999", "game0_num_coin.png", 30, 35, '0');
    coinLabel_->setAnchorPoint(eng::Vec2(0, 0.5f));
    coinLabel_->setPosition(float(w / 2 + 10), 35);
    addChild(coinLabel_);
    return true;
}

void BattleWaitGame0::show() {
    BattleWaitLayer::show();
    coinBase_ = model_->getWaitCoin();
    coinsCollected_ = 0;
    state_ = kRunning;
    scheduleUpdate();
    setTouchEnabled(true);
    renewCoin();
}

void BattleWaitGame0::hide() {
    BattleWaitLayer::hide();
    finish();
}

void BattleWaitGame0::finish() {
    setTouchEnabled(false);
    unscheduleUpdate();
    state_ = kFinished;
    objects_.clear();
    // Banks the run's coins and clears the count, so a second call adds nothing twice.
    if (coinsCollected_ >= 1) {
        model_->addWaitCoin(coinsCollected_);
        coinsCollected_ = 0;
    }
}

// One event means one jump, however many fingers it reports.
void BattleWaitGame0::touchesBegan(const std::vector<eng::Touch*>& touches) { jump(); }

void BattleWaitGame0::jump() {
    if (state_ != kRunning) return;
    // Being grounded goes with a jumpCount_ of 0. The first jump makes it 1, the second, allowed
    // only in the air, makes it 2, and further presses do nothing until update() lands the hero
    // and resets it.
    if (grounded_ && jumpCount_ == 0) {
        verticalSpeed_ = kJumpSpeed;
        jumpCount_ = 1;
        grounded_ = false;
    } else if (!grounded_ && jumpCount_ == 1) {
        // The speed is replaced, not added to: a hero falling at 3 rises at 6 again. Pressed at
        // the peak of 75, this carries it to 150.
        verticalSpeed_ = kJumpSpeed;
        jumpCount_ = 2;
    }
}

void BattleWaitGame0::update(float dt) {
    if (state_ == kRunning) {
        eng::Vec2 at = hero_->getPosition();
        at.x += kRunSpeed;
        if (!grounded_) {
            // Moves before gravity acts, so the first update of a jump rises by the full
            // kJumpSpeed.
            at.y += verticalSpeed_;
            verticalSpeed_ -= kGravity;
            if (at.y <= 0) {
                at.y = 0;
                verticalSpeed_ = 0;
                jumpCount_ = 0;
                grounded_ = true;
            }
        }
        hero_->setPosition(at);
        // Shifts the stage back by the distance run, which holds the hero still on screen: at 300
        // the stage stands at -100 and the hero at 200.
        stageLayer_->setPositionX(kHeroScreenX - at.x);
        if (int(at.x) + lookAhead_ >= nextSpawnX_) add_stage();
        checkCollisions();
    }
    renewCoin();
}

void BattleWaitGame0::checkCollisions() {
    const eng::Rect heroBox = hero_->boundingBox();
    const int minX = int(heroBox.minX()), maxX = int(heroBox.maxX());
    for (size_t i = 0; i < objects_.size();) {
        eng::Sprite* obj = objects_[i];
        const int x = int(obj->getPositionX());
        // Ends the scan at the first object well ahead, which is right only while objects_ is
        // ordered by x. New groups must be appended from left to right.
        if (x > maxX + 60) break;
        // The hero's left edge is drawn a little left of 200, so an object this far back is more
        // than 60 past the left edge of the screen.
        if (x < minX - 260) {
            obj->removeFromParent();
            objects_.erase(objects_.begin() + long(i));
            // The next object has slid into slot i, so the index must not advance here or after a
            // hit.
            continue;
        }
        if (x >= minX - 60 && obj->boundingBox().intersects(heroBox)) {
            // Dropped from the list before the pickup is handled, so it cannot be hit again while
            // it shrinks. It stays a child of batch_ until then.
            objects_.erase(objects_.begin() + long(i));
            collision_obj(obj);
            continue;
        }
        ++i;
    }
}

eng::Sprite* BattleWaitGame0::spawn(const char* frame, float x, float y, int tag) {
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameNameOrNull(frame);
    // A missing frame adds nothing, neither to the stage nor to the list; add_stage() carries on
    // without that object.
    if (!s) return nullptr;
    s->setPosition(x, y);
    s->setTag(tag);
    batch_->addChild(s);
    objects_.push_back(s);
    return s;
}

void BattleWaitGame0::add_stage() {
    const int x0 = nextSpawnX_;
    // About one group in ten is a single panel, placed where the middle coin of a row would be and
    // never on the lowest row. The panel number doubles as its tag, which collision_obj() uses to
    // count it.
    if (GameUtility::nextInt(100) < 10) {
        const float y = GameUtility::nextInt(2) == 0 ? 115 : 195;
        const int n = GameUtility::nextInt(30);
        spawn(panelFrame(n).c_str(), float(x0 + 60), y, n);
    } else {
        static const float kRows[3] = {35, 115, 195};
        const float y = kRows[GameUtility::nextInt(3)];
        for (int k = 0; k < 3; ++k) spawn("game0_coin0", float(x0 + 60 * k), y, kCoinTag);
    }
    nextSpawnX_ = x0 + kGroupSpacing;
}

void BattleWaitGame0::collision_obj(eng::Sprite* sprite) {
    const int tag = sprite->getTag();
    if (tag == kCoinTag) {
        ++coinsCollected_;
        renewCoin();
    } else if (tag >= 0 && tag < GameModel::kWaitPanelCount) {
        model_->incWaitPanel(tag);
    }
    sprite->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 0), eng::RemoveSelf::create()));
}

void BattleWaitGame0::renewCoin() { coinLabel_->setString(std::to_string(coinBase_ + coinsCollected_)); }

void BattleWaitGame0::buttonCollect(eng::Ref* sender) {
    if (!model_->isEnableButton()) return;
    model_->doButtonGuard();
    if (state_ != kRunning) return;
    state_ = kCollection;
    openPanelScreen();
}

void BattleWaitGame0::buttonBack(eng::Ref* sender) {
    if (!model_->isEnableButton()) return;
    model_->doButtonGuard();
    if (state_ != kCollection) return;
    // Only the overlay goes. The hero's position, speed and objects were left alone, so the run
    // resumes exactly where it paused, even in mid-jump.
    if (panelScreen_) panelScreen_->removeFromParent();
    panelScreen_ = nullptr;
    state_ = kRunning;
}

void BattleWaitGame0::openPanelScreen() {
    const int w = GameBaseModel::getGameWidth();
    // Built anew at each opening, so the counts and the completion figure are current.
    panelScreen_ = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), float(w), 320);
    addChild(panelScreen_, 100);
    eng::SpriteBatchNode* sheet = eng::SpriteBatchNode::create(kSheet);
    panelScreen_->addChild(sheet);

    eng::MenuItemSprite* back = spriteItem("game0_bt_back");
    back->setTarget(this, &BattleWaitGame0::buttonBack);
    back->setAnchorPoint(eng::Vec2(0, 0));
    back->setPosition(0, 0);
    eng::Menu* menu = eng::Menu::create(back);
    menu->setPosition(0, 0);
    panelScreen_->addChild(menu);

    eng::LabelAtlas* comp =
        eng::LabelAtlas::create(std::to_string(model_->calcPanelComp()), "game0_num_panel.png", 20, 25, '0');
    comp->setAnchorPoint(eng::Vec2(0, 0));
    comp->setPosition(5, 75);
    panelScreen_->addChild(comp);
    eng::Sprite* per = eng::Sprite::createWithSpriteFrameName("game0_panel_per");
    per->setAnchorPoint(eng::Vec2(0, 0));
    // Follows the digits, whose width depends on the number shown.
    per->setPosition(comp->getContentSize().width + 5, 75);
    sheet->addChild(per);

    for (int n = 0; n < GameModel::kWaitPanelCount; ++n) {
        // Ten panels to a row, filling from the top left: panel 23 lands in row 2, column 3, at x
        // w - 595 with its top at 100.
        const int row = n / 10, column = n % 10;
        const int count = model_->getWaitPanel(n);
        eng::Sprite* panel = eng::Sprite::createWithSpriteFrameName(count >= 1 ? panelFrame(n) : "game0_panel_secret");
        const float x = float(w - 850 + 85 * column), y = float(320 - 110 * row);
        panel->setAnchorPoint(eng::Vec2(0, 1));
        panel->setPosition(x, y);
        panel->setTag(n);
        // The lowest row starts 100 above the screen's foot and the rows are 110 apart: a
        // panel and the count under it (5 below, 25 high) must fit in that, or the lowest
        // row's counts fall off the screen and the others' run into the row below.
        const float tall = panel->getContentSize().height;
        // Comes to 70. A panel 100 high is scaled to 0.7, and on the lowest row its count then
        // spans 25 down to 0. Smaller panels keep their size. The 2 is the index of the last row,
        // so a fourth row would need this changed.
        const float room = float(320 - 110 * 2) - 5 - 25;
        if (tall > room) panel->setScale(room / tall);
        sheet->addChild(panel);
        if (count > 0) {
            eng::LabelAtlas* label = eng::LabelAtlas::create(std::to_string(count), "game0_num_panel.png", 20, 25, '0');
            label->setAnchorPoint(eng::Vec2(0, 1));
            label->setPosition(x + 25, y - tall * panel->getScale() - 5);
            label->setTag(100 + n);
            panelScreen_->addChild(label);
        }
    }
}
