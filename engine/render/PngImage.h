// Reads PNG files with libpng: the size from the header alone, or the pixels straight into memory the caller owns.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

// The largest image accepted: a side of 8192 pixels and 2^24 pixels (64 MB of RGBA) in all.
// The game's largest sheet is 3424 x 1312 (4.5 million pixels), so art may grow more than
// threefold before it meets the budget; a damaged or replaced file claiming more is refused
// from its header, before anything is allocated for it.
constexpr int kMaxImageSide = 8192;
constexpr int64_t kMaxImagePixels = int64_t(1) << 24;

enum class PixelOrder {
    Rgba, // bytes R, G, B, A (SDL_PIXELFORMAT_RGBA32)
    Bgra, // bytes B, G, R, A: a little-endian ARGB8888 word per pixel (SDL_PIXELFORMAT_ARGB8888)
};

// Whether `path` starts with the PNG signature.
bool isPngFile(const std::string& path);

// The width and height from the header. False with `error` set when the file cannot be read,
// is not a PNG, or claims a size outside the limits above. `inPlace`, when given, tells whether
// decodePngInPlace can read the file (8-bit RGBA, not interlaced: what sheets are).
bool readPngSize(const std::string& path, int& width, int& height, std::string& error, bool* inPlace = nullptr);

// The bytes decodePngInPlace needs at its destination: a filter byte more than the pixels per row.
inline size_t pngInPlaceBytes(int width, int height) { return size_t(height) * (size_t(width) * 4 + 1); }

// The fast way for 8-bit RGBA, non-interlaced images: the image data is inflated whole (with
// libdeflate) into `dst` itself and unfiltered there, row by row, into rows of exactly 4 x
// `width` bytes. `dst` must hold pngInPlaceBytes(width, height); the pixels end up in its first
// 4 x width x height bytes. No other memory is needed but the compressed file. Same contract
// and failures as decodePng otherwise, and also false for files it cannot read this way.
bool decodePngInPlace(const std::string& path, int width, int height, uint8_t* dst, size_t capacity, PixelOrder order,
                      std::string& error);

// Decodes the whole image into `dst`: `height` rows of `width` pixels, `pitch` bytes apart,
// four bytes a pixel in `order`, alpha not premultiplied. Every PNG colour type and depth is
// turned into 8-bit RGBA. The image must have exactly the size given (as read before), so that
// a file changed in between cannot write past `dst`. Safe to call from any thread, one call per
// destination. False with `error` set on any failure (dst then holds partial rows).
bool decodePng(const std::string& path, int width, int height, uint8_t* dst, int pitch, PixelOrder order,
               std::string& error);

// decodePngInPlace when the file allows it (`inPlace` from readPngSize), rows are packed
// (`pitch` is 4 x width) and `capacity` bytes at `dst` are enough for it; decodePng otherwise.
bool decodePngFastest(const std::string& path, int width, int height, uint8_t* dst, int pitch, size_t capacity,
                      PixelOrder order, bool inPlace, std::string& error);

} // namespace eng
