// Node geometry, z-order and drawing order, and ownership through the tree.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Director.h"
#include "engine/RecordingRenderer.h"
#include "scene/Node.h"

using namespace eng;

namespace {

// Tests reach the Director through one shared instance, so it is reset after each test, failed
// ones included, and what one test leaves there does not carry over into the next.
class NodeTest : public ::testing::Test {
protected:
    void TearDown() override { Director::shared().reset(); }
};

// Compares within 0.001 because turns go through float sines and cosines, which miss exact values
// such as 0 at 90 degrees. `what` names the table row or step in the failure message.
void expectNear(const Vec2& got, const Vec2& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

// One node's settings and a pair of points that must map to each other. The node gets no parent,
// so its parent's space and world space are the same and `world` can be worked out from this node
// alone.
struct TransformCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX, scaleY, rotation, rotationY;
    bool ignoreAnchor;
    Vec2 local;
    Vec2 world;
};

TEST_F(NodeTest, LocalPointsMapToTheParentAsTheTransformSays) {
    // Worked example, "right middle after 90 clockwise": local (100, 25) lies (50, 0) from the
    // anchor at (50, 25); the turn makes that (0, -50), and adding the position (100, 100) gives
    // (100, 50). With the anchor ignored, the position places the corner instead, so in the last
    // row the anchor lies at (60, 35) and half a turn takes the corner to (110, 60).
    const TransformCase cases[] = {
        {"plain node: corner at the position", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, 0, false, {0, 0}, {10, 20}},
        {"centre anchor sits on the position",
         {100, 100},
         {0.5f, 0.5f},
         {100, 50},
         1,
         1,
         0,
         0,
         false,
         {0, 0},
         {50, 75}},
        {"right middle after 90 clockwise",
         {100, 100},
         {0.5f, 0.5f},
         {100, 50},
         1,
         1,
         90,
         0,
         false,
         {100, 25},
         {100, 50}},
        {"top middle after 90 clockwise",
         {100, 100},
         {0.5f, 0.5f},
         {100, 50},
         1,
         1,
         90,
         0,
         false,
         {50, 50},
         {125, 100}},
        {"negative rotation turns anticlockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, -90, 0, false, {10, 0}, {0, 10}},
        {"rotationY 180 mirrors left to right",
         {100, 100},
         {0.5f, 0.5f},
         {100, 50},
         1,
         1,
         0,
         180,
         false,
         {100, 25},
         {50, 100}},
        {"mirror keeps y", {100, 100}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, 180, false, {0, 50}, {150, 125}},
        {"scale about the anchor", {100, 100}, {0.5f, 0.5f}, {100, 50}, 2, 2, 0, 0, false, {100, 50}, {200, 150}},
        {"scale x only", {0, 0}, {0, 0}, {10, 10}, 3, 1, 0, 0, false, {10, 10}, {30, 10}},
        {"ignored anchor: corner at the position",
         {10, 10},
         {0.5f, 0.5f},
         {100, 50},
         1,
         1,
         0,
         0,
         true,
         {0, 0},
         {10, 10}},
        {"ignored anchor still turns about it",
         {10, 10},
         {0.5f, 0.5f},
         {100, 50},
         1,
         1,
         180,
         0,
         true,
         {0, 0},
         {110, 60}},
    };
    for (const auto& c : cases) {
        Node* n = Node::create();
        n->setContentSize(c.size);
        n->setAnchorPoint(c.anchor);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        n->setPosition(c.position);
        n->setScaleX(c.scaleX);
        n->setScaleY(c.scaleY);
        n->setRotation(c.rotation);
        n->setRotationY(c.rotationY);
        expectNear(n->convertToWorldSpace(c.local), c.world, c.name);
        // The way back needs a transform that can be inverted, so a new row must not flatten the
        // node, for instance with a scale of 0 or a rotationY of 90.
        expectNear(n->convertToNodeSpace(c.world), c.local, std::string(c.name) + " (back)");
    }
}

TEST_F(NodeTest, NestedTransformsComposeParentAfterChild) {
    Node* parent = Node::create();
    parent->setPosition(100, 0);
    parent->setScale(2);
    Node* child = Node::create();
    child->setPosition(10, 10);
    child->setRotation(90);
    parent->addChild(child);
    // (1, 0) turns clockwise to (0, -1), moves to (10, 9) in the parent, then doubles.
    expectNear(child->convertToWorldSpace(Vec2(1, 0)), Vec2(120, 18), "nested");
    // Undoes the steps in reverse: (120, 18) less the parent's position is (20, 18), halved is
    // (10, 9), less the child's position is (0, -1), and turning back gives (1, 0).
    expectNear(child->convertToNodeSpace(Vec2(120, 18)), Vec2(1, 0), "nested back");

    child->setContentSize(Size(4, 2));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Point (2, 1) is the centre of the 4 x 2 content, which is where the anchor now lies, so
    // measured from the anchor it is (0, 0). Both conversions use the same changed transform, so
    // the nesting cancels out.
    expectNear(child->convertToNodeSpaceAR(child->convertToWorldSpace(Vec2(2, 1))), Vec2(0, 0), "relative to anchor");
}

TEST_F(NodeTest, BoundingBoxesCoverTheTurnedContent) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(100, 100);
    EXPECT_EQ(n->boundingBox(), Rect(50, 75, 100, 50));
    n->setRotation(90);
    // A quarter turn about the centre (100, 100) swaps the sides: the box becomes 50 wide and 100
    // high, from x 75 to 125 and y 50 to 150.
    Rect b = n->boundingBox();
    EXPECT_NEAR(b.minX(), 75, 1e-3f);
    EXPECT_NEAR(b.minY(), 50, 1e-3f);
    EXPECT_NEAR(b.size.width, 50, 1e-3f);
    EXPECT_NEAR(b.size.height, 100, 1e-3f);

    Node* parent = Node::create();
    parent->setPosition(1000, 0);
    parent->addChild(n);
    // boundingBox() is in the parent's space, while this one also applies the parent's position:
    // 75 + 1000 = 1075, with y unchanged.
    Rect w = n->worldBoundingBox();
    EXPECT_NEAR(w.minX(), 1075, 1e-3f);
    EXPECT_NEAR(w.minY(), 50, 1e-3f);
}

// Records the order in which nodes draw.
class OrderNode : public Node {
public:
    // The log is borrowed, so the vector must outlive the last visit of the node.
    static OrderNode* make(std::vector<std::string>* log, const std::string& name) {
        auto* n = createWithInit<OrderNode>();
        n->log_ = log;
        n->name_ = name;
        return n;
    }
    void draw(Renderer&, const AffineTransform&) override { log_->push_back(name_); }
    const std::string& name() const { return name_; }

private:
    // Null until make() sets it, and draw() uses it unchecked, so nodes of this class are to be
    // created through make().
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

// Looks at direct children and returns the first match, or null. The cast is unchecked: the
// children of `parent` must all be OrderNodes.
Node* byName(Node* parent, const std::string& name) {
    for (Node* c : parent->getChildren())
        if (static_cast<OrderNode*>(c)->name() == name) return c;
    return nullptr;
}

TEST_F(NodeTest, ChildrenDrawByZOrderWithTiesInArrivalOrder) {
    std::vector<std::string> log;
    OrderNode* root = OrderNode::make(&log, "root");
    root->addChild(OrderNode::make(&log, "a1"), 1);
    root->addChild(OrderNode::make(&log, "b0"), 0);
    root->addChild(OrderNode::make(&log, "c1"), 1);
    root->addChild(OrderNode::make(&log, "d-1"), -1);
    root->addChild(OrderNode::make(&log, "e0"), 0);
    root->addChild(OrderNode::make(&log, "f-1"), -1);
    test::RecordingRenderer r;
    root->visit(r, AffineTransform::identity());
    // Negative z-orders draw before the parent itself, zero and above after it. Within one z-order
    // the first added draws first, hence b0 before e0 and a1 before c1.
    EXPECT_EQ(log, (std::vector<std::string>{"d-1", "f-1", "root", "b0", "e0", "a1", "c1"}));

    // Moving a node to a z-order puts it after the nodes already there.
    log.clear();
    root->reorderChild(byName(root, "b0"), 0); // now last among the zeros
    root->visit(r, AffineTransform::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"d-1", "f-1", "root", "e0", "b0", "a1", "c1"}));

    // Invisible nodes hide their whole subtree.
    log.clear();
    byName(root, "d-1")->setVisible(false);
    root->visit(r, AffineTransform::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"f-1", "root", "e0", "b0", "a1", "c1"}));
}

TEST_F(NodeTest, TheTreeOwnsItsChildren) {
    // Empties the pool first, so objects left there by earlier code are not freed halfway and do
    // not upset the count.
    AutoreleasePool::shared().drain();
    long before = Ref::liveObjects();
    Node* root = Node::create();
    // The root has no parent to hold it, so without this reference the next drain would free it.
    root->retain();
    Node* child = Node::create();
    child->setTag(7);
    root->addChild(child);
    child->addChild(Node::create());
    AutoreleasePool::shared().drain();
    // The three are the root, held by the retain above, and the child and grandchild, held by
    // their parents alone now that the pool is empty.
    EXPECT_EQ(Ref::liveObjects(), before + 3);
    EXPECT_EQ(root->getChildByTag(7), child);

    root->removeChildByTag(7);
    // Taking out the child frees the grandchild along with it, which leaves the root.
    EXPECT_EQ(Ref::liveObjects(), before + 1);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    root->release();
    EXPECT_EQ(Ref::liveObjects(), before);
}

// Runs a hook once, at the start of its exit.
class ExitHookNode : public Node {
public:
    std::function<void()> hook;
    void onExit() override {
        // The hook is moved out and cleared before it runs, so if it leads back into onExit() it
        // is not run a second time. The local copy also keeps the running function alive
        // meanwhile.
        auto h = std::move(hook);
        hook = nullptr;
        if (h) h();
        Node::onExit();
    }
};

TEST_F(NodeTest, AChildMayLeaveItsParentFromItsOwnExit) {
    AutoreleasePool::shared().drain();
    long before = Ref::liveObjects();
    Node* root = Node::create();
    root->retain();
    // Entered by hand, as no scene is running here, so that the child added below is live and has
    // an exit to run when it is removed.
    root->onEnter();
    auto* child = createWithInit<ExitHookNode>();
    root->addChild(child);
    AutoreleasePool::shared().drain(); // the tree holds the only reference now
    // The raw pointer adds no reference, so the child's life depends on the removal already under
    // way. The hook starts a second removal of the same child inside the first.
    child->hook = [child] { child->removeFromParent(); };
    root->removeChild(child);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(Ref::liveObjects(), before + 1) << "the child is freed once, by its last release";
    root->onExit();
    root->release();
    EXPECT_EQ(Ref::liveObjects(), before);
}

} // namespace
