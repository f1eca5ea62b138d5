// Image files whose headers claim absurd dimensions are refused before anything is decoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "base/Log.h"
#include "base/Ref.h"
#include "render/ImageWriter.h"
#include "render/PngImage.h"
#include "render/Texture.h"

namespace {

uint32_t crc32(const std::string& bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG whose header claims absurd dimensions is refused before the decoder allocates for them.
TEST(TextureFile, AbsurdHeaderDimensionsAreRefusedBeforeDecoding) {
    char dirTemplate[] = "/tmp/pindol-image-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    const std::string good = dir + "/good.png";
    ASSERT_TRUE(eng::ImageWriter::savePng(good, 2, 3, std::string(2 * 3 * 4, '\x7f')));
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    struct Case {
        uint32_t width, height;
        bool refused;
    } cases[] = {{100000, 100000, true}, {20000, 1, true},    {1, 20000, true}, {0, 5, true},
                 {16384, 16384, true},   {8192, 8192, true},  {8193, 1, true},  {4097, 4096, true},
                 {8192, 2048, false},    {4096, 4096, false}, {2, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string patched = bytes;
        for (int i = 0; i < 4; ++i) {
            patched[16 + i] = char(c.width >> (24 - 8 * i));
            patched[20 + i] = char(c.height >> (24 - 8 * i));
        }
        // A header that is sound apart from its size: its checksum follows the change.
        const uint32_t crc = crc32(patched.substr(12, 17));
        for (int i = 0; i < 4; ++i) patched[29 + i] = char(crc >> (24 - 8 * i));
        const std::string path = dir + "/patched.png";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << patched;
        eng::setLogCapture(true);
        eng::Texture* t = eng::Texture::createFromFile(path);
        const std::string log = eng::takeLogCapture();
        eng::setLogCapture(false);
        EXPECT_EQ(log.find("refused image") != std::string::npos, c.refused) << log;
        if (c.refused) {
            EXPECT_EQ(t, nullptr);
        }
        // The sheet reader applies the same budget from the header alone.
        int w = 0, h = 0;
        std::string error;
        EXPECT_EQ(eng::readPngSize(path, w, h, error), !c.refused) << error;
    }
    eng::Texture* t = eng::Texture::createFromFile(good);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelWidth(), 2);
    eng::AutoreleasePool::shared().drain();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
