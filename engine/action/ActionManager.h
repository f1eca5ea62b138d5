// Runs the actions of every node, once a frame, in the order they were started.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

namespace eng {

class Action;
class Node;

// Retains each running action and its target until the action is done or removed.
// Actions added during update() first step on the next frame. Removing actions (even the one
// being stepped, or every action of its target) from inside a step is safe: a removed action is
// stopped at once and is not stepped again, and the target being stepped stays alive until its
// step returns. Removing a target's actions keeps the target paused if it was.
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
        bool fresh; // added during the current update pass
    };
    std::vector<Entry> entries_;
    std::map<const Node*, bool> paused_;
    int updating_ = 0; // >0 while update() walks the entries
    int busy_ = 0;     // >0 while entries are walked at all; removals then only null them
    void compact();
    // Stops the action (if still running) and drops the entry's references.
    void releaseEntry(size_t index);
};

} // namespace eng
