// A full-screen reveal on black with a star burst: shows one item after another, a tap moving on.
#include "ui/KiraLayer.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "model/GameModel.h"
#include "scene/LayerColor.h"
#include "scene/ParticleSystem.h"

// Provides the timing and touch switching for a reveal that subclasses fill in. init() lays a
// black backdrop and hidden stars, then schedules the first nextItem(). From there touches stay
// off until openFinish() turns them on, and a tap then leads back to nextItem().
KiraLayer* KiraLayer::create() { return eng::createWithInit<KiraLayer>(); }

bool KiraLayer::init() {
    if (!eng::Layer::init()) return false;
    model_ = GameModel::sharedInstance();
    item_ = nullptr;
    zoomRate_ = 1.0f;

    addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 255)), -20);

    // The stars are optional: on null the layer still works, so each use of particle_ checks it
    // first.
    particle_ = eng::ParticleSystem::create("particleStarYellow.plist");
    if (particle_) {
        particle_->setPosition(float(GameBaseModel::getGameWidth() / 2), float(GameBaseModel::getGameHeight() / 2));
        particle_->setVisible(false);
        addChild(particle_, -10);
    }

    runAction(eng::Sequence::create(eng::DelayTime::create(0.8f), eng::CallFunc::create(this, &KiraLayer::nextItem)));
    return true;
}

void KiraLayer::showParticle() {
    model_->playSE(SE_SPARKLE);
    if (!particle_) return;
    particle_->resetSystem();
    particle_->setVisible(true);
}

void KiraLayer::openFinish() { setTouchEnabled(true); }

void KiraLayer::nextItem() {
    // Touches go off first so that a tap cannot skip an item while it is being revealed.
    setTouchEnabled(false);
    if (particle_) particle_->setVisible(false);
}

void KiraLayer::touchesEnded(const std::vector<eng::Touch*>&) { nextItem(); }
