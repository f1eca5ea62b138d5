// Memory readied ahead for large textures: handed only to the claimed allocation, freed and resized safely, never leaked.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "render/TexturePages.h"

using namespace eng;

namespace {

constexpr size_t kSheet = size_t(3) << 20;

class TexturePagesTest : public ::testing::Test {
protected:
    void TearDown() override {
        TexturePages::releaseUnclaimed();
        EXPECT_EQ(TexturePages::waiting(), 0);
    }
};

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)

TEST_F(TexturePagesTest, OnlyTheClaimedAllocationOfItsSizeTakesTheBlock) {
    TexturePages::reserve(kSheet);
    ASSERT_EQ(TexturePages::waiting(), 1);
    // Unclaimed, or claimed for another size, or too small for it: the block stays.
    void* plain = SDL_malloc(kSheet + 64);
    {
        TexturePages::Claim other(kSheet / 2);
        void* half = SDL_malloc(kSheet / 2 + 64);
        EXPECT_FALSE(other.taken());
        SDL_free(half);
    }
    {
        TexturePages::Claim claim(kSheet);
        void* small = SDL_malloc(kSheet - 1);
        EXPECT_FALSE(claim.taken());
        SDL_free(small);
    }
    EXPECT_EQ(TexturePages::waiting(), 1);
    SDL_free(plain);
    // Claimed with SDL's alignment slack: taken, writable to its end, given back on free.
    TexturePages::Claim claim(kSheet);
    auto* pixels = static_cast<unsigned char*>(SDL_malloc(kSheet + 72));
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(claim.taken());
    EXPECT_EQ(TexturePages::waiting(), 0);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[kSheet + 71], 0);
    std::memset(pixels, 0x5A, kSheet + 72);
    // One block, one allocation: a second one in the same claim is an ordinary one.
    void* again = SDL_malloc(kSheet + 72);
    ASSERT_NE(again, nullptr);
    SDL_free(again);
    SDL_free(pixels);
}

TEST_F(TexturePagesTest, ABlockResizedKeepsItsBytes) {
    for (size_t grown : {kSheet * 2, kSheet / 4}) {
        SCOPED_TRACE(grown);
        TexturePages::reserve(kSheet);
        void* p = nullptr;
        {
            TexturePages::Claim claim(kSheet);
            p = SDL_malloc(kSheet);
            ASSERT_TRUE(claim.taken());
        }
        auto* bytes = static_cast<unsigned char*>(p);
        for (size_t i = 0; i < kSheet; i += 4093) bytes[i] = static_cast<unsigned char>(i * 7);
        auto* moved = static_cast<unsigned char*>(SDL_realloc(p, grown));
        ASSERT_NE(moved, nullptr);
        size_t wrong = 0;
        for (size_t i = 0; i < grown && i < kSheet; i += 4093) wrong += moved[i] != static_cast<unsigned char>(i * 7);
        EXPECT_EQ(wrong, 0u);
        SDL_free(moved);
    }
}

TEST_F(TexturePagesTest, UnclaimedBlocksAreReleasedAndSlotsRunOutQuietly) {
    for (int i = 0; i < 6; ++i) TexturePages::reserve(kSheet);
    EXPECT_EQ(TexturePages::waiting(), 4); // the slots there are; the rest are made as before
    TexturePages::releaseUnclaimed();
    EXPECT_EQ(TexturePages::waiting(), 0);
    TexturePages::Claim claim(kSheet);
    void* p = SDL_malloc(kSheet);
    EXPECT_FALSE(claim.taken());
    SDL_free(p);
}

#endif

} // namespace
