// Delivers touches to targeted handlers by priority (claim and swallow), then to standard ones.
#pragma once

#include <map>
#include <vector>

#include "base/Types.h"
#include "core/Touch.h"

namespace eng {

// One-by-one handler: claims a touch by returning true from touchBegan, then receives that
// touch's moves and its end (or cancel).
class TargetedTouchDelegate {
public:
    // What a handler says, asked beforehand, of a touch beginning at a design point.
    enum class Claim { No, Yes, Unknown };

    virtual ~TargetedTouchDelegate() = default;
    virtual bool touchBegan(Touch* touch) = 0;
    // Whether touchBegan would claim a touch beginning at `point`, worked out without changing
    // anything (keyboard focus asks it to find what a finger could press). Handlers that
    // cannot tell say Unknown and are passed over by the question.
    virtual Claim wouldClaim(const Vec2& point) { return Claim::Unknown; }
    virtual void touchMoved(Touch* touch) {}
    virtual void touchEnded(Touch* touch) {}
    virtual void touchCancelled(Touch* touch) { touchEnded(touch); }
};

// All-at-once handler: receives, as sets, the touches no swallowing targeted handler took.
class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;
    virtual void touchesBegan(const std::vector<Touch*>& touches) {}
    virtual void touchesMoved(const std::vector<Touch*>& touches) {}
    virtual void touchesEnded(const std::vector<Touch*>& touches) {}
    virtual void touchesCancelled(const std::vector<Touch*>& touches) { touchesEnded(touches); }
};

// Targeted handlers are served first, lowest priority number first; among equal numbers the most
// recently added goes first. A handler that swallows a touch it claimed hides it from every
// later handler. Adding or removing handlers from inside a handler takes effect after the
// current dispatch. Handlers are not owned; whoever adds one removes it before it dies
// (layers and touch sprites do this in onExit). `owner`, when given, is retained while the
// handler is registered so a dispatch never reaches a freed object.
//
// Standard handlers use the same order (lowest number first, then the most recent). Queued
// events of one kind that follow each other reach the standard handlers as one set. A handler
// removed during a dispatch gets nothing more from it. removeDelegate and setPriority accept
// the delegate pointer or a pointer to the object that implements it (a layer's `this`).
// Adding a delegate that is already registered keeps its place and takes the new priority,
// swallowing and owner.
//
// Host input that does not make sense is absorbed: a move or end for an id that is not down
// is ignored; a began for an id that is already down first ends the old touch (for whoever
// had it) and then starts a new one.
class TouchDispatcher {
public:
    static TouchDispatcher& shared();

    void addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallows, Ref* owner = nullptr);
    void addStandardDelegate(StandardTouchDelegate* delegate, int priority, Ref* owner = nullptr);
    // Removes the delegate (targeted or standard); the touches it claimed are forgotten.
    void removeDelegate(const void* delegate);
    void removeAllDelegates();
    void setPriority(const void* delegate, int priority);

    // While disabled (for example during a scene transition), touches are dropped; touches that
    // were down when it was disabled are cancelled for their handlers.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // Host input, queued and delivered at the start of the next frame (deliverQueued).
    void queueBegan(int id, const Vec2& point);
    void queueMoved(int id, const Vec2& point);
    void queueEnded(int id, const Vec2& point);
    void queueCancelled(int id, const Vec2& point);
    void deliverQueued();
    // Touches currently down, by id.
    size_t activeTouchCount() const { return active_.size(); }
    // The touch currently down with `id`, or null.
    Touch* activeTouch(int id) const;
    // Number of registered handlers (targeted and standard), pending ones included.
    size_t delegateCount() const;
    // The object behind the first targeted handler, in dispatch order, that says it would
    // claim a touch beginning at `point` (see TargetedTouchDelegate::wouldClaim), or null.
    // Compare it with dynamic_cast<const void*>(object). Calls nobody's touch handlers.
    const void* claimantAt(const Vec2& point);

    // Forgets every handler, touch and queued event without calling anyone; enables input again.
    void reset();

private:
    enum Kind { Began, Moved, Ended, Cancelled };
    struct Event {
        Kind kind;
        int id;
        Vec2 point;
    };
    struct Handler {
        TargetedTouchDelegate* targeted = nullptr;
        StandardTouchDelegate* standard = nullptr;
        const void* object = nullptr; // the most-derived object behind the delegate
        Ref* owner = nullptr;         // retained while registered
        int priority = 0;
        bool swallows = false;
        bool removed = false; // removed during a dispatch: receives nothing more
        unsigned long order = 0;
        std::vector<int> claimed; // touch ids this targeted handler claimed
        bool matches(const void* key) const;
    };
    void add(Handler h);
    void dispatch(Kind kind, const std::vector<Touch*>& touches, bool force);
    void applyPending();
    void sortHandlers();
    void cancelActive();
    void forgetClaims(int id);
    void queue(Kind kind, int id, const Vec2& point);

    std::vector<Handler> targeted_;
    std::vector<Handler> standard_;
    std::vector<Handler> pendingAdds_; // added during a dispatch, joined after it
    std::vector<Event> queue_;
    std::map<int, Touch*> active_; // retained
    bool enabled_ = true;
    int dispatching_ = 0;
    unsigned long nextOrder_ = 0;
};

} // namespace eng
