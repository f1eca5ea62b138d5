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

void ActionManager::releaseEntry(Entry& e) {
    Action* a = e.action;
    Node* t = e.target;
    e.action = nullptr;
    e.target = nullptr;
    // Release the action before the target: the target may own the last reference to things
    // the action's destructor touches.
    if (a) a->release();
    if (t) t->release();
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : entries_)
        if (e.action == action) {
            releaseEntry(e);
            break;
        }
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (auto& e : entries_)
        if (e.action && e.target == target && e.action->getTag() == tag) {
            releaseEntry(e);
            break;
        }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    // Keep the target alive while its entries are released one by one; a target already being
    // destroyed (count zero, called from ~Node) has no entries left and must not be revived.
    bool alive = target->referenceCount() > 0;
    if (alive) target->retain();
    for (auto& e : entries_)
        if (e.action && e.target == target) releaseEntry(e);
    paused_.erase(target);
    compact();
    if (alive) target->release();
}

void ActionManager::removeAllActions() {
    std::vector<Entry> all;
    all.swap(entries_);
    for (auto& e : all) releaseEntry(e);
    paused_.clear();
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
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.action || e.fresh || paused_.count(e.target)) continue;
        Action* action = e.action;
        action->retain(); // a step may remove it
        action->step(dt);
        // entries_ may have grown (and moved) during the step
        Entry& after = entries_[i];
        if (after.action == action && action->isDone()) {
            action->stop();
            if (entries_[i].action == action) releaseEntry(entries_[i]);
        }
        action->release();
    }
    for (auto& e : entries_) e.fresh = false;
    --updating_;
    compact();
}

void ActionManager::compact() {
    if (updating_) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.action; }),
                   entries_.end());
}

} // namespace eng
