// The GLES2 renderer against the software one: the same nodes give the same pixels (clips, 9-slices, targets, blends).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/SpriteFrame.h"
#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "base/Ref.h"
#include "render/GlesRenderer.h"
#include "render/ImageWriter.h"
#include "render/SdlRenderer.h"
#include "render/Texture.h"
#include "scene/ClippingNode.h"
#include "scene/DrawNode.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/LayerGradient.h"
#include "scene/Node.h"
#include "scene/RenderTexture.h"
#include "scene/Sprite.h"
#include "support/EglContext.h"
#include "support/FrameDiff.h"
#include "widgets/Scale9Sprite.h"

using namespace eng;

namespace {

// Per channel; edges of shapes may land a pixel apart (the two rasterisers round their
// sub-pixel corners differently) and linear sampling may round the last bit differently.
constexpr int kThreshold = 32;
// Scales with the output: at 100 x 50 there are 5000 pixels, and this share of them is 25.
constexpr double kMaxOffShare = 0.005;
// Catches what the threshold lets through: a tint that is 10 off over the whole picture stays
// under 32 at each pixel but pushes the mean past 5.
constexpr double kMaxMean = 5.0;

// A frame read back from a renderer: w x h pixels of four bytes in R, G, B, A order, rows packed
// without padding. The pixel at column x, row y starts at byte (y * w + x) * 4.
struct Frame {
    int w = 0, h = 0;
    std::string rgba;
};

// Holds one GLES and one software renderer over the same 100 x 50 point design area, so a scene
// built in points can be drawn by both and compared pixel by pixel.
class GlesRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The GL context has to exist before the GLES renderer is made. Where there is none the
        // test is skipped, not failed, and TearDown still runs with all three pointers null, which
        // reset() accepts.
        egl = EglContext::create(kW, kH, &why);
        if (!egl) GTEST_SKIP() << "no EGL device to draw with: " << why;
        ASSERT_TRUE(
            SpriteFrameCache::shared().addSpriteFramesWithFile(std::string(PINDOL_TEST_DATA) + "/render/sheet.plist"));
        gles = GlesRenderer::create(kW, kH, Size(100, 50));
        ASSERT_TRUE(gles) << egl->rendererName();
        soft = SdlRenderer::createHeadless(kW, kH, Size(100, 50));
        ASSERT_TRUE(soft);
    }
    void TearDown() override {
        // Undone in dependency order. The current renderer is cleared before it can dangle, the
        // pool and the caches let go of their textures while both renderers still exist, and the
        // context goes last because GL objects can't be deleted without it.
        Renderer::setCurrent(nullptr);
        AutoreleasePool::shared().drain();
        SpriteFrameCache::shared().removeAll();
        TextureCache::shared().removeAll();
        gles.reset();
        soft.reset();
        egl.reset();
    }

    // Builds the scene afresh for each renderer (so render targets are made by the one drawing)
    // and draws one frame of it at the given output size.
    Frame draw(Renderer& r, int w, int h, const std::function<Node*()>& build) {
        // The renderer is told apart by address, so r has to be one of the fixture's two; anything
        // else would resize the software one.
        if (&r == gles.get()) gles->setOutputSize(w, h);
        else soft->setOutputSize(w, h);
        // Set before build() runs, because a scene with a render target draws into it while it is
        // being built.
        Renderer::setCurrent(&r);
        Node* root = build();
        // The reference taken here keeps the root, and through it its children, alive when the
        // drain drops what the builder left in the pool. Swapping the two lines would free the
        // tree before it is drawn.
        root->retain();
        AutoreleasePool::shared().drain();
        r.beginFrame(Color4B(10, 20, 40, 255));
        root->visit(r, AffineTransform::identity());
        r.endFrame();
        Frame f;
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which a function
        // returning a Frame can't do.
        EXPECT_TRUE(r.readFrame(f.w, f.h, f.rgba));
        // The tree is gone before the other renderer builds its own, so no node or render target
        // passes from one to the other.
        root->release();
        AutoreleasePool::shared().drain();
        Renderer::setCurrent(nullptr);
        return f;
    }

    void expectSame(const std::string& what, int w, int h, const std::function<Node*()>& build) {
        SCOPED_TRACE(what + " at " + std::to_string(w) + "x" + std::to_string(h));
        Frame a = draw(*soft, w, h, build);
        Frame b = draw(*gles, w, h, build);
        // The comparison walks both buffers with one width and height, so a size mismatch has to
        // stop here. The ASSERT leaves only this function; the caller goes on with its next scene.
        ASSERT_EQ(a.w, b.w);
        ASSERT_EQ(a.h, b.h);
        FrameDiff d = FrameDiff::of(a.rgba, b.rgba, a.w, a.h, kThreshold);
        EXPECT_LE(d.offShare(), kMaxOffShare) << d.describe();
        EXPECT_LE(d.mean, kMaxMean) << d.describe();
        if (d.offShare() > kMaxOffShare || d.mean > kMaxMean) {
            // Both frames, to look at.
            std::string name = ::testing::TempDir() + "gles-" + std::to_string(w) + "x" + std::to_string(h) + "-";
            // Makes the scene's name fit for a file: "a render target" becomes "a_render_target".
            // The cast matters because isalnum is undefined for negative char values.
            for (char c : what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
            ImageWriter::savePng(name + "-software.png", a.w, a.h, a.rgba);
            ImageWriter::savePng(name + "-gles.png", b.w, b.h, b.rgba);
            std::string diff(a.rgba.size(), '\0');
            // The difference picture is shades of red: the largest of the three colour
            // differences, times 4 so that small ones can be seen. A difference of 8 shows as 32,
            // and 64 or more is full red. Alpha is not compared here, and is set to 255 so the
            // picture is opaque.
            for (size_t i = 0; i < diff.size(); i += 4) {
                int worst = 0;
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int(uint8_t(a.rgba[i + c])) - int(uint8_t(b.rgba[i + c]))));
                diff[i] = char(std::min(255, worst * 4));
                diff[i + 3] = char(255);
            }
            ImageWriter::savePng(name + "-diff.png", a.w, a.h, diff);
            ADD_FAILURE() << "frames written to " << name << "-{software,gles}.png";
        }
    }

    static constexpr int kW = 400, kH = 240;
    std::unique_ptr<EglContext> egl;
    std::unique_ptr<GlesRenderer> gles;
    std::unique_ptr<SdlRenderer> soft;
};

// A 48 x 48 picture shaded as the game's art is: smooth colour, a soft round edge. The two
// renderers sample textures differently where a texel is stretched over many pixels (SDL's
// software triangles take the nearest texel), so hard 2 x 2 texel art blown up would only
// measure that choice, not the drawing.
Texture* art() {
    static const int n = 48;
    std::vector<uint8_t> px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t* p = &px[size_t(y * n + x) * 4];
            // The middle of pixel indices 0 to 47 is 23.5, so the disc is centred between the two
            // middle pixels.
            const float dx = float(x) - 23.5f, dy = float(y) - 23.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // The factors keep the shades inside a byte without clamping: at index 47 red is 248,
            // green 228 and blue 106.
            p[0] = uint8_t(60 + x * 4);
            p[1] = uint8_t(40 + y * 4);
            p[2] = uint8_t(200 - x * 2);
            // Alpha falls by 64 per pixel of distance: full up to a radius of about 19.5, 96 at
            // 22, and zero from 23.5 outwards.
            p[3] = uint8_t(std::clamp((23.5f - r) * 64.0f, 0.0f, 255.0f));
        }
    Texture* t = Texture::createFromPixels(n, n, std::move(px));
    return t;
}

Sprite* artSprite(float scale, Vec2 at, float rotation = 0) {
    Sprite* s = Sprite::createWithTexture(art());
    s->setScale(scale);
    s->setPosition(at.x, at.y);
    s->setRotation(rotation);
    return s;
}

// Needs the sheet that SetUp loads. Sprites made here share that sheet's texture, while each
// artSprite gets a texture of its own.
Sprite* quadSprite(float scale, Vec2 at, float rotation = 0) {
    Sprite* s = Sprite::createWithSpriteFrameName("quad.png");
    s->setScale(scale);
    s->setPosition(at.x, at.y);
    s->setRotation(rotation);
    return s;
}

Node* spritesAndBlends() {
    Node* root = Node::create();
    // The end colour is half transparent, so the frame's clear colour has to be blended in as
    // well.
    root->addChild(LayerGradient::create(Color4B(200, 40, 40, 255), Color4B(40, 40, 200, 128)));
    root->addChild(artSprite(0.5f, {20, 25}));
    root->addChild(artSprite(0.4f, {50, 25}, 30));
    Sprite* mirrored = artSprite(0.3f, {80, 30}, -15);
    // Has to follow setScale, which artSprite has already called: this turns only the x factor
    // negative, and y stays at 0.3.
    mirrored->setScaleX(-0.3f);
    mirrored->setOpacity(150);
    mirrored->setColor(Color3B(255, 200, 100));
    root->addChild(mirrored);
    Sprite* glow = artSprite(0.6f, {60, 15});
    glow->setBlendMode(BlendMode::Additive);
    glow->setOpacity(180);
    root->addChild(glow);
    DrawNode* shapes = DrawNode::create();
    const Vec2 tri[3] = {{5, 45}, {30, 48}, {15, 35}};
    shapes->drawPolygon(tri, 3, Color4F(0.2f, 1, 0.3f, 0.7f), 1, Color4F(1, 1, 1, 1));
    shapes->drawDot(Vec2(90, 10), 6, Color4F(1, 1, 0, 0.5f));
    shapes->drawSegment(Vec2(5, 5), Vec2(40, 12), 1.5f, Color4F(0, 1, 1, 1));
    root->addChild(shapes);
    LabelTTF* label = LabelTTF::create("Name 名前", "", 10);
    label->setPosition(50, 42);
    root->addChild(label);
    return root;
}

Node* clips() {
    Node* root = Node::create();
    Node* stencil = Node::create();
    // The stencil has a size but nothing to draw, so the clip can come only from its box.
    stencil->setContentSize(Size(40, 24));
    stencil->setPosition(10, 13);
    ClippingNode* normal = ClippingNode::create(stencil);
    normal->addChild(artSprite(0.8f, {30, 25}, 20));
    root->addChild(normal);
    // An inverted clip inside a normal one: a frame with a window cut out of it.
    Node* outerStencil = Node::create();
    outerStencil->setContentSize(Size(40, 40));
    outerStencil->setPosition(55, 5);
    ClippingNode* outer = ClippingNode::create(outerStencil);
    ClippingNode* inner = ClippingNode::create();
    // The fractional size puts the right and top edges at 82.3 and 26.6, between pixels, so both
    // renderers must round a clip edge alike.
    inner->setClipRect(Rect(65, 15, 17.3f, 11.6f));
    inner->setInverted(true);
    Sprite* half = artSprite(1.0f, {75, 25});
    // At half opacity a pixel painted twice differs from one painted once, so overlapping clip
    // pieces would show.
    half->setOpacity(128);
    inner->addChild(half);
    outer->addChild(inner);
    root->addChild(outer);
    return root;
}

Node* nineSlices() {
    Node* root = Node::create();
    std::vector<uint8_t> px(12 * 12 * 4);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            uint8_t* p = &px[size_t(y * 12 + x) * 4];
            // Mirrored about the middle: red is 230 at columns 0 and 11 and 130 at columns 5 and
            // 6. Green and blue rise with x and y, so a flipped or swapped slice changes colour.
            p[0] = uint8_t(120 + std::abs(x * 2 - 11) * 10);
            p[1] = uint8_t(x * 20);
            p[2] = uint8_t(y * 20);
            p[3] = 255;
        }
    Texture* t = Texture::createFromPixels(12, 12, std::move(px));
    // Stretched both ways, natural size, narrow and tall, and flat. The borders take 4 on each
    // side, so width 9 leaves 1 for the middle column and height 8 leaves nothing for the middle
    // row.
    const Size sizes[] = {{41.3f, 23.7f}, {12, 12}, {9, 30}, {30.5f, 8}};
    float x = 2;
    for (const Size& s : sizes) {
        Scale9Sprite* n = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(t, Rect(0, 0, 12, 12)),
                                                              Rect(4, 4, 4, 4));
        n->setPreferredSize(s);
        n->setAnchorPoint(Vec2(0, 0));
        // The fractions put slice borders between pixels, where a rounding difference would open a
        // seam or overlap two slices.
        n->setPosition(x + 0.35f, 10.6f);
        root->addChild(n);
        x += s.width + 3;
    }
    return root;
}

// A capture made mid-frame and shown twice: upside down as its sprite does, and upright.
Node* renderTarget() {
    Node* root = Node::create();
    RenderTexture* rt = RenderTexture::create(40, 30);
    Node* content = Node::create();
    content->addChild(LayerColor::create(Color4B(30, 120, 30, 200), 40, 30));
    content->addChild(artSprite(0.5f, {20, 15}, 10));
    // An empty pass that only clears the target to transparent; the two renderNode calls below
    // then add to it.
    rt->beginWithClear(0, 0, 0, 0);
    rt->end();
    rt->renderNode(content);
    // Drawing on over the kept contents.
    Node* more = Node::create();
    more->addChild(artSprite(0.25f, {8, 8}));
    rt->renderNode(more);
    Sprite* shown = rt->getSprite();
    shown->setPosition(25, 25);
    root->addChild(shown);
    rt->setPosition(75, 25);
    root->addChild(rt);
    return root;
}

} // namespace

TEST_F(GlesRendererTest, DrawsTheSamePixelsAsTheSoftwareRenderer) {
    const struct {
        const char* what;
        Node* (*build)();
    } scenes[] = {{"sprites, blends, shapes and text", spritesAndBlends},
                  {"normal, inverted and nested clips", clips},
                  {"9-slices", nineSlices},
                  {"a render target", renderTarget}};
    // One point to one pixel, a phone's 1.5 times, and a letterboxed surface at twice.
    const std::pair<int, int> outputs[] = {{100, 50}, {150, 75}, {230, 100}};
    // Twelve comparisons, each building its scene twice. At 230 x 100 the 2:1 design area fills
    // 200 x 100, which leaves 30 columns for the bars.
    for (const auto& s : scenes)
        for (auto [w, h] : outputs) expectSame(s.what, w, h, s.build);
}

TEST_F(GlesRendererTest, BatchesByTextureAndUploadsOnce) {
    Renderer::setCurrent(gles.get());
    Node* root = Node::create();
    root->retain();
    // Scale, place and angle vary from sprite to sprite, so the single draw call below shows that
    // a differing transform doesn't split a batch.
    for (int i = 0; i < 50; ++i) root->addChild(quadSprite(1 + i % 3, {float(i * 2), float(i % 40)}, float(i * 7)));
    gles->setOutputSize(kW, kH);
    for (int frame = 0; frame < 3; ++frame) {
        gles->beginFrame(Color4B(0, 0, 0, 255));
        root->visit(*gles, AffineTransform::identity());
        gles->endFrame();
        // Fifty sprites of one sheet go out in one draw call; the sheet went up once.
        EXPECT_EQ(gles->drawCallCount(), 1u);
        EXPECT_EQ(gles->uploadCount(), 1u);
    }
    root->release();
    AutoreleasePool::shared().drain();
}

TEST_F(GlesRendererTest, TexturesOutliveTheRendererAndMoveBetweenRenderers) {
    Texture* t = Texture::createFromPixels(4, 4, std::vector<uint8_t>(64, 200));
    t->retain();
    // Corners go row by row, not round the outline: the third is above the first, the fourth above
    // the second.
    const Vec2 corners[4] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    auto drawWith = [&](Renderer& r) {
        r.beginFrame(Color4B(0, 0, 0, 255));
        r.drawQuad(t, corners, Rect(0, 0, 1, 1), Color4B(255, 255, 255, 255), BlendMode::Normal);
        r.endFrame();
    };
    drawWith(*gles);
    EXPECT_EQ(gles->uploadCount(), 1u);
    drawWith(*soft); // the software renderer takes it over
    // The count falls, so it tells how many uploads the renderer holds now, not how many it has
    // ever made.
    EXPECT_EQ(gles->uploadCount(), 0u);
    drawWith(*gles);
    EXPECT_EQ(gles->uploadCount(), 1u);
    gles.reset(); // the texture forgets the upload of a renderer that went away
    EXPECT_EQ(t->backendHandle, nullptr);
    t->release(); // and goes without touching it
}

TEST_F(GlesRendererTest, ATextureChangedMidFrameKeepsWhatWasDrawnWithIt) {
    Texture* t = Texture::createFromPixels(2, 2, std::vector<uint8_t>(16, 255));
    t->retain();
    auto quadAt = [&](float x) {
        const Vec2 c[4] = {{x, 0}, {x + 10, 0}, {x, 10}, {x + 10, 10}};
        gles->drawQuad(t, c, Rect(0, 0, 1, 1), Color4B(255, 255, 255, 255), BlendMode::Normal);
    };
    // One point to one pixel, which the lookup with a row length of 100 below relies on.
    gles->setOutputSize(100, 50);
    gles->beginFrame(Color4B(0, 0, 0, 255));
    quadAt(0);
    for (size_t i = 0; i < 16; i += 4) t->mutablePixels()[i + 1] = 0; // white turns magenta
    // The first quad is already submitted but may still wait in a batch. It has to be drawn with
    // the old pixels before the new ones are uploaded, or both quads would come out magenta.
    t->markDirty();
    quadAt(20);
    gles->endFrame();
    Frame f;
    ASSERT_TRUE(gles->readFrame(f.w, f.h, f.rgba));
    auto green = [&](int x, int y) { return uint8_t(f.rgba[(size_t(y) * 100 + size_t(x)) * 4 + 1]); };
    // Quads are placed from the bottom up and rows are read from the top down: the quads cover
    // points 0 to 10 in y, which are rows 40 to 49, so row 45 is through their middle.
    EXPECT_EQ(green(5, 45), 255) << "the first quad shows the pixels of its time";
    EXPECT_EQ(green(25, 45), 0) << "the second the new ones";
    t->release();
}
