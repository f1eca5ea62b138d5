// PNG reading: the in-place decoder gives libpng's pixels for every generated image, in both byte orders.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "render/PngImage.h"

using namespace eng;

namespace {

// Every image the asset generator draws (sheets, number strips, particles): all filter types
// and plenty of empty space, as real sheets have.
std::vector<std::string> generatedImages() {
    // With the error code passed in, a missing directory gives an end iterator instead of an
    // exception. The list then stays empty and both tests skip.
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(PINDOL_RESOURCES, ec))
        if (e.path().extension() == ".png") out.push_back(e.path().string());
    return out;
}

// decodePng supplies the reference pixels for each image. The in-place decoder is then run twice,
// once for each byte order, and compared with them.
TEST(PngImage, InPlaceDecodingMatchesLibpngInBothOrders) {
    const std::vector<std::string> images = generatedImages();
    if (images.empty()) GTEST_SKIP() << "no generated images in " << PINDOL_RESOURCES;
    int inPlace = 0;
    for (const std::string& path : images) {
        SCOPED_TRACE(path);
        int w = 0, h = 0;
        bool fast = false;
        std::string error;
        ASSERT_TRUE(readPngSize(path, w, h, error, &fast)) << error;
        std::vector<uint8_t> want(size_t(w) * size_t(h) * 4);
        ASSERT_TRUE(decodePng(path, w, h, want.data(), w * 4, PixelOrder::Rgba, error)) << error;
        // readPngSize reports through fast whether the in-place decoder takes this image; the
        // others are only checked to decode at all.
        if (!fast) continue;
        ++inPlace;
        // The buffer is larger than the picture because decoding needs working room. The 0xAB
        // filling makes pixels left unwritten visible, and the resize below cuts the extra bytes
        // off before comparing.
        std::vector<uint8_t> got(pngInPlaceBytes(w, h), 0xAB);
        ASSERT_TRUE(decodePngInPlace(path, w, h, got.data(), got.size(), PixelOrder::Rgba, error)) << error;
        got.resize(want.size());
        EXPECT_TRUE(got == want);
        std::vector<uint8_t> bgra(pngInPlaceBytes(w, h));
        ASSERT_TRUE(decodePngInPlace(path, w, h, bgra.data(), bgra.size(), PixelOrder::Bgra, error)) << error;
        // Red and blue change places, so byte 0 of one is compared with byte 2 of the other.
        // Counting gives one failure for an image instead of one for each pixel.
        size_t wrong = 0;
        for (size_t i = 0; i < want.size(); i += 4)
            wrong += bgra[i] != want[i + 2] || bgra[i + 1] != want[i + 1] || bgra[i + 2] != want[i] ||
                     bgra[i + 3] != want[i + 3];
        EXPECT_EQ(wrong, 0u);
    }
    EXPECT_GT(inPlace, 0) << "the sheets are 8-bit RGBA";
}

// Writes `rgba` as an 8-bit RGBA PNG whose rows all use the one filter given (PNG_FILTER_*).
bool writeFilteredPng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, int filter) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, 0, filter);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y) png_write_row(png, rgba.data() + size_t(y) * size_t(w) * 4);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return ok;
}

// Noise drawn from a few byte values (so the predictor's three distances often tie) and from
// the whole range, with clear runs between, written with each filter alone and with libpng's
// own choice per row: the in-place decoder must give libpng's pixels for each.
TEST(PngImage, InPlaceDecodingMatchesLibpngOnNoiseWithEveryFilter) {
    const int w = 61, h = 23;
    std::mt19937 rng(7);
    const uint8_t few[] = {0, 1, 2, 3, 127, 128, 129, 253, 254, 255};
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        const size_t px = i / 4, x = px % size_t(w);
        rgba[i] = x >= 20 && x < 40 && (px / size_t(w)) % 3 != 0 ? 0
                  : (rng() & 1)                                  ? few[rng() % sizeof few]
                                                                 : uint8_t(rng());
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pindol-png-noise-" + std::to_string(::getpid()) + ".png")).string();
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                           PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    for (int filter : filters) {
        SCOPED_TRACE(filter);
        ASSERT_TRUE(writeFilteredPng(path, w, h, rgba, filter));
        std::string error;
        std::vector<uint8_t> got(pngInPlaceBytes(w, h), 0xAB);
        ASSERT_TRUE(decodePngInPlace(path, w, h, got.data(), got.size(), PixelOrder::Rgba, error)) << error;
        got.resize(rgba.size());
        EXPECT_TRUE(got == rgba);
        std::vector<uint8_t> bgra(pngInPlaceBytes(w, h));
        ASSERT_TRUE(decodePngInPlace(path, w, h, bgra.data(), bgra.size(), PixelOrder::Bgra, error)) << error;
        size_t wrong = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            wrong += bgra[i] != rgba[i + 2] || bgra[i + 1] != rgba[i + 1] || bgra[i + 2] != rgba[i] ||
                     bgra[i + 3] != rgba[i + 3];
        EXPECT_EQ(wrong, 0u);
    }
    std::filesystem::remove(path);
}

TEST(PngImage, InPlaceDecodingRefusesWhatItCannotHold) {
    const std::vector<std::string> images = generatedImages();
    if (images.empty()) GTEST_SKIP() << "no generated images";
    int w = 0, h = 0;
    bool fast = false;
    std::string error;
    ASSERT_TRUE(readPngSize(images[0], w, h, error, &fast)) << error;
    // Exactly width x height x 4 bytes: enough for the pixels but without the working room, so it
    // must be refused.
    std::vector<uint8_t> small(size_t(w) * size_t(h) * 4);
    EXPECT_FALSE(decodePngInPlace(images[0], w, h, small.data(), small.size(), PixelOrder::Rgba, error));
    // Sized for the wider image, so the buffer is large enough and the refusal can only come from
    // the size that differs from the header.
    std::vector<uint8_t> room(pngInPlaceBytes(w + 1, h));
    EXPECT_FALSE(decodePngInPlace(images[0], w + 1, h, room.data(), room.size(), PixelOrder::Rgba, error))
        << "a size other than the header's";
    EXPECT_FALSE(decodePngInPlace("/nonexistent.png", w, h, room.data(), room.size(), PixelOrder::Rgba, error));
}

} // namespace

namespace {

// The decoding budget must leave the game's own art room to grow: every image it loads fits
// in half of it (the contact sheet is for people reviewing the art, never loaded).
TEST(PngImage, ShippedArtFitsWellInsideTheBudget) {
    const std::vector<std::string> images = generatedImages();
    if (images.empty()) GTEST_SKIP() << "no generated images";
    for (const std::string& path : images) {
        if (path.find("contact_sheet") != std::string::npos) continue;
        SCOPED_TRACE(path);
        int w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(readPngSize(path, w, h, error)) << error;
        EXPECT_LE(w, kMaxImageSide / 2);
        EXPECT_LE(h, kMaxImageSide / 2);
        EXPECT_LE(int64_t(w) * h, kMaxImagePixels / 2);
    }
}

} // namespace
