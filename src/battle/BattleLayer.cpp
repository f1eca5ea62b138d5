// The physics battle arena: the stage, two jointed fighters, the head-up display and the round and match flow.
#include "battle/BattleLayer.h"

#include <algorithm>
#include <cstdio>

#include <box2d/box2d.h>

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "battle/BattleBaseLayer.h"
#include "battle/BattleFighter0.h"
#include "battle/BattleTitleLayer.h"
#include "common/AppPlatform.h"
#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "common/ProductSettings.h"
#include "core/Director.h"
#include "level/LevelBodies.h"
#include "level/LevelLoader.h"
#include "level/LevelSettings.h"
#include "level/LevelSprite.h"
#include "model/GameModel.h"
#include "platform/InputBindings.h"
#include "scene/LabelAtlas.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionFade.h"
#include "ui/FightControls.h"
#include "ui/GameModelButtons.h"
#include "ui/GameUtilityWidgets.h"
#include "ui/QSControlButton.h"
#include "ui/TapSprite.h"
#include "widgets/Menu.h"
#include "widgets/MenuItemSprite.h"

// Indexed by the random draw in init(), which can only give 0 or 1, so a change in the number of
// tracks must change that draw too.
const char* const BattleLayer::kMusic[2] = {"OMT002_14B006.mp3", "OMT004_29B008.mp3"};

namespace {
constexpr float kTransitionSeconds = 0.8f;
constexpr float kDegreesPerRadian = 57.29578f;

// Gives the text for the round clock. A negative value prints as "00" and 7 as "07", while 100 or
// more would print three digits and widen the label.
std::string twoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n < 0 ? 0 : n);
    return buf;
}

// One attack button: the base sprite with its caption, and the pressed one.
eng::MenuItemSprite* attackButton(const char* base, const char* pressed, const char* caption, bool mirrored) {
    // The caption is made twice because a node can have only one parent. In the pressed picture it
    // sits 9 pixels lower (81 instead of 90), so it appears to sink with the button.
    eng::Sprite* normal = eng::Sprite::createWithSpriteFrameName(base);
    eng::Sprite* cap = eng::Sprite::createWithSpriteFrameName(caption);
    cap->setPosition(85, 90);
    cap->setFlipX(mirrored);
    normal->addChild(cap);
    eng::Sprite* selected = eng::Sprite::createWithSpriteFrameName(pressed);
    eng::Sprite* cap2 = eng::Sprite::createWithSpriteFrameName(caption);
    cap2->setPosition(85, 81);
    cap2->setFlipX(mirrored);
    selected->addChild(cap2);
    return eng::MenuItemSprite::create(normal, selected);
}
} // namespace

BattleLayer::BattleLayer() = default;

// Runs deinitPhysics() first, while the loader, the world and the fighters all still exist. The
// screenshot is released here for a layer that goes between save_screenshot() and gameover(),
// which otherwise releases it.
BattleLayer::~BattleLayer() {
    deinitPhysics();
    eng::safeRelease(screenshot_);
}

// Builds the arena from back to front, then the physics, then the first round's fighters. It fails
// when the level file is invalid or lacks a usable part. scheduleUpdate() comes last, so a layer
// that failed to build is not updated.
bool BattleLayer::init() {
    if (!Layer::init()) return false;
    const int W = GameBaseModel::getGameWidth(), H = GameBaseModel::getGameHeight();
    model_ = GameModel::sharedInstance();
    pixelsPerMeter_ = 0;
    stageLeft_ = (W - kStageWidth) / 2;
    wins_[0] = wins_[1] = 0;
    lastOutcome_ = OutcomeDraw;
    winsNeeded_ = 2;
    roundCount_ = 0;
    state_ = StateCreated;

    eng::Sprite* bg = BattleBaseLayer::addArena(this);
    const eng::Size bgSize = bg->getContentSize();
    for (int side = 0; side < 2; ++side) {
        eng::LayerColor* grey = eng::LayerColor::create(eng::Color4B(127, 127, 127, 255), 146, 464);
        // A layer is normally placed by its lower left corner. Turning that off lets the anchor
        // count, so the two grey panels hang from the top corners: anchor (0, 1) at the left edge,
        // (1, 1) at the right.
        grey->setIgnoreAnchorPointForPosition(false);
        grey->setAnchorPoint(eng::Vec2(float(side), 1));
        grey->setPosition(side ? bgSize.width : 0, bgSize.height);
        bg->addChild(grey);
    }

    stageLayer_ = eng::Layer::create();
    addChild(stageLayer_);
    headUp_ = eng::Layer::create();
    addChild(headUp_);

    eng::LayerColor* nameBand = eng::LayerColor::create(kNameBand, float(kStageWidth), float(kNameBandHeight));
    nameBand->setPosition(float(stageLeft_), float(H - kNameBandHeight));
    headUp_->addChild(nameBand, -1);
    for (int i = 0; i < 2; ++i) {
        // Mirrors the head-up display about the middle: -1 for fighter 1 on the left, 1 for
        // fighter 2 on the right. With W = 1024, cx is 462 and 562, and both gauges start from
        // there.
        const int s = i == 0 ? -1 : 1;
        const float cx = float(W / 2 + 50 * s);
        gauge_[i] = FightControls::addGauge(headUp_, 0, i, 1, eng::Vec2(cx, float(H - 40)), kGaugeWidth, kGaugeHeight,
                                            &gaugeBack_[i]);
        // The rest position of the gauge. showHit() moves the gauge away from it and must bring it
        // back to this exact point, so it is stored before any shake can run.
        gaugeHome_[i] = gaugeBack_[i]->getPosition();

        eng::Sprite* sideMark = eng::Sprite::createWithSpriteFrameName(i == 0 ? "battle_1p" : "battle_2p");
        sideMark->setAnchorPoint(eng::Vec2(i == 0 ? 1.0f : 0.0f, 0));
        // The mark ends flush with the outer end of the gauge. On the left its right edge is at cx
        // - kGaugeWidth + width, so its left edge is at cx - kGaugeWidth; the right side is the
        // mirror image.
        sideMark->setPosition(cx + kGaugeWidth * s - s * sideMark->getContentSize().width, float(H - 34));
        headUp_->addChild(sideMark);

        nameLabel_[i] = eng::LabelTTF::create("", "", 24);
        nameLabel_[i]->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        nameLabel_[i]->setPosition(cx + 160 * s, float(H - 22));
        // White on the dark band above the gauges, which is drawn deep enough to hold the whole name.
        nameLabel_[i]->setColor(eng::Color3B(255, 255, 255));
        headUp_->addChild(nameLabel_[i]);

        for (int k = 0; k < 2; ++k) {
            eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName("battle_win_mark");
            mark->setPosition(cx + float(12 + 32 * k) * s, float(H - 20));
            mark->setVisible(false);
            headUp_->addChild(mark);
            // Two marks per fighter in one array: 0 and 1 belong to fighter 1, 2 and 3 to fighter
            // 2. result() uses the same formula, with the number of earlier wins as k.
            winMark_[i * 2 + k] = mark;
        }
    }

    timerLabel_ = eng::LabelAtlas::create("00", "battle_num_sec.png", 32, 36, '0');
    timerLabel_->setAnchorPoint(eng::Vec2(1, 0.5f));
    // Two digits of 32 pixels make 64, so a right edge 32 pixels past the middle centres the clock
    // on the screen.
    timerLabel_->setPosition(float(W / 2 + 32), float(H - 55));
    headUp_->addChild(timerLabel_);

    giveupButton_ = GameModelButtons::createOptionButton("battle_bt_giveup", this, &BattleLayer::buttonBack);
    giveupButton_->setAnchorPoint(eng::Vec2(0, 1));
    giveupButton_->setPosition(10, float(H - 10));
    giveupButton_->setTouchPriority(-10);
    addChild(giveupButton_, 300);

    struct ButtonRow {
        int tag, side;
        const char *base, *pressed, *caption;
        float ax, x;
    };
    // The x of a row is the button's left edge on side 0 (ax 0) and its right edge on side 1 (ax
    // 1). On both sides the kick button is to the left of the punch button.
    const ButtonRow rows[] = {
        {TagKick1, 0, "battle_button_b0", "battle_button_b1", "battle_button_kick", 0, 10},
        {TagPunch1, 0, "battle_button_a0", "battle_button_a1", "battle_button_punch", 0, 180},
        {TagKick2, 1, "battle_button_b0", "battle_button_b1", "battle_button_kick", 1, float(W - 180)},
        {TagPunch2, 1, "battle_button_a0", "battle_button_a1", "battle_button_punch", 1, float(W - 10)},
    };
    for (int side = 0; side < 2; ++side) {
        buttonLayer_[side] = eng::Layer::create();
        buttonMenu_[side] = eng::Menu::create();
        buttonMenu_[side]->setPosition(0, 0);
        // The menus stay disabled until start() opens them, and stop() closes them again.
        // buttonInput() does not look at the round's state, so this is what keeps touches out of
        // the countdown and the result.
        buttonMenu_[side]->setEnabled(false);
        buttonLayer_[side]->addChild(buttonMenu_[side]);
        addChild(buttonLayer_[side]);
    }
    for (const ButtonRow& r : rows) {
        eng::MenuItemSprite* item = attackButton(r.base, r.pressed, r.caption, r.side == 1);
        item->setTag(r.tag);
        item->setAnchorPoint(eng::Vec2(r.ax, 0));
        item->setPosition(r.x, 0);
        item->setTarget(this, &BattleLayer::buttonInput);
        buttonMenu_[r.side]->addChild(item);
    }

    resultLayer_ = eng::Layer::create();
    // Parked 100 pixels below its place and hidden. gameover() shows it and slides it up to (0,
    // 0).
    resultLayer_->setPosition(0, -100);
    resultLayer_->setVisible(false);
    addChild(resultLayer_, 10);
    QSControlButton* rematchButton =
        GameModelButtons::createLogoButton("battle_bt_rematch", 200, 120, this, &BattleLayer::buttonRematch);
    rematchButton->setPosition(float(W / 2), 85);
    resultLayer_->addChild(rematchButton);
    shareButton_ = TapSprite::createWithSpriteFrameName("bt_share2");
    shareButton_->setPosition(float(W - 85), 85);
    shareButton_->setEndedCallback(this, &BattleLayer::buttonShare);
    resultLayer_->addChild(shareButton_);
    sharePoint_ = eng::Vec2(float(W - 120), 120);

    // Drawn once per layer, so each round that start() begins plays the same track.
    bgm_ = kMusic[GameUtility::nextInt(2) == 0 ? 0 : 1];
    if (eng::AudioEngine* audio = eng::AudioEngine::shared()) audio->preloadBackgroundMusic(bgm_);

    setup_button();
    if (!initPhysics()) return false;
    // reset() returns nothing, so a level that cannot supply two usable fighters is reported
    // through levelUsable_, which resetPhysics() sets.
    reset();
    if (!levelUsable_) return false;
    scheduleUpdate();
    return true;
}

// Creates what lasts for the whole match: the world, the loader and the stage's edges. The
// fighters' bodies are not added here but in resetPhysics(), once for each round. The pixel to
// metre ratio must be read from the loader before any edge is computed.
bool BattleLayer::initPhysics() {
    const int H = GameBaseModel::getGameHeight();
    world_ = std::make_unique<b2World>(b2Vec2(0, -10));
    world_->SetSubStepping(false);
    loader_ = std::make_unique<LevelLoader>(kLevelFile);
    if (!loader_->isValid()) return false;
    loader_->loadLevelsWithOffset(eng::Vec2(float(2 * stageLeft_), 0));
    LevelSettings::sharedInstance().setConvertRatio(eng::Vec2(1, 1));
    pixelsPerMeter_ = loader_->pixelsToMeterRatio();
    stageLeftMeters_ = float(stageLeft_) / pixelsPerMeter_;

    // Box2D works in metres and the screen in pixels, so each edge is divided by the ratio. With
    // 32 pixels to the metre, an edge at 320 pixels lies at 10 m.
    const float r = pixelsPerMeter_;
    const float left = float(stageLeft_) / r, right = float(stageLeft_ + kStageWidth) / r;
    const float floor = float(H - kStageHeight) / r, top = float(H) / r;
    auto chain = [this](const std::vector<b2Vec2>& points) {
        return LevelBodies::createChainBody(*world_, points.data(), points.size(), 0.2f, 0, 1);
    };
    // Box2D 2.4's chains collide on one side only, the right of their direction: the floor runs
    // from right to left so that it holds the fighters up (the walls and the ceiling already face in).
    stageFloor_ = chain({b2Vec2(right, floor), b2Vec2(left, floor)});
    stageWalls_ = chain({b2Vec2(left, floor), b2Vec2(left, top), b2Vec2(right, top), b2Vec2(right, floor)});
    return true;
}

// Replaces the fighters and the level's bodies for a new round while the world and the stage edges
// stay. The order matters: detach the fighters, remove the old bodies, add the new ones, look up
// the fighters' parts in them, then register the contacts.
bool BattleLayer::resetPhysics() {
    const int H = GameBaseModel::getGameHeight();
    // The fighters let go of the level's callbacks before its bodies go.
    for (BattleFighter0*& f : fighter_) {
        if (f) f->detach();
        eng::safeRelease(f);
    }
    // On the first call the stage layer is still empty and there is nothing to remove. Later calls
    // must clear the last round's objects before adding them again, or two sets would share the
    // world.
    if (stageLayer_->getChildrenCount() > 0) {
        loader_->removeAllPhysics();
        loader_->removeMainLayer();
    }
    // The names are checked only once the objects are in the world, because && stops at the first
    // failure. No fighter is made from a level that lacks one of them.
    levelUsable_ = loader_->addObjectsToWorld(world_.get(), stageLayer_) &&
                   loader_->hasNames({"fighter0_body", "fighter0_weight", "fighter1_body", "fighter1_weight"},
                                     {"1p_arm_main", "1p_leg_main", "2p_arm_main", "2p_leg_main"});
    if (!levelUsable_) return false;
    // The height at or below which a fighter's ballast counts as landed, from pixels to metres.
    // With H = 768 and 32 pixels to the metre it is 324 / 32 = 10.125 m.
    const float landing = float(H - 444) / pixelsPerMeter_;
    fighter_[0] = BattleFighter0::create(model_, loader_.get(), kHP, BattleFighterRight, "fighter0_body", "1p_arm_main",
                                         "1p_leg_main", landing, "fighter0_weight");
    fighter_[1] = BattleFighter0::create(model_, loader_.get(), kHP, BattleFighterLeft, "fighter1_body", "2p_arm_main",
                                         "2p_leg_main", landing, "fighter1_weight");
    // create() returns autoreleased objects, so the layer takes its own reference. It is given
    // back by safeRelease() in the next resetPhysics() or in deinitPhysics().
    fighter_[0]->retain();
    fighter_[1]->retain();
    levelUsable_ = fighter_[0]->isUsable() && fighter_[1]->isUsable();
    if (!levelUsable_) {
        eng::logError(std::string("level ") + kLevelFile + ": the fighters' parts are not bodies on revolute joints");
        return false;
    }
    loader_->useLevelHelperCollisionHandling();
    // Crosses the tags of the two fighters. Fighter 1 is hurt by the pairs (1, 7), (2, 7), (1, 8)
    // and (2, 8), fighter 2 by (5, 3), (6, 3), (5, 4) and (6, 4). No pair is in both lists, so one
    // contact pair never hurts both.
    fighter_[0]->setupCollision(1, 2, 7, 8);
    fighter_[1]->setupCollision(5, 6, 3, 4);
    return true;
}

// Takes the physics down from the users to the owner: fighters, level objects, loader, world. The
// loader's bodies live in the world, so the world must go last. A second call finds no loader and
// skips that part.
void BattleLayer::deinitPhysics() {
    for (BattleFighter0*& f : fighter_) {
        if (f) f->detach();
        eng::safeRelease(f);
    }
    if (loader_) {
        loader_->removeAllPhysics();
        loader_->removeMainLayer();
    }
    loader_.reset();
    world_.reset();
    // The world destroyed these bodies with itself, so the pointers are only cleared, not passed
    // to DestroyBody().
    stageFloor_ = stageWalls_ = nullptr;
}

// Judges the round first, then moves the world by one step, so damage from a step reaches the
// gauges and the knock-out check on the next call. The frame time is ignored: each call advances
// timeStep_, whatever time has passed. In the other states, such as the countdown, the bodies
// stand still.
void BattleLayer::update(float) {
    process();
    if ((state_ != StateFight && state_ != StateRoundOver) || !world_) return;
    for (BattleFighter0* f : fighter_)
        if (f) f->steady();
    world_->Step(timeStep_, kVelocityIterations, kPositionIterations);
    // Copies each body's pose to its sprite and skips bodies without one. Box2D turns
    // counter-clockwise in radians and sprites clockwise in degrees, hence the minus sign: 0.5 rad
    // becomes about -28.6 degrees.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        LevelSprite* sprite = LevelSprite::fromBody(b);
        if (!sprite) continue;
        const b2Vec2 p = b->GetPosition();
        sprite->setPosition(p.x * pixelsPerMeter_, p.y * pixelsPerMeter_);
        sprite->setRotation(-kDegreesPerRadian * b->GetAngle());
    }
    // The contact callbacks run inside Step() and only record hits. They are collected here, after
    // the step, and takeHits() hands each one over once.
    for (int i = 0; i < 2; ++i)
        if (fighter_[i])
            for (const BattleFighter0::Hit& hit : fighter_[i]->takeHits()) showHit(i, hit);
}

// Shows one hit in three ways, all scaled by strength: a flash, a rising number and a shake of the
// gauge. A hit of 20 gives strength 0.5, so a flash of size 0.925, a font of 28 and a shake of 5
// pixels. From 40 up the values stay at 1.5, 36 and 8.
void BattleLayer::showHit(int index, const BattleFighter0::Hit& hit) {
    const int i = index ? 1 : 0;
    const eng::Vec2 at(hit.x * pixelsPerMeter_, hit.y * pixelsPerMeter_);
    // A scratch shows a small flash; a blow of 40 or more the full burst, half again its size.
    const float strength = std::min(1.0f, float(hit.amount) / 40);
    eng::Sprite* spark = eng::Sprite::createWithSpriteFrameName(kHitSparkFrame);
    spark->setTag(kHitSparkTag);
    spark->setPosition(at);
    // Turned by the damage, not by a random draw: the seeded game must not change its course.
    spark->setRotation(float((hit.amount * 47) % 360));
    const float size = 0.35f + 1.15f * strength;
    // Starts at half size, reaches full size in 0.06 s, then swells by 15% while it fades. It
    // removes itself after 0.3 s.
    spark->setScale(size * 0.5f);
    spark->runAction(eng::Sequence::create(
        eng::ScaleTo::create(0.06f, size),
        eng::Spawn::create(eng::ScaleTo::create(0.24f, size * 1.15f), eng::FadeOut::create(0.24f)),
        eng::RemoveSelf::create()));
    addChild(spark, 6);

    // The damage, dark on a light outline so that it reads on the paper walls and the floor alike.
    eng::Node* number = eng::Node::create();
    number->setTag(kHitNumberTag);
    number->setPosition(at + eng::Vec2(0, 24));
    const float fontSize = 20 + 16 * strength;
    const std::string text = std::to_string(hit.amount);
    // The first four copies are white, each shifted 2 pixels to one side, and form the outline.
    // The red one must be added last so that it lies on top of them.
    for (int k = 0; k < 5; ++k) {
        static const eng::Vec2 offsets[5] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {0, 0}};
        eng::LabelTTF* label = eng::LabelTTF::create(text, "", fontSize);
        label->setColor(k < 4 ? eng::Color3B(255, 255, 255) : eng::Color3B(170, 20, 20));
        label->setPosition(offsets[k]);
        number->addChild(label);
    }
    // The fade runs on the parent node, which draws nothing itself. Without the cascade the five
    // labels would stay opaque until they are removed.
    number->setCascadeOpacityEnabled(true);
    number->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveBy::create(0.7f, eng::Vec2(0, 44)),
                           eng::Sequence::create(eng::DelayTime::create(0.35f), eng::FadeOut::create(0.35f))),
        eng::RemoveSelf::create()));
    addChild(number, 7);

    // The gauge shakes sideways, harder for a harder hit, and comes back to rest exactly.
    eng::LayerColor* back = gaugeBack_[i];
    // A second hit may come while the gauge still shakes. The old shake is stopped and the gauge
    // put back first, because the MoveBy steps are relative and two shakes at once would add up.
    back->stopActionByTag(kGaugeShakeTag);
    back->setPosition(gaugeHome_[i]);
    const float a = 2 + 6 * strength;
    // With a = 5 the gauge goes to (5, 0), (-5, 2.5) and (2.5, -2.5) from its rest position. The
    // last step is a MoveTo, so rounding in the relative steps leaves no offset.
    eng::Action* shake = eng::Sequence::create(
        eng::MoveBy::create(0.04f, eng::Vec2(a, 0)), eng::MoveBy::create(0.04f, eng::Vec2(-2 * a, a * 0.5f)),
        eng::MoveBy::create(0.04f, eng::Vec2(1.5f * a, -a)), eng::MoveTo::create(0.06f, gaugeHome_[i]));
    shake->setTag(kGaugeShakeTag);
    back->runAction(shake);
}

// Prepares a fresh round for init() and next(): new fighters, full gauges, full clock, normal
// speed. It leaves the wins, the round count and the state alone, as these belong to the match.
void BattleLayer::reset() {
    resetPhysics();
    timeStep_ = kStep;
    timeLeft_ = kRoundSeconds;
    timerLabel_->setString(twoDigits(timeLeft_));
    for (int i = 0; i < 2; ++i) {
        gauge_[i]->setContentSize(eng::Size(kGaugeWidth, kGaugeHeight));
        if (fighter_[i]) {
            fighter_[i]->reset();
            // Matches the full gauge just drawn, so renewGauge() does nothing until the HP
            // changes.
            shownHP_[i] = fighter_[i]->getHP();
        }
    }
}

// Plays the two titles and then starts the round by itself. The round title grows for 0.5 s and
// holds until 1 s, the fight title then does the same, and start() runs at 2 s.
void BattleLayer::countdown() {
    state_ = StateCountdown;
    const int W = GameBaseModel::getGameWidth(), H = GameBaseModel::getGameHeight();
    const eng::Vec2 centre(float(W / 2), float(H / 2));
    // roundCount_ counts finished rounds, hence the + 1. Every round gives a win to at least one
    // side, so with winsNeeded_ at 2 the third round is the last possible one.
    eng::Sprite* title = eng::Sprite::createWithSpriteFrameName("battle_round" + std::to_string(roundCount_ + 1));
    title->setPosition(centre);
    title->setScale(0);
    title->runAction(eng::Sequence::create(eng::EaseBounceOut::create(eng::ScaleTo::create(0.5f, 1)),
                                           eng::DelayTime::create(0.5f), eng::RemoveSelf::create()));
    addChild(title, 20);
    eng::Sprite* fight = eng::Sprite::createWithSpriteFrameName("battle_fight");
    fight->setPosition(centre);
    fight->setScale(0);
    fight->setVisible(false);
    fight->runAction(eng::Sequence::create(
        eng::DelayTime::create(1), eng::Show::create(), eng::EaseBounceOut::create(eng::ScaleTo::create(0.5f, 1)),
        eng::DelayTime::create(0.5f), eng::CallFunc::create(this, &BattleLayer::start), eng::RemoveSelf::create()));
    addChild(fight, 20);
    if (roundCount_ == 0) show_guide();
}

// Called by the countdown's last title. Only menus whose button layer is visible are opened, so a
// side with hidden buttons takes no touches.
void BattleLayer::start() {
    model_->playBGM(bgm_, true);
    schedule(&BattleLayer::count_up, 1.0f);
    for (int i = 0; i < 2; ++i) {
        if (fighter_[i]) fighter_[i]->start();
        if (buttonLayer_[i]->isVisible()) buttonMenu_[i]->setEnabled(true);
    }
    state_ = StateFight;
}

// Runs once a second from start(). At zero it stops its own schedule and ends the round on the
// remaining HP; the clock blinks three times.
void BattleLayer::count_up(float) {
    --timeLeft_;
    timerLabel_->setString(twoDigits(timeLeft_));
    if (timeLeft_ > 0) return;
    unschedule(&BattleLayer::count_up);
    timerLabel_->runAction(eng::Blink::create(3, 3));
    result();
}

// Ends input and makes the fighters inactive, so contacts deal no more damage. It does not stop
// the world: the bodies go on falling while the state is StateRoundOver.
void BattleLayer::stop() {
    unschedule(&BattleLayer::count_up);
    for (int i = 0; i < 2; ++i) {
        buttonMenu_[i]->setEnabled(false);
        if (fighter_[i]) fighter_[i]->stop();
    }
}

// Redraws the gauge only when the HP differs from what it shows. 150 of 200 HP on a gauge 400 wide
// gives 300. HP below zero gives an empty gauge, and a maximum of zero or less is taken as 1 to
// avoid a division by zero.
void BattleLayer::renewGauge(int i) {
    BattleFighter0* f = fighter_[i];
    if (!f || f->getHP() == shownHP_[i]) return;
    const long long max = f->getHPMax() > 0 ? f->getHPMax() : 1;
    const int w = int((long long)f->getHP() * kGaugeWidth / max);
    gauge_[i]->setContentSize(eng::Size(float(w < 0 ? 0 : w), kGaugeHeight));
    shownHP_[i] = f->getHP();
}

void BattleLayer::process() {
    if (state_ != StateFight) return;
    process_sub();
    renewGauge(0);
    // Checking fighter 1 first gives neither side an advantage when both fall in one step, because
    // result() compares the HP of both.
    if (fighter_[0] && fighter_[0]->isDead()) {
        result();
        return;
    }
    renewGauge(1);
    if (fighter_[1] && fighter_[1]->isDead()) result();
}

// Ends a round: stops the fight, switches to slow motion, counts the wins and schedules what
// follows. The state changes before anything else, so a later call in the same round returns at
// once and no win is counted twice.
void BattleLayer::result() {
    // A round ends once, whichever of the knock-out and the timer comes first.
    if (state_ != StateFight) return;
    state_ = StateRoundOver;
    ++roundCount_;
    model_->stopSound();
    stop();
    timeStep_ = kSlowStep;

    const int hp1 = fighter_[0] ? fighter_[0]->getHP() : 0, hp2 = fighter_[1] ? fighter_[1]->getHP() : 0;
    // The loop below compares this value with i, so OutcomeFighter1 must be 0 and OutcomeFighter2
    // must be 1. A draw counts as a win for both: from 1-1 it leads to 2-2 and ends the match.
    lastOutcome_ = hp1 == hp2 ? OutcomeDraw : (hp1 > hp2 ? OutcomeFighter1 : OutcomeFighter2);
    for (int i = 0; i < 2; ++i) {
        const bool won = lastOutcome_ == OutcomeDraw || lastOutcome_ == i;
        if (!won) continue;
        // Each fighter has only two marks, so a third win must not index past them.
        if (wins_[i] < 2) {
            eng::Sprite* mark = winMark_[i * 2 + wins_[i]];
            mark->setVisible(false);
            mark->setScale(10);
            // The mark waits out the 3 s of slow motion, then shrinks from ten times its size into
            // place by 3.4 s. That is before the screenshot at 4 s, which therefore includes it.
            mark->runAction(
                eng::Sequence::create(eng::DelayTime::create(3), eng::Show::create(), eng::ScaleTo::create(0.4f, 1)));
        }
        ++wins_[i];
    }
    const bool over = wins_[0] >= winsNeeded_ || wins_[1] >= winsNeeded_;
    if (over) {
        // Slow motion ends at 3 s, the screenshot is taken at 4 s and gameover() runs at 5 s. The
        // screenshot must come before gameover(), which hides the head-up display and places the
        // picture.
        runAction(
            eng::Sequence::create(eng::DelayTime::create(3), eng::CallFunc::create(this, &BattleLayer::slow_finish),
                                  eng::DelayTime::create(1), eng::CallFunc::create(this, &BattleLayer::save_screenshot),
                                  eng::DelayTime::create(1), eng::CallFunc::create(this, &BattleLayer::gameover)));
    } else {
        runAction(eng::Sequence::create(eng::DelayTime::create(3),
                                        eng::CallFunc::create(this, &BattleLayer::slow_finish),
                                        eng::DelayTime::create(2), eng::CallFunc::create(this, &BattleLayer::next)));
    }
}

// Leaving StateRoundOver also stops the stepping in update(), so the fighters freeze in their last
// pose until the next reset().
void BattleLayer::slow_finish() {
    timeStep_ = kStep;
    state_ = StateAfterSlow;
}

void BattleLayer::save_screenshot() {
    eng::safeRelease(screenshot_);
    screenshot_ = GameUtilityWidgets::saveScreenShot();
    // Kept with a reference of its own, because gameover() uses it a second later.
    if (screenshot_) screenshot_->retain();
}

void BattleLayer::next() {
    reset();
    countdown();
}

void BattleLayer::gameover() {
    const int W = GameBaseModel::getGameWidth(), H = GameBaseModel::getGameHeight();
    state_ = StateMatchOver;
    headUp_->setVisible(false);
    buttonLayer_[0]->setVisible(false);
    buttonLayer_[1]->setVisible(false);
    // Must run before the share button is tested below: it hides that button when fighter 2 has
    // won, and then no photo card is made.
    result_logo();
    resultLayer_->runAction(eng::Sequence::create(eng::DelayTime::create(1), eng::Show::create(),
                                                  eng::MoveTo::create(0.5f, eng::Vec2(0, 0))));
    if (screenshot_) {
        if (shareButton_->isVisible()) {
            captureFrame_ = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), 0.16f * W, 0.17f * H);
            captureFrame_->setIgnoreAnchorPointForPosition(false);
            captureFrame_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            captureFrame_->setPosition(float(W - 95), float(H));
            captureFrame_->setVisible(false);
            // The card appears at 1.5 s, just when the result bar has finished sliding in, and
            // drops for 1 s. 1240 degrees are three full turns and 160 more.
            captureFrame_->runAction(
                eng::Sequence::create(eng::DelayTime::create(1.5f), eng::Show::create(),
                                      eng::Spawn::create(eng::MoveTo::create(1, eng::Vec2(float(W - 95), 155)),
                                                         eng::RotateBy::create(1, 1240))));
            addChild(captureFrame_, 9);
            // The capture is stored upside down: mirrored and turned by 160° in all, it shows upright, tilted.
            screenshot_->setFlipX(true);
            screenshot_->setScale(0.14f);
            screenshot_->setPosition(captureFrame_->getContentSize().width / 2,
                                     captureFrame_->getContentSize().height / 2);
            captureFrame_->addChild(screenshot_);
        }
        // Gives up the reference taken in save_screenshot(). This comes after addChild(), so a
        // shown picture is already held by its frame.
        eng::safeRelease(screenshot_);
    }
}

// Speaks from fighter 1's side: a win of fighter 2 is shown as a loss and cannot be shared. The
// last round's outcome is enough, since a match that does not end on a draw ends in the round its
// winner wins.
void BattleLayer::result_logo() {
    const char* frame = "battle_logo_draw";
    if (lastOutcome_ == OutcomeFighter1) {
        frame = "battle_logo_win";
    } else if (lastOutcome_ == OutcomeFighter2) {
        frame = "battle_logo_lose";
        shareButton_->setVisible(false);
    }
    showResultLogo(frame);
}

void BattleLayer::showResultLogo(const char* frame) {
    resultLogo_ = eng::Sprite::createWithSpriteFrameName(frame);
    resultLogo_->setPosition(float(GameBaseModel::getGameWidth() / 2), float(GameBaseModel::getGameHeight() / 2));
    resultLogo_->setScale(5);
    resultLogo_->runAction(eng::EaseBounceOut::create(eng::ScaleTo::create(1, 1)));
    addChild(resultLogo_, 20);
}

void BattleLayer::buttonBack(eng::Ref*) {
    if (state_ == StateMatchOver) back();
    else giveup();
}

void BattleLayer::giveup() { back(); }

// Leaves for the title scene. StateAfterSlow is a state in which update() neither steps the world
// nor judges the round, and in which keyAttack() ignores the keys. If no title scene can be made,
// the layer stays on screen.
void BattleLayer::back() {
    model_->stopSound();
    model_->playSE(SE_CANCEL);
    timeStep_ = kStep;
    state_ = StateAfterSlow;
    if (eng::Scene* title = BattleTitleLayer::scene())
        eng::Director::shared().replaceScene(eng::TransitionFade::create(kTransitionSeconds, title));
}

void BattleLayer::buttonInput(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
    case TagKick1:
        if (fighter_[0]) fighter_[0]->kick();
        break;
    case TagPunch1:
        if (fighter_[0]) fighter_[0]->punch();
        break;
    case TagKick2:
        if (fighter_[1]) fighter_[1]->kick();
        break;
    case TagPunch2:
        if (fighter_[1]) fighter_[1]->punch();
        break;
    default: break;
    }
}

void BattleLayer::buttonRematch(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    rematch();
}

void BattleLayer::buttonShare(eng::Node*) {
    model_->playSE(SE_DECIDE);
    const std::string text =
        shareText() + "\niOS: " + ProductSettings::kIosStoreLink + "\nAndroid: " + ProductSettings::kAndroidStoreLink;
    AppPlatform::ShareWithCapture(text.c_str(), sharePoint_.x, sharePoint_.y);
}

std::string BattleLayer::shareText() const {
    switch (lastOutcome_) {
    case OutcomeFighter1: return LocalizedString("battle_tw_text");
    case OutcomeFighter2: return LocalizedString("battle_tw_text_lose");
    default: return LocalizedString("battle_tw_text_draw");
    }
}

// Bobs a hint 160 pixels above the fighter's torso for 2 s, as long as the countdown. Each bob
// goes 20 pixels down and 20 up, so repeating it causes no drift. Without a fighter or its sprite
// nothing is shown.
void BattleLayer::showGuideOver(const char* frame, BattleFighter0* fighter) {
    if (!fighter || !fighter->getBodySprite()) return;
    eng::Sprite* guide = eng::Sprite::createWithSpriteFrameName(frame);
    guide->setPosition(fighter->getBodySprite()->getPosition() + eng::Vec2(0, 160));
    eng::FiniteTimeAction* bob = eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(0, -20)),
                                                       eng::MoveBy::create(0.5f, eng::Vec2(0, 20)));
    guide->runAction(eng::Sequence::create(eng::Repeat::create(bob, 2), eng::RemoveSelf::create()));
    addChild(guide, 20);
}

// The tags are unique across both menus, so the first match is the right one. An unknown tag gives
// (0, 0), which a caller cannot tell from a real point.
eng::Vec2 BattleLayer::getButtonCentre(int tag) const {
    for (eng::Menu* menu : buttonMenu_) {
        if (!menu) continue;
        if (eng::Node* item = menu->getChildByTag(tag)) {
            const eng::Rect r = item->worldBoundingBox();
            return eng::Vec2(r.midX(), r.midY());
        }
    }
    return eng::Vec2();
}

// The bindings are shared by the whole program, so old ones are cleared first. A side whose
// buttons are hidden gets no keys either.
void BattleLayer::bindKeys() {
    eng::InputBindings::shared().clear();
    if (buttonLayer_[0]->isVisible()) bindFighterKeys(0, eng::BoundKey::A, eng::BoundKey::B);
    if (buttonLayer_[1]->isVisible()) bindFighterKeys(1, eng::BoundKey::P2A, eng::BoundKey::P2B);
}

void BattleLayer::bindFighterKeys(int index, eng::BoundKey punch, eng::BoundKey kick) {
    // The bindings hold this layer: onExit clears them before it can go.
    auto& bindings = eng::InputBindings::shared();
    bindings.bindAction(punch, [this, index] { keyAttack(index, false); });
    bindings.bindAction(kick, [this, index] { keyAttack(index, true); });
}

void BattleLayer::keyAttack(int index, bool kick) {
    const int i = index ? 1 : 0;
    BattleFighter0* f = fighter_[i];
    // Keys do not pass through the menus, so being disabled does not hold them back. The state has
    // to be checked here.
    if (state_ != StateFight || !f) return;
    if (kick) f->kick();
    else f->punch();
    // The button the key stands for shows pressed for as long as the attack runs.
    const int tag = i == 0 ? (kick ? TagKick1 : TagPunch1) : (kick ? TagKick2 : TagPunch2);
    auto* item = dynamic_cast<eng::MenuItem*>(buttonMenu_[i]->getChildByTag(tag));
    // An item already shown pressed, by a finger or an earlier key, is left alone. Otherwise the
    // timer below would be started twice and could release it too early.
    if (!item || item->isSelected()) return;
    item->selected();
    item->runAction(eng::Sequence::create(eng::DelayTime::create(BattleFighter0::kAttackSeconds),
                                          eng::CallFuncN::create([](eng::Node* n) {
                                              if (auto* it = dynamic_cast<eng::MenuItem*>(n)) it->unselected();
                                          })));
}

// The keys are bound only after the transition. In a fade the old scene's onExit() comes after the
// new scene has entered, so a battle layer that is leaving would otherwise clear the bindings of
// the one replacing it.
void BattleLayer::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    bindKeys();
}

void BattleLayer::onExit() {
    model_->stopSound();
    eng::InputBindings::shared().clear();
    Layer::onExit();
}
