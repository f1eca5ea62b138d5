// Writes RGBA pixel buffers to image files (PNG).
#pragma once

#include <cstdint>
#include <string>

namespace eng {

class ImageWriter {
public:
    // `rgba` holds width x height pixels, 4 bytes each, top row first, straight alpha.
    // False (and an error logged naming the file) when the file cannot be written.
    static bool savePng(const std::string& path, int width, int height, const uint8_t* rgba);
    static bool savePng(const std::string& path, int width, int height, const std::string& rgba);
};

} // namespace eng
