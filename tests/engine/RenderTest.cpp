// Headless drawing: screen fitting, sprites (anchor, rotation, mirror, tint, opacity, trimmed and
// rotated frames), blending, clipping, render textures and texture uploads.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <stdlib.h>
#include <string>
#include <vector>

#include "assets/SpriteFrame.h"
#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "render/SdlRenderer.h"
#include "render/Texture.h"
#include "scene/ClippingNode.h"
#include "scene/LayerColor.h"
#include "scene/LayerGradient.h"
#include "scene/Node.h"
#include "scene/RenderTexture.h"
#include "scene/Sprite.h"
#include "scene/SpriteBatchNode.h"
#include "widgets/Scale9Sprite.h"

using namespace eng;

namespace {

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255),
    kBlack(0, 0, 0, 255), kYellow(255, 255, 0, 255);

// to_string takes the channels as integers, so they print as numbers and not as characters.
std::string colorText(const Color4B& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// The tolerance applies to each channel separately and absorbs rounding in the blending, such as
// 127 where 128 is expected.
bool near(const Color4B& a, const Color4B& b, int tol = 2) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tol && d(a.g, b.g) <= tol && d(a.b, b.b) <= tol && d(a.a, b.a) <= tol;
}

struct Image {
    int w = 0, h = 0;
    std::string rgba;
    // Rows run from the top and hold four bytes a pixel: in a 100 pixel wide image (3, 2) starts
    // at byte (2 x 100 + 3) x 4 = 812. Nothing checks the range, so a caller must stay inside the
    // image.
    Color4B at(int x, int y) const {
        size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return Color4B(uint8_t(rgba[i]), uint8_t(rgba[i + 1]), uint8_t(rgba[i + 2]), uint8_t(rgba[i + 3]));
    }
};

// A pixel (origin top left) and the colour expected there.
struct Sample {
    int x, y;
    Color4B color;
};

std::string sheetPath() { return std::string(PINDOL_TEST_DATA) + "/render/sheet.plist"; }

// Canvas and output are both 100 x 50, so one point is one pixel until a test changes the output
// size. Scene y grows upwards and image rows downwards: a point at y lies about row 50 - y.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = SdlRenderer::createHeadless(100, 50, Size(100, 50));
        ASSERT_TRUE(renderer);
        ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile(sheetPath()));
        root = Node::create();
        // root needs a reference of its own because some tests drain the autorelease pool while
        // they still use it.
        root->retain();
    }
    void TearDown() override {
        // The order matters. The current renderer is cleared first, so that nothing reaches for
        // one that is going away. The nodes then let go of their textures, the caches follow, and
        // the renderer is destroyed last.
        Renderer::setCurrent(nullptr);
        safeRelease(root);
        AutoreleasePool::shared().drain();
        SpriteFrameCache::shared().removeAll();
        TextureCache::shared().removeAll();
        renderer.reset();
    }

    // Draws the root's tree and reads the result back. The pixels are read after endFrame(), when
    // everything drawn in the frame is complete.
    Image frame(const Color4B& clear = kBlack) {
        renderer->beginFrame(clear);
        root->visit(*renderer, AffineTransform::identity());
        renderer->endFrame();
        Image img;
        EXPECT_TRUE(renderer->readFrame(img.w, img.h, img.rgba));
        return img;
    }

    void expectSamples(const Image& img, const std::vector<Sample>& samples, const std::string& what) {
        // The checks are not fatal, so one run lists each wrong pixel of a case.
        for (const Sample& s : samples) {
            Color4B got = img.at(s.x, s.y);
            EXPECT_TRUE(near(got, s.color)) << what << ": pixel (" << s.x << "," << s.y << ") is " << colorText(got)
                                            << ", expected " << colorText(s.color);
        }
    }

    Sprite* addSprite(const std::string& frameName) {
        // The sprite is not retained here; the root holds it once it has been added.
        Sprite* s = Sprite::createWithSpriteFrameName(frameName);
        root->addChild(s);
        return s;
    }

    std::unique_ptr<SdlRenderer> renderer;
    Node* root = nullptr;
};

// The scale is the smaller of the two ratios, so the whole canvas fits. For 300 x 100 that is
// min(3, 2) = 2. For 100 x 150 it is min(1, 3) = 1, which leaves (150 - 50) / 2 = 50 pixels above
// and below.
TEST_F(RenderTest, ShowAllFittingLetterboxesAndFlipsY) {
    // A 100x50 canvas in a 300x100 frame: scale 2, centred with 50 pixel bars left and right.
    renderer->setOutputSize(300, 100);
    EXPECT_FLOAT_EQ(renderer->getScale(), 2.0f);
    Rect vp = renderer->getViewportPixels();
    EXPECT_FLOAT_EQ(vp.minX(), 50);
    EXPECT_FLOAT_EQ(vp.size.width, 200);
    // A tall frame: bars above and below.
    renderer->setOutputSize(100, 150);
    EXPECT_FLOAT_EQ(renderer->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(renderer->getViewportPixels().minY(), 50);

    renderer->setOutputSize(300, 100);
    Sprite* s = addSprite("red.png"); // 4x4 points, anchored at its bottom-left corner
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(0, 0);
    Image img = frame(Color4B(0, 0, 40, 255));
    EXPECT_EQ(img.w, 300);
    EXPECT_EQ(img.h, 100);
    // At scale 2 the sprite covers columns 50..57 and rows 92..99, so (57, 93) is still red and
    // (59, 90) is just past it. The bars stay black although the clear colour is a dark blue.
    expectSamples(img,
                  {{25, 50, kBlack},           // letterbox bar
                   {275, 50, kBlack},          // letterbox bar
                   {150, 50, {0, 0, 40, 255}}, // canvas cleared to the clear colour
                   {51, 98, kRed},             // design (0..4, 0..4) is the bottom-left 8x8 pixels
                   {57, 93, kRed},
                   {59, 90, {0, 0, 40, 255}}},
                  "fitting");
}

TEST_F(RenderTest, SpriteGeometryAndColour) {
    // quad.png is red top-left, green top-right, blue bottom-left, white bottom-right. Scaled
    // by 10 it covers 40x40 points; each case says where each quadrant must appear.
    struct Case {
        const char* name;
        const char* frame;
        std::function<void(Sprite*)> setup;
        Color4B tl, tr, bl, br; // seen at the canvas quadrants around (50, 25)
    };
    const Color4B half(128, 128, 128, 255);
    std::vector<Case> cases = {
        {"plain", "quad.png", [](Sprite*) {}, kRed, kGreen, kBlue, kWhite},
        {"rotated frame in the sheet", "rot.png", [](Sprite*) {}, kRed, kGreen, kBlue, kWhite},
        {"rotation 90 clockwise", "quad.png", [](Sprite* s) { s->setRotation(90); }, kBlue, kRed, kWhite, kGreen},
        {"mirrored by rotationY 180", "quad.png", [](Sprite* s) { s->setRotationY(180); }, kGreen, kRed, kWhite, kBlue},
        {"flipX", "quad.png", [](Sprite* s) { s->setFlipX(true); }, kGreen, kRed, kWhite, kBlue},
        {"flipY", "quad.png", [](Sprite* s) { s->setFlipY(true); }, kBlue, kWhite, kRed, kGreen},
        {"rotated frame flipped in x", "rot.png", [](Sprite* s) { s->setFlipX(true); }, kGreen, kRed, kWhite, kBlue},
        // Drawn in software as two separate triangles; their shared edge (the diagonal through
        // the top-left and bottom-right samples) must not be blended twice.
        {"rotated frame flipped in x, half opacity",
         "rot.png",
         [](Sprite* s) {
             s->setFlipX(true);
             s->setOpacity(128);
         },
         {0, 128, 0, 255},
         {128, 0, 0, 255},
         half,
         {0, 0, 128, 255}},
        {"rotated frame turned 90 and flipped in y", "rot.png",
         [](Sprite* s) {
             s->setRotation(90);
             s->setFlipY(true);
         },
         kRed, kBlue, kGreen, kWhite},
        {"tint",
         "quad.png",
         [](Sprite* s) { s->setColor(Color3B(128, 255, 0)); },
         {128, 0, 0, 255},
         {0, 255, 0, 255},
         {0, 0, 0, 255},
         {128, 255, 0, 255}},
        {"opacity",
         "quad.png",
         [](Sprite* s) { s->setOpacity(128); },
         {128, 0, 0, 255},
         {0, 128, 0, 255},
         {0, 0, 128, 255},
         half},
    };
    for (const Case& c : cases) {
        root->removeAllChildren();
        Sprite* s = addSprite(c.frame);
        s->setScale(10);
        s->setPosition(50, 25);
        c.setup(s);
        // The sprite spans design x 30..70, y 5..45, i.e. pixel rows 5..45.
        expectSamples(
            frame(),
            {{40, 15, c.tl}, {60, 15, c.tr}, {40, 35, c.bl}, {60, 35, c.br}, {25, 25, kBlack}, {75, 25, kBlack}},
            c.name);
    }
}

TEST_F(RenderTest, AnchorAndTrimOffsetPlaceTheImage) {
    Sprite* s = addSprite("quad.png");
    s->setAnchorPoint(Vec2(0, 0));
    s->setScale(5);
    s->setPosition(10, 5); // spans x 10..30, y 5..25 -> rows 25..45
    // trim.png: a 2x2 yellow piece inside a 6x6 original, offset (1, -1) from the centre, so it
    // covers local x 3..5, y 1..3; scaled by 5 at (60, 0) that is x 75..85, y 5..15.
    Sprite* t = addSprite("trim.png");
    EXPECT_EQ(t->getContentSize(), Size(6, 6));
    t->setAnchorPoint(Vec2(0, 0));
    t->setScale(5);
    t->setPosition(60, 0);
    expectSamples(frame(),
                  {{12, 27, kRed},
                   {28, 43, kWhite},
                   {8, 35, kBlack},
                   {32, 35, kBlack},
                   {80, 40, kYellow},
                   {72, 40, kBlack},
                   {88, 40, kBlack},
                   {80, 32, kBlack},
                   {80, 47, kBlack}},
                  "anchor and trim");
}

TEST_F(RenderTest, SmallTexturesTurnFreely) {
    // Four-colour textures of awkward sizes, turned 30 degrees: each quadrant's centre keeps
    // its colour.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{2, 2}, {2, 16}, {16, 2}, {4, 4}}) {
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color4B c = y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite);
                uint8_t* p = &px[(size_t(y) * w + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        root->removeAllChildren();
        Sprite* s = Sprite::createWithTexture(Texture::createFromPixels(w, h, px));
        s->setScaleX(40.0f / float(w));
        s->setScaleY(40.0f / float(h));
        s->setRotation(30);
        s->setPosition(50, 25);
        root->addChild(s);
        Image img = frame();
        struct Q {
            float lx, ly;
            Color4B c;
        };
        for (Q q : {Q{0.25f, 0.75f, kRed}, Q{0.75f, 0.75f, kGreen}, Q{0.25f, 0.25f, kBlue}, Q{0.75f, 0.25f, kWhite}}) {
            Vec2 world = s->convertToWorldSpace(Vec2(q.lx * float(w), q.ly * float(h)));
            int x = int(world.x), y = int(50 - world.y);
            EXPECT_TRUE(near(img.at(x, y), q.c)) << w << "x" << h << " at (" << x << "," << y
                                                 << "): " << colorText(img.at(x, y)) << " expected " << colorText(q.c);
        }
    }
}

// A picture with hard and soft edges: colours that change every texel, a half-transparent
// border and a clear column, so any texel sampled differently shows.
std::vector<uint8_t> turnPattern(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 11);
            p[2] = uint8_t((x * y * 5) % 256);
            p[3] = x == w / 2 ? 0 : (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) ? 100 : 255;
        }
    return px;
}

TEST_F(RenderTest, TurnedSpritesDrawnAgainComeFromACopyWithTheSamePixels) {
    struct Case {
        const char* what;
        int outW, outH; // design 100x50
        float angle, x, y;
        bool flipped;
        Color3B color;
        uint8_t opacity;
        BlendMode blend;
        bool clipped;
    };
    const Color3B white(255, 255, 255);
    const Case cases[] = {
        {"plain", 100, 50, 23, 50.3f, 25.6f, false, white, 255, BlendMode::Normal, false},
        {"steep, mirrored", 100, 50, -71.5f, 41.8f, 22.1f, true, white, 255, BlendMode::Normal, false},
        {"tinted, half opacity", 100, 50, 140, 55, 27.2f, false, Color3B(200, 90, 30), 128, BlendMode::Normal, false},
        {"additive", 100, 50, 33, 50, 25, false, Color3B(120, 255, 60), 200, BlendMode::Additive, false},
        {"scaled output", 300, 150, 17, 48.4f, 24.9f, false, white, 255, BlendMode::Normal, false},
        {"odd scale, mirrored", 170, 85, 212, 52.7f, 23.3f, true, white, 230, BlendMode::Normal, false},
        {"through a clip", 100, 50, 48, 50, 25, false, white, 255, BlendMode::Normal, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->setOutputSize(c.outW, c.outH);
        Sprite* s = Sprite::createWithTexture(Texture::createFromPixels(30, 20, turnPattern(30, 20)));
        s->setRotation(c.angle);
        s->setPosition(c.x, c.y);
        s->setFlipX(c.flipped);
        s->setColor(c.color);
        s->setOpacity(c.opacity);
        s->setBlendMode(c.blend);
        root->addChild(s);
        auto draw = [&] {
            renderer->beginFrame(Color4B(30, 60, 90, 255));
            if (c.clipped) renderer->pushClip(Rect(20, 10, 30, 40), false);
            root->visit(*renderer, AffineTransform::identity());
            if (c.clipped) renderer->popClip();
            renderer->endFrame();
            Image img;
            EXPECT_TRUE(renderer->readFrame(img.w, img.h, img.rgba));
            return img;
        };
        // The first draw fills the scratch copy, the second a copy of its own, the third only
        // copies it: the same pixels each time.
        const Image first = draw();
        EXPECT_EQ(renderer->turnedCopyCount(), 0u);
        const Image filled = draw();
        EXPECT_EQ(renderer->turnedCopyCount(), 1u);
        const Image copied = draw();
        EXPECT_EQ(renderer->turnedCopyCount(), 1u);
        EXPECT_TRUE(first.rgba == filled.rgba && first.rgba == copied.rgba);
        size_t shown = 0;
        for (size_t i = 0; i < first.rgba.size(); i += 4) shown += first.rgba.compare(i, 4, "\x1e\x3c\x5a\xff") != 0;
        EXPECT_GT(shown, 200u) << "the sprite is on the screen";
        if (c.outW == 100) {
            // Against the triangle filler itself (a render target of the canvas's size keeps it, 1:1):
            // a pixel's colour is rounded by at most 1 otherwise where the sprite is half transparent.
            Texture* target = Texture::createFromPixels(100, 50, std::vector<uint8_t>(100 * 50 * 4, 0));
            target->retain();
            renderer->beginTarget(target, Color4B(30, 60, 90, 255));
            if (c.clipped) renderer->pushClip(Rect(20, 10, 30, 40), false);
            root->visit(*renderer, AffineTransform::identity());
            if (c.clipped) renderer->popClip();
            renderer->endTarget();
            const std::vector<uint8_t>& triangles = target->pixels();
            ASSERT_EQ(triangles.size(), first.rgba.size());
            int largest = 0;
            size_t differing = 0;
            for (size_t i = 0; i < triangles.size(); ++i)
                if (i % 4 != 3) {
                    const int d = std::abs(int(triangles[i]) - int(uint8_t(first.rgba[i])));
                    largest = std::max(largest, d);
                    differing += d != 0;
                }
            EXPECT_LE(largest, 1);
            EXPECT_LT(differing, shown / 4);
            target->release();
        }
        // The copies go with their texture.
        root->removeAllChildren();
        AutoreleasePool::shared().drain();
        EXPECT_EQ(renderer->turnedCopyCount(), 0u);
    }
}

TEST_F(RenderTest, TurnedCopiesStayWithinTheirBudgetAndGoWhenUnused) {
    // Three hundred sprites, each at its own angle, drawn steadily: far more copies than the
    // budget holds. The budget is kept, and what does not fit is still drawn (as triangles).
    renderer->setOutputSize(400, 200);
    Texture* tex = Texture::createFromPixels(30, 20, turnPattern(30, 20));
    std::vector<Sprite*> sprites;
    for (int k = 0; k < 300; ++k) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setScale(3);
        s->setRotation(1.0f + float(k) * 1.1f);
        s->setPosition(50, 25);
        s->setVisible(false);
        root->addChild(s);
        sprites.push_back(s);
    }
    const Image none = frame();
    for (Sprite* s : sprites) s->setVisible(true);
    for (int f = 0; f < 4; ++f) {
        frame();
        EXPECT_LE(renderer->turnedCopyBytes(), renderer->turnedCopyBudget());
    }
    EXPECT_GT(renderer->turnedCopyCount(), 0u);
    const Image all = frame();
    size_t differing = 0;
    for (size_t i = 0; i < all.rgba.size(); ++i) differing += all.rgba[i] != none.rgba[i];
    EXPECT_GT(differing, 1000u);
    // Nothing turned drawn for a few seconds: the copies are given back.
    for (Sprite* s : sprites) s->setVisible(false);
    for (int f = 0; f < 200; ++f) frame();
    EXPECT_EQ(renderer->turnedCopyCount(), 0u);
    EXPECT_EQ(renderer->turnedCopyBytes(), 0u);
}

// The 4 point red sprite scaled by 10 covers x 30..70 and the 1 point blue one scaled by 20 covers
// x 50..70. At x = 45 there is red alone, at 60 the sum of both, and at 75 nothing.
TEST_F(RenderTest, AdditiveBlendAddsLight) {
    Sprite* red = addSprite("red.png");
    red->setScale(10);
    red->setPosition(50, 25);
    Texture* blueTex = Texture::createFromPixels(1, 1, {0, 0, 255, 255});
    Sprite* blue = Sprite::createWithTexture(blueTex);
    blue->setScale(20);
    blue->setPosition(60, 25); // x 50..70 overlaps the red square on x 50..70
    blue->setBlendMode(BlendMode::Additive);
    root->addChild(blue);
    expectSamples(frame(), {{45, 25, kRed}, {60, 25, {255, 0, 255, 255}}, {75, 25, kBlack}}, "additive");
    // Opacity scales only the light being added: blue brings 255 x 128 / 255 = 128, while the red
    // beneath keeps its full 255.
    blue->setOpacity(128);
    expectSamples(frame(), {{60, 25, {255, 0, 128, 255}}}, "additive at half opacity");
}

TEST_F(RenderTest, FlatColourTrianglesBlend) {
    // Untextured quads (colour layers, lines): a half-transparent white square turned 30
    // degrees, then red added over blue.
    auto square = [&](Vec2 c, float half, float degrees, Color4B color, BlendMode blend) {
        float a = degToRad(degrees), cs = std::cos(a), sn = std::sin(a);
        Vec2 corners[4];
        const Vec2 local[4] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
        for (int i = 0; i < 4; ++i)
            corners[i] = Vec2(c.x + local[i].x * cs + local[i].y * sn, c.y - local[i].x * sn + local[i].y * cs);
        renderer->drawQuad(nullptr, corners, Rect(0, 0, 1, 1), color, blend);
    };
    renderer->beginFrame(kBlack);
    square(Vec2(25, 25), 15, 30, Color4B(255, 255, 255, 128), BlendMode::Normal);
    square(Vec2(75, 25), 10, 0, kBlue, BlendMode::Normal);
    square(Vec2(75, 25), 10, 0, Color4B(255, 0, 0, 255), BlendMode::Additive);
    renderer->endFrame();
    Image img;
    ASSERT_TRUE(renderer->readFrame(img.w, img.h, img.rgba));
    expectSamples(
        img,
        {{25, 25, {128, 128, 128, 255}}, {20, 15, {128, 128, 128, 255}}, {3, 3, kBlack}, {75, 25, {255, 0, 255, 255}}},
        "flat colour");
}

TEST_F(RenderTest, OpaqueLayersFillAndHideWhatIsUnderThem) {
    // Children are drawn in the order they were added, so this sprite is covered by the layer and
    // the later one lies on top of it.
    Sprite* under = addSprite("red.png");
    under->setScale(3);
    under->setPosition(10, 10);
    LayerColor* layer = LayerColor::create(Color4B(0, 255, 0, 255), 100, 50);
    root->addChild(layer);
    Sprite* over = addSprite("red.png");
    over->setPosition(80, 40);

    Image img = frame();
    EXPECT_EQ(renderer->hiddenDrawCount(), 1u) << "the sprite under the opaque layer is not drawn";
    expectSamples(img, {{10, 40, kGreen}, {50, 25, kGreen}, {80, 10, kRed}}, "opaque layer");

    // Half transparent, or short of the whole canvas: what is under it shows and is drawn.
    layer->setOpacity(128);
    // The sprite has to be drawn again now, since it shows through: its red is left with 255 x 127
    // / 255 = 127 and the layer adds 128 of green. Skipping it would give (0, 128, 0).
    img = frame();
    EXPECT_EQ(renderer->hiddenDrawCount(), 0u);
    expectSamples(img, {{10, 40, {127, 128, 0, 255}}, {50, 25, {0, 128, 0, 255}}, {80, 10, kRed}}, "translucent");
    layer->setOpacity(255);
    // One column short is enough to stop the hiding, even though the layer still covers the sprite
    // itself entirely: the rule looks at the whole canvas. Column 99 stays black.
    layer->setContentSize(Size(99, 50));
    img = frame();
    EXPECT_EQ(renderer->hiddenDrawCount(), 0u);
    expectSamples(img, {{10, 40, kGreen}, {99, 25, kBlack}}, "short layer");
}

TEST_F(RenderTest, GradientsShadeEachPixelByItsCentre) {
    // Red at the top to blue at the bottom over the 50 rows; the far rows are half a row in.
    LayerGradient* g = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    g->setContentSize(Size(100, 50));
    root->addChild(g);
    auto mix = [](float t) {
        return Color4B(uint8_t(std::lround(255 * (1 - t))), 0, uint8_t(std::lround(255 * t)), 255);
    };
    Image img = frame();
    expectSamples(img, {{0, 0, mix(0.5f / 50)}, {70, 25, mix(25.5f / 50)}, {99, 49, mix(49.5f / 50)}}, "down");

    // Left to right, and then half faded over white.
    g->setVector(Vec2(1, 0));
    img = frame();
    expectSamples(img, {{0, 10, mix(0.5f / 100)}, {50, 40, mix(50.5f / 100)}, {99, 0, mix(99.5f / 100)}}, "across");
    g->setOpacity(128);
    img = frame(kWhite);
    expectSamples(img, {{0, 10, {255, 127, 128, 255}}, {99, 0, {128, 127, 255, 255}}}, "faded");

    // A diagonal goes through the triangles: the corners reach the ends, the centre is between.
    g->setOpacity(255);
    g->setVector(Vec2(1, -1));
    img = frame();
    expectSamples(img, {{0, 0, {253, 0, 2, 255}}, {99, 49, {2, 0, 253, 255}}}, "diagonal");
    EXPECT_NEAR(img.at(50, 25).r, 128, 8);
}

TEST_F(RenderTest, NineSlicesHaveNoSeamsAtAnyScale) {
    // A plain white 9-slice at points that fall between pixels: at every scale each pixel inside
    // it is white, none shows the black behind through a gap between two pieces.
    Texture* white = Texture::createFromPixels(12, 12, std::vector<uint8_t>(12 * 12 * 4, 255));
    // The inner rectangle cuts the 12 x 12 image into three columns and three rows of 4 pixels
    // each, which makes nine pieces with edges that meet.
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(white, Rect(0, 0, 12, 12)),
                                                          Rect(4, 4, 4, 4));
    // Size and position are both fractional, so the inner edges seldom fall on a pixel boundary.
    s->setPreferredSize(Size(41.3f, 23.7f));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(30.35f, 20.6f);
    root->addChild(s);
    for (auto [w, h] : {std::pair{169, 85}, {137, 103}, {64, 114}, {192, 108}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // The scale is again the smaller ratio: 1.69, 1.37, 0.64 and 1.92 for the four sizes, none
        // of them whole.
        renderer->setOutputSize(w, h);
        const float k = renderer->getScale();
        const Rect vp = renderer->getViewportPixels();
        Image img = frame();
        // Only pixels wholly inside are checked, as those on the outer edge may be partly covered.
        // At scale 1.69, with the viewport starting at 0, the left edge is at 51.29 and the right
        // one at 121.09, so columns 52 to 120 count.
        const int x0 = int(std::ceil(vp.minX() + 30.35f * k)), x1 = int(vp.minX() + (30.35f + 41.3f) * k) - 1;
        // The vertical range is measured from the top of the canvas: the sprite's upper edge is 50
        // - 20.6 - 23.7 = 5.7 points down and its lower edge 29.4.
        const int y0 = int(std::ceil(vp.minY() + (50 - 20.6f - 23.7f) * k)), y1 = int(vp.minY() + (50 - 20.6f) * k) - 1;
        int dark = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) dark += img.at(x, y).r < 250;
        EXPECT_EQ(dark, 0);
        // Two columns to the left, because the column next to x0 may be cut by the sprite's edge
        // while this one lies entirely outside it.
        EXPECT_EQ(img.at(x0 - 2, y0).r, 0) << "and nothing spills out of it";
    }
}

TEST_F(RenderTest, ClippingNormalAndInverted) {
    // A half-transparent white sprite covering the whole canvas, clipped to x 40..60, y 15..35.
    // Inverted, each pixel outside must be blended exactly once (corners included).
    for (bool inverted : {false, true}) {
        root->removeAllChildren();
        Node* stencil = Node::create();
        stencil->setContentSize(Size(20, 20));
        stencil->setPosition(40, 15);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setInverted(inverted);
        clip->setAlphaThreshold(0.05f);
        Sprite* s = Sprite::createWithSpriteFrameName("quad.png");
        s->setTextureRect(Rect(6, 2, 2, 2)); // the white quadrant
        s->setScale(60);
        s->setPosition(50, 25);
        s->setOpacity(128);
        clip->addChild(s);
        root->addChild(clip);
        const Color4B grey(128, 128, 128, 255);
        Color4B in = inverted ? kBlack : grey, out = inverted ? grey : kBlack;
        expectSamples(frame(),
                      {{50, 25, in},
                       {41, 16, in},
                       {58, 33, in},
                       {38, 25, out},
                       {62, 25, out},
                       {50, 12, out},
                       {50, 37, out},
                       {5, 5, out},
                       {95, 45, out},
                       {5, 45, out},
                       {95, 5, out}},
                      inverted ? "inverted clip" : "clip");
    }
}

// What is drawn must pass both clips: inside x 20..80, y 10..40 of the outer one and outside x
// 40..60 of the inverted inner one.
TEST_F(RenderTest, NestedClipsIntersectAndNoStencilFollowsInversion) {
    Node* outerStencil = Node::create();
    outerStencil->setContentSize(Size(60, 30));
    outerStencil->setPosition(20, 10); // x 20..80, y 10..40
    ClippingNode* outer = ClippingNode::create(outerStencil);
    ClippingNode* inner = ClippingNode::create();
    // A clip can also be given as a rectangle, without a stencil node.
    inner->setClipRect(Rect(40, 0, 20, 50)); // x 40..60, cut out
    inner->setInverted(true);
    Sprite* s = Sprite::createWithSpriteFrameName("red.png");
    s->setScale(30);
    s->setPosition(50, 25);
    inner->addChild(s);
    outer->addChild(inner);
    root->addChild(outer);
    // The two red points lie left and right of the hole. The black ones are in the hole, left of
    // the outer clip and above it.
    expectSamples(frame(), {{30, 25, kRed}, {70, 25, kRed}, {50, 25, kBlack}, {10, 25, kBlack}, {30, 5, kBlack}},
                  "nested");

    // No stencil and no rectangle: nothing drawn, or everything when inverted.
    root->removeAllChildren();
    ClippingNode* bare = ClippingNode::create();
    Sprite* t = Sprite::createWithSpriteFrameName("red.png");
    t->setScale(30);
    t->setPosition(50, 25);
    bare->addChild(t);
    root->addChild(bare);
    expectSamples(frame(), {{50, 25, kBlack}}, "no stencil");
    bare->setInverted(true);
    expectSamples(frame(), {{50, 25, kRed}}, "no stencil, inverted");
}

TEST_F(RenderTest, RenderTextureSavesUprightAndItsSpriteIsUpsideDown) {
    const std::string png = ::testing::TempDir() + "/render_texture_test.png";
    for (bool withCurrent : {false, true}) {
        Renderer::setCurrent(withCurrent ? renderer.get() : nullptr);
        RenderTexture* rt = RenderTexture::create(40, 40);
        ASSERT_TRUE(rt);
        Node* content = Node::create();
        Sprite* q = Sprite::createWithSpriteFrameName("quad.png");
        q->setScale(10);
        q->setPosition(20, 20);
        content->addChild(q);
        rt->beginWithClear(0, 0, 0, 0);
        rt->end();
        rt->renderNode(content);
        // What it held went into the target from its own pixels: no upload was left behind.
        EXPECT_EQ(rt->getTexture()->backendHandle, nullptr);

        ASSERT_TRUE(rt->saveToFile(png));
        Texture* saved = Texture::createFromFile(png);
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->getPixelWidth(), 40);
        auto texel = [&](int x, int y) {
            const auto& p = saved->pixels();
            size_t i = (size_t(y) * 40 + size_t(x)) * 4;
            return Color4B(p[i], p[i + 1], p[i + 2], p[i + 3]);
        };
        std::string mode = withCurrent ? "with the screen renderer" : "with a private renderer";
        EXPECT_TRUE(near(texel(10, 10), kRed)) << mode << " saved top-left " << colorText(texel(10, 10));
        EXPECT_TRUE(near(texel(30, 10), kGreen)) << mode;
        EXPECT_TRUE(near(texel(10, 30), kBlue)) << mode;
        EXPECT_TRUE(near(texel(30, 30), kWhite)) << mode;
        std::remove(png.c_str());

        // On screen: the sprite shows the capture upside down, the node itself upright.
        root->removeAllChildren();
        Sprite* shot = rt->getSprite();
        shot->setPosition(25, 25);
        root->addChild(shot);
        rt->setPosition(75, 25);
        root->addChild(rt);
        expectSamples(frame(),
                      {{15, 15, kBlue},
                       {35, 15, kWhite},
                       {15, 35, kRed},
                       {35, 35, kGreen},
                       {65, 15, kRed},
                       {85, 15, kGreen},
                       {65, 35, kBlue},
                       {85, 35, kWhite}},
                      mode + ": on screen");
        // Flipping the sprite with scaleY -1 shows it upright.
        shot->setScaleY(-1);
        expectSamples(frame(), {{15, 15, kRed}, {35, 35, kWhite}}, mode + ": flipped back");

        // Drawing again keeps what is there; clear() empties it.
        Sprite* dot = Sprite::createWithSpriteFrameName("red.png");
        dot->setPosition(30, 10); // over the white quadrant's centre
        Node* dotRoot = Node::create();
        dotRoot->addChild(dot);
        rt->renderNode(dotRoot);
        std::string up = rt->uprightPixels();
        auto upAt = [&](int x, int y) {
            size_t i = (size_t(y) * 40 + size_t(x)) * 4;
            return Color4B(uint8_t(up[i]), uint8_t(up[i + 1]), uint8_t(up[i + 2]), uint8_t(up[i + 3]));
        };
        EXPECT_TRUE(near(upAt(30, 30), kRed)) << mode << " " << colorText(upAt(30, 30));
        EXPECT_TRUE(near(upAt(10, 10), kRed)) << mode;
        EXPECT_TRUE(near(upAt(35, 35), kWhite)) << mode;
        rt->clear(0, 0, 0, 0);
        up = rt->uprightPixels();
        EXPECT_TRUE(near(upAt(10, 10), Color4B(0, 0, 0, 0))) << mode;
        root->removeAllChildren();
        AutoreleasePool::shared().drain();
    }
}

TEST_F(RenderTest, RenderTargetInsideAFrameLeavesTheScreenIntact) {
    Renderer::setCurrent(renderer.get());
    Sprite* left = addSprite("red.png");
    left->setScale(5);
    left->setPosition(15, 25); // x 5..25
    RenderTexture* rt = RenderTexture::create(8, 8);
    Node* content = Node::create();
    Sprite* g = Sprite::createWithSpriteFrameName("quad.png");
    g->setTextureRect(Rect(6, 0, 2, 2)); // green
    g->setScale(4);
    g->setPosition(4, 4);
    content->addChild(g);

    renderer->beginFrame(kBlack);
    left->visit(*renderer, AffineTransform::identity());
    renderer->pushClip(Rect(0, 0, 50, 50), false);
    rt->renderNode(content); // switches to the texture and back mid-frame, under a clip
    Sprite* right = Sprite::createWithSpriteFrameName("red.png");
    right->setScale(5);
    right->setPosition(50, 25); // x 40..60, clipped at 50
    right->visit(*renderer, AffineTransform::identity());
    renderer->popClip();
    Sprite* shown = rt->getSprite();
    shown->setScale(2);
    shown->setPosition(80, 25);
    shown->visit(*renderer, AffineTransform::identity());
    renderer->endFrame();
    Image img;
    ASSERT_TRUE(renderer->readFrame(img.w, img.h, img.rgba));
    expectSamples(img, {{15, 25, kRed}, {45, 25, kRed}, {55, 25, kBlack}, {30, 25, kBlack}, {80, 25, kGreen}},
                  "mid-frame target");
}

TEST_F(RenderTest, TexturesReuploadOnChangeAndOutliveRenderers) {
    Texture* tex = Texture::createFromPixels(1, 1, {255, 0, 0, 255});
    // The test needs a reference of its own, since it uses the texture after the sprite is gone
    // and the pool has been drained.
    tex->retain();
    Sprite* s = Sprite::createWithTexture(tex);
    s->setScale(20);
    s->setPosition(50, 25);
    root->addChild(s);
    expectSamples(frame(), {{50, 25, kRed}}, "first upload");
    size_t uploads = renderer->uploadCount();
    // The new pixels are written first and announced afterwards with markDirty(), so the next
    // frame uploads them.
    tex->mutablePixels() = {0, 255, 0, 255};
    tex->markDirty();
    expectSamples(frame(), {{50, 25, kGreen}}, "after a change");
    // The count is of textures held by the renderer, not of upload operations: the changed pixels
    // replace the first upload, so it does not grow.
    EXPECT_EQ(renderer->uploadCount(), uploads);

    // A second renderer uploads its own copy; the first one going away leaves the texture usable.
    auto other = SdlRenderer::createHeadless(100, 50, Size(100, 50));
    other->beginFrame(kBlack);
    root->visit(*other, AffineTransform::identity());
    other->endFrame();
    // The first renderer is destroyed while the texture is still in use, then the second takes its
    // place so that frame() and the teardown work on it.
    renderer.reset();
    renderer = std::move(other);
    expectSamples(frame(), {{50, 25, kGreen}}, "on another renderer");

    // A texture freed before its renderer drops its upload there.
    size_t before = renderer->uploadCount();
    root->removeAllChildren();
    // The sprite and its reference have to be gone first, so that the release below gives up the
    // last one and the texture is really destroyed.
    AutoreleasePool::shared().drain();
    tex->release();
    EXPECT_EQ(renderer->uploadCount(), before - 1);
}

// Copies the renderer makes cheaper (unblended over opaque texels, prepared once at the size
// shown or mirrored) must put up exactly the pixels of SDL's own blended, stretched copy.
TEST_F(RenderTest, OpaqueAndPreparedCopiesGiveTheStretchedBlendedPixels) {
    // A 90x50 sheet with an 80x40 frame at (5, 5): an opaque pattern inside a half-transparent
    // border and one clear column, opaque white around it (which the frame must not pick up).
    std::vector<uint8_t> px(90 * 50 * 4, 255);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            uint8_t* p = &px[size_t((y + 5) * 90 + x + 5) * 4];
            p[0] = uint8_t(x * 3);
            p[1] = uint8_t(y * 6);
            p[2] = uint8_t((x * y) % 256);
            p[3] = x == 40 ? 0 : (x < 3 || y < 2 || x > 76 || y > 37) ? 128 : 255;
        }
    struct Case {
        int outW, outH; // design 100x50
        bool flipped;
    };
    const Case cases[] = {{100, 50, false}, {100, 50, true}, {300, 150, false}, {300, 150, true}, {170, 85, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outW) + (c.flipped ? " flipped" : ""));
        renderer->setOutputSize(c.outW, c.outH);
        Texture* tex = Texture::createFromPixels(90, 50, px);
        tex->retain();
        tex->addOpaqueArea(8, 7, 37, 36); // left of the clear column
        tex->addOpaqueArea(46, 7, 36, 36);
        Sprite* s = Sprite::createWithTexture(tex, Rect(5, 5, 80, 40));
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(10, 5);
        s->setFlipX(c.flipped);
        root->addChild(s);
        const Color4B clear(30, 60, 90, 255);
        const Image drawn = frame(clear);
        root->removeAllChildren();
        AutoreleasePool::shared().drain();

        // The same picture by hand: SDL's stretch, blended.
        frame(clear);
        SDL_Renderer* r = renderer->sdlRenderer();
        SDL_Texture* plain = renderer->sdlTexture(tex);
        ASSERT_TRUE(plain);
        SDL_SetTextureBlendMode(plain, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(plain, 255, 255, 255);
        SDL_SetTextureAlphaMod(plain, 255);
        const float k = renderer->getScale();
        const Rect vp = renderer->getViewportPixels();
        auto edge = [](float v) { return int(std::ceil(v - 0.5f)); };
        const int x0 = edge(vp.minX() + 10 * k), x1 = edge(vp.minX() + 90 * k);
        const int y0 = edge(vp.minY() + (50 - 45) * k), y1 = edge(vp.minY() + (50 - 5) * k);
        const SDL_Rect src{5, 5, 80, 40}, dst{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderCopyEx(r, plain, &src, &dst, 0, nullptr, c.flipped ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        SDL_RenderFlush(r);
        Image expected;
        ASSERT_TRUE(renderer->readFrame(expected.w, expected.h, expected.rgba));
        ASSERT_EQ(drawn.rgba.size(), expected.rgba.size());
        size_t differing = 0;
        for (size_t i = 0; i < drawn.rgba.size(); ++i) differing += drawn.rgba[i] != expected.rgba[i];
        EXPECT_EQ(differing, 0u);

        // The prepared copies go with their texture: a new one in its place shows its own pixels.
        const size_t kept = renderer->scaledCopyCount();
        tex->release();
        EXPECT_EQ(renderer->scaledCopyCount(), 0u) << kept << " were kept";
        std::vector<uint8_t> cyan(80 * 40 * 4, 255);
        for (size_t i = 0; i < 80 * 40; ++i) cyan[i * 4] = 0;
        Sprite* g = Sprite::createWithTexture(Texture::createFromPixels(80, 40, cyan));
        g->setAnchorPoint(Vec2(0, 0));
        g->setPosition(10, 5);
        g->setFlipX(c.flipped);
        root->addChild(g);
        const Image after = frame(clear);
        expectSamples(after, {{(x0 + x1) / 2, (y0 + y1) / 2, Color4B(0, 255, 255, 255)}}, "the new texture");
        root->removeAllChildren();
        AutoreleasePool::shared().drain();
    }
}

// A copy zoomed past the screen's edge is cut down to the part that shows (SDL would stretch it
// whole into a temporary surface first) and still puts up what SDL's whole stretch does.
TEST_F(RenderTest, ZoomedCopiesPastTheEdgeShowWhatTheWholeStretchShows) {
    // A 24x12 image: smooth ramps crossed by hard one-texel lines, half-transparent at the rim.
    std::vector<uint8_t> px(24 * 12 * 4);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x) {
            uint8_t* p = &px[size_t(y * 24 + x) * 4];
            const bool line = x % 5 == 2 || y % 4 == 1;
            p[0] = line ? 255 : uint8_t(x * 10);
            p[1] = line ? 0 : uint8_t(y * 20);
            p[2] = uint8_t((x * 37 + y * 11) % 256);
            p[3] = (x == 0 || y == 0 || x == 23 || y == 11) ? 128 : 255;
        }
    struct Case {
        float scale, x, y; // design 100x50, the image's centre
        bool flipped;
    };
    // Shown larger than the cut-out budget holds, as a title zooming in is: no cut-out is made.
    const Case cases[] = {{90, 20, 30, false},
                          {90, 20, 30, true},
                          {131.3f, 85, 10, false},
                          {77.5f, 50, 25, true},
                          {103.7f, -5, 45, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + (c.flipped ? " flipped" : ""));
        Texture* tex = Texture::createFromPixels(24, 12, px);
        tex->retain();
        Sprite* s = Sprite::createWithTexture(tex);
        s->setScale(c.scale);
        s->setPosition(c.x, c.y);
        s->setFlipX(c.flipped);
        root->addChild(s);
        const Color4B clear(30, 60, 90, 255);
        const Image drawn = frame(clear);
        EXPECT_EQ(renderer->scaledCopyCount(), 0u);
        root->removeAllChildren();
        AutoreleasePool::shared().drain();

        frame(clear);
        SDL_Renderer* r = renderer->sdlRenderer();
        SDL_Texture* plain = renderer->sdlTexture(tex);
        ASSERT_TRUE(plain);
        SDL_SetTextureBlendMode(plain, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(plain, 255, 255, 255);
        SDL_SetTextureAlphaMod(plain, 255);
        auto edge = [](float v) { return int(std::ceil(v - 0.5f)); };
        const int x0 = edge(c.x - 12 * c.scale), x1 = edge(c.x + 12 * c.scale);
        const int y0 = edge(50 - c.y - 6 * c.scale), y1 = edge(50 - c.y + 6 * c.scale);
        const SDL_Rect src{0, 0, 24, 12}, dst{x0, y0, x1 - x0, y1 - y0};
        ASSERT_TRUE(x0 < 0 || y0 < 0 || x1 > 100 || y1 > 50) << "the copy must reach past the edge";
        SDL_RenderCopyEx(r, plain, &src, &dst, 0, nullptr, c.flipped ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        SDL_RenderFlush(r);
        Image expected;
        ASSERT_TRUE(renderer->readFrame(expected.w, expected.h, expected.rgba));
        ASSERT_EQ(drawn.rgba.size(), expected.rgba.size());
        int largest = 0;
        size_t differing = 0;
        for (size_t i = 0; i < drawn.rgba.size(); ++i) {
            const int d = std::abs(int(uint8_t(drawn.rgba[i])) - int(uint8_t(expected.rgba[i])));
            largest = std::max(largest, d);
            differing += d > 0;
        }
        std::printf("zoomed copy x%.1f: %zu of %zu channels differ, by %d at most\n", double(c.scale), differing,
                    drawn.rgba.size(), largest);
        // The stretch of the kept part steps through the texels from another start, so its
        // filter weights round differently by a level or two; a texel out of place would move
        // the hard lines by whole pixels and differ by far more.
        EXPECT_LE(largest, 3);
        tex->release();
    }
}

TEST_F(RenderTest, FileImagesAreDecodedStraightIntoTheTextureAndKeepNoCopy) {
    const std::string sheet = std::string(PINDOL_TEST_DATA) + "/render/sheet.png";
    // The setup loaded the sheet while no renderer was current. Both caches are emptied so that
    // the files are read again with one in place.
    SpriteFrameCache::shared().removeAll();
    TextureCache::shared().removeAll();
    // Loaded with a renderer in place: the decode starts at once, in the background.
    Renderer::setCurrent(renderer.get());
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile(sheetPath()));
    Texture* t = TextureCache::shared().addImage(sheet);
    ASSERT_NE(t, nullptr);
    // Even now the texture keeps no pixels of its own that a caller could read without asking for
    // them.
    EXPECT_FALSE(t->hasPixels());
    Sprite* s = addSprite("red.png");
    s->setPosition(50, 25);
    expectSamples(frame(), {{50, 25, kRed}}, "prepared");
    EXPECT_FALSE(t->hasPixels()) << "the renderer's copy is the only one";

    // Whoever reads the pixels gets them decoded, the same as SDL_image reads them; the next
    // upload (a renderer of another size) lets that copy go again.
    Texture* ref = Texture::createFromFile(sheet);
    // This copy is decoded separately from the same file and serves as the reference for the
    // comparison.
    ASSERT_NE(ref, nullptr);
    // pixels() decodes the file when there is no copy and then keeps the result, which is why
    // hasPixels() turns true.
    EXPECT_TRUE(t->pixels() == ref->pixels());
    EXPECT_TRUE(t->hasPixels());
    renderer->setOutputSize(200, 100);
    // At 200 x 100 the scale is 2, so the sprite's centre moves from (50, 25) to pixel (100, 50).
    expectSamples(frame(), {{100, 50, kRed}}, "uploaded again");
    EXPECT_FALSE(t->hasPixels());

    // One being decoded may go away before it is ever drawn.
    TextureCache::shared().removeAll();
    Texture* early = TextureCache::shared().addImage(sheet);
    ASSERT_NE(early, nullptr);
    // No check follows: the test passes if letting the texture go, here and in the teardown, does
    // not crash.
    TextureCache::shared().removeAll();
}

// A sheet no screen draws for a while gives its copy back, and comes back from its file with the
// same pixels; one only prepared (a screen loading ahead) and one with its own pixels stay.
TEST_F(RenderTest, IdleFileSheetsAreReleasedAndComeBackTheSame) {
    const std::string sheet = std::string(PINDOL_TEST_DATA) + "/render/sheet.png";
    SpriteFrameCache::shared().removeAll();
    TextureCache::shared().removeAll();
    Renderer::setCurrent(renderer.get());
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile(sheetPath()));
    Texture* t = TextureCache::shared().addImage(sheet);
    ASSERT_NE(t, nullptr);
    Texture* own = Texture::createFromPixels(4, 4, std::vector<uint8_t>(64, 255));
    own->retain();
    Sprite* ownSprite = Sprite::createWithTexture(own);
    ownSprite->setPosition(10, 10);
    root->addChild(ownSprite);

    Sprite* s = addSprite("red.png");
    s->setPosition(50, 25);
    const Image first = frame();
    expectSamples(first, {{50, 25, kRed}}, "first drawn");
    ASSERT_NE(t->backendHandle, nullptr);

    s->setVisible(false);
    ownSprite->setVisible(false);
    for (int i = 0; i < 500; ++i) frame();
    EXPECT_NE(t->backendHandle, nullptr) << "eight seconds idle is not yet long enough";
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_EQ(t->backendHandle, nullptr) << "the idle sheet keeps its copy";
    EXPECT_NE(own->backendHandle, nullptr) << "pixels that are in no file must stay";
    EXPECT_FALSE(t->hasPixels());

    s->setVisible(true);
    ownSprite->setVisible(true);
    const Image again = frame();
    EXPECT_EQ(again.rgba, first.rgba) << "the sheet decoded again draws differently";

    // Prepared and never drawn: kept twice as long as a drawn one, for the screen it was loaded
    // for; when no screen has shown it by then it goes too, and still draws the same later.
    TextureCache::shared().removeAll();
    root->removeAllChildren();
    Texture* ahead = TextureCache::shared().addImage(sheet);
    ASSERT_NE(ahead, nullptr);
    for (int i = 0; i < 1100; ++i) frame();
    EXPECT_NE(ahead->backendHandle, nullptr) << "a sheet loaded ahead went before its screen could show it";
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_EQ(ahead->backendHandle, nullptr) << "a sheet never shown is kept for good";
    Sprite* late = addSprite("red.png");
    late->setPosition(50, 25);
    expectSamples(frame(), {{50, 25, kRed}}, "the sheet never shown, decoded again");
    safeRelease(own);
}

TEST_F(RenderTest, BrokenImageFilesAreRefusedOrDrawEmpty) {
    char tmpl[] = "/tmp/pindol-png-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    // A header that claims 100000 x 100000 pixels: refused on the header, nothing allocated.
    const unsigned char huge[] = {0x89, 'P',  'N',  'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I',  'H',  'D',  'R', 0,
                                  1,    0x86, 0xa0, 0,   1,    0x86, 0xa0, 8,    6, 0, 0, 0,  0xa8, 0x52, 0x0b, 0xc8};
    std::ofstream(dir + "/huge.png", std::ios::binary).write(reinterpret_cast<const char*>(huge), sizeof huge);
    // A good header over cut-off image data: a texture that draws nothing and does not crash.
    std::ifstream in(std::string(PINDOL_TEST_DATA) + "/render/sheet.png", std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir + "/cut.png", std::ios::binary) << good.substr(0, good.size() / 2);

    setLogLevel(LogLevel::Error);
    EXPECT_EQ(TextureCache::shared().addImage(dir + "/huge.png"), nullptr);
    Renderer::setCurrent(renderer.get());
    Texture* cut = TextureCache::shared().addImage(dir + "/cut.png");
    ASSERT_NE(cut, nullptr);
    Sprite* s = Sprite::createWithTexture(cut);
    s->setPosition(50, 25);
    root->addChild(s);
    frame();
    EXPECT_EQ(cut->getPixelWidth(), 16);
    EXPECT_EQ(cut->pixels().size(), size_t(cut->getPixelWidth()) * size_t(cut->getPixelHeight()) * 4);
    setLogLevel(LogLevel::Info);
    root->removeAllChildren();
    TextureCache::shared().removeAll();
    std::remove((dir + "/huge.png").c_str());
    std::remove((dir + "/cut.png").c_str());
    rmdir(tmpl);
}

TEST_F(RenderTest, MissingFramesGiveEmptySpritesWithOneWarning) {
    // The name belongs to this test alone. The warning is given once for two requests, so a name
    // that another test had asked for earlier could leave none to find here.
    setLogCapture(true);
    Sprite* a = Sprite::createWithSpriteFrameName("render_test_missing.png");
    Sprite* b = Sprite::createWithSpriteFrameName("render_test_missing.png");
    std::string log = takeLogCapture();
    setLogCapture(false);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_TRUE(a->isEmpty());
    EXPECT_EQ(a->getContentSize(), Size(0, 0));
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(a->getFrameName(), "");
    size_t first = log.find("render_test_missing.png");
    ASSERT_NE(first, std::string::npos) << log;
    // Searching on from one character past the first hit shows that the name is not mentioned
    // again.
    EXPECT_EQ(log.find("render_test_missing.png", first + 1), std::string::npos) << log;
    // This variant reports a missing frame by returning null, for callers that want to decide for
    // themselves.
    EXPECT_EQ(Sprite::createWithSpriteFrameNameOrNull("render_test_missing.png"), nullptr);
    // Drawing it (and giving it children) is harmless.
    a->addChild(Sprite::createWithSpriteFrameName("red.png"));
    root->addChild(a);
    a->setPosition(50, 25);
    // The parent has no size, so the child's origin is the parent's position and the red square
    // appears at (50, 25).
    expectSamples(frame(), {{50, 25, kRed}}, "child of an empty sprite");
}

// Covers three ways for a sprite to get its image and name: from a cached frame, from a frame set
// later, and from a bare texture.
TEST_F(RenderTest, SpriteFramesNamesAndBatches) {
    Sprite* s = Sprite::createWithSpriteFrameName("quad.png");
    EXPECT_EQ(s->getFrameName(), "quad.png");
    SpriteFrame* red = SpriteFrameCache::shared().getSpriteFrameByName("red.png");
    EXPECT_FALSE(s->isFrameDisplayed(red));
    s->setDisplayFrame(red);
    EXPECT_TRUE(s->isFrameDisplayed(red));
    EXPECT_EQ(s->getFrameName(), "red.png");
    EXPECT_EQ(s->getDisplayFrame(), red);

    // 2 x 2 pixels of four bytes each are 16 bytes, all 255: opaque white.
    Texture* plainTex = Texture::createFromPixels(2, 2, std::vector<uint8_t>(16, 255));
    plainTex->setSourceName("plain.png");
    Sprite* plain = Sprite::createWithTexture(plainTex);
    EXPECT_EQ(plain->getFrameName(), "plain.png");
    EXPECT_EQ(plain->getContentSize(), Size(2, 2));
    // No cached frame was used for this sprite, yet it gives one that describes what it shows and
    // recognises it as displayed.
    SpriteFrame* made = plain->getDisplayFrame();
    ASSERT_TRUE(made);
    EXPECT_TRUE(plain->isFrameDisplayed(made));

    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(red->getTexture());
    ASSERT_TRUE(batch);
    setLogCapture(true);
    // quad.png is on the same sheet as the batch's texture. The sprite with the missing frame has
    // no image at all, which is not reported as a mismatch either.
    batch->addChild(Sprite::createWithSpriteFrameName("quad.png"));
    batch->addChild(Sprite::createWithSpriteFrameName("render_test_batch_missing.png"));
    EXPECT_EQ(takeLogCapture().find("sprite batch"), std::string::npos);
    batch->addChild(plain);
    EXPECT_NE(takeLogCapture().find("another texture"), std::string::npos);
    setLogCapture(false);
    // The sprite with another texture is warned about but still added, so the batch has three
    // children.
    EXPECT_EQ(batch->getChildrenCount(), 3u);
    EXPECT_EQ(SpriteBatchNode::create("render_test_no_such_image.png"), nullptr);
}

// The window back end, on whatever video driver is present (the dummy one in the test run).
TEST(SdlWindowRendererTest, DrawsIntoTheWindowAndCapturesOnRequest) {
    // Without a working video driver or window the test is skipped and not failed.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 300, 100, SDL_WINDOW_HIDDEN);
    if (!window) {
        // Each successful start of the video subsystem is matched by one quit, on this early way
        // out as well as at the end.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no window: " << SDL_GetError();
    }
    {
        // The renderer lives in a block of its own so that it is destroyed before the window it
        // draws into.
        auto r = SdlRenderer::createForWindow(window, Size(100, 50));
        ASSERT_TRUE(r);
        Texture* tex = Texture::createFromPixels(1, 1, {0, 255, 0, 255});
        Sprite* s = Sprite::createWithTexture(tex);
        s->retain();
        s->setAnchorPoint(Vec2(0, 0));
        s->setScale(10); // design (0..10, 0..10): the canvas' bottom-left corner
        int w = 0, h = 0;
        std::string px;
        // Capture is off first and on second, so w, h and px hold the captured frame when the loop
        // ends; readFrame() returns false while capture is off.
        for (bool capture : {false, true}) {
            r->setFrameCapture(capture);
            r->beginFrame(Color4B(0, 0, 40, 255));
            s->visit(*r, AffineTransform::identity());
            r->endFrame();
            EXPECT_EQ(r->readFrame(w, h, px), capture);
        }
        // The sizes are checked before the image is used, because the sample positions below
        // assume 300 x 100 pixels.
        EXPECT_EQ(r->getOutputWidth(), w);
        ASSERT_EQ(w, 300);
        ASSERT_EQ(h, 100);
        Image img{w, h, px};
        EXPECT_TRUE(near(img.at(20, 50), kBlack)) << colorText(img.at(20, 50));
        EXPECT_TRUE(near(img.at(150, 50), Color4B(0, 0, 40, 255))) << colorText(img.at(150, 50));
        // At scale 2 with a 50 pixel bar, the 10 point square covers columns 50..69 and rows
        // 80..99, so (60, 90) is its middle.
        EXPECT_TRUE(near(img.at(60, 90), kGreen)) << colorText(img.at(60, 90));
        // The sprite and its texture are let go while the renderer still exists.
        s->release();
        AutoreleasePool::shared().drain();
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
