// Sprite sheets into sprite frames (all three frame layouts, bad sheets refused), and animations
// from animation files played on sprites.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "action/ActionManager.h"
#include "action/Animate.h"
#include "assets/Animation.h"
#include "assets/AnimationCache.h"
#include "assets/SpriteFrame.h"
#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "render/Texture.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {

std::string dataDir() { return std::string(PINDOL_TEST_DATA) + "/render"; }

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    // The caches and the log capture are shared, so they are put back even when a failed ASSERT
    // leaves a test early. The path resolver has to go because one test installs a lambda that
    // refers to its own locals. The pool is drained last, after the caches have let go of their
    // objects.
    void TearDown() override {
        setLogCapture(false);
        AnimationCache::shared().removeAll();
        SpriteFrameCache::shared().removeAll();
        TextureCache::shared().setPathResolver(nullptr);
        TextureCache::shared().removeAll();
        AutoreleasePool::shared().drain();
    }
    SpriteFrameCache& frames = SpriteFrameCache::shared();
};

// What a sheet entry should become once read, whichever of the layouts it was written in.
struct ExpectedFrame {
    const char* name;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
};

TEST_F(SpriteFrameCacheTest, ReadsEveryFrameLayout) {
    struct Sheet {
        const char* file;
        std::vector<ExpectedFrame> expected;
    };
    // The same regions of one image are described in different layouts, so equal numbers are
    // expected across the files. A trimmed frame has a 2 by 2 rect within a 6 by 6 original,
    // shifted by (1, -1).
    std::vector<Sheet> sheets = {
        {"sheet.plist",
         {{"red.png", Rect(0, 0, 4, 4), false, Vec2(0, 0), Size(4, 4)},
          {"rot.png", Rect(8, 0, 4, 4), true, Vec2(0, 0), Size(4, 4)},
          {"trim.png", Rect(12, 0, 2, 2), false, Vec2(1, -1), Size(6, 6)}}},
        {"sheet_format0.plist",
         {{"f0_quad.png", Rect(4, 0, 4, 4), false, Vec2(0, 0), Size(4, 4)},
          {"f0_trim.png", Rect(12, 0, 2, 2), false, Vec2(1, -1), Size(6, 6)}}},
        {"sheet_format3.plist",
         {{"f3_rot.png", Rect(8, 0, 4, 4), true, Vec2(0, 0), Size(4, 4)},
          {"f3_rot_alias.png", Rect(8, 0, 4, 4), true, Vec2(0, 0), Size(4, 4)},
          {"f3_trim.png", Rect(12, 0, 2, 2), false, Vec2(1, -1), Size(6, 6)}}},
    };
    for (const Sheet& sheet : sheets) {
        ASSERT_TRUE(frames.addSpriteFramesWithFile(dataDir() + "/" + sheet.file)) << sheet.file;
        for (const ExpectedFrame& e : sheet.expected) {
            SpriteFrame* f = frames.findSpriteFrame(e.name);
            // Ends the test here on a missing frame, as the lines below go through the pointer.
            ASSERT_TRUE(f) << sheet.file << " " << e.name;
            EXPECT_EQ(f->getRect(), e.rect) << e.name;
            EXPECT_EQ(f->isRotated(), e.rotated) << e.name;
            EXPECT_EQ(f->getOffset(), e.offset) << e.name;
            EXPECT_EQ(f->getOriginalSize(), e.original) << e.name;
            ASSERT_TRUE(f->getTexture());
            EXPECT_EQ(f->getTexture()->getPixelWidth(), 16);
            EXPECT_EQ(f->getTexture()->getSourceName(), "sheet.png");
        }
    }
    // One texture shared by all three sheets.
    EXPECT_EQ(frames.findSpriteFrame("red.png")->getTexture(), frames.findSpriteFrame("f3_trim.png")->getTexture());
    // Three sheets name the same image, and it is loaded once.
    EXPECT_EQ(TextureCache::shared().size(), 1u);
}

TEST_F(SpriteFrameCacheTest, ImagePointsMapIntoTheSheetForTurnedFrames) {
    ASSERT_TRUE(frames.addSpriteFramesWithFile(dataDir() + "/sheet.plist"));
    // quad.png and rot.png show the same picture (red top-left, green top-right, blue
    // bottom-left, white bottom-right); rot.png is stored turned in the sheet.
    struct Q {
        Vec2 at;
        uint8_t r, g, b;
    };
    for (const char* name : {"quad.png", "rot.png"}) {
        SpriteFrame* f = frames.findSpriteFrame(name);
        ASSERT_TRUE(f);
        const Texture* t = f->getTexture();
        // Image points count from the bottom-left, so red at the top-left is sampled at (1, 3).
        // Each point is the middle of a 2 by 2 quadrant: if rounding moves it to the neighbouring
        // texel, the colour is still the same.
        for (Q q : {Q{{1, 3}, 255, 0, 0}, Q{{3, 3}, 0, 255, 0}, Q{{1, 1}, 0, 0, 255}, Q{{3, 1}, 255, 255, 255}}) {
            Vec2 uv = f->uvAt(q.at);
            int x = int(uv.x * float(t->getPixelWidth())), y = int(uv.y * float(t->getPixelHeight()));
            // Rows are stored one after another with four bytes per texel: in this sheet, 16 wide,
            // texel (5, 1) starts at byte (1 * 16 + 5) * 4 = 84.
            const uint8_t* p = &t->pixels()[(size_t(y) * size_t(t->getPixelWidth()) + size_t(x)) * 4];
            EXPECT_TRUE(p[0] == q.r && p[1] == q.g && p[2] == q.b)
                << name << " image point (" << q.at.x << "," << q.at.y << ") lands on texel " << x << "," << y;
        }
        // The corners of the top-right quadrant: bottom-left corner at the image centre.
        Vec2 c[4];
        f->uvForImageRect(Rect(2, 2, 2, 2), c);
        // Corner 0 is the bottom-left and corner 3 the top-right of the image rect. Both must
        // agree with uvAt for the same image point, in the upright frame and in the turned one.
        EXPECT_EQ(c[0].x, f->uvAt(Vec2(2, 2)).x);
        EXPECT_EQ(c[3].y, f->uvAt(Vec2(4, 4)).y);
    }
}

TEST_F(SpriteFrameCacheTest, BareNamesGoThroughThePathResolverAndLoadOnce) {
    std::vector<std::string> asked;
    // Only names without a slash get the data directory in front, so a path that is already
    // resolved passes through unchanged and is not prefixed twice.
    TextureCache::shared().setPathResolver([&](const std::string& name) {
        asked.push_back(name);
        return name.find('/') == std::string::npos ? dataDir() + "/" + name : name;
    });
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    size_t count = frames.size();
    EXPECT_EQ(count, 4u);
    EXPECT_TRUE(frames.hasSpriteFrame("quad.png"));
    // The resolver is asked about the sheet file itself, not just about its image.
    EXPECT_EQ(asked.front(), "sheet.plist");
    // Again: nothing new, still true.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_EQ(frames.size(), count);

    // A frame name already known keeps its first frame.
    SpriteFrame* mine =
        SpriteFrame::createWithTexture(frames.findSpriteFrame("red.png")->getTexture(), Rect(1, 1, 1, 1));
    // The replacement frame had to be made before this line, because it takes its texture from
    // red.png, which the cache now forgets.
    frames.removeAll();
    frames.addSpriteFrame(mine, "quad.png");
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    // Loading the sheet again skips quad.png and still succeeds. The pointer comparison shows that
    // the frame added by hand was neither replaced nor copied.
    EXPECT_EQ(frames.findSpriteFrame("quad.png"), mine);
    EXPECT_EQ(mine->getName(), "quad.png");

    Texture* byName = TextureCache::shared().addImage("sheet.png");
    // Asking for the image by its bare name finds the texture that the sheet loaded.
    EXPECT_EQ(byName, mine->getTexture());
}

TEST_F(SpriteFrameCacheTest, BadSheetsAreRefusedWithAClearErrorAndAddNothing) {
    const std::string dir = ::testing::TempDir();
    const std::string png = dataDir() + "/sheet.png";
    // Builds a sheet with one frame, f.png. Most callers pass the real image, so that the refusal
    // comes from the frame's numbers and not from a missing texture.
    auto sheetWith = [&](const std::string& frameDict, const std::string& texture) {
        return "<plist><dict><key>frames</key><dict><key>f.png</key><dict>" + frameDict +
               "</dict></dict><key>metadata</key><dict><key>textureFileName</key><string>" + texture +
               "</string></dict></dict></plist>";
    };
    struct Case {
        const char* name;
        std::string content;
        const char* problem; // must appear in the error
    };
    // Outside is judged against the real image: x 14 plus width 4 reaches 18 in a sheet 16 wide.
    // In the rotated case a width of 10 would fit across, but once turned it runs down the sheet
    // and leaves it there.
    std::vector<Case> cases = {
        {"not_xml", "<plist><dict><key>frames</key>", "not well-formed"},
        {"binary", "bplist00\x01\x02", "binary"},
        {"no_frames", "<plist><dict><key>metadata</key><dict/></dict></plist>", "no \"frames\""},
        {"top_array", "<plist><array/></plist>", "not a dictionary"},
        {"frame_not_dict",
         "<plist><dict><key>frames</key><dict><key>f.png</key><string>x</string></dict></dict></plist>",
         "\"f.png\" is not a dictionary"},
        {"short_rect", sheetWith("<key>frame</key><string>{{0,0},{4}}</string>", png), "malformed \"frame\""},
        {"text_rect", sheetWith("<key>frame</key><string>{{0,0},{four,4}}</string>", png), "malformed \"frame\""},
        {"bad_offset",
         sheetWith("<key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{1}</string>", png),
         "malformed \"offset\""},
        {"outside", sheetWith("<key>frame</key><string>{{14,0},{4,4}}</string>", png), "outside"},
        {"rotated_outside", sheetWith("<key>frame</key><string>{{0,0},{10,4}}</string><key>rotated</key><true/>", png),
         "outside"},
        {"negative", sheetWith("<key>frame</key><string>{{0,0},{-4,4}}</string>", png), "negative"},
        {"no_rect_key", sheetWith("<key>rotated</key><false/>", png), "no \"frame\""},
        {"format0_missing_y",
         sheetWith("<key>x</key><integer>0</integer><key>width</key><integer>2</integer>"
                   "<key>height</key><integer>2</integer>",
                   png),
         "malformed \"y\""},
        {"missing_texture", sheetWith("<key>frame</key><string>{{0,0},{4,4}}</string>", "nowhere_at_all.png"),
         "nowhere_at_all.png"},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/bad_sheet_" + c.name + ".plist";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the cache opens it.
        std::ofstream(path, std::ios::binary) << c.content;
        setLogCapture(true);
        EXPECT_FALSE(frames.addSpriteFramesWithFile(path)) << c.name;
        // Taken before any check is made, so that the failure messages can show the captured text.
        std::string log = takeLogCapture();
        setLogCapture(false);
        EXPECT_NE(log.find("error: sprite sheet " + path), std::string::npos) << c.name << ": " << log;
        EXPECT_NE(log.find(c.problem), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.name << ": one line per refused sheet: " << log;
        // Since no case adds anything, the count stays at zero through the whole loop; a frame
        // left over from one case would fail here.
        EXPECT_EQ(frames.size(), 0u) << c.name;
        std::remove(path.c_str());
    }
    // The committed broken fixture, and a sheet that does not exist.
    setLogCapture(true);
    EXPECT_FALSE(frames.addSpriteFramesWithFile(dataDir() + "/malformed.plist"));
    EXPECT_FALSE(frames.addSpriteFramesWithFile(dataDir() + "/no_such_sheet.plist"));
    std::string log = takeLogCapture();
    // For text that is not well-formed, the error gives the line as well as the file.
    EXPECT_NE(log.find("malformed.plist: line "), std::string::npos) << log;
    EXPECT_NE(log.find("no_such_sheet.plist: file not found"), std::string::npos) << log;
    EXPECT_EQ(frames.size(), 0u);
}

TEST_F(SpriteFrameCacheTest, MissingFrameWarnsOnce) {
    setLogCapture(true);
    EXPECT_EQ(frames.getSpriteFrameByName("sfc_test_missing.png"), nullptr);
    EXPECT_EQ(frames.getSpriteFrameByName("sfc_test_missing.png"), nullptr);
    std::string log = takeLogCapture();
    // The whole log is compared, so a second warning for the same name would fail the test, while
    // both lookups still return null.
    EXPECT_EQ(log, "warning: sprite frame not found: sfc_test_missing.png\n");
}

// Steps the shared action manager the way the director does each frame.
void advance(float seconds) { ActionManager::shared().update(seconds); }

TEST_F(SpriteFrameCacheTest, AnimationFilesPlayOnSprites) {
    ASSERT_TRUE(frames.addSpriteFramesWithFile(dataDir() + "/sheet.plist"));
    setLogCapture(true);
    // The sheet is loaded first because this animation file refers to frames by name and they must
    // already be in the cache.
    ASSERT_TRUE(AnimationCache::shared().addAnimationsWithFile(dataDir() + "/anim_format1.plist"));
    std::string log = takeLogCapture();
    setLogCapture(false);
    // The unknown frame is left out; the animation made only of unknown frames is skipped.
    EXPECT_NE(log.find("no_such_frame.png"), std::string::npos) << log;
    EXPECT_FALSE(AnimationCache::shared().hasAnimation("ghost"));
    Animation* blink = AnimationCache::shared().getAnimation("blink");
    ASSERT_TRUE(blink);
    ASSERT_EQ(blink->getFrames().size(), 3u);
    // The file's three usable frames last 0.1 s each; the frame left out adds no time.
    EXPECT_FLOAT_EQ(blink->getDuration(), 0.3f);

    Sprite* s = Sprite::createWithSpriteFrameName("rot.png");
    s->retain();
    // No scene runs in this test, so the sprite is entered by hand to let its actions run, and
    // onExit near the end pairs with it. The retain above stands in for the parent that would
    // normally hold it.
    s->onEnter();
    s->runAction(Animate::create(blink));
    struct Step {
        float dt;
        const char* frame;
    };
    // Frames start at 0, 0.1 and 0.2 seconds; the last stays after the end.
    for (Step st : {Step{0.05f, "red.png"}, Step{0.04f, "red.png"}, Step{0.02f, "quad.png"}, Step{0.1f, "trim.png"},
                    Step{0.2f, "trim.png"}}) {
        // The steps add up to 0.05, 0.09, 0.11, 0.21 and 0.41 s. They avoid the exact change
        // times, where float rounding could pick either frame.
        advance(st.dt);
        EXPECT_EQ(s->getFrameName(), st.frame);
    }
    // The last step went past 0.3 s, so the action has finished and been removed, though its last
    // frame stays on show.
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    // The sprite takes the size of the untrimmed picture, 6 by 6, not that of the 2 by 2 piece in
    // the sheet.
    EXPECT_EQ(s->getContentSize(), Size(6, 6));

    // Format 2: sheets named in the file, delay units, loops and the original frame restored.
    frames.removeAll();
    // The frame cache was just emptied, so the frames used below can only come from the sheets
    // this file names.
    ASSERT_TRUE(AnimationCache::shared().addAnimationsWithFile(dataDir() + "/anim_format2.plist"));
    Animation* spin = AnimationCache::shared().getAnimation("spin");
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->getLoops(), 2u);
    // The duration covers a single loop; the two loops together take 0.4 s.
    EXPECT_FLOAT_EQ(spin->getDuration(), 0.2f);
    // Puts a frame on show that the animation does not use, so that its return at the end can be
    // told apart from the last frame played.
    s->setDisplayFrame(frames.getSpriteFrameByName("red.png"));
    s->runAction(Animate::create(spin));
    // Each loop: quad for 0.05 s, rot for 0.15 s; two loops, 0.4 s in all.
    for (Step st : {Step{0.01f, "quad.png"}, Step{0.05f, "rot.png"}, Step{0.15f, "quad.png"}, Step{0.1f, "rot.png"}}) {
        // The running times are 0.01, 0.06, 0.21 and 0.31 s. The second loop starts at 0.2, so
        // 0.21 shows quad again and 0.31 is past its change at 0.25.
        advance(st.dt);
        EXPECT_EQ(s->getFrameName(), st.frame);
    }
    // This brings the time to 0.41 s, past the end of both loops, and the frame shown before the
    // animation comes back.
    advance(0.1f);
    EXPECT_EQ(s->getFrameName(), "red.png");
    s->onExit();
    s->release();

    setLogCapture(true);
    EXPECT_EQ(AnimationCache::shared().getAnimation("sfc_no_such_animation"), nullptr);
    // The file is a proper sprite sheet, but it has no animations in it, so it is refused with an
    // error that names the absent key.
    EXPECT_FALSE(AnimationCache::shared().addAnimationsWithFile(dataDir() + "/sheet.plist"));
    log = takeLogCapture();
    EXPECT_NE(log.find("animation not found: sfc_no_such_animation"), std::string::npos) << log;
    EXPECT_NE(log.find("sheet.plist: no \"animations\""), std::string::npos) << log;
}

} // namespace
