// Touch dispatch: order, claiming and swallowing, sets, changes during a dispatch, disabling, bad input.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/TouchDispatcher.h"
#include "scene/Node.h"

using namespace eng;

namespace {

using Log = std::vector<std::string>;

// Keeps the order of the set, so an expected "[1,2]" checks the order of the touches as well as
// which ones came.
std::string ids(const std::vector<Touch*>& ts) {
    std::string s = "[";
    for (size_t i = 0; i < ts.size(); ++i) s += (i ? "," : "") + std::to_string(ts[i]->getId());
    return s + "]";
}

// Each callback logs first and runs its hook second, so the entry is there even when the hook
// removes the handler or turns input off. The return value is read after the hook, which may
// therefore still change claims. Cancelling has no hook.
class Targeted : public TargetedTouchDelegate {
public:
    Targeted(std::string name, Log* log, bool claims = true) : name(std::move(name)), log(log), claims(claims) {}
    std::function<void(Touch*)> onBegan, onMoved, onEnded;
    bool touchBegan(Touch* t) override {
        log->push_back(name + ".began." + std::to_string(t->getId()));
        if (onBegan) onBegan(t);
        return claims;
    }
    void touchMoved(Touch* t) override {
        log->push_back(name + ".moved." + std::to_string(t->getId()));
        if (onMoved) onMoved(t);
    }
    void touchEnded(Touch* t) override {
        log->push_back(name + ".ended." + std::to_string(t->getId()));
        if (onEnded) onEnded(t);
    }
    void touchCancelled(Touch* t) override { log->push_back(name + ".cancelled." + std::to_string(t->getId())); }

    std::string name;
    Log* log;
    bool claims;
};

class Standard : public StandardTouchDelegate {
public:
    Standard(std::string name, Log* log) : name(std::move(name)), log(log) {}
    void touchesBegan(const std::vector<Touch*>& ts) override { log->push_back(name + ".began" + ids(ts)); }
    void touchesMoved(const std::vector<Touch*>& ts) override { log->push_back(name + ".moved" + ids(ts)); }
    void touchesEnded(const std::vector<Touch*>& ts) override { log->push_back(name + ".ended" + ids(ts)); }
    void touchesCancelled(const std::vector<Touch*>& ts) override { log->push_back(name + ".cancelled" + ids(ts)); }
    std::string name;
    Log* log;
};

// All tests share one dispatcher and compare absolute delegate and touch counts, so each relies on
// finding it empty.
class TouchDispatcherTest : public ::testing::Test {
protected:
    TouchDispatcher& td = TouchDispatcher::shared();
    Log log;
    void TearDown() override { Director::shared().reset(); }
    // Delivers what is queued and hands over the log, leaving it empty, so each expectation sees
    // only what happened since the last take. Entries logged outside a delivery are included too.
    Log take() {
        td.deliverQueued();
        Log out;
        out.swap(log);
        return out;
    }
};

// Lower numbers go first: b at -10, then c and a at 0 with the later one ahead, then e at 5.
// Nobody claims, so the swallow flag has no effect and the touch gets through to the standard
// handlers.
TEST_F(TouchDispatcherTest, TargetedGoFirstByPriorityThenMostRecentThenStandard) {
    Targeted a("a", &log, false), b("b", &log, false), c("c", &log, false), e("e", &log, false);
    Standard s1("s1", &log), s2("s2", &log);
    td.addStandardDelegate(&s1, 0);
    td.addTargetedDelegate(&a, 0, true);
    td.addTargetedDelegate(&b, -10, true);
    td.addTargetedDelegate(&c, 0, true);
    td.addTargetedDelegate(&e, 5, true);
    td.addStandardDelegate(&s2, 0);
    td.queueBegan(1, Vec2(1, 1));
    EXPECT_EQ(take(), (Log{"b.began.1", "c.began.1", "a.began.1", "e.began.1", "s2.began[1]", "s1.began[1]"}));

    // Priorities can change; adding a registered handler again takes the new settings.
    td.setPriority(&a, -20);
    // This moves e from 5 to -30 without a second entry, so the count stays at four targeted and
    // two standard handlers.
    td.addTargetedDelegate(&e, -30, true);
    td.queueBegan(2, Vec2(1, 1));
    EXPECT_EQ(take(), (Log{"e.began.2", "a.began.2", "b.began.2", "c.began.2", "s2.began[2]", "s1.began[2]"}));
    EXPECT_EQ(td.delegateCount(), 6u);
}

// Each case sends one finger down, along and up past its targeted handlers, with a standard
// handler s behind them. In the second case s stays silent because lo claims and swallows.
TEST_F(TouchDispatcherTest, ClaimersAloneFollowTheirTouchAndSwallowersHideIt) {
    struct Setup {
        const char* name;
        int priority;
        bool claims, swallows;
    };
    struct Case {
        const char* what;
        std::vector<Setup> handlers;
        Log expected;
    };
    const Case cases[] = {
        {"a swallowing claim hides the touch from everyone later",
         {{"hi", -10, true, true}, {"lo", 0, true, true}},
         {"hi.began.1", "hi.moved.1", "hi.ended.1"}},
        {"a claim without swallowing passes the touch on",
         {{"hi", -10, true, false}, {"lo", 0, true, true}},
         {"hi.began.1", "lo.began.1", "hi.moved.1", "lo.moved.1", "hi.ended.1", "lo.ended.1"}},
        {"standard handlers get what nobody swallowed",
         {{"hi", -10, true, false}, {"lo", 0, false, true}},
         {"hi.began.1", "lo.began.1", "s.began[1]", "hi.moved.1", "s.moved[1]", "hi.ended.1", "s.ended[1]"}},
        {"a handler that declines sees no moves",
         {{"hi", -10, false, true}},
         {"hi.began.1", "s.began[1]", "s.moved[1]", "s.ended[1]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The dispatcher is given plain pointers, so the handlers live on the heap, where they
        // keep their address while the vector grows.
        std::vector<std::unique_ptr<Targeted>> hs;
        for (const auto& h : c.handlers) {
            hs.push_back(std::make_unique<Targeted>(h.name, &log, h.claims));
            td.addTargetedDelegate(hs.back().get(), h.priority, h.swallows);
        }
        Standard s("s", &log);
        td.addStandardDelegate(&s, 0);
        td.queueBegan(1, Vec2(1, 1));
        td.queueMoved(1, Vec2(2, 2));
        td.queueEnded(1, Vec2(3, 3));
        EXPECT_EQ(take(), c.expected);
        EXPECT_EQ(td.activeTouchCount(), 0u);
        // Has to come before the end of the loop body, where hs and s are destroyed while the
        // dispatcher would still point to them.
        td.reset();
    }
}

// Neighbouring events of one kind are gathered until the kind changes or a finger repeats. Here
// the moves of 1 and 2 form one set, and the second move of 1 opens another.
TEST_F(TouchDispatcherTest, StandardHandlersGetTouchesOfOneKindAsOneSet) {
    Standard s("s", &log);
    td.addStandardDelegate(&s, 0);
    td.queueBegan(1, Vec2(1, 1));
    td.queueBegan(2, Vec2(2, 2));
    td.queueMoved(1, Vec2(1, 5));
    td.queueMoved(2, Vec2(2, 5));
    td.queueMoved(1, Vec2(1, 6)); // the same finger again: a new set
    td.queueEnded(2, Vec2(2, 5));
    EXPECT_EQ(take(), (Log{"s.began[1,2]", "s.moved[1,2]", "s.moved[1]", "s.ended[2]"}));

    // A swallowed touch drops out of the set.
    struct Picky : Targeted {
        using Targeted::Targeted;
        // The base class is called only for its log entry and its answer is dropped. Only touch 4
        // is claimed, and since picky is registered as swallowing, s is left with touch 3.
        bool touchBegan(Touch* t) override {
            Targeted::touchBegan(t);
            return t->getId() == 4;
        }
    } picky("picky", &log);
    td.addTargetedDelegate(&picky, 0, true);
    td.queueBegan(3, Vec2(1, 1));
    td.queueBegan(4, Vec2(1, 1));
    td.queueMoved(3, Vec2(1, 2));
    td.queueMoved(4, Vec2(1, 2));
    EXPECT_EQ(take(), (Log{"picky.began.3", "picky.began.4", "s.began[3]", "picky.moved.4", "s.moved[3]"}));
}

TEST_F(TouchDispatcherTest, TouchesKnowWhereTheyStartedAndWhereTheyWere) {
    Targeted a("a", &log, true);
    std::vector<std::string> seen;
    // Notes the start, previous and current x inside the callback, because the same touch moves on
    // with the next event. For the end at 40 after a move to 35 that gives "10 35 40".
    auto where = [&](Touch* t) {
        seen.push_back(std::to_string(int(t->getStartLocation().x)) + " " +
                       std::to_string(int(t->getPreviousLocation().x)) + " " + std::to_string(int(t->getLocation().x)));
    };
    a.onBegan = where;
    a.onMoved = where;
    a.onEnded = where;
    td.addTargetedDelegate(&a, 0, true);
    td.queueBegan(7, Vec2(10, 0));
    td.queueMoved(7, Vec2(20, 0));
    td.queueMoved(7, Vec2(35, 0));
    td.queueEnded(7, Vec2(40, 0));
    take();
    EXPECT_EQ(seen, (std::vector<std::string>{"10 10 10", "10 10 20", "10 20 35", "10 35 40"}));
}

TEST_F(TouchDispatcherTest, RemovalsAndAdditionsDuringADispatchWaitForItsEnd) {
    Targeted first("first", &log, false), second("second", &log, true), late("late", &log, true);
    Standard s("s", &log);
    first.onBegan = [&](Touch* t) {
        // The hook runs again for touches 2 and 4, and the changes must be made only once.
        if (t->getId() != 1) return;
        td.removeDelegate(&second);
        td.removeDelegate(&s);
        td.addTargetedDelegate(&late, -100, true);
        EXPECT_EQ(td.delegateCount(), 2u); // first and the pending late one
    };
    td.addTargetedDelegate(&first, -1, false);
    td.addTargetedDelegate(&second, 0, false);
    td.addStandardDelegate(&s, 0);
    td.queueBegan(1, Vec2(1, 1));
    // Neither second nor s logs anything, not even touch 1: a removed handler is skipped from that
    // moment, and only the added one has to wait.
    td.queueBegan(2, Vec2(1, 1));
    // Touch 2 is in the same set as touch 1, so still the same dispatch: late waits too.
    EXPECT_EQ(take(), (Log{"first.began.1", "first.began.2"}));
    // In a new dispatch late comes first with its -100, and as it claims and swallows, first hears
    // nothing of touch 3.
    td.queueBegan(3, Vec2(1, 1));
    EXPECT_EQ(take(), (Log{"late.began.3"}));

    // A claimer that leaves in its own end callback.
    late.onEnded = [&](Touch*) { td.removeDelegate(&late); };
    // The end still reaches late, which then removes itself. Touch 4 finds it gone and goes to
    // first.
    td.queueEnded(3, Vec2(1, 1));
    td.queueBegan(4, Vec2(1, 1));
    EXPECT_EQ(take(), (Log{"late.ended.3", "first.began.4"}));
}

// A handler that lives only as long as the dispatcher holds it.
class OwnedHandler : public Ref, public TargetedTouchDelegate {
public:
    explicit OwnedHandler(Log* log) : log(log) {}
    bool touchBegan(Touch*) override { return true; }
    void touchEnded(Touch*) override {
        // The handler reads its own name after this call, so the dispatcher must not let go of the
        // last reference here.
        TouchDispatcher::shared().removeDelegate(this);
        log->push_back("still here: " + name); // freed only after the dispatch
    }
    Log* log;
    std::string name = "owned";
};

TEST_F(TouchDispatcherTest, OwnersAreHeldWhileRegistered) {
    // Clears objects still waiting from earlier, which would otherwise be counted in before and
    // make the final comparison wrong.
    AutoreleasePool::shared().drain();
    long before = Ref::liveObjects();
    auto* h = new OwnedHandler(&log);
    // The last argument names the owner to hold: new gives one reference and registering adds the
    // second. After the release below, the dispatcher alone keeps the handler alive.
    td.addTargetedDelegate(h, 0, true, h);
    EXPECT_EQ(h->referenceCount(), 2u);
    h->release();
    td.queueBegan(1, Vec2(1, 1));
    td.queueEnded(1, Vec2(1, 1));
    EXPECT_EQ(take(), (Log{"still here: owned"}));
    AutoreleasePool::shared().drain(); // the touches
    EXPECT_EQ(Ref::liveObjects(), before);
    EXPECT_EQ(td.delegateCount(), 0u);
}

// A node that takes touches: the delegate is not the first base, so its address differs.
class TouchNode : public Node, public TargetedTouchDelegate {
public:
    bool touchBegan(Touch*) override { return true; }
};

TEST_F(TouchDispatcherTest, AHandlerCanBeRemovedThroughItsObject) {
    auto* n = createWithInit<TouchNode>();
    td.addTargetedDelegate(n, 0, true, n);
    // Makes sure the two addresses really differ. If they were equal, the calls below would
    // succeed without any matching between object and delegate.
    ASSERT_NE(static_cast<const void*>(n), static_cast<const void*>(static_cast<TargetedTouchDelegate*>(n)));
    td.setPriority(n, 3);
    td.removeDelegate(n);
    EXPECT_EQ(td.delegateCount(), 0u);
    EXPECT_EQ(n->referenceCount(), 1u);
}

TEST_F(TouchDispatcherTest, DisablingCancelsTouchesThatAreDownAndDropsNewOnes) {
    Targeted a("a", &log, true);
    Standard s("s", &log);
    td.addTargetedDelegate(&a, 0, false);
    td.addStandardDelegate(&s, 0);
    td.queueBegan(1, Vec2(1, 1));
    take();
    td.setEnabled(false);
    // The log is read without take because the cancels are sent from within setEnabled and not
    // queued. The standard handler gets one too, since a claims without swallowing.
    EXPECT_EQ(log, (Log{"a.cancelled.1", "s.cancelled[1]"}));
    log.clear();
    EXPECT_EQ(td.activeTouchCount(), 0u);
    // Events queued while input is off are gone for good: they do not turn up after it is enabled
    // again either.
    td.queueMoved(1, Vec2(2, 2));
    td.queueBegan(2, Vec2(2, 2));
    EXPECT_TRUE(take().empty());

    td.setEnabled(true);
    td.queueEnded(1, Vec2(2, 2)); // the finger that was down lifts: nobody cares any more
    td.queueEnded(2, Vec2(2, 2));
    td.queueBegan(3, Vec2(2, 2));
    EXPECT_EQ(take(), (Log{"a.began.3", "s.began[3]"}));
}

TEST_F(TouchDispatcherTest, DisablingFromInsideAHandlerStopsTheDispatch) {
    Targeted first("first", &log, true), second("second", &log, true);
    // Input goes off in the middle of the set, so second never hears of touch 1 and touch 2
    // reaches nobody. Although first goes on to return a claim, it gets no cancel for it.
    first.onBegan = [&](Touch*) { td.setEnabled(false); };
    td.addTargetedDelegate(&first, 0, false);
    td.addTargetedDelegate(&second, 1, false);
    td.queueBegan(1, Vec2(1, 1));
    td.queueBegan(2, Vec2(1, 1));
    EXPECT_EQ(take(), (Log{"first.began.1"}));
    EXPECT_EQ(td.activeTouchCount(), 0u);
    td.setEnabled(true);
    first.onBegan = nullptr;
    td.queueMoved(1, Vec2(1, 1));
    EXPECT_TRUE(take().empty());
    // The claim made while input went off does not count for a later finger with that id.
    first.claims = false;
    // The id 1 is used again while first now declines. Had its old claim survived, the move would
    // be logged by first as well as by second.
    td.queueBegan(1, Vec2(1, 1));
    td.queueMoved(1, Vec2(2, 2));
    EXPECT_EQ(take(), (Log{"first.began.1", "second.began.1", "second.moved.1"}));
}

TEST_F(TouchDispatcherTest, InputThatMakesNoSenseIsAbsorbed) {
    struct Ev {
        char kind; // b, m, e, c
        int id;
    };
    // The field down is the number of touches that must still be active after the events: 1 only
    // in the last case, where the finger comes down again and stays.
    struct Case {
        const char* what;
        std::vector<Ev> events;
        Log expected;
        size_t down;
    };
    const Case cases[] = {
        {"moves and ends of unknown fingers", {{'m', 1}, {'e', 2}, {'c', 3}}, {}, 0},
        {"a second began ends the first",
         {{'b', 1}, {'b', 1}, {'e', 1}},
         {"a.began.1", "a.ended.1", "a.began.1", "a.ended.1"},
         0},
        {"nothing after the end", {{'b', 1}, {'e', 1}, {'m', 1}, {'e', 1}}, {"a.began.1", "a.ended.1"}, 0},
        {"cancel ends it too", {{'b', 1}, {'c', 1}, {'m', 1}}, {"a.began.1", "a.cancelled.1"}, 0},
        {"ended then began again in one frame",
         {{'b', 1}, {'e', 1}, {'b', 1}},
         {"a.began.1", "a.ended.1", "a.began.1"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Targeted a("a", &log, true);
        td.addTargetedDelegate(&a, 0, true);
        for (const Ev& e : c.events) {
            Vec2 p(float(e.id), 0);
            if (e.kind == 'b') td.queueBegan(e.id, p);
            if (e.kind == 'm') td.queueMoved(e.id, p);
            if (e.kind == 'e') td.queueEnded(e.id, p);
            if (e.kind == 'c') td.queueCancelled(e.id, p);
        }
        EXPECT_EQ(take(), c.expected);
        EXPECT_EQ(td.activeTouchCount(), c.down);
        // Also drops the finger the last case leaves down, and must run before a goes out of
        // scope.
        td.reset();
    }
}

// Handlers that check what they get and change the dispatcher under its feet.
struct Checked : TargetedTouchDelegate {
    // Ids this handler has claimed and whose end or cancel it has not yet seen. A move or end for
    // any other id counts as a fault.
    std::set<int> mine;
    bool registered = false;
    int faults = 0;
    std::function<void()> chaos;
    bool claim = false;
    bool touchBegan(Touch* t) override {
        if (!registered) ++faults;
        if (chaos) chaos();
        // The call to chaos may just have unregistered this very handler. It then expects no
        // further events, so the id must not be noted.
        if (claim && registered) mine.insert(t->getId());
        return claim;
    }
    // The id is erased before chaos runs, so a second end for the same claim is caught as a fault.
    void follow(Touch* t, bool ends) {
        if (!registered || !mine.count(t->getId())) ++faults;
        if (ends) mine.erase(t->getId());
        if (chaos) chaos();
    }
    void touchMoved(Touch* t) override { follow(t, false); }
    void touchEnded(Touch* t) override { follow(t, true); }
    void touchCancelled(Touch* t) override { follow(t, true); }
};

TEST_F(TouchDispatcherTest, AnyOrderOfInputAndChangesIsSafe) {
    // A fixed seed makes every run take the same course, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the upper bits are used because the low ones of
    // such a generator repeat quickly.
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::vector<std::unique_ptr<Checked>> hs(6);
    for (auto& h : hs) h = std::make_unique<Checked>();
    // Does nothing for a registered handler, whose claim setting would otherwise change while
    // touches are down. The priority is drawn from -1 to 1, so ties are common among six handlers.
    auto registerHandler = [&](Checked& h) {
        if (h.registered) return;
        h.registered = true;
        h.claim = next(2) == 0;
        td.addTargetedDelegate(&h, int(next(3)) - 1, next(2) == 0);
    };
    auto unregisterHandler = [&](Checked& h) {
        td.removeDelegate(&h);
        h.registered = false;
        // After removal not even an end is due, so the open claims are forgotten here.
        h.mine.clear();
    };
    for (auto& h : hs) {
        Checked* self = h.get();
        // Runs inside the callbacks, and 4 of the 12 draws change something. self is captured by
        // value because it belongs to a single pass of the loop, while the closure lives on.
        h->chaos = [&, self] {
            switch (next(12)) {
            case 0: unregisterHandler(*hs[next(hs.size())]); break;
            case 1: registerHandler(*hs[next(hs.size())]); break;
            case 2: td.setPriority(self, int(next(5)) - 2); break;
            case 3: td.queueBegan(int(next(4)), Vec2(1, 1)); break; // lands in the next delivery
            default: break;
            }
        };
        registerHandler(*h);
    }
    Standard s("s", &log);
    td.addStandardDelegate(&s, 0);
    for (int round = 0; round < 400; ++round) {
        int events = 1 + int(next(6));
        // One to six events spread over only four ids, so repeated begans and moves of fingers
        // that are not down come up often.
        for (int i = 0; i < events; ++i) {
            int id = int(next(4));
            Vec2 p(float(next(100)), float(next(100)));
            switch (next(4)) {
            case 0: td.queueBegan(id, p); break;
            case 1: td.queueMoved(id, p); break;
            case 2: td.queueEnded(id, p); break;
            default: td.queueCancelled(id, p); break;
            }
        }
        if (next(40) == 0) {
            td.setEnabled(false);
            for (auto& h : hs) EXPECT_TRUE(h->mine.empty()); // every claimer heard of the cancel
            td.setEnabled(true);
        }
        td.deliverQueued();
        // The entries of s are not checked. It is registered so that standard delivery runs along
        // with the rest.
        log.clear();
        AutoreleasePool::shared().drain();
    }
    // Lifts all four ids. Any began that chaos queued during the last round is ahead of these ends
    // in the queue, so it is closed as well.
    for (int id = 0; id < 4; ++id) td.queueEnded(id, Vec2());
    // Without this the final delivery could queue new touches, and the counts below would not
    // settle at zero.
    for (auto& h : hs) h->chaos = nullptr;
    td.deliverQueued();
    EXPECT_EQ(td.activeTouchCount(), 0u);
    for (auto& h : hs) {
        EXPECT_EQ(h->faults, 0);
        EXPECT_TRUE(h->mine.empty());
    }
}

} // namespace
