// The mining site's ground: one image repeated across a rectangle, as a wrapping texture would tile it.
#include "hub/MiningBackground.h"

#include <algorithm>

#include "assets/TextureCache.h"
#include "render/Texture.h"
#include "scene/Sprite.h"

MiningBackground* MiningBackground::create(const std::string& image, const eng::Size& size) {
    return eng::createWithInit<MiningBackground>(image, size);
}

bool MiningBackground::init(const std::string& image, const eng::Size& size) {
    if (!Node::init()) return false;
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setContentSize(size);
    eng::Texture* texture = eng::TextureCache::shared().addImage(image);
    if (!texture) return true;
    const int tw = texture->getPixelWidth(), th = texture->getPixelHeight();
    if (tw <= 0 || th <= 0) return true;
    const int width = int(size.width), height = int(size.height);
    // Texture rows run from the top, so the tiling is anchored at the top left.
    for (int top = 0; top < height; top += th) {
        const int h = std::min(th, height - top);
        for (int left = 0; left < width; left += tw) {
            const int w = std::min(tw, width - left);
            eng::Sprite* tile = eng::Sprite::createWithTexture(texture, eng::Rect(0, 0, float(w), float(h)));
            if (!tile) continue;
            tile->setAnchorPoint(eng::Vec2(0, 1));
            tile->setPosition(float(left), float(height - top));
            addChild(tile);
        }
    }
    return true;
}
