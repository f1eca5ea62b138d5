// PNG reading: the in-place decoder gives libpng's pixels for every generated image, in both byte orders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/PngImage.h"

using namespace eng;

namespace {

// Every image the asset generator draws (sheets, number strips, particles): all filter types
// and plenty of empty space, as real sheets have.
std::vector<std::string> generatedImages() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(PINDOL_RESOURCES, ec))
        if (e.path().extension() == ".png") out.push_back(e.path().string());
    return out;
}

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
        if (!fast) continue;
        ++inPlace;
        std::vector<uint8_t> got(pngInPlaceBytes(w, h), 0xAB);
        ASSERT_TRUE(decodePngInPlace(path, w, h, got.data(), got.size(), PixelOrder::Rgba, error)) << error;
        got.resize(want.size());
        EXPECT_TRUE(got == want);
        std::vector<uint8_t> bgra(pngInPlaceBytes(w, h));
        ASSERT_TRUE(decodePngInPlace(path, w, h, bgra.data(), bgra.size(), PixelOrder::Bgra, error)) << error;
        size_t wrong = 0;
        for (size_t i = 0; i < want.size(); i += 4)
            wrong += bgra[i] != want[i + 2] || bgra[i + 1] != want[i + 1] || bgra[i + 2] != want[i] ||
                     bgra[i + 3] != want[i + 3];
        EXPECT_EQ(wrong, 0u);
    }
    EXPECT_GT(inPlace, 0) << "the sheets are 8-bit RGBA";
}

TEST(PngImage, InPlaceDecodingRefusesWhatItCannotHold) {
    const std::vector<std::string> images = generatedImages();
    if (images.empty()) GTEST_SKIP() << "no generated images";
    int w = 0, h = 0;
    bool fast = false;
    std::string error;
    ASSERT_TRUE(readPngSize(images[0], w, h, error, &fast)) << error;
    std::vector<uint8_t> small(size_t(w) * size_t(h) * 4);
    EXPECT_FALSE(decodePngInPlace(images[0], w, h, small.data(), small.size(), PixelOrder::Rgba, error));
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
