// Progress timers: the shown part of the image at each percentage, and the actions that drive them.
#include <gtest/gtest.h>

#include <cmath>

#include "action/ProgressActions.h"
#include "base/Ref.h"
#include "engine/SoftwareRenderer.h"
#include "render/Texture.h"
#include "scene/ProgressTimer.h"

using namespace eng;

namespace {

// These tests set a percentage on a timer over a 100 x 50 white texture and measure the triangles
// it produces, so they hold for any way of cutting the shape into triangles. The total area shows
// how much of the image appears, and the bounding box shows where. One test also draws through the
// software renderer, and the last drives the percentage with actions, which need startWithTarget
// before the first step. Objects from the create functions are never released by hand; TearDown
// drains the autorelease pool after each test.
class ProgressTimerTest : public ::testing::Test {
protected:
    void SetUp() override { texture_ = Texture::createFromPixels(100, 50, std::vector<uint8_t>(100 * 50 * 4, 255)); }
    void TearDown() override { AutoreleasePool::shared().drain(); }

    // Sums half the absolute cross product of each vertex triple, so winding does not matter.
    // Overlapping triangles count twice and push the total above the expected area.
    double area(const ProgressTimer* t) const {
        const auto& v = t->getVertices();
        double total = 0;
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
            Vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
            total += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
        }
        return total;
    }
    // Needs at least one vertex: with none, the starting values survive and give a rectangle of
    // negative size.
    Rect bounds(const ProgressTimer* t) const {
        const auto& v = t->getVertices();
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Vertex& q : v) {
            x0 = std::min(x0, q.position.x), x1 = std::max(x1, q.position.x);
            y0 = std::min(y0, q.position.y), y1 = std::max(y1, q.position.y);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }

    // Held without a retain, so tests must not release it.
    Texture* texture_ = nullptr;
};

} // namespace

TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTwelve) {
    ProgressTimer* t = ProgressTimer::createWithTexture(texture_);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), Size(100, 50));
    EXPECT_EQ(t->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The sweep follows the image's proportions, not true angles: an eighth of a turn reaches the
    // corner (100, 50), and the triangle from the centre (50, 25) through (50, 50) covers 50 * 25
    // / 2 = 625. A true 45 degree ray would stop at (75, 50) and cover only 312.5.
    struct Case {
        float percent;
        double area;
        Rect bounds; // of the shown part, when any
    } cases[] = {
        {0, 0, Rect()},
        {12.5f, 625, Rect(50, 25, 50, 25)},
        {25, 1250, Rect(50, 25, 50, 25)},
        {50, 2500, Rect(50, 0, 50, 50)},
        {75, 3750, Rect(0, 0, 100, 50)},
        {100, 5000, Rect(0, 0, 100, 50)},
        {150, 5000, Rect(0, 0, 100, 50)}, // clamped
    };
    for (const Case& c : cases) {
        t->setPercentage(c.percent);
        EXPECT_NEAR(area(t), c.area, 0.5) << c.percent << "%";
        if (c.area == 0) {
            EXPECT_TRUE(t->getVertices().empty());
            continue;
        }
        Rect b = bounds(t);
        EXPECT_NEAR(b.minX(), c.bounds.minX(), 1e-3) << c.percent;
        EXPECT_NEAR(b.maxX(), c.bounds.maxX(), 1e-3) << c.percent;
        EXPECT_NEAR(b.minY(), c.bounds.minY(), 1e-3) << c.percent;
        EXPECT_NEAR(b.maxY(), c.bounds.maxY(), 1e-3) << c.percent;
    }
    // Relies on 150 being the last case: the getter must report the clamped value too.
    EXPECT_FLOAT_EQ(t->getPercentage(), 100);

    // Reversed, a quarter is the top-left quadrant.
    t->setReverseDirection(true);
    t->setPercentage(25);
    EXPECT_NEAR(area(t), 1250, 0.5);
    // The area equals that of an unreversed quarter, so only the bounds tell the direction.
    EXPECT_NEAR(bounds(t).maxX(), 50, 1e-3);
    EXPECT_NEAR(bounds(t).minY(), 25, 1e-3);
}

TEST_F(ProgressTimerTest, BarGrowsFromItsMidpointAlongTheRateAxes) {
    ProgressTimer* t = ProgressTimer::createWithTexture(texture_);
    t->setType(ProgressTimerType::Bar);
    // An axis with rate 1 shrinks to the percentage around the midpoint, while one with rate 0
    // stays full. With midpoint x = 1, 30% spans 70..100. With both rates 1, 50% gives 50 x 25, a
    // quarter of the area.
    struct Case {
        Vec2 midpoint, rate;
        float percent;
        Rect shown;
    } cases[] = {
        {{0, 0.5f}, {1, 0}, 50, Rect(0, 0, 50, 50)},         // left to right
        {{1, 0.5f}, {1, 0}, 30, Rect(70, 0, 30, 50)},        // right to left
        {{0.5f, 0}, {0, 1}, 30, Rect(0, 0, 100, 15)},        // bottom to top
        {{0.5f, 0.5f}, {1, 1}, 50, Rect(25, 12.5f, 50, 25)}, // from the centre out
        {{0, 0.5f}, {1, 0}, 100, Rect(0, 0, 100, 50)},
    };
    for (const Case& c : cases) {
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        t->setPercentage(c.percent);
        Rect b = bounds(t);
        EXPECT_NEAR(b.minX(), c.shown.minX(), 1e-3);
        EXPECT_NEAR(b.maxX(), c.shown.maxX(), 1e-3);
        EXPECT_NEAR(b.minY(), c.shown.minY(), 1e-3);
        EXPECT_NEAR(b.maxY(), c.shown.maxY(), 1e-3);
        EXPECT_NEAR(area(t), c.shown.size.width * c.shown.size.height, 0.5);
    }
    t->setPercentage(0);
    EXPECT_TRUE(t->getVertices().empty());
}

TEST_F(ProgressTimerTest, TextureCoordinatesComeFromTheSourceRectangle) {
    // Left half red, right half blue, in a 64 x 64 image; the timer shows the rectangle
    // (16, 8, 32, 40), which straddles the colour boundary at x = 32.
    std::vector<uint8_t> px(64 * 64 * 4, 255);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &px[size_t(y * 64 + x) * 4];
            p[0] = x < 32 ? 255 : 0, p[1] = 0, p[2] = x < 32 ? 0 : 255;
        }
    Texture* tex = Texture::createFromPixels(64, 64, std::move(px));
    ProgressTimer* t = ProgressTimer::createWithTexture(tex, Rect(16, 8, 32, 40));
    t->setType(ProgressTimerType::Bar);
    t->setMidpoint({0, 0});
    t->setBarChangeRate({1, 0});
    t->setPercentage(100);
    // Each minimum starts at 1 and each maximum at 0, the opposite ends of the texture range, so
    // the vertices can only pull them inwards.
    float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
    for (const Vertex& v : t->getVertices()) {
        u0 = std::min(u0, v.uv.x), u1 = std::max(u1, v.uv.x);
        v0 = std::min(v0, v.uv.y), v1 = std::max(v1, v.uv.y);
        // The top of the image (y = 40) is the top row of the rectangle.
        if (v.position.y == 40) {
            EXPECT_FLOAT_EQ(v.uv.y, 8.0f / 64);
        }
    }
    EXPECT_FLOAT_EQ(u0, 16.0f / 64);
    EXPECT_FLOAT_EQ(u1, 48.0f / 64);
    EXPECT_FLOAT_EQ(v0, 8.0f / 64);
    EXPECT_FLOAT_EQ(v1, 48.0f / 64);

    // Replaces the centre anchor, so the 32 x 40 rectangle lies wholly on the canvas from its left
    // edge.
    t->setAnchorPoint({0, 0});
    t->setPercentage(75); // x 0..24: 16 red columns then 8 blue
    SoftwareRenderer r(40, 50);
    r.beginFrame(Color4B(0, 0, 0, 255));
    t->visit(r, AffineTransform::identity());
    // Column 5 shows texel 16 + 5 = 21, red; column 20 shows texel 36, blue. Column 26 is inside
    // the full width of 32 but past the shown 24, so the clear colour remains.
    EXPECT_EQ(r.pixel(5, 20), Color4B(255, 0, 0, 255));
    EXPECT_EQ(r.pixel(20, 20), Color4B(0, 0, 255, 255));
    EXPECT_EQ(r.pixel(26, 20), Color4B(0, 0, 0, 255));
}

TEST_F(ProgressTimerTest, ActionsRunThePercentage) {
    ProgressTimer* t = ProgressTimer::createWithTexture(texture_);
    t->setPercentage(20);
    ProgressTo* to = ProgressTo::create(1, 100);
    to->startWithTarget(t);
    // Starts from the timer's own 20: halfway is 20 + 80 * 0.5 = 60.
    to->step(0.5f);
    EXPECT_FLOAT_EQ(t->getPercentage(), 60);
    to->step(0.5f);
    EXPECT_FLOAT_EQ(t->getPercentage(), 100);
    EXPECT_TRUE(to->isDone());

    // Filling a full timer again starts from empty.
    ProgressTo* again = to->clone();
    again->startWithTarget(t);
    again->step(0.25f);
    EXPECT_FLOAT_EQ(t->getPercentage(), 25);

    ProgressFromTo* down = ProgressFromTo::create(2, 100, 0);
    down->startWithTarget(t);
    // A quarter of the two seconds gives 100 - 25 = 75, counted from the action's own start value,
    // not the timer's current 25.
    down->step(0.5f);
    EXPECT_FLOAT_EQ(t->getPercentage(), 75);
    ProgressFromTo* up = down->reverse();
    up->startWithTarget(t);
    up->step(2);
    EXPECT_FLOAT_EQ(t->getPercentage(), 100);
}
