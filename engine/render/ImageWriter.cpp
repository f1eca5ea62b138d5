// Writes RGBA pixel buffers to image files (PNG).
#include "render/ImageWriter.h"

#include <SDL.h>
#include <SDL_image.h>

#include "base/Log.h"
#include "platform/FileUtils.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace eng {
namespace {

// An SDL stream that collects what is written into a string.
SDL_RWops* openMemorySink(std::string* sink) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = sink;
    rw->size = [](SDL_RWops* ctx) -> Sint64 {
        return Sint64(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* ctx, Sint64, int whence) -> Sint64 {
        // Only asking where the end is (which is where writing goes on) is supported.
        if (whence != RW_SEEK_CUR && whence != RW_SEEK_END) return -1;
        return Sint64(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(ctx->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    return rw;
}

} // namespace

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
    // Encoded in memory, then written the safe way (a new temporary renamed into place), so
    // a symbolic link planted where the picture goes is never written through.
    std::string png;
    SDL_RWops* sink = openMemorySink(&png);
    int rc = sink ? IMG_SavePNG_RW(s, sink, 1) : -1;
    SDL_FreeSurface(s);
    if (rc != 0) {
        logError("image: cannot encode " + path + ": " + IMG_GetError());
        return false;
    }
    // A relative path means the working folder here, as it does for any program.
    std::error_code ec;
    const std::string target =
        path.empty() || path.front() == '/' ? path : std::filesystem::absolute(path, ec).string();
    return FileUtils::shared()->writeFile(ec ? path : target, png);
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
