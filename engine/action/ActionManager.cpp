// Runs the actions of every node, once a frame, in the order they were started.
#include "action/ActionManager.h"

#include <algorithm>

#include "action/Action.h"
#include "scene/Node.h"

namespace eng {

ActionManager& ActionManager::shared() {
    static ActionManager manager;
    return manager;
}

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    action->retain();
    target->retain();
    if (paused) paused_[target] = true;
    entries_.push_back(Entry{action, target, updating_ > 0});
    action->startWithTarget(target);
}

// Nothing here holds a reference into entries_ across a release: releasing may free an action
// or a node whose destructor comes back here (and may add entries, moving the vector).
void ActionManager::releaseEntry(size_t index) {
    Action* a = entries_[index].action;
    Node* t = entries_[index].target;
    entries_[index].action = nullptr;
    entries_[index].target = nullptr;
    if (a && a->getTarget()) a->stop();
    // Release the action before the target: the target may own the last reference to things
    // the action's destructor touches.
    if (a) a->release();
    if (t) t->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    ++busy_;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].action == action) {
            releaseEntry(i);
            break;
        }
    --busy_;
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    ++busy_;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].action && entries_[i].target == target && entries_[i].action->getTag() == tag) {
            releaseEntry(i);
            break;
        }
    --busy_;
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    // Every entry holds a reference, so a target being destroyed has none left; it only has
    // its pause mark to forget (it must not be retained again from its destructor).
    if (target->referenceCount() == 0) {
        paused_.erase(target);
        return;
    }
    // Keep the target alive while its entries are released one by one.
    target->retain();
    ++busy_;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].action && entries_[i].target == target) releaseEntry(i);
    --busy_;
    compact();
    target->release();
}

void ActionManager::removeAllActions() {
    ++busy_;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].action) releaseEntry(i);
    --busy_;
    paused_.clear();
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (auto& e : entries_)
        if (e.action && e.target == target && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    size_t n = 0;
    for (auto& e : entries_)
        if (e.action && e.target == target) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) { paused_[target] = true; }
void ActionManager::resumeTarget(Node* target) { paused_.erase(target); }

void ActionManager::update(float dt) {
    ++updating_;
    ++busy_;
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Action* action = entries_[i].action;
        Node* target = entries_[i].target;
        if (!action || entries_[i].fresh || (!paused_.empty() && paused_.count(target))) continue;
        // A step may remove the action, or remove the target from the scene and so drop the
        // last reference to it; both stay alive until the step returns.
        action->retain();
        target->retain();
        action->step(dt);
        if (entries_[i].action == action && action->isDone()) releaseEntry(i); // stops it
        action->release();
        target->release();
    }
    for (auto& e : entries_) e.fresh = false;
    --busy_;
    --updating_;
    compact();
}

void ActionManager::compact() {
    if (updating_ || busy_) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.action; }),
                   entries_.end());
}

} // namespace eng
