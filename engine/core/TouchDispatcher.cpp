// Delivers touches to targeted handlers by priority (claim and swallow), then to standard ones.
#include "core/TouchDispatcher.h"

#include <algorithm>

namespace eng {

// Host events wait in queue_ until deliverQueued turns them into batches of Touch objects and
// passes these to dispatch. There, touches are offered one at a time to targeted_, and those left
// unhidden go as one set to standard_. While dispatching_ is above zero both lists keep their size
// and order: new handlers gather in pendingAdds_, removals just set a flag, and the outermost
// dispatch ends with applyPending, which brings the lists up to date. active_ holds a reference to
// a touch while it is down, and a handler's claimed ids decide who receives its later events.
TouchDispatcher& TouchDispatcher::shared() {
    static TouchDispatcher dispatcher;
    return dispatcher;
}

bool TouchDispatcher::Handler::matches(const void* key) const {
    // A handler fills one of its two interface pointers and leaves the other null, so a null key
    // would match every handler if it got past this test.
    if (!key) return false;
    return key == object || key == static_cast<const void*>(targeted) || key == static_cast<const void*>(standard);
}

// --- registration

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallows, Ref* owner) {
    if (!delegate) return;
    Handler h;
    h.targeted = delegate;
    // This cast yields the address of the complete object, which can differ from the interface
    // pointer under multiple inheritance. Removal by either address then works, and merging can
    // recognise the same object.
    h.object = dynamic_cast<const void*>(delegate);
    h.owner = owner;
    h.priority = priority;
    h.swallows = swallows;
    h.order = nextOrder_++;
    // Retained before add, since add may release the previous owner: re-adding with the same owner
    // goes up one and down one, and the count never touches zero in between.
    if (owner) owner->retain();
    add(std::move(h));
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* delegate, int priority, Ref* owner) {
    if (!delegate) return;
    Handler h;
    h.standard = delegate;
    h.object = dynamic_cast<const void*>(delegate);
    h.owner = owner;
    h.priority = priority;
    h.order = nextOrder_++;
    if (owner) owner->retain();
    add(std::move(h));
}

void TouchDispatcher::add(Handler h) {
    if (dispatching_) {
        pendingAdds_.push_back(std::move(h));
        return;
    }
    std::vector<Handler>& list = h.targeted ? targeted_ : standard_;
    Ref* drop = nullptr;
    bool merged = false;
    for (Handler& e : list) {
        if (e.removed || e.object != h.object || e.targeted != h.targeted || e.standard != h.standard) continue;
        // Order and claimed stay as they are, so a handler added again goes on receiving the
        // touches it already holds.
        e.priority = h.priority;
        e.swallows = h.swallows;
        drop = e.owner;
        e.owner = h.owner;
        merged = true;
        break;
    }
    if (!merged) list.push_back(std::move(h));
    sortHandlers();
    // Last: freeing the previous owner may call back into the dispatcher.
    if (drop) drop->release();
}

void TouchDispatcher::removeDelegate(const void* delegate) {
    if (!delegate) return;
    for (auto* list : {&targeted_, &standard_, &pendingAdds_})
        for (Handler& h : *list)
            if (h.matches(delegate)) {
                // Just flagged here, because a dispatch may be walking the list by index. The scan
                // goes on after a hit: an object implementing both interfaces can have an entry in
                // each list, and perhaps a pending one too.
                h.removed = true;
                h.claimed.clear();
            }
    if (!dispatching_) applyPending();
}

void TouchDispatcher::removeAllDelegates() {
    for (auto* list : {&targeted_, &standard_, &pendingAdds_})
        for (Handler& h : *list) {
            h.removed = true;
            h.claimed.clear();
        }
    if (!dispatching_) applyPending();
}

void TouchDispatcher::setPriority(const void* delegate, int priority) {
    for (auto* list : {&targeted_, &standard_, &pendingAdds_})
        for (Handler& h : *list)
            if (!h.removed && h.matches(delegate)) h.priority = priority;
    if (!dispatching_) sortHandlers(); // else sorted when the dispatch is over
}

size_t TouchDispatcher::delegateCount() const {
    size_t n = 0;
    for (auto* list : {&targeted_, &standard_, &pendingAdds_})
        for (const Handler& h : *list)
            if (!h.removed) ++n;
    return n;
}

const void* TouchDispatcher::claimantAt(const Vec2& point) {
    if (!dispatching_) applyPending();
    for (const Handler& h : targeted_) {
        if (h.removed || !h.targeted) continue;
        // Both No and Unknown are passed over. dispatching_ is not raised here, so wouldClaim must
        // not add or remove handlers, which would resize the list under this loop.
        if (h.targeted->wouldClaim(point) == TargetedTouchDelegate::Claim::Yes) return h.object;
    }
    return nullptr;
}

void TouchDispatcher::sortHandlers() {
    auto before = [](const Handler& a, const Handler& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order > b.order;
    };
    std::stable_sort(targeted_.begin(), targeted_.end(), before);
    std::stable_sort(standard_.begin(), standard_.end(), before);
}

// Flagged entries leave before pending ones join, so removing a delegate and adding it again
// within one dispatch gives a fresh entry with a new order and no claims. Without the removal, the
// pending entry merges into the existing one, as in add.
void TouchDispatcher::applyPending() {
    if (dispatching_) return;
    std::vector<Ref*> releases;
    for (auto* list : {&targeted_, &standard_}) {
        for (Handler& h : *list)
            if (h.removed && h.owner) releases.push_back(h.owner);
        list->erase(std::remove_if(list->begin(), list->end(), [](const Handler& h) { return h.removed; }),
                    list->end());
    }
    std::vector<Handler> adds;
    adds.swap(pendingAdds_);
    for (Handler& h : adds) {
        if (h.removed) {
            if (h.owner) releases.push_back(h.owner);
            continue;
        }
        std::vector<Handler>& list = h.targeted ? targeted_ : standard_;
        bool merged = false;
        for (Handler& e : list) {
            if (e.object != h.object || e.targeted != h.targeted || e.standard != h.standard) continue;
            e.priority = h.priority;
            e.swallows = h.swallows;
            if (e.owner) releases.push_back(e.owner);
            e.owner = h.owner;
            merged = true;
            break;
        }
        if (!merged) list.push_back(std::move(h));
    }
    sortHandlers();
    // Owners go last, once the lists are consistent: a freed owner may call back in here.
    for (Ref* r : releases) r->release();
}

// --- enabling

void TouchDispatcher::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    // Cleared before cancelActive, so a dispatch already running further up the stack stops once
    // its current callback returns, and events that handlers try to queue are dropped.
    enabled_ = enabled;
    if (!enabled) {
        queue_.clear();
        cancelActive();
    }
}

void TouchDispatcher::cancelActive() {
    if (active_.empty()) return;
    std::vector<Touch*> touches;
    for (auto& kv : active_) touches.push_back(kv.second); // the map's references move here
    // Emptied before any callback runs, so handlers see no touch down, and a touchBegan that is
    // still returning finds its touch gone and records no claim.
    active_.clear();
    // Forced, because enabled_ is already false and dispatch would otherwise stop before reaching
    // the first handler.
    dispatch(Cancelled, touches, true);
    for (Touch* t : touches) {
        forgetClaims(t->getId());
        t->release();
    }
}

// A later touch can carry the same id, and a claim left behind would send its moves to the old
// claimer. dispatch clears claims itself, except where it stopped early or a swallowing handler
// ended the walk.
void TouchDispatcher::forgetClaims(int id) {
    for (auto* list : {&targeted_, &pendingAdds_})
        for (Handler& h : *list) h.claimed.erase(std::remove(h.claimed.begin(), h.claimed.end(), id), h.claimed.end());
}

Touch* TouchDispatcher::activeTouch(int id) const {
    auto it = active_.find(id);
    return it == active_.end() ? nullptr : it->second;
}

void TouchDispatcher::reset() {
    queue_.clear();
    std::map<int, Touch*> touches;
    touches.swap(active_);
    enabled_ = true;
    removeAllDelegates();
    for (auto& kv : touches) kv.second->release();
}

// --- delivery

void TouchDispatcher::dispatch(Kind kind, const std::vector<Touch*>& touches, bool force) {
    if (touches.empty()) return;
    // A counter rather than a flag: a handler that disables input starts a nested cancel dispatch,
    // and the lists must stay fixed until the outer one is finished too.
    ++dispatching_;
    auto stopped = [&] { return !enabled_ && !force; };
    // What the standard handlers get: every touch no swallowing claimer took.
    std::vector<Touch*> rest(touches);
    auto hide = [&rest](Touch* t) { rest.erase(std::remove(rest.begin(), rest.end(), t), rest.end()); };

    for (Touch* t : touches) {
        if (stopped()) break;
        const int id = t->getId();
        // The list is neither resized nor reordered during a dispatch (adds, removals and new
        // priorities wait), so indexes stay valid across the callbacks.
        for (size_t i = 0; i < targeted_.size() && !stopped(); ++i) {
            if (targeted_[i].removed) continue;
            TargetedTouchDelegate* d = targeted_[i].targeted;
            if (kind == Began) {
                if (!d->touchBegan(t)) continue;
                Handler& h = targeted_[i];
                // A claim counts only while the touch is still down (a handler may have
                // disabled input from inside touchBegan) and the handler still registered.
                auto a = active_.find(id);
                if (!h.removed && a != active_.end() && a->second == t) h.claimed.push_back(id);
                // Without swallowing, the touch travels on. If A at priority 0 claims without
                // swallowing and B at priority 1 claims with it, both follow the touch, while
                // handlers after B and the standard ones never hear of its beginning.
                if (h.swallows) {
                    hide(t);
                    break;
                }
                continue;
            }
            Handler& h = targeted_[i];
            auto c = std::find(h.claimed.begin(), h.claimed.end(), id);
            if (c == h.claimed.end()) continue;
            // Erased before the callback, which may remove the handler and clear claimed, leaving
            // c invalid. A move keeps the claim for the events to come.
            if (kind != Moved) h.claimed.erase(c);
            bool swallows = h.swallows;
            if (kind == Moved) d->touchMoved(t);
            else if (kind == Ended) d->touchEnded(t);
            else d->touchCancelled(t);
            if (swallows) {
                hide(t);
                break;
            }
        }
    }

    if (!rest.empty()) {
        for (size_t i = 0; i < standard_.size() && !stopped(); ++i) {
            if (standard_[i].removed) continue;
            StandardTouchDelegate* d = standard_[i].standard;
            switch (kind) {
            case Began: d->touchesBegan(rest); break;
            case Moved: d->touchesMoved(rest); break;
            case Ended: d->touchesEnded(rest); break;
            case Cancelled: d->touchesCancelled(rest); break;
            }
        }
    }
    --dispatching_;
    if (!dispatching_) applyPending();
}

void TouchDispatcher::queue(Kind kind, int id, const Vec2& point) {
    if (!enabled_) return;
    queue_.push_back(Event{kind, id, point});
}

void TouchDispatcher::queueBegan(int id, const Vec2& point) { queue(Began, id, point); }
void TouchDispatcher::queueMoved(int id, const Vec2& point) { queue(Moved, id, point); }
void TouchDispatcher::queueEnded(int id, const Vec2& point) { queue(Ended, id, point); }
void TouchDispatcher::queueCancelled(int id, const Vec2& point) { queue(Cancelled, id, point); }

// Neighbouring events of one kind share a batch until an id repeats. Began 1, began 2, moved 1,
// moved 2, moved 1 is delivered as Began {1, 2}, Moved {1, 2}, Moved {1}.
void TouchDispatcher::deliverQueued() {
    if (queue_.empty()) return;
    // Events queued by handlers during this delivery wait for the next one.
    std::vector<Event> events;
    events.swap(queue_);

    Kind batchKind = Began;
    std::vector<Touch*> batch; // one reference each
    auto flush = [&] {
        if (batch.empty()) return;
        std::vector<Touch*> touches;
        touches.swap(batch);
        if (enabled_) dispatch(batchKind, touches, false);
        if (batchKind == Ended || batchKind == Cancelled)
            for (Touch* t : touches) forgetClaims(t->getId());
        for (Touch* t : touches) t->release();
    };
    auto inBatch = [&batch](int id) {
        return std::any_of(batch.begin(), batch.end(), [id](const Touch* t) { return t->getId() == id; });
    };

    for (const Event& ev : events) {
        if (!enabled_) break;
        if (ev.kind == Began) {
            if (active_.count(ev.id)) {
                // The host lost an end: finish the old touch where it was last seen.
                flush();
                auto it = active_.find(ev.id); // the flush may have cancelled everything
                if (it != active_.end()) {
                    Touch* old = it->second;
                    active_.erase(it);
                    if (enabled_) dispatch(Ended, {old}, false);
                    forgetClaims(old->getId());
                    old->release();
                }
                if (!enabled_) break;
            }
            if (batchKind != Began || inBatch(ev.id)) flush();
            if (!enabled_) break;
            batchKind = Began;
            Touch* t = Touch::create(ev.id, ev.point);
            t->retain(); // for the active map
            t->retain(); // for the batch
            active_[ev.id] = t;
            batch.push_back(t);
            continue;
        }
        if (!active_.count(ev.id)) continue; // not down: nothing to move or end
        // One Touch holds a single previous location, so two moves cannot share a batch. Going
        // from 0 to 5 to 9, the flush between them gives deltas 5 and 4; without it handlers would
        // see just the 4.
        if (batchKind != ev.kind || inBatch(ev.id)) flush();
        auto it = active_.find(ev.id);
        if (!enabled_ || it == active_.end()) continue;
        batchKind = ev.kind;
        Touch* t = it->second;
        // A moved touch stays in the map, so the batch takes its own reference. An ended or
        // cancelled one leaves the map now, and activeTouch no longer finds it while its handlers
        // run.
        if (ev.kind == Moved) t->retain();
        else active_.erase(it); // the map's reference moves to the batch
        t->moveTo(ev.point);
        batch.push_back(t);
    }
    flush();
}

} // namespace eng
