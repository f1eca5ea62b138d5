// CRC-32, the random source, frame conversion, circle test and array save keys.
#include "common/GameUtility.h"

#include <gtest/gtest.h>

TEST(GameUtilityTest, Crc32MatchesStandardValues) {
    EXPECT_EQ(GameUtility::crc32("abc", 3), 0x352441C2u);
    EXPECT_EQ(GameUtility::crc32("123456789", 9), 0xCBF43926u);
    // The length decides how many bytes count, not the text itself, and zero bytes hash to 0.
    EXPECT_EQ(GameUtility::crc32("abc", 0), 0u);
    const char zeros[4] = {0, 0, 0, 0};
    // Four zero bytes do not hash to 0, so an int of 0 stays distinct from the empty input above.
    EXPECT_EQ(GameUtility::crc32OfInt(0), GameUtility::crc32(zeros, 4));
    const char bytes[4] = {0x01, 0x02, 0x00, 0x00}; // 513 little-endian
    EXPECT_EQ(GameUtility::crc32OfInt(513), GameUtility::crc32(bytes, 4));
}

TEST(GameUtilityTest, NextIntRanges) {
    GameUtility::setSeed(7);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(GameUtility::nextInt(1), 0);
        EXPECT_EQ(GameUtility::nextInt(-1), 0);
        const int r = GameUtility::nextInt(6);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 6);
        // For a bound of 0 the sign is fixed but no upper limit is, unlike 1 and -1, which give
        // exactly 0.
        EXPECT_GE(GameUtility::nextInt(0), 0);
    }
}

TEST(GameUtilityTest, SameSeedSameSequence) {
    GameUtility::setSeed(42);
    int first[8];
    for (int& v : first) v = GameUtility::nextInt(1000);
    GameUtility::setSeed(42);
    for (int v : first) EXPECT_EQ(GameUtility::nextInt(1000), v);
}

TEST(GameUtilityTest, MsecToFrame) {
    // 60 frames per second with the fraction dropped: 16 ms is 0.96 frames and gives 0, 17 ms is
    // 1.02 and gives 1.
    const struct { int ms, frames; } cases[] = {{1000, 60}, {16, 0}, {17, 1}, {0, 0}, {-1000, -60}, {500, 30}};
    for (auto c : cases) EXPECT_EQ(GameUtility::msecToFrame(c.ms), c.frames) << c.ms;
}

TEST(GameUtilityTest, CollisionCircleIncludesTouching) {
    struct P {
        float x, y;
    };
    // The distance 3 equals 1 + 2, so equality counts as a hit.
    EXPECT_TRUE(GameUtility::collisionCircle(P{0, 0}, 1.0f, P{3, 0}, 2.0f));
    EXPECT_FALSE(GameUtility::collisionCircle(P{0, 0}, 1.0f, P{3.01f, 0}, 2.0f));
    // A radius of 0 acts as a plain point: its distance of about 1.41 lies inside 2.
    EXPECT_TRUE(GameUtility::collisionCircle(P{1, 1}, 2.0f, P{2, 2}, 0.0f));
}

TEST(GameUtilityTest, MakeSaveKey) {
    EXPECT_EQ(GameUtility::makeSaveKey("a", 0), "a.0");
    EXPECT_EQ(GameUtility::makeSaveKey("a", -1), "a.-1");
    EXPECT_EQ(GameUtility::makeSaveKey("jp.quorbelstane.app.pindol.GameModel.highscore", 3),
              "jp.quorbelstane.app.pindol.GameModel.highscore.3");
}
