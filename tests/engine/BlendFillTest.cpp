// Blended flat colour laid on in memory: the same pixels as SDL's own software fill, and in order with the frame's other draws.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "base/Ref.h"
#include "render/BlendFill.h"
#include "render/SdlRenderer.h"
#include "scene/ClippingNode.h"
#include "scene/LayerColor.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {

// Every byte value in every channel across 256 pixels, each channel in its own order.
uint32_t testPixel(int x) {
    const uint32_t v = uint32_t(x) & 0xffu;
    return ((v ^ 0x5au) << 24) | (((v * 7u) & 0xffu) << 16) | ((255u - v) << 8) | v;
}

TEST(BlendFillTest, GivesSdlsOwnBlendedFillForEveryAlphaAndByte) {
    // 259 wide with the fill one pixel in: the four-pixel steps, the tail and an unaligned start.
    constexpr int kW = 261, kH = 3;
    SDL_Surface* sdlSide = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(sdlSide);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdlSide);
    ASSERT_TRUE(r);
    std::vector<uint32_t> ours(size_t(kW) * kH);
    const SDL_Color colours[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {37, 200, 91, 0}};
    int mismatches = 0;
    for (const SDL_Color& c : colours)
        for (int a = 0; a < 256; ++a) {
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const uint32_t p = testPixel(x + y * 97);
                    ours[size_t(y) * kW + size_t(x)] = p;
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(sdlSide->pixels) + y * sdlSide->pitch)[x] = p;
                }
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, uint8_t(a));
            const SDL_Rect rect{1, 0, kW - 2, kH};
            SDL_RenderFillRect(r, &rect);
            SDL_RenderFlush(r);
            blendFillArgb8888(reinterpret_cast<uint8_t*>(ours.data()) + 4, kW * 4, kW - 2, kH, c.r, c.g, c.b,
                              uint8_t(a));
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const uint32_t want =
                        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(sdlSide->pixels) + y * sdlSide->pitch)[x];
                    const uint32_t got = ours[size_t(y) * kW + size_t(x)];
                    if (want != got && ++mismatches <= 5)
                        ADD_FAILURE() << "colour (" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ") alpha " << a
                                      << " at (" << x << "," << y << "): SDL " << std::hex << want << ", ours " << got;
                }
        }
    EXPECT_EQ(mismatches, 0);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(sdlSide);
}

// What SDL's blend gives one channel: d kept by 255 - a, plus the colour pre-multiplied by a.
uint8_t blended(int d, int c, int a) { return uint8_t(d * (255 - a) / 255 + c * a / 255); }

TEST(BlendFillTest, HeadlessFramesLayItOnInOrderAndInsideTheClip) {
    auto renderer = SdlRenderer::createHeadless(100, 50, Size(100, 50));
    ASSERT_TRUE(renderer);
    ASSERT_TRUE(
        SpriteFrameCache::shared().addSpriteFramesWithFile(std::string(PINDOL_TEST_DATA) + "/render/sheet.plist"));
    Node* root = Node::create();
    root->retain();
    // An opaque base queued before the blended layer, the layer outside a hole (a region of
    // four rectangles), a red sprite drawn after it.
    root->addChild(LayerColor::create(Color4B(200, 100, 50, 255), 100, 40));
    Node* stencil = Node::create();
    stencil->setContentSize(Size(20, 20));
    stencil->setPosition(40, 15);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->addChild(LayerColor::create(Color4B(10, 20, 30, 77), 100, 50));
    root->addChild(clip);
    Sprite* over = Sprite::createWithSpriteFrameName("red.png");
    over->setScale(4);
    over->setPosition(10, 25); // x 8..12
    root->addChild(over);

    renderer->beginFrame(Color4B(0, 0, 0, 255));
    root->visit(*renderer, AffineTransform::identity());
    renderer->endFrame();
    int w = 0, h = 0;
    std::string rgba;
    ASSERT_TRUE(renderer->readFrame(w, h, rgba));
    auto at = [&](int x, int y) {
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return std::vector<int>{uint8_t(rgba[i]), uint8_t(rgba[i + 1]), uint8_t(rgba[i + 2])};
    };
    const std::vector<int> base{200, 100, 50}, shaded{blended(200, 10, 77), blended(100, 20, 77), blended(50, 30, 77)},
        shadedBlack{blended(0, 10, 77), blended(0, 20, 77), blended(0, 30, 77)}, red{255, 0, 0};
    EXPECT_EQ(at(70, 30), shaded) << "the layer over the base";
    EXPECT_EQ(at(50, 25), base) << "the hole leaves the base alone";
    EXPECT_EQ(at(41, 16), base);
    EXPECT_EQ(at(39, 25), shaded) << "just left of the hole";
    EXPECT_EQ(at(50, 14), shaded) << "just below the hole";
    EXPECT_EQ(at(50, 5), shadedBlack) << "above the base (rows are counted from the top)";
    EXPECT_EQ(at(10, 25), red) << "drawn after the layer, over it";

    root->release();
    AutoreleasePool::shared().drain();
    SpriteFrameCache::shared().removeAll();
    TextureCache::shared().removeAll();
    renderer.reset();
}

} // namespace
