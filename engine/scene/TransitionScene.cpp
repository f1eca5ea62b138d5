// A scene that shows the change from the running scene to the next one over a duration.
#include "scene/TransitionScene.h"

#include <algorithm>

#include "core/Director.h"
#include "core/TouchDispatcher.h"

namespace eng {

// Runs the change between two scenes as a one-way sequence guarded by started_ and finished_. The
// outgoing scene must be set before onEnter(), which records both looks and shows progress 0. From
// there update() advances the progress until finish() restores the looks and asks the director for
// the incoming scene. onExit() completes the handover, also when the transition is cut short.
TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    auto* t = new TransitionScene();
    if (t->initWithDuration(duration, scene)) return autoreleased(t);
    delete t;
    return nullptr;
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene || dynamic_cast<TransitionScene*>(scene)) return false;
    if (!Scene::init()) return false;
    // A negative duration becomes 0, which update() treats as done on its first call.
    duration_ = std::max(0.0f, duration);
    in_ = scene;
    in_->retain();
    return true;
}

TransitionScene::~TransitionScene() {
    safeRelease(out_);
    safeRelease(in_);
}

void TransitionScene::setOutgoing(Scene* out, bool cleanupOut) {
    // A scene on both sides would be exited by onExit() although it is the one to stay, so it
    // counts as no outgoing scene.
    if (out == in_ || out == this) out = nullptr;
    // Retaining before releasing keeps the scene alive when out is already out_.
    safeRetain(out);
    safeRelease(out_);
    out_ = out;
    cleanupOut_ = cleanupOut;
}

TransitionScene::Look TransitionScene::lookOf(const Scene* s) {
    Look l;
    if (!s) return l;
    l.position = s->getPosition();
    l.scaleX = s->getScaleX();
    l.scaleY = s->getScaleY();
    l.rotation = s->getRotation();
    l.rotationY = s->getRotationY();
    l.visible = s->isVisible();
    return l;
}

void TransitionScene::applyLook(Scene* s, const Look& l) {
    if (!s) return;
    s->setPosition(l.position);
    s->setScaleX(l.scaleX);
    s->setScaleY(l.scaleY);
    s->setRotation(l.rotation);
    s->setRotationY(l.rotationY);
    s->setVisible(l.visible);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (started_) return;
    started_ = true;
    TouchDispatcher::shared().setEnabled(false);
    // Recorded before the two hooks below can move or hide the scenes; later, the altered look
    // would be the one restored.
    inLook_ = lookOf(in_);
    outLook_ = lookOf(out_);
    if (out_) out_->onExitTransitionDidStart();
    if (!in_->isRunning()) in_->onEnter();
    elapsed_ = 0;
    progress_ = 0;
    startTransition();
    updateTransition(0);
    scheduleUpdate();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // A little slack so that a duration made of whole frames ends on its last frame.
    bool done = duration_ <= 0 || elapsed_ >= duration_ - 1e-5f;
    // With a duration of 2, 0.5 elapsed gives 0.25; a duration of 0 gives 1 without dividing.
    progress_ = done ? 1.0f : std::min(1.0f, elapsed_ / duration_);
    updateTransition(progress_);
    if (done) finish();
}

void TransitionScene::finish() {
    stopTransition();
    // The director completes the change at the end of this frame's logic (onExit below).
    Director::shared().replaceScene(in_);
}

void TransitionScene::stopTransition() {
    if (finished_) return;
    finished_ = true;
    progress_ = 1;
    unscheduleUpdate();
    // Before onEnter() the recorded looks are mere defaults, and applying them would overwrite the
    // scenes' real ones.
    if (started_) {
        applyLook(in_, inLook_);
        applyLook(out_, outLook_);
    }
}

void TransitionScene::onExit() {
    Scene::onExit();
    // Does nothing after finish(). It must precede the clearing of out_, or a transition cut short
    // would leave the outgoing scene altered.
    stopTransition();
    if (!started_) return;
    TouchDispatcher::shared().setEnabled(true);
    Scene* out = out_;
    out_ = nullptr;
    if (out) {
        if (out->isRunning()) out->onExit();
        if (cleanupOut_) out->cleanup();
        out->release();
    }
    if (in_->isRunning()) in_->onEnterTransitionDidFinish();
}

void TransitionScene::draw(Renderer& renderer, const AffineTransform& world) { drawScenes(renderer, world); }

void TransitionScene::drawScenes(Renderer& renderer, const AffineTransform& world) {
    Scene* first = inSceneOnTop_ ? out_ : in_;
    Scene* second = inSceneOnTop_ ? in_ : out_;
    if (first) first->visit(renderer, world);
    if (second) second->visit(renderer, world);
}

} // namespace eng
