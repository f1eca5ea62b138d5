// Runs one scene at a time, switches scenes (with transitions) and steps the frame.
#include "core/Director.h"

#include <algorithm>

#include "action/ActionManager.h"
#include "base/Ref.h"
#include "core/Scheduler.h"
#include "core/TouchDispatcher.h"
#include "render/Renderer.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "scene/TransitionScene.h"

namespace eng {

Director& Director::shared() {
    static Director director;
    return director;
}

// --- scenes

void Director::setNext(Scene* scene) {
    safeRetain(scene);
    if (next_) next_->release();
    next_ = scene;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_ || !stack_.empty()) {
        replaceScene(scene);
        return;
    }
    ended_ = false;
    scene->retain();
    stack_.push_back(scene);
    setNext(scene);
    if (!inFrame_) setNextScene();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    stack_.back()->release();
    stack_.back() = scene;
    setNext(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    stack_.push_back(scene);
    setNext(scene);
}

void Director::popScene() {
    if (stack_.empty()) return;
    stack_.back()->release();
    stack_.pop_back();
    if (stack_.empty()) {
        end();
        return;
    }
    setNext(stack_.back());
}

void Director::end() {
    ended_ = true;
    // Inside a frame the scenes go at the end of its logic, like any scene change.
    if (!inFrame_) purge();
}

bool Director::isInTransition() const { return dynamic_cast<TransitionScene*>(running_) != nullptr; }

void Director::endTransition(TransitionScene* t) {
    Scene* in = t->getInScene();
    in->retain(); // becomes running_
    // If the transition still stands on the stack (it was interrupted), its scene takes its place.
    auto it = std::find(stack_.begin(), stack_.end(), static_cast<Scene*>(t));
    if (it != stack_.end()) {
        in->retain();
        *it = in;
        t->release();
    }
    t->onExitTransitionDidStart();
    t->onExit(); // exits the outgoing scene and finishes the incoming one's entry
    t->cleanup();
    running_ = in;
    t->release();
}

void Director::setNextScene() {
    Scene* incoming = next_; // our reference now
    next_ = nullptr;
    if (!incoming) return;

    if (auto* t = dynamic_cast<TransitionScene*>(running_)) {
        endTransition(t);
        if (running_ == incoming) { // the transition's own ending
            incoming->release();
            return;
        }
    }

    if (incoming == running_) { // e.g. a push and a pop in one frame: nothing changes
        incoming->release();
        return;
    }
    Scene* outgoing = running_;
    // Cleaned up only when thrown away: a scene still on the stack waits underneath, whatever
    // mix of pushes and replaces this frame saw.
    const bool cleanup = std::find(stack_.begin(), stack_.end(), outgoing) == stack_.end();
    if (auto* t = dynamic_cast<TransitionScene*>(incoming)) {
        running_ = incoming;
        t->setOutgoing(outgoing, cleanup);
        t->onEnter();
        t->onEnterTransitionDidFinish();
        safeRelease(outgoing);
        return;
    }
    if (outgoing) {
        outgoing->onExitTransitionDidStart();
        outgoing->onExit();
        if (cleanup) outgoing->cleanup();
    }
    running_ = incoming;
    if (!incoming->isRunning()) incoming->onEnter();
    incoming->onEnterTransitionDidFinish();
    safeRelease(outgoing);
}

void Director::purge() {
    safeRelease(next_);
    if (auto* t = dynamic_cast<TransitionScene*>(running_)) endTransition(t);
    if (running_) {
        running_->onExitTransitionDidStart();
        running_->onExit();
        running_->cleanup();
        safeRelease(running_);
    }
    // Scenes underneath hold paused actions and timers: stop them before letting go.
    std::vector<Scene*> stack;
    stack.swap(stack_);
    for (Scene* s : stack) s->cleanup();
    for (Scene* s : stack) s->release();
}

// --- keys

void Director::dispatchBackKey() { dispatchKey(true); }
void Director::dispatchMenuKey() { dispatchKey(false); }

namespace {
void collectLayers(Node* node, std::vector<Layer*>& out) {
    if (auto* l = dynamic_cast<Layer*>(node)) out.push_back(l);
    node->sortAllChildren();
    for (Node* c : node->getChildren()) collectLayers(c, out);
}
} // namespace

void Director::dispatchKey(bool back) {
    if (!running_ || ended_ || isInTransition()) return;
    std::vector<Layer*> layers;
    collectLayers(running_, layers);
    for (Layer* l : layers) l->retain();
    for (Layer* l : layers) {
        // An earlier layer's handler may have removed this one or turned its keys off.
        if (!l->isRunning() || !l->isKeypadEnabled()) continue;
        if (back) l->keyBackClicked();
        else l->keyMenuClicked();
    }
    for (Layer* l : layers) l->release();
}

// --- frame

void Director::stepFrame(float dt) {
    if (!animating_ || ended_) return;
    if (dt < 0) dt = 0;
    inFrame_ = true;
    dt_ = dt;
    ++frames_;
    Scheduler::shared().beginFrame();
    TouchDispatcher::shared().deliverQueued();
    for (int keys = queuedBackKeys_; keys > 0; --keys) dispatchBackKey();
    queuedBackKeys_ = 0;
    ActionManager::shared().update(dt * Scheduler::shared().getTimeScale());
    Scheduler::shared().runUpdates(dt);
    Scheduler::shared().runTimers(dt);
    Scheduler::shared().endFrame();
    if (ended_) purge();
    else if (next_) setNextScene();
    inFrame_ = false;
    if (!ended_ && renderer_) drawScene(*renderer_);
    AutoreleasePool::shared().drain();
}

void Director::drawScene(Renderer& renderer) {
    renderer.beginFrame(Color4B(0, 0, 0, 255));
    if (running_) running_->visit(renderer, AffineTransform::identity());
    renderer.endFrame();
}

// --- screen fitting

void Director::setFrameSize(const Size& pixels) {
    frameSize_ = pixels;
    updateScale();
}

void Director::setDesignSize(const Size& points) {
    designSize_ = points;
    updateScale();
}

void Director::updateScale() {
    if (designSize_.width <= 0 || designSize_.height <= 0 || frameSize_.width <= 0 || frameSize_.height <= 0) {
        scale_ = 1;
        return;
    }
    scale_ = std::min(frameSize_.width / designSize_.width, frameSize_.height / designSize_.height);
}

Rect Director::getViewportPixels() const {
    float w = designSize_.width * scale_, h = designSize_.height * scale_;
    return Rect((frameSize_.width - w) * 0.5f, (frameSize_.height - h) * 0.5f, w, h);
}

Vec2 Director::frameToDesign(const Vec2& pixel) const {
    Rect vp = getViewportPixels();
    return Vec2((pixel.x - vp.minX()) / scale_, designSize_.height - (pixel.y - vp.minY()) / scale_);
}

Vec2 Director::designToFrame(const Vec2& point) const {
    Rect vp = getViewportPixels();
    return Vec2(vp.minX() + point.x * scale_, vp.minY() + (designSize_.height - point.y) * scale_);
}

// --- reset

void Director::reset() {
    purge();
    TouchDispatcher::shared().reset();
    ActionManager::shared().removeAllActions();
    Scheduler::shared().unscheduleAll();
    Scheduler::shared().endFrame();
    Scheduler::shared().setTimeScale(1);
    ended_ = false;
    animating_ = true;
    renderer_ = nullptr;
    frames_ = 0;
    dt_ = 0;
    queuedBackKeys_ = 0;
    // Objects freed by the drain may autorelease others; a few rounds settle it.
    for (int round = 0; round < 8 && AutoreleasePool::shared().size() > 0; ++round) AutoreleasePool::shared().drain();
}

} // namespace eng
