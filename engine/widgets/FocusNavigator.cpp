// Keyboard and controller focus for menus: a visible ring moved between the buttons a finger could press, and pressing the focused one.
#include "widgets/FocusNavigator.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Director.h"
#include "core/TouchDispatcher.h"
#include "scene/Scene.h"
#include "widgets/ControlButton.h"
#include "widgets/Focusable.h"
#include "widgets/Menu.h"
#include "widgets/MenuItem.h"

namespace eng {
namespace {

Vec2 centreOf(const Node* n) {
    const Rect box = n->worldBoundingBox();
    return Vec2(box.midX(), box.midY());
}

bool shownChain(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Whether a tap at the node's centre lands on it: its menu (or itself, for a button) is the
// first handler that would claim it, and for a menu this very item is the one under it.
bool pressable(Node* n) {
    if (!n->isRunning() || !shownChain(n)) return false;
    const Size& win = Director::shared().getWinSize();
    const Vec2 c = centreOf(n);
    if (c.x < 0 || c.y < 0 || c.x > win.width || c.y > win.height) return false;
    const void* claimant = TouchDispatcher::shared().claimantAt(c);
    if (!claimant) return false;
    if (auto* item = dynamic_cast<MenuItem*>(n)) {
        auto* menu = dynamic_cast<Menu*>(item->getParent());
        return menu && claimant == dynamic_cast<const void*>(menu) && menu->itemAt(c) == item;
    }
    return claimant == dynamic_cast<const void*>(n);
}

void collect(Node* n, std::vector<Node*>& out) {
    if (!n->isVisible()) return;
    if (auto* item = dynamic_cast<MenuItem*>(n)) {
        if (item->isEnabled() && dynamic_cast<Menu*>(item->getParent()) && pressable(item)) out.push_back(item);
        return;
    }
    if (auto* button = dynamic_cast<ControlButton*>(n)) {
        if (button->isEnabled() && pressable(button)) out.push_back(button);
        return;
    }
    if (auto* other = dynamic_cast<Focusable*>(n)) {
        if (other->acceptsFocus() && pressable(n)) out.push_back(n);
        return;
    }
    for (Node* child : n->getChildren()) collect(child, out);
}

bool inRunningScene(const Node* n) {
    const Scene* scene = Director::shared().getRunningScene();
    for (; n; n = n->getParent())
        if (n == scene) return true;
    return false;
}

} // namespace

FocusNavigator& FocusNavigator::shared() {
    static FocusNavigator navigator;
    return navigator;
}

std::vector<Node*> FocusNavigator::reachable() const {
    std::vector<Node*> out;
    if (Scene* scene = Director::shared().getRunningScene()) collect(scene, out);
    // Reading order: rows from the top (y grows upwards), a row being buttons within 8 points.
    std::stable_sort(out.begin(), out.end(), [](Node* a, Node* b) {
        const Vec2 pa = centreOf(a), pb = centreOf(b);
        if (std::fabs(pa.y - pb.y) > 8) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return out;
}

bool FocusNavigator::move(Direction d) {
    const std::vector<Node*> candidates = reachable();
    if (candidates.empty()) {
        reset();
        return false;
    }
    Node* current = focused_.get();
    if (!current || std::find(candidates.begin(), candidates.end(), current) == candidates.end()) {
        focus(candidates.front());
        return true;
    }
    const Vec2 from = centreOf(current);
    const Vec2 dir = d == Direction::Left    ? Vec2(-1, 0)
                     : d == Direction::Right ? Vec2(1, 0)
                     : d == Direction::Up    ? Vec2(0, 1)
                                             : Vec2(0, -1);
    Node* best = nullptr;
    float bestScore = 0;
    for (Node* n : candidates) {
        if (n == current) continue;
        const Vec2 c = centreOf(n);
        const float dx = c.x - from.x, dy = c.y - from.y;
        const float along = dx * dir.x + dy * dir.y;
        const float across = std::fabs(dx * dir.y - dy * dir.x);
        // Only what lies within 45 degrees of the way pressed; straight ahead counts more than
        // off to the side.
        if (along < 1 || across > along) continue;
        const float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = n;
            bestScore = score;
        }
    }
    if (best) focus(best);
    return true;
}

bool FocusNavigator::press() {
    if (!focused_ || !pressable(focused_.get())) {
        move(Direction::Down);
        return false;
    }
    if (releasePending_) return false; // the last tap is still down
    pressedAt_ = centreOf(focused_.get());
    TouchDispatcher::shared().queueBegan(kTouchId, pressedAt_);
    releasePending_ = true;
    return true;
}

void FocusNavigator::refresh() {
    if (releasePending_) {
        releasePending_ = false;
        TouchDispatcher::shared().queueEnded(kTouchId, pressedAt_);
    }
    if (!focused_) return;
    if (!inRunningScene(focused_.get()) || !pressable(focused_.get())) {
        reset();
        return;
    }
    placeRing();
}

void FocusNavigator::reset() {
    focused_.reset();
    if (ring_) ring_->removeFromParent();
    ring_.reset();
}

void FocusNavigator::focus(Node* node) {
    focused_.reset(node);
    placeRing();
}

void FocusNavigator::placeRing() {
    Scene* scene = Director::shared().getRunningScene();
    if (!scene || !focused_) return;
    if (!ring_) {
        ring_.reset(DrawNode::create());
        ring_->setTag(kRingTag);
    }
    if (ring_->getParent() != scene) {
        ring_->removeFromParent();
        scene->addChild(ring_.get(), INT_MAX);
    }
    // A light band inside a dark one, a few points outside the button, so it shows on any art.
    // The ring's own box is the button's grown by kMargin on every side (what the scene shows).
    constexpr float kMargin = 6;
    const Rect box = focused_->worldBoundingBox();
    const float w = box.size.width + 2 * kMargin, h = box.size.height + 2 * kMargin;
    ring_->setPosition(box.minX() - kMargin, box.minY() - kMargin);
    ring_->setContentSize(Size(w, h));
    ring_->clear();
    ring_->drawRect(Vec2(0, 0), Vec2(w, h), 5, Color4F(0.1f, 0.1f, 0.2f, 0.85f));
    ring_->drawRect(Vec2(2, 2), Vec2(w - 2, h - 2), 3, Color4F(1.0f, 0.9f, 0.2f, 1.0f));
}

} // namespace eng
