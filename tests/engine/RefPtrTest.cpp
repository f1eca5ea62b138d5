// The reference-holding pointer: it retains what it points at, releases what it leaves, and hands references over.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "scene/Node.h"
#include "scene/Scene.h"

using namespace eng;

namespace {

// A node made with new holds one reference, its maker's; the test releases it at the end.
struct Owned {
    Node* node = new Node();
    // Locals are destroyed in reverse order, so an Owned declared before a RefPtr gives up its
    // reference last and the node can still be examined after the pointers are gone.
    ~Owned() { node->release(); }
};

// Each count is the maker's one reference plus one for each RefPtr that points at the node at that
// moment.
TEST(RefPtrTest, HoldsOneReferenceWhilePointingAndReleasesItOnLeaving) {
    Owned a, b;
    {
        RefPtr<Node> p(a.node);
        EXPECT_EQ(a.node->referenceCount(), 2u);
        RefPtr<Node> copy = p;
        EXPECT_EQ(a.node->referenceCount(), 3u);
        // A move hands the reference over: the count stays at 3 and the source becomes null.
        RefPtr<Node> moved = std::move(copy);
        EXPECT_EQ(copy.get(), nullptr);
        EXPECT_EQ(a.node->referenceCount(), 3u);
        // Only p leaves a, so a falls from 3 to 2 because moved still points at it.
        p.reset(b.node);
        EXPECT_EQ(a.node->referenceCount(), 2u);
        EXPECT_EQ(b.node->referenceCount(), 2u);
        moved = p; // a left, b taken
        EXPECT_EQ(a.node->referenceCount(), 1u);
        EXPECT_EQ(b.node->referenceCount(), 3u);
    }
    EXPECT_EQ(a.node->referenceCount(), 1u);
    EXPECT_EQ(b.node->referenceCount(), 1u);
}

// The maker's reference keeps the node alive here, so a mistaken release would show as a wrong
// count.
TEST(RefPtrTest, ResettingToTheHeldObjectOrAssigningItselfKeepsTheObjectAlive) {
    Owned a;
    RefPtr<Node> p(a.node);
    p.reset(p.get());
    EXPECT_EQ(a.node->referenceCount(), 2u);
    // The reference puts the same object on both sides. The self-move must not leave it null
    // either.
    RefPtr<Node>& same = p;
    p = same;
    p = std::move(same);
    EXPECT_EQ(p.get(), a.node);
    EXPECT_EQ(a.node->referenceCount(), 2u);
}

TEST(RefPtrTest, AdoptTakesOverAReferenceAndDetachHandsItBack) {
    // Counted against a starting value, as other parts of the program may hold objects of their
    // own.
    const long before = Ref::liveObjects();
    Node* raw = new Node();
    {
        // adopt() does not retain, so the count stays at the maker's 1.
        RefPtr<Node> p = RefPtr<Node>::adopt(raw);
        EXPECT_EQ(raw->referenceCount(), 1u);
        // detach() empties the pointer without releasing, so the node would leak if it were not
        // adopted again below.
        Node* back = p.detach();
        EXPECT_EQ(back, raw);
        EXPECT_EQ(p.get(), nullptr);
        p = RefPtr<Node>::adopt(back);
    }
    // The last reference went with the pointer.
    EXPECT_EQ(Ref::liveObjects(), before);
}

TEST(RefPtrTest, AVectorOfPointersKeepsChildrenAliveAfterTheirParentLetsGo) {
    const long before = Ref::liveObjects();
    {
        Node* parent = new Node();
        std::vector<RefPtr<Node>> kept;
        for (int i = 0; i < 3; ++i) {
            // Each child has three references for a moment: its maker's, the parent's and the
            // vector's. Releasing the maker's leaves two, and when the parent is destroyed the
            // vector's alone remains.
            Node* child = new Node();
            parent->addChild(child);
            kept.emplace_back(child);
            child->release();
        }
        parent->release();
        for (Node* child : kept) EXPECT_EQ(child->referenceCount(), 1u);
    }
    EXPECT_EQ(Ref::liveObjects(), before);
}

// A null layer gives a null scene, so a failed layer creation can be passed on without a check in
// between.
TEST(SceneTest, CreateWithHoldsTheLayerAndPassesANullLayerThrough) {
    EXPECT_EQ(Scene::createWith(nullptr), nullptr);
    Node* layer = Node::create();
    Scene* s = Scene::createWith(layer);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->getChildren().size(), 1u);
    EXPECT_EQ(s->getChildren()[0], layer);
    AutoreleasePool::shared().drain();
}

} // namespace
