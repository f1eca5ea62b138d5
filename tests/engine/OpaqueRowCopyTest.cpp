// Unblended copies of a large part of an image, made as row copies on the headless surface: SDL's own copy's pixels, clipped alike.
#include <gtest/gtest.h>

#include <SDL.h>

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
        Node* stencil = Node::create();
        stencil->setContentSize(Size(100, 80));
        stencil->setPosition(120, 100);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setInverted(true);
        if (c.clipped) {
            clip->addChild(s);
            root->addChild(clip);
        } else {
            root->addChild(s);
        }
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

} // namespace
