// Writes RGBA pixel buffers to image files (PNG).
#include "render/ImageWriter.h"

#include <SDL.h>
#include <SDL_image.h>

#include "base/Log.h"

namespace eng {

bool ImageWriter::savePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) {
        logError("image: nothing to write to " + path);
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        logError("image: cannot wrap pixels for " + path + ": " + SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        logError("image: cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

bool ImageWriter::savePng(const std::string& path, int width, int height, const std::string& rgba) {
    if (rgba.size() != size_t(width) * size_t(height) * 4 || width <= 0 || height <= 0) {
        logError("image: pixel buffer does not match " + std::to_string(width) + "x" + std::to_string(height) +
                 " for " + path);
        return false;
    }
    return savePng(path, width, height, reinterpret_cast<const uint8_t*>(rgba.data()));
}

} // namespace eng
