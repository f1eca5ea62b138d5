// An image in memory (RGBA, straight alpha), drawable by any renderer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"

namespace eng {

// Pixels are kept on the CPU side (row 0 is the top row); a renderer uploads them on first use
// and again after markDirty(). One texture pixel is one design point.
class Texture : public Ref {
public:
    // Null (and a warning) when the file cannot be read as an image.
    static Texture* createFromFile(const std::string& fullPath);
    static Texture* createFromPixels(int width, int height, std::vector<uint8_t> rgba);

    int getPixelWidth() const { return width_; }
    int getPixelHeight() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    const std::vector<uint8_t>& pixels() const { return rgba_; }
    std::vector<uint8_t>& mutablePixels() { return rgba_; }
    // Call after changing pixels so renderers upload them again.
    void markDirty() { ++version_; }
    unsigned version() const { return version_; }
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
    std::vector<uint8_t> rgba_;
    unsigned version_ = 1;
    std::string sourceName_;
};

} // namespace eng
