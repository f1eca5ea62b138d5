// An image in memory (RGBA, straight alpha), drawable by any renderer.
#include "render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "render/PngImage.h"

namespace eng {
namespace {

// Image headers are checked before the decoder allocates anything: a PNG whose header claims
// absurd dimensions would otherwise ask for gigabytes. The budget is the PNG reader's.
// False (with the reason) for a PNG whose header claims dimensions no image of ours has.
// Other formats and unreadable files pass: the decoder reports those itself.
bool pngHeaderIsSane(const std::string& path, std::string* why) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return true;
    // The 24 bytes end just past the height: signature at 0, chunk length at 8, chunk type at 12,
    // width at 16, height at 20.
    unsigned char head[24] = {};
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got < sizeof head || std::memcmp(head, kSignature, sizeof kSignature) != 0) return true;
    if (std::memcmp(head + 12, "IHDR", 4) != 0) {
        *why = "no image header where it belongs";
        return false;
    }
    auto be32 = [&](int at) {
        // Big-endian: bytes 0, 0, 1, 0 give 256. The casts come before the shifts because a top
        // byte of 128 or more would overflow an int.
        return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3];
    };
    const uint32_t width = be32(16), height = be32(20);
    // The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32.
    if (width == 0 || height == 0 || width > uint32_t(kMaxImageSide) || height > uint32_t(kMaxImageSide) ||
        uint64_t(width) * height > uint64_t(kMaxImagePixels)) {
        *why = "its header claims " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
        return false;
    }
    return true;
}

} // namespace

Texture::~Texture() {
    if (backendHandle && backendFree) backendFree(backendHandle);
}

Texture* Texture::createFromPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        logWarn("texture: bad pixel buffer " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    Texture* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->rgba_ = std::move(rgba);
    t->autorelease();
    return t;
}

Texture* Texture::createFromPngFile(const std::string& fullPath) {
    int w = 0, h = 0;
    std::string error;
    bool inPlace = false;
    // Only the size is learned here. An empty rgba_ beside a non-empty pixelFile_ is the state
    // that makes pixels() decode later.
    if (!readPngSize(fullPath, w, h, error, &inPlace)) {
        logWarn("texture: cannot read image " + fullPath + ": " + error);
        return nullptr;
    }
    Texture* t = new Texture();
    t->width_ = w;
    t->height_ = h;
    t->pixelFile_ = fullPath;
    t->pixelFileInPlace_ = inPlace;
    auto slash = fullPath.find_last_of('/');
    t->setSourceName(slash == std::string::npos ? fullPath : fullPath.substr(slash + 1));
    t->autorelease();
    return t;
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (rgba_.empty() && !pixelFile_.empty()) {
        const size_t bytes = size_t(width_) * size_t(height_) * 4;
        // Decoding in place may need room beyond the pixels themselves; the resize after it cuts
        // the buffer back to width * height * 4.
        rgba_.assign(pixelFileInPlace_ ? pngInPlaceBytes(width_, height_) : bytes, 0);
        std::string error;
        const bool ok = decodePngFastest(pixelFile_, width_, height_, rgba_.data(), width_ * 4, rgba_.size(),
                                         PixelOrder::Rgba, pixelFileInPlace_, error);
        rgba_.resize(bytes);
        if (!ok) {
            logWarnOnce("texture-decode:" + pixelFile_, "texture: cannot decode " + pixelFile_ + ": " + error);
            // A failed decode may leave some rows written, so all are cleared. The buffer is no
            // longer empty, so later calls return it without trying the file again until it is
            // dropped.
            std::fill(rgba_.begin(), rgba_.end(), uint8_t(0));
        }
    }
    return rgba_;
}

std::vector<uint8_t>& Texture::mutablePixels() {
    // Must run while pixelFile_ still names the file, or a texture not yet decoded would stay
    // empty. Clearing the name afterwards stops dropPixelsIfInFile() from discarding the caller's
    // edits.
    pixels();
    pixelFile_.clear();
    // Cleared together with cells_, which holds indexes into this list.
    opaque_.clear();
    cells_.clear();
    return rgba_;
}

void Texture::addOpaqueArea(int x, int y, int width, int height) {
    // An area reaching outside the image is ignored whole, not clipped, so cell numbers are never
    // negative.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > width_ || y + height > height_) return;
    const uint32_t index = uint32_t(opaque_.size());
    opaque_.push_back(TexelRect{x, y, width, height});
    // The last texel, not the end, picks the last cell: x 60 with width 10 covers texels 60 to 69,
    // cells 0 and 1, while width 4 ends at 63 and stays in cell 0.
    for (int cy = y >> kCellShift; cy <= (y + height - 1) >> kCellShift; ++cy)
        for (int cx = x >> kCellShift; cx <= (x + width - 1) >> kCellShift; ++cx)
            cells_[cellKey(cx, cy)].push_back(index);
}

bool Texture::isOpaqueArea(int x, int y, int width, int height) const {
    bool inside = false;
    // An area holding the rectangle holds its first texel.
    forOpaqueAreasNear(x, y, 1, 1, [&](const TexelRect& r) {
        // Returning true ends the search, so a later area cannot overwrite the answer. One area
        // must hold the whole rectangle; two that cover it jointly do not count.
        inside = x >= r.x && y >= r.y && x + width <= r.x + r.w && y + height <= r.y + r.h;
        return inside;
    });
    return inside;
}

void Texture::dropPixelsIfInFile() {
    if (pixelFile_.empty()) return;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(rgba_);
}

Texture* Texture::createFromFile(const std::string& fullPath) {
    std::string why;
    if (!pngHeaderIsSane(fullPath, &why)) {
        logWarn("texture: refused image " + fullPath + ": " + why);
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(fullPath.c_str());
    if (!loaded) {
        logWarn("texture: cannot read image " + fullPath + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        logWarn("texture: cannot convert image " + fullPath + ": " + SDL_GetError());
        return nullptr;
    }
    std::vector<uint8_t> px(size_t(rgba->w) * size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Rows are copied singly because the surface's pitch may include padding, while
    // createFromPixels() accepts only tightly packed rows.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&px[size_t(y) * rgba->w * 4], static_cast<uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    // No pixelFile_ is set on this route, so the texture keeps its CPU copy for good.
    Texture* t = createFromPixels(rgba->w, rgba->h, std::move(px));
    SDL_FreeSurface(rgba);
    if (t) {
        auto slash = fullPath.find_last_of('/');
        t->setSourceName(slash == std::string::npos ? fullPath : fullPath.substr(slash + 1));
    }
    return t;
}

} // namespace eng
