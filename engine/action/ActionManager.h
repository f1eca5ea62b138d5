// Runs the actions of every node, once a frame, in the order they were started.
#pragma once

#include <map>
#include <cstddef>
#include <vector>

namespace eng {

class Action;
class Node;

// Retains each running action and its target until the action is done or removed.
// Actions added during update() first step on the next frame. Removing actions (even the one
// being stepped, or every action of its target) from inside a step is safe.
class ActionManager {
public:
    // The manager the director runs and nodes start their actions on.
    static ActionManager& shared();

    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Entry {
        Action* action; // null once removed
        Node* target;
        bool fresh;     // added during the current update pass
    };
    std::vector<Entry> entries_;
    std::map<const Node*, bool> paused_;
    int updating_ = 0;
    void compact();
    void releaseEntry(Entry& e);
};

} // namespace eng
