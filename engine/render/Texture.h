// An image in memory (RGBA, straight alpha), drawable by any renderer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"

namespace eng {

// Pixels are kept on the CPU side (row 0 is the top row); a renderer uploads them on first use
// and again after markDirty(). One texture pixel is one design point.
//
// A texture made from a PNG file (createFromPngFile) holds no pixels of its own at first: a
// renderer decodes the file straight into its own copy, and pixels() decodes it on demand for
// whoever reads them. Once uploaded, an unchanged file image keeps no CPU copy (one copy of each
// sheet in memory); it is read from the file again if it is ever needed.
class Texture : public Ref {
public:
    // Null (and a warning) when the file cannot be read as an image.
    static Texture* createFromFile(const std::string& fullPath);
    // Reads only the header now. Null (and a warning) when it is not a PNG file of an allowed size.
    static Texture* createFromPngFile(const std::string& fullPath);
    static Texture* createFromPixels(int width, int height, std::vector<uint8_t> rgba);

    int getPixelWidth() const { return width_; }
    int getPixelHeight() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    // The RGBA pixels, decoded from the file first if there is no CPU copy (all transparent if
    // the file has become unreadable, with a warning).
    const std::vector<uint8_t>& pixels() const;
    // As pixels(); the texture then keeps this copy, since it may no longer match the file.
    std::vector<uint8_t>& mutablePixels();
    // Whether a CPU copy of the pixels exists now.
    bool hasPixels() const { return !rgba_.empty(); }
    // The PNG file the pixels come from while they are the file's own, else empty.
    const std::string& pixelFile() const { return pixelFile_; }
    // Whether that file can be decoded in place (see decodePngInPlace): a destination of
    // pngInPlaceBytes() then takes it without any other buffer.
    bool pixelFileDecodesInPlace() const { return pixelFileInPlace_; }
    // Frees the CPU copy when the file holds the same pixels (renderers call it after upload).
    void dropPixelsIfInFile();
    // Call after changing pixels so renderers upload them again.
    void markDirty() { ++version_; }
    unsigned version() const { return version_; }
    // Rectangles of texels (origin at the top-left texel) whose every pixel is fully opaque, as
    // the sheet describing the image says; renderers copy them without blending. Changing the
    // pixels through mutablePixels() forgets them.
    void addOpaqueArea(int x, int y, int width, int height);
    // Whether the rectangle of texels lies inside one of those areas.
    bool isOpaqueArea(int x, int y, int width, int height) const;
    struct TexelRect {
        int x, y, w, h;
    };
    const std::vector<TexelRect>& opaqueAreas() const { return opaque_; }
    // Calls f(area) for the opaque areas that may overlap the rectangle (one may come more than
    // once) until f returns true.
    template <class F> void forOpaqueAreasNear(int x, int y, int width, int height, F&& f) const {
        if (opaque_.empty() || width <= 0 || height <= 0) return;
        for (int cy = std::max(0, y) >> kCellShift; cy <= (y + height - 1) >> kCellShift; ++cy)
            for (int cx = std::max(0, x) >> kCellShift; cx <= (x + width - 1) >> kCellShift; ++cx) {
                auto it = cells_.find(cellKey(cx, cy));
                if (it == cells_.end()) continue;
                for (uint32_t i : it->second)
                    if (f(opaque_[i])) return;
            }
    }
    // Where the texture came from (for the script driver's scene listing), may be empty.
    const std::string& getSourceName() const { return sourceName_; }
    void setSourceName(const std::string& n) { sourceName_ = n; }

    // Renderer-private upload cache; the renderer that owns it frees it through the callback.
    void* backendHandle = nullptr;
    unsigned backendVersion = 0;
    void (*backendFree)(void*) = nullptr;
    ~Texture() override;

private:
    int width_ = 0, height_ = 0;
    mutable std::vector<uint8_t> rgba_;
    std::string pixelFile_;
    bool pixelFileInPlace_ = false;
    unsigned version_ = 1;
    std::vector<TexelRect> opaque_;
    // The areas by the 64-texel squares they touch, so a draw looks only at its neighbours.
    static constexpr int kCellShift = 6;
    static uint64_t cellKey(int cx, int cy) { return uint64_t(uint32_t(cx)) << 32 | uint32_t(cy); }
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
    std::string sourceName_;
};

} // namespace eng
