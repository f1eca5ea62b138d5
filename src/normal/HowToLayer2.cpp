// The how-to: a miniature stage where a demo player answers each announced attack with the same one, for a counter.
#include "normal/HowToLayer2.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "fighter/Fighter2.h"
#include "fighter/FighterBase.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "normal/PlayLayer2.h"
#include "platform/InputBindings.h"
#include "scene/LabelTTF.h"
#include "scene/Layer.h"
#include "scene/LayerColor.h"
#include "scene/LayerGradient.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionSplitRows.h"
#include "ui/SceneTransition.h"

namespace {

// Runs an endless demonstration on a scaled-down stage. The rival walks into range, announces a
// punch, a kick or a head-butt in turn, and the player answers with the same move while fingers
// press the matching keys. update() drives the fighters each frame according to program_, and
// delayed actions move that state from waiting to approaching again. A touch leaves for the fight,
// or pops the scene when it was opened from help.
static ScreenRegistration registration("howto", [] { return HowToLayer2::scene(); });
// Pushed over the title by its help button; back pops it.
static ScreenRegistration help(
    "howto.help", [] { return HowToLayer2::sceneWithPopScene(); }, ScreenRegistry::Use::Inner);

constexpr float kStageWidth = 960, kStageHeight = 640;
constexpr float kStageScale = 0.7f;
// In the layer's units, not the stage's: the fingers are children of the layer, so kStageScale
// does not apply to them.
constexpr float kFingerRise = 185;

} // namespace

eng::Scene* HowToLayer2::scene() { return eng::Scene::createWith(create()); }

eng::Scene* HowToLayer2::sceneWithPopScene() {
    HowToLayer2* layer = create();
    if (layer) {
        // Both calls must follow create(), because init() turns both settings off.
        layer->setFromHelp(true);
        layer->setEnableBack(true);
    }
    return eng::Scene::createWith(layer);
}

HowToLayer2* HowToLayer2::create() { return eng::createWithInit<HowToLayer2>(); }

bool HowToLayer2::init() {
    if (!BaseLayer::init()) return false;
    program_ = ProgramWait;
    step_ = 0;
    cycleDone_ = false;
    fromHelp_ = false;
    const int W = GameBaseModel::getGameWidth();
    const int H = GameBaseModel::getGameHeight();

    addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), float(W), float(H)));
    createTexts();
    createStage();
    if (!createFighters()) return false;
    createFingers();

    setEnableBack(false);
    setTouchEnabled(true);
    scheduleUpdate();
    // Until this fires program_ stays ProgramWait, so update() processes the fighters but orders
    // no move.
    runAction(
        eng::Sequence::create(eng::DelayTime::create(1.5f), eng::CallFunc::create(this, &HowToLayer2::rival_move)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Set-up pieces

void HowToLayer2::createTexts() {
    const int W = GameBaseModel::getGameWidth();
    const int H = GameBaseModel::getGameHeight();
    eng::Sprite* title = eng::Sprite::createWithSpriteFrameName(LocalizedString("howto_logo"));
    title->setPosition(float(W / 2), float(H - 50));
    addChild(title, 10);

    eng::LabelTTF* explain =
        eng::LabelTTF::create(LocalizedString("howto2_explain"), "", 28, eng::Size(800, 0), eng::TextHAlignment::Left);
    explain->setColor(eng::Color3B::white());
    explain->setAnchorPoint(eng::Vec2(0, 1));
    // The stage is 640 * 0.7 = 448 high on screen, so its lower edge lies at H/2 - 224 and the
    // text starts 6 below it.
    explain->setPosition(float(W / 2 - 400), float(H / 2 - 230));
    // The text hangs from below the stage; each language's text is written to fit that band in
    // two lines at this size.
    addChild(explain);
}

void HowToLayer2::createStage() {
    const int W = GameBaseModel::getGameWidth();
    const int H = GameBaseModel::getGameHeight();
    // The stage: the play screen in miniature, ground, sky and the two keys.
    stage_ = eng::Layer::create();
    stage_->setContentSize(eng::Size(kStageWidth, kStageHeight));
    // With the anchor honoured and set to the middle, the position is the stage's centre and
    // scaling keeps it centred.
    stage_->setIgnoreAnchorPointForPosition(false);
    stage_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    stage_->setPosition(float(W / 2), float(H / 2));
    stage_->setScale(kStageScale);
    addChild(stage_);
    // The ground's 280 and the sky's 360 add up to the stage height of 640.
    stage_->addChild(eng::LayerColor::create(eng::Color4B(213, 153, 64, 255), kStageWidth, 280));
    eng::LayerGradient* sky =
        eng::LayerGradient::create(eng::Color4B(4, 141, 255, 255), eng::Color4B(223, 255, 255, 255), eng::Vec2(0, -1));
    sky->setContentSize(eng::Size(kStageWidth, 360));
    sky->setPosition(0, 280);
    stage_->addChild(sky);
    keyA_ = eng::Sprite::createWithSpriteFrameName("play_key_a");
    keyA_->setAnchorPoint(eng::Vec2(1, 0));
    keyA_->setPosition(kStageWidth, 0);
    stage_->addChild(keyA_, 10);
    keyB_ = eng::Sprite::createWithSpriteFrameName("play_key_b");
    keyB_->setAnchorPoint(eng::Vec2(1, 0));
    // Placed by key A's width, so the two keys sit side by side whatever the size of the art.
    keyB_->setPosition(kStageWidth - keyA_->getContentSize().width, 0);
    stage_->addChild(keyB_, 10);
    const struct {
        eng::Sprite* key;
        const char* caption;
    } captions[] = {{keyA_, "howto2_punch"}, {keyB_, "howto2_kick"}};
    for (const auto& c : captions) {
        eng::Sprite* text = eng::Sprite::createWithSpriteFrameName(LocalizedString(c.caption));
        const eng::Size& ks = c.key->getContentSize();
        text->setPosition(ks.width / 2, ks.height - 20);
        c.key->addChild(text);
    }
}

bool HowToLayer2::createFighters() {
    player_ = Fighter2::create(0);
    rival_ = Fighter2::create(0);
    if (!player_ || !rival_) return false;
    player_->setting(nullptr, 1, 100000, 1, 1, 1, 0);
    player_->setPosition(480, 340);
    player_->reset();
    stage_->addChild(player_);
    rival_->setting(nullptr, -1, 100000, 1, 1, 1, 3.0f);
    // The gap starts at 840 - 480 = 360, so the first round opens with the rival walking in.
    rival_->setPosition(840, 340);
    rival_->reset();
    stage_->addChild(rival_);
    return true;
}

void HowToLayer2::createFingers() {
    const int W = GameBaseModel::getGameWidth();
    // The fingers wait below the bottom edge, under the keys they will press.
    fingerA_ = eng::Sprite::createWithSpriteFrameName("howto2_finger");
    // Anchored by its top edge at y = 0, the whole sprite is out of sight until raiseFinger lifts
    // it.
    fingerA_->setAnchorPoint(eng::Vec2(0, 1));
    fingerA_->setPosition(float(W / 2 + 240), 0);
    addChild(fingerA_, 10);
    fingerB_ = eng::Sprite::createWithSpriteFrameName("howto2_finger");
    fingerB_->setAnchorPoint(eng::Vec2(0, 1));
    fingerB_->setPosition(float(W / 2 + 100), 0);
    addChild(fingerB_, 10);
}

void HowToLayer2::approach() {
    // The gap in whole units decides: from 111 up the rival comes closer, from 90 to 110 it is in
    // range and the attack is due next, and below 90 it backs off. A gap of 110.8 is cut to 110
    // when the player stands on a whole position, and so counts as in range.
    const int d = int(rival_->getPositionX()) - int(player_->getPositionX());
    if (d >= 111) rival_->moveFoward();
    else if (d >= 90) program_ = ProgramAttack;
    else rival_->moveBack();
}

void HowToLayer2::rival_move() {
    program_ = ProgramApproach;
    approach();
}

// Gives the rival at most one order a frame. In ProgramWait neither branch matches, which leaves
// an attack and its answer to play out undisturbed.
void HowToLayer2::demo_program() {
    if (program_ == ProgramAttack) rival_attack();
    else if (program_ == ProgramApproach) approach();
}

void HowToLayer2::update(float) {
    // Both checks run before this frame's order and before either fighter is processed, so neither
    // has advanced when the other is tested.
    player_->collisionFighter(rival_);
    rival_->collisionFighter(player_);
    demo_program();
    player_->process();
    rival_->process();
}

// Timed to the player's answer: the finger starts up at 1.2 s and is fully raised at 1.4 s, when
// the answer fires. It holds until 1.9 s and is down by 2.4 s. The two moves are equal and
// opposite, so it ends where it started, before the next attack can begin at 2.9 s.
void HowToLayer2::raiseFinger(eng::Sprite* finger) {
    finger->runAction(
        eng::Sequence::create(eng::DelayTime::create(1.2f), eng::MoveBy::create(0.2f, eng::Vec2(0, kFingerRise)),
                              eng::DelayTime::create(0.5f), eng::MoveBy::create(0.5f, eng::Vec2(0, -kFingerRise))));
}

void HowToLayer2::rival_attack() {
    // A pointer to the player's matching move, called later by the sequence below.
    FighterBase::Callback answer = nullptr;
    switch (step_) {
    case 0:
        rival_->punchWithMotion();
        answer = &FighterBase::punch;
        raiseFinger(fingerA_);
        break;
    case 1:
        rival_->kickWithMotion();
        answer = &FighterBase::kick;
        raiseFinger(fingerB_);
        break;
    default:
        rival_->headingWithMotion();
        answer = &FighterBase::heading;
        raiseFinger(fingerA_);
        raiseFinger(fingerB_);
        break;
    }
    // Steps run 0, 1, 2 and back to 0. cycleDone_ is set the first time the third attack is
    // announced and stays set, so the tutorial arrow is added at most once.
    step_ += 1;
    if (step_ > 2) {
        step_ = 0;
        if (!cycleDone_) {
            cycleDone_ = true;
            if (model_->getGame2()->isTutorialMode(Game2TutorialModeFight)) tutorial_goto_next();
        }
    }
    // The answer comes 1.4 s into the 3.5 s announcement: always inside the flash, a counter.
    runAction(eng::Sequence::create(eng::DelayTime::create(1.4f), eng::CallFunc::create(player_, answer),
                                    eng::CallFunc::create(this, &HowToLayer2::rival_wait)));
    // Without this, demo_program() would launch another attack on the next frame.
    program_ = ProgramWait;
}

void HowToLayer2::rival_wait() {
    // Added to the 1.4 s before the answer, this makes 2.9 s from one attack to the next approach.
    runAction(
        eng::Sequence::create(eng::DelayTime::create(1.5f), eng::CallFunc::create(this, &HowToLayer2::rival_move)));
}

// Where the touch lands is ignored, so the miniature keys are not playable: touching one leaves
// the screen like a touch anywhere else.
void HowToLayer2::touchesBegan(const std::vector<eng::Touch*>&) { next_action(); }

void HowToLayer2::next_action() {
    if (fromHelp_) {
        goto_back();
        return;
    }
    // The first time, the whole demonstration is shown before the fight.
    if (model_->getGame2()->isTutorial() && !cycleDone_) return;
    goto_play();
}

void HowToLayer2::goto_play() {
    // Input goes off first, so a second touch during the transition cannot start another scene
    // change.
    setTouchEnabled(false);
    setKeypadEnabled(false);
    eng::Director::shared().replaceScene(
        eng::TransitionSplitRows::create(kSceneTransitionSeconds, PlayLayer2::scene()));
}

void HowToLayer2::goto_back() {
    setTouchEnabled(false);
    setKeypadEnabled(false);
    eng::Director::shared().popScene();
}

void HowToLayer2::tutorial_goto_next() {
    model_->getGame2()->addTutorialArrow(this, eng::Vec2(float(GameBaseModel::getGameWidth() - 60), 20));
}

void HowToLayer2::onEnterTransitionDidFinish() {
    BaseLayer::onEnterTransitionDidFinish();
    // A or B on the desktop touches the stage's keys, as a finger would.
    auto& bindings = eng::InputBindings::shared();
    // Points bound earlier are dropped before this screen's two are added.
    bindings.clear();
    for (const auto& k : {std::make_pair(eng::BoundKey::A, keyA_), std::make_pair(eng::BoundKey::B, keyB_)}) {
        // The box is in world coordinates, so the stage's offset and scale are already in the
        // point that gets bound.
        const eng::Rect box = k.second->worldBoundingBox();
        bindings.bind(k.first, eng::Vec2(box.midX(), box.midY()));
    }
}

void HowToLayer2::onExit() {
    // The bindings are shared, so points measured from this screen's sprites must not outlive it.
    eng::InputBindings::shared().clear();
    BaseLayer::onExit();
}
