// Unblended copies of a large part of an image, or of a kept cut-out, made as row copies on the headless surface: SDL's own copy's pixels, clipped alike.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "render/SdlRenderer.h"
#include "render/Texture.h"
#include "scene/ClippingNode.h"
#include "scene/LayerColor.h"
#include "scene/Node.h"
#include "scene/Sprite.h"
#include "support/FrameDiff.h"

using namespace eng;

namespace {

// Puts `s` under `root`, inside a clip that leaves out a `stencil`-sized hole at `at` when
// `clipped` (the sprite is then drawn as four rectangles around it).
void addMaybeClipped(Node* root, Sprite* s, bool clipped, const Size& stencil, const Vec2& at) {
    if (!clipped) {
        root->addChild(s);
        return;
    }
    Node* hole = Node::create();
    hole->setContentSize(stencil);
    hole->setPosition(at);
    ClippingNode* clip = ClippingNode::create(hole);
    clip->setInverted(true);
    clip->addChild(s);
    root->addChild(clip);
}

TEST(OpaqueRowCopyTest, OpaquePartsOfAnImageGiveSdlsCopyInsideTheClip) {
    auto r = SdlRenderer::createHeadless(400, 300, Size(400, 300));
    ASSERT_TRUE(r);
    // An opaque 330 x 290 image; the part shown starts 3 texels in, off any 16-byte boundary,
    // and is too large to be cut out.
    std::vector<uint8_t> px(330 * 290 * 4, 255);
    for (int y = 0; y < 290; ++y)
        for (int x = 0; x < 330; ++x) {
            uint8_t* p = &px[size_t(y * 330 + x) * 4];
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 3);
            p[2] = uint8_t(x + y);
        }
    Texture* tex = Texture::createFromPixels(330, 290, px);
    tex->retain();
    tex->addOpaqueArea(0, 0, 330, 290);
    struct Case {
        const char* what;
        Color3B tint;
        bool clipped; // drawn outside an inverted clip: four rectangles
    };
    const Case cases[] = {{"plain", Color3B(255, 255, 255), false},
                          {"clipped", Color3B(255, 255, 255), true},
                          {"tinted", Color3B(200, 100, 50), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* root = Node::create();
        root->retain();
        root->addChild(LayerColor::create(Color4B(30, 60, 90, 255), 400, 300));
        Sprite* s = Sprite::createWithTexture(tex, Rect(3, 5, 300, 270));
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(41, 13); // pixels x 41..341, rows 17..287
        s->setColor(c.tint);
        addMaybeClipped(root, s, c.clipped, Size(100, 80), Vec2(120, 100));
        r->beginFrame(Color4B(0, 0, 0, 255));
        root->visit(*r, AffineTransform::identity());
        r->endFrame();
        int w = 0, h = 0;
        std::string drawn, expected;
        ASSERT_TRUE(r->readFrame(w, h, drawn));

        // The same through SDL: the background, then the part copied within each rectangle.
        s->setVisible(false);
        r->beginFrame(Color4B(0, 0, 0, 255));
        root->visit(*r, AffineTransform::identity());
        r->endFrame();
        SDL_Renderer* sdl = r->sdlRenderer();
        SDL_Texture* whole = r->sdlTexture(tex);
        ASSERT_TRUE(whole);
        SDL_SetTextureBlendMode(whole, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(whole, c.tint.r, c.tint.g, c.tint.b);
        SDL_SetTextureAlphaMod(whole, 255);
        const SDL_Rect src{3, 5, 300, 270}, dst{41, 17, 300, 270};
        std::vector<SDL_Rect> clips{{0, 0, 400, 300}};
        if (c.clipped) // around the hole at x 120..220, rows 120..200
            clips = {{0, 0, 400, 120}, {0, 200, 400, 100}, {0, 120, 120, 80}, {220, 120, 180, 80}};
        for (const SDL_Rect& cr : clips) {
            SDL_RenderSetClipRect(sdl, &cr);
            SDL_RenderCopy(sdl, whole, &src, &dst);
        }
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_RenderFlush(sdl);
        ASSERT_TRUE(r->readFrame(w, h, expected));
        ASSERT_EQ(drawn.size(), expected.size());
        const FrameDiff d = FrameDiff::of(drawn, expected, w, h, 0);
        EXPECT_EQ(d.largest, 0) << d.describe();
        root->release();
        AutoreleasePool::shared().drain();
    }
    tex->release();
}

// A small part of an image is cut out and kept; its opaque middle is copied as rows out of the
// cut-out and its edges blended. Whole or clipped, plain or tinted, at 1:1 or scaled (where the
// scaled cut-out is opaque throughout), the frame is the one SDL gives when it blends the whole
// part straight from the image.
TEST(OpaqueRowCopyTest, KeptCutOutsGiveSdlsBlendedCopyOfThePart) {
    // 72 x 60 texels: a clear margin, a half-transparent ring, an opaque middle.
    const int iw = 72, ih = 60;
    std::vector<uint8_t> px(size_t(iw * ih) * 4);
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) {
            uint8_t* p = &px[size_t(y * iw + x) * 4];
            const int edge = std::min(std::min(x, iw - 1 - x), std::min(y, ih - 1 - y));
            p[0] = uint8_t(x * 5 + 3);
            p[1] = uint8_t(y * 4 + 1);
            p[2] = uint8_t(x * y);
            p[3] = uint8_t(edge < 2 ? 0 : edge < 10 ? 40 + edge * 20 : 255);
        }
    Texture* tex = Texture::createFromPixels(iw, ih, px);
    tex->retain();
    tex->addOpaqueArea(10, 10, iw - 20, ih - 20);
    // Also the opaque middle alone, which is cut out opaque throughout.
    struct Case {
        const char* what;
        int outW, outH; // the design canvas is 200 x 150
        Rect part;
        Color3B tint;
        bool clipped;
        bool mirrored = false;
    };
    const Case cases[] = {
        {"1:1", 200, 150, Rect(0, 0, iw, ih), Color3B(255, 255, 255), false},
        {"1:1 clipped", 200, 150, Rect(0, 0, iw, ih), Color3B(255, 255, 255), true},
        {"1:1 tinted", 200, 150, Rect(0, 0, iw, ih), Color3B(250, 120, 60), false},
        {"scaled, opaque part", 300, 225, Rect(12, 11, 44, 36), Color3B(255, 255, 255), true},
        // Scaled or mirrored, split around the cut-out's own opaque middle.
        {"scaled, whole part", 300, 225, Rect(0, 0, iw, ih), Color3B(255, 255, 255), true},
        {"mirrored", 200, 150, Rect(0, 0, iw, ih), Color3B(255, 255, 255), false, true},
        {"scaled and mirrored", 300, 225, Rect(0, 0, iw, ih), Color3B(255, 255, 255), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = SdlRenderer::createHeadless(c.outW, c.outH, Size(200, 150));
        ASSERT_TRUE(r);
        Node* root = Node::create();
        root->retain();
        root->addChild(LayerColor::create(Color4B(30, 160, 90, 255), 200, 150));
        Sprite* s = Sprite::createWithTexture(tex, c.part);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(37, 41);
        s->setColor(c.tint);
        s->setFlipX(c.mirrored);
        addMaybeClipped(root, s, c.clipped, Size(30, 20), Vec2(60, 60));
        int w = 0, h = 0;
        std::string drawn, expected;
        // The second frame draws from the cut-out kept by the first.
        for (int frame = 0; frame < 2; ++frame) {
            r->beginFrame(Color4B(0, 0, 0, 255));
            root->visit(*r, AffineTransform::identity());
            r->endFrame();
        }
        EXPECT_EQ(r->scaledCopyCount(), 1u);
        ASSERT_TRUE(r->readFrame(w, h, drawn));

        s->setVisible(false);
        r->beginFrame(Color4B(0, 0, 0, 255));
        root->visit(*r, AffineTransform::identity());
        r->endFrame();
        SDL_Renderer* sdl = r->sdlRenderer();
        SDL_Texture* whole = r->sdlTexture(tex);
        ASSERT_TRUE(whole);
        SDL_SetTextureColorMod(whole, 255, 255, 255);
        SDL_SetTextureAlphaMod(whole, 255);
        // Design (37, 41) up from the bottom of 150 points; the part is shown 1:1 in points.
        const float k = float(c.outW) / 200.0f;
        const SDL_Rect src{int(c.part.origin.x), int(c.part.origin.y), int(c.part.size.width), int(c.part.size.height)};
        const SDL_Rect dst{int(37 * k), int((150 - 41 - c.part.size.height) * k), int(c.part.size.width * k),
                           int(c.part.size.height * k)};
        // The part alone, stretched once to the size shown (a stretch clipped to each rectangle
        // would start its filter at other texels), then blended.
        SDL_Texture* part = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, src.w, src.h);
        SDL_Texture* shown = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, dst.w, dst.h);
        ASSERT_TRUE(part && shown);
        SDL_SetTextureBlendMode(whole, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(sdl, part);
        SDL_RenderCopy(sdl, whole, &src, nullptr);
        SDL_SetTextureBlendMode(part, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(part, SDL_ScaleModeLinear);
        SDL_SetRenderTarget(sdl, shown);
        if (c.mirrored) SDL_RenderCopyEx(sdl, part, nullptr, nullptr, 0, nullptr, SDL_FLIP_HORIZONTAL);
        else SDL_RenderCopy(sdl, part, nullptr, nullptr);
        SDL_SetRenderTarget(sdl, nullptr);
        SDL_SetTextureBlendMode(shown, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(shown, c.tint.r, c.tint.g, c.tint.b);
        const SDL_Rect all{0, 0, dst.w, dst.h};
        std::vector<SDL_Rect> clips{{0, 0, c.outW, c.outH}};
        if (c.clipped) { // around the hole at design x 60..90, y 60..80
            const int x0 = int(60 * k), x1 = int(90 * k), y0 = int(70 * k), y1 = int(90 * k);
            clips = {
                {0, 0, c.outW, y0}, {0, y1, c.outW, c.outH - y1}, {0, y0, x0, y1 - y0}, {x1, y0, c.outW - x1, y1 - y0}};
        }
        for (const SDL_Rect& cr : clips) {
            SDL_RenderSetClipRect(sdl, &cr);
            SDL_RenderCopy(sdl, shown, &all, &dst);
        }
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_RenderFlush(sdl);
        SDL_DestroyTexture(part);
        SDL_DestroyTexture(shown);
        ASSERT_TRUE(r->readFrame(w, h, expected));
        const FrameDiff d = FrameDiff::of(drawn, expected, w, h, 0);
        EXPECT_EQ(d.largest, 0) << d.describe();
        root->release();
        AutoreleasePool::shared().drain();
    }
    tex->release();
}

} // namespace
