// Sprite-sheet text read without the cache: the frames it describes, and numbers a float cannot hold refused.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "assets/SpriteFrameCache.h"

using namespace eng;

namespace {

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so the failure
// shows up in the parse that follows.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Wraps the given keys as the single frame a.png. There is no metadata and so no texture name,
// which parseSheet accepts, as the last check below shows.
std::string sheetWithFrame(const std::string& frameBody) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict><key>a.png</key><dict>" +
           frameBody + "</dict></dict></dict></plist>";
}

} // namespace

TEST(SheetParseTest, ReadsFramesAndTextureNameWithoutTouchingTheCache) {
    SpriteFrameCache::Sheet sheet;
    std::string error;
    // The cache is shared by the whole process, so the test compares sizes instead of assuming it
    // starts empty.
    const size_t before = SpriteFrameCache::shared().size();
    ASSERT_TRUE(
        SpriteFrameCache::parseSheet(readFile(std::string(PINDOL_TEST_DATA) + "/render/sheet.plist"), sheet, error))
        << error;
    EXPECT_EQ(SpriteFrameCache::shared().size(), before);
    EXPECT_EQ(sheet.textureName, "sheet.png");
    // Stops the test on a wrong count, since the checks below index up to frame 3 and depend on
    // the order of the frames.
    ASSERT_EQ(sheet.frames.size(), 4u);
    EXPECT_EQ(sheet.frames[0].name, "red.png");
    const SpriteFrameCache::SheetFrame& trim = sheet.frames[3];
    EXPECT_EQ(trim.name, "trim.png");
    EXPECT_EQ(trim.rect.origin.x, 12);
    EXPECT_EQ(trim.rect.size.width, 2);
    EXPECT_EQ(trim.offset.x, 1);
    EXPECT_EQ(trim.offset.y, -1);
    // The sheet stores a piece 2 wide of a picture 6 wide; the offset places that piece within the
    // full picture.
    EXPECT_EQ(trim.original.width, 6);
    EXPECT_TRUE(sheet.frames[2].rotated);
}

// Finite in the file but beyond a float (they became infinite frame numbers), not numbers at
// all, or malformed optional keys: the sheet is refused with the key named.
TEST(SheetParseTest, RefusesNumbersAFrameCannotHold) {
    struct Case {
        const char* body;
        const char* key;
    };
    // About 4.4e119: a double holds it, but it is far above the largest float, near 3.4e38. The
    // 1e39 in the cases is only just too large.
    const std::string huge(120, '4');
    const std::string frame = "<key>frame</key><string>{{0,0},{4,4}}</string>";
    // The layout with one key per number, in contrast to the brace string above. Each case adds at
    // most one faulty key, so the error can name only that one.
    const std::string xy = "<key>x</key><real>0</real><key>y</key><real>0</real><key>width</key><real>4</real>"
                           "<key>height</key><real>4</real>";
    const std::string cases[][2] = {
        {frame + "<key>offset</key><string>{0," + huge + "}</string>", "offset"},
        {"<key>frame</key><string>{{0,0},{4,1e39}}</string>", "frame"},
        {"<key>textureRect</key><string>{{0,0},{4,4}}</string><key>spriteSourceSize</key><string>{-1e300,4}</string>",
         "spriteSourceSize"},
        {"<key>x</key><real>0</real><key>y</key><real>0</real><key>width</key><real>1e300</real>"
         "<key>height</key><real>4</real>",
         "width"},
        {xy + "<key>offsetX</key><string>junk</string>", "offsetX"},
        {xy + "<key>originalWidth</key><string>nan</string>", "originalWidth"},
        {xy + "<key>originalHeight</key><real>-1e40</real>", "originalHeight"},
        {frame + "<key>opaqueRect</key><string>{{0,0},{-4,4}}</string>", "opaqueRect"},
        {frame + "<key>opaqueRect</key><string>{{0,0},{4}}</string>", "opaqueRect"},
    };
    for (const auto& c : cases) {
        SpriteFrameCache::Sheet sheet;
        std::string error;
        EXPECT_FALSE(SpriteFrameCache::parseSheet(sheetWithFrame(c[0]), sheet, error, "t.plist")) << c[1];
        // The name passed as the last argument leads the message, so a caller can tell which sheet
        // was refused.
        EXPECT_NE(error.find("t.plist: "), std::string::npos) << error;
        // The quotes are part of the search: without them, a message about \"offsetX\" would also
        // satisfy a case that expects \"offset\".
        EXPECT_NE(error.find("\"" + c[1] + "\""), std::string::npos) << error;
        // A refused sheet leaves no partial result behind.
        EXPECT_TRUE(sheet.frames.empty());
    }
    // The x/y layout still takes its optional keys when they are proper numbers.
    SpriteFrameCache::Sheet sheet;
    std::string error;
    ASSERT_TRUE(SpriteFrameCache::parseSheet(
        sheetWithFrame(xy + "<key>offsetX</key><string>2</string><key>originalWidth</key><real>-8</real>"), sheet,
        error))
        << error;
    ASSERT_EQ(sheet.frames.size(), 1u);
    EXPECT_EQ(sheet.frames[0].offset.x, 2);
    // The sign is dropped, so -8 gives 8; the -1e40 above is refused for its size, not its sign.
    // With no originalHeight given, the height comes from the frame, 4.
    EXPECT_EQ(sheet.frames[0].original.width, 8);
    EXPECT_EQ(sheet.frames[0].original.height, 4);
}
