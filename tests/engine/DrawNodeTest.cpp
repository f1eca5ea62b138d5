// Shape drawing: discs, round and square line ends, outlines with mitred corners, fills.
#include <gtest/gtest.h>

#include "base/Ref.h"
#include "engine/SoftwareRenderer.h"
#include "scene/DrawNode.h"

using namespace eng;

namespace {

// The tests never release the nodes they create; draining the shared pool after each test is the
// only cleanup here.
class DrawNodeTest : public ::testing::Test {
protected:
    void TearDown() override { AutoreleasePool::shared().drain(); }

    // Draws `node` on black and says which of the sample points came out red.
    std::vector<bool> redAt(DrawNode* node, const std::vector<Vec2>& points) {
        SoftwareRenderer r(100, 100);
        r.beginFrame(Color4B(0, 0, 0, 255));
        node->visit(r, AffineTransform::identity());
        std::vector<bool> out;
        for (const Vec2& p : points) {
            Color4B c = r.pixel(int(p.x), int(p.y));
            // Green must be exactly 0, so a green border, or red blended with it, counts as not
            // red, just as the black background does.
            out.push_back(c.r > 128 && c.g == 0);
        }
        return out;
    }
};

const Color4F kRed(1, 0, 0, 1);

} // namespace

TEST_F(DrawNodeTest, ShapesCoverWhatTheySayAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(DrawNode*)> draw;
        std::vector<Vec2> inside, outside;
    } cases[] = {
        {"dot",
         [](DrawNode* d) {
             d->drawDot({50, 50}, 10, kRed);
         },
         {{50, 50}, {58, 50}, {50, 41}},
         {{61, 50}, {57, 57}, {50, 62}}},
        {"segment with round ends",
         [](DrawNode* d) {
             // The 3 is a radius: x = 18 lies 2 past the end and is covered, x = 15 lies 5 past it
             // and is not.
             d->drawSegment({20, 10}, {80, 10}, 3, kRed);
         },
         {{50, 10}, {50, 12}, {18, 10}, {81, 10}},
         {{50, 14}, {15, 10}, {85, 10}}},
        {"line with square ends",
         [](DrawNode* d) {
             // Here 6 is the full width, 3 to each side, and the ends stop at the end points, so x
             // = 18 stays black.
             d->drawLine({20, 10}, {80, 10}, 6, kRed);
         },
         {{50, 10}, {21, 12}, {79, 8}},
         {{50, 14}, {18, 10}, {81, 10}}},
        {"diagonal line",
         [](DrawNode* d) {
             d->drawLine({10, 10}, {90, 90}, 4, kRed);
         },
         {{50, 50}, {20, 20}},
         {{50, 55}, {55, 50}}},
        {"rectangle outline",
         [](DrawNode* d) {
             // Width 4 reaches 2 to each side of the edge. (18, 18) is about 2.8 from the corner,
             // so a rounded corner would miss it and only a mitred one covers it.
             d->drawRect({20, 20}, {80, 60}, 4, kRed);
         },
         {{20, 40}, {79, 40}, {50, 20}, {50, 60}, {18, 18}, {81, 61}},
         {{50, 40}, {25, 25}, {16, 16}, {83, 63}}},
        {"filled triangle with border",
         [](DrawNode* d) {
             const Vec2 tri[3] = {{10, 10}, {90, 10}, {50, 80}};
             d->drawPolygon(tri, 3, Color4F(1, 0, 0, 1), 2, Color4F(0, 1, 0, 1));
         },
         {{50, 40}, {30, 20}},
         {{50, 10}, {10, 50}, {90, 50}}},
    };
    for (const Case& c : cases) {
        DrawNode* node = DrawNode::create();
        c.draw(node);
        std::vector<Vec2> all = c.inside;
        all.insert(all.end(), c.outside.begin(), c.outside.end());
        // Inside points come first in the list, so an index below their count means red is
        // expected.
        std::vector<bool> red = redAt(node, all);
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(red[i], i < c.inside.size()) << c.what << " at (" << all[i].x << ", " << all[i].y << ")";
    }
}

TEST_F(DrawNodeTest, FollowsItsTransformAndOpacityUntilCleared) {
    DrawNode* node = DrawNode::create();
    node->drawDot({0, 0}, 5, Color4F(1, 1, 1, 1));
    node->setPosition(30, 40);
    node->setOpacity(128);
    SoftwareRenderer r(100, 100);
    r.beginFrame(Color4B(0, 0, 0, 255));
    node->visit(r, AffineTransform::identity());
    ASSERT_EQ(r.calls().size(), 1u);
    EXPECT_EQ(r.calls()[0].texture, nullptr);
    // White at opacity 128 over black gives about 128; the tolerance allows for rounding.
    EXPECT_NEAR(r.pixel(30, 40).r, 128, 2);
    EXPECT_EQ(r.pixel(5, 5).r, 0);

    node->clear();
    EXPECT_TRUE(node->getVertices().empty());
    // The earlier draw's call would otherwise still be listed and hide whether the cleared node
    // draws nothing.
    r.clearCalls();
    node->visit(r, AffineTransform::identity());
    EXPECT_TRUE(r.calls().empty());
}
