// Copies straight from an image leave its clear margins out: the pixels are those of the whole image blended, before and after the image changes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "render/SdlRenderer.h"
#include "render/Texture.h"
#include "scene/LayerGradient.h"
#include "scene/Node.h"
#include "scene/Sprite.h"
#include "support/FrameDiff.h"

using namespace eng;

namespace {

// A 320 x 260 image, too large to be cut out, clear but for a block of every alpha.
std::vector<uint8_t> logoPixels(int bx, int by) {
    std::vector<uint8_t> px(320 * 260 * 4, 0);
    for (int y = by; y < by + 60; ++y)
        for (int x = bx; x < bx + 80; ++x) {
            uint8_t* p = &px[size_t(y * 320 + x) * 4];
            p[0] = uint8_t(x * 3);
            p[1] = uint8_t(y * 5);
            p[2] = uint8_t(x * y);
            p[3] = uint8_t((x - bx) * 60 + (y - by) + 1); // 1 to 255 and round again
            if (x == bx + 40) p[3] = 0;                   // a clear column inside
        }
    return px;
}

TEST(ClearMarginsTest, BlendedCopiesOfAnImageGiveTheWholeImagesPixels) {
    auto r = SdlRenderer::createHeadless(400, 300, Size(400, 300));
    ASSERT_TRUE(r);
    Texture* tex = Texture::createFromPixels(320, 260, logoPixels(100, 90));
    tex->retain();
    struct Case {
        const char* what;
        Color3B tint;
        uint8_t opacity;
        BlendMode blend;
    };
    const Case cases[] = {{"plain", Color3B(255, 255, 255), 255, BlendMode::Normal},
                          {"tinted, half", Color3B(100, 200, 255), 128, BlendMode::Normal},
                          {"added", Color3B(255, 255, 255), 200, BlendMode::Additive}};
    for (int version = 0; version < 2; ++version)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (version ? ", image changed" : ""));
            Node* root = Node::create();
            root->retain();
            // Under it, rows of changing colour.
            root->addChild(LayerGradient::create(Color4B(20, 90, 200, 255), Color4B(250, 40, 10, 255)));
            Sprite* s = Sprite::createWithTexture(tex);
            s->setAnchorPoint(Vec2(0, 0));
            s->setPosition(40, 20); // pixels x 40..360, rows 20..280
            s->setColor(c.tint);
            s->setOpacity(c.opacity);
            s->setBlendMode(c.blend);
            root->addChild(s);
            r->beginFrame(Color4B(0, 0, 0, 255));
            root->visit(*r, AffineTransform::identity());
            r->endFrame();
            int w = 0, h = 0;
            std::string drawn, expected;
            ASSERT_TRUE(r->readFrame(w, h, drawn));

            // The same by hand: the whole image through SDL's copy.
            s->setVisible(false);
            r->beginFrame(Color4B(0, 0, 0, 255));
            root->visit(*r, AffineTransform::identity());
            r->endFrame();
            SDL_Texture* whole = r->sdlTexture(tex);
            ASSERT_TRUE(whole);
            SDL_SetTextureBlendMode(whole, c.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(whole, c.tint.r, c.tint.g, c.tint.b);
            SDL_SetTextureAlphaMod(whole, c.opacity);
            const SDL_Rect dst{40, 20, 320, 260};
            SDL_RenderCopy(r->sdlRenderer(), whole, nullptr, &dst);
            SDL_RenderFlush(r->sdlRenderer());
            ASSERT_TRUE(r->readFrame(w, h, expected));
            ASSERT_EQ(drawn.size(), expected.size());
            const FrameDiff d = FrameDiff::of(drawn, expected, w, h, 0);
            EXPECT_EQ(d.largest, 0) << d.describe();
            root->release();
            AutoreleasePool::shared().drain();
            if (version == 0 && &c == &cases[2]) {
                // Content moves out of the old margins: they are found again.
                tex->mutablePixels() = logoPixels(230, 190);
                tex->markDirty();
            }
        }
    tex->release();
}

} // namespace
