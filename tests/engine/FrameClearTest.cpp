// The frame's clear: left out only under opaque fills and copies drawn before anything else reaches their pixels, kept everywhere else (letterbox, edges, the rest).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "base/Ref.h"
#include "render/SdlRenderer.h"
#include "render/Texture.h"
#include "scene/LayerColor.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {

struct Px {
    int r, g, b, a;
    bool operator==(const Px& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& os, const Px& p) {
    return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

class FrameClearTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            SpriteFrameCache::shared().addSpriteFramesWithFile(std::string(PINDOL_TEST_DATA) + "/render/sheet.plist"));
    }
    void TearDown() override {
        AutoreleasePool::shared().drain();
        SpriteFrameCache::shared().removeAll();
        TextureCache::shared().removeAll();
    }
    // Draws `root` as one frame and reads it back.
    std::string frame(SdlRenderer& r, Node* root, const Color4B& clear) {
        r.beginFrame(clear);
        if (root) root->visit(r, AffineTransform::identity());
        r.endFrame();
        int w = 0, h = 0;
        std::string rgba;
        EXPECT_TRUE(r.readFrame(w, h, rgba));
        return rgba;
    }
    static Px at(const std::string& rgba, int width, int x, int y) {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return Px{uint8_t(rgba[i]), uint8_t(rgba[i + 1]), uint8_t(rgba[i + 2]), uint8_t(rgba[i + 3])};
    }
};

TEST_F(FrameClearTest, AnOpaqueFirstFillStandsInForTheClearUnderItAlone) {
    const Px black{0, 0, 0, 255}, white{255, 255, 255, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    struct Case {
        const char* what;
        int outW;        // design 100 x 50; 120 wide leaves black bands of 10 pixels either side
        uint8_t opacity; // of the white layer drawn first; 0: no layer
        float layerW;    // the layer's width from the canvas's left edge, full height
        Color4B clear;
        Px canvas, band; // at (50, 40), and at (5, 25) when there are bands
    };
    const Case cases[] = {
        {"opaque layer over the whole output", 100, 255, 100, Color4B(0, 0, 255, 255), white, {}},
        {"opaque layer, letterboxed", 120, 255, 100, Color4B(0, 0, 255, 255), white, black},
        {"opaque layer, letterbox of half pixels", 121, 255, 100, Color4B(0, 0, 255, 255), white, black},
        {"opaque layer over part of the canvas", 120, 255, 40, Color4B(0, 0, 255, 255), blue, black},
        {"translucent layer", 100, 128, 100, Color4B(0, 0, 255, 255), {128, 128, 255, 255}, {}},
        {"no layer", 120, 0, 100, Color4B(0, 0, 255, 255), blue, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = SdlRenderer::createHeadless(c.outW, 50, Size(100, 50));
        ASSERT_TRUE(r);
        // A frame with red everywhere first: whatever the next frame does not cover must not keep it.
        Node* before = Node::create();
        before->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 100, 50));
        frame(*r, before, Color4B(255, 0, 0, 255));

        Node* root = Node::create();
        if (c.opacity) root->addChild(LayerColor::create(Color4B(255, 255, 255, c.opacity), c.layerW, 50));
        Sprite* s = Sprite::createWithSpriteFrameName("red.png");
        s->setScale(4);
        s->setPosition(20, 25); // over the layer
        root->addChild(s);
        const std::string got = frame(*r, root, c.clear);
        const int x0 = (c.outW - 100) / 2;
        EXPECT_EQ(at(got, c.outW, x0 + 50, 40), c.canvas);
        EXPECT_EQ(at(got, c.outW, x0 + 20, 25), red);
        if (c.outW > 100) {
            EXPECT_EQ(at(got, c.outW, 5, 25), c.band);
            EXPECT_EQ(at(got, c.outW, c.outW - 5, 25), c.band);
        }
        // No pixel keeps the red frame's colour but the sprite's, and none is left unwritten.
        int stale = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < c.outW; ++x) {
                const Px p = at(got, c.outW, x, y);
                const bool inSprite = x >= x0 + 12 && x < x0 + 28 && y >= 17 && y < 33;
                stale += (p == red && !inSprite) || p.a != 255;
            }
        EXPECT_EQ(stale, 0);
        AutoreleasePool::shared().drain();
    }
}

// Opaque copies count as well as fills, and several of them: what they write before anything
// blends there is not cleared; a draw that blends over pixels not yet written gets the clear
// under it first. Design 100 x 50; the image is 60 x 30 points of opaque green.
TEST_F(FrameClearTest, OpaqueDrawsThatComeFirstAreNotClearedUnder) {
    const Px black{0, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 200, 0, 255}, white{255, 255, 255, 255};
    std::vector<uint8_t> px(60 * 30 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i + 1] = 200;
        px[i + 3] = 255;
    }
    Texture* tex = Texture::createFromPixels(60, 30, px);
    tex->retain();
    tex->addOpaqueArea(0, 0, 60, 30);
    struct Sample {
        int x, y; // design points, y up
        Px colour;
    };
    struct Case {
        const char* what;
        int outW, outH; // 120 x 50: black bands of 10 pixels either side; 200 x 100: scale 2
        float groundH;  // an opaque white layer along the bottom, drawn second; 0: none
        uint8_t haze;   // a white layer over the left 80 points drawn last at this alpha; 0: none
        std::vector<Sample> samples;
    };
    const Px hazeOnBlue{128, 128, 255, 255}, hazeOnGreen{128, 227, 128, 255}, hazeOnWhite = white;
    const Case cases[] = {
        {"an opaque image first, letterboxed", 120, 50, 0, 0, {{30, 35, green}, {80, 35, blue}, {30, 5, blue}}},
        {"an opaque image and the ground, then haze over both and the clear",
         120,
         50,
         25,
         128,
         {{30, 35, hazeOnGreen}, {70, 35, hazeOnBlue}, {90, 35, blue}, {30, 10, hazeOnWhite}, {90, 10, white}}},
        {"scaled: the image's cut-out and the ground",
         200,
         100,
         25,
         0,
         {{30, 35, green}, {80, 35, blue}, {80, 10, white}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = SdlRenderer::createHeadless(c.outW, c.outH, Size(100, 50));
        ASSERT_TRUE(r);
        const float k = float(c.outH) / 50.0f;
        const int x0 = int((float(c.outW) - 100 * k) / 2);
        Node* before = Node::create();
        before->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 100, 50));
        frame(*r, before, Color4B(255, 0, 0, 255));

        Node* root = Node::create();
        Sprite* sky = Sprite::createWithTexture(tex, Rect(0, 0, 60, 30));
        sky->setAnchorPoint(Vec2(0, 0));
        sky->setPosition(0, 20);
        root->addChild(sky);
        if (c.groundH > 0) root->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 100, c.groundH));
        if (c.haze) root->addChild(LayerColor::create(Color4B(255, 255, 255, c.haze), 80, 50));
        // Drawn twice: the second frame copies the image from its kept cut-out when scaled.
        frame(*r, root, Color4B(0, 0, 255, 255));
        const std::string got = frame(*r, root, Color4B(0, 0, 255, 255));
        for (const Sample& s : c.samples) {
            SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
            EXPECT_EQ(at(got, c.outW, x0 + int(float(s.x) * k), int(float(50 - s.y) * k)), s.colour);
        }
        if (x0 > 0) {
            EXPECT_EQ(at(got, c.outW, 2, c.outH / 2), black);
            EXPECT_EQ(at(got, c.outW, c.outW - 2, c.outH / 2), black);
        }
        int stale = 0;
        for (int y = 0; y < c.outH; ++y)
            for (int x = 0; x < c.outW; ++x) {
                const Px p = at(got, c.outW, x, y);
                stale += (p.r == 255 && p.g == 0 && p.b == 0) || p.a != 255;
            }
        EXPECT_EQ(stale, 0) << "pixels left from the red frame, or unwritten";
        AutoreleasePool::shared().drain();
    }
    tex->release();
}

} // namespace
