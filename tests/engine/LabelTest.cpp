// Text labels: line breaking, font choice, size following the text, alignment, character maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/Ref.h"
#include "engine/SoftwareRenderer.h"
#include "render/Texture.h"
#include "scene/LabelAtlas.h"
#include "scene/LabelTTF.h"
#include "text/FontLibrary.h"
#include "text/ResourceResolver.h"
#include "text/TextLayout.h"
#include "text/Utf8.h"

using namespace eng;

namespace {

// Labels and textures made by the create functions belong to the autorelease pool. They stay valid
// through a test body without a retain and go when TearDown drains the pool.
class LabelTest : public ::testing::Test {
protected:
    void TearDown() override { AutoreleasePool::shared().drain(); }
};

// Ten points per character, whatever the script: makes break positions easy to state.
float tenPerChar(const std::string& s) {
    float w = 0;
    size_t pos = 0;
    while (pos < s.size()) {
        // Steps over one whole character, however many bytes it has: "日本" is six bytes but
        // measures 20.
        utf8::next(s, pos);
        w += 10;
    }
    return w;
}

// Keeps just the text of each line, so a whole layout can be compared with a list in one
// EXPECT_EQ.
std::vector<std::string> lineTexts(const TextLayoutResult& r) {
    std::vector<std::string> out;
    for (const TextLine& l : r.lines) out.push_back(l.text);
    return out;
}

// Leftmost and rightmost columns with any ink, or -1 when the texture is blank.
std::pair<int, int> inkColumns(Texture* t) {
    // Scans every row, because the outermost ink may lie at any height. Alpha of 64 or less is
    // taken as the faint rim of a smoothed glyph and doesn't count.
    int lo = -1, hi = -1;
    for (int y = 0; y < t->getPixelHeight(); ++y)
        for (int x = 0; x < t->getPixelWidth(); ++x)
            if (t->pixels()[(size_t(y) * t->getPixelWidth() + x) * 4 + 3] > 64) {
                // A negative lo means nothing has been found yet; without that test no column
                // would ever be less than -1.
                if (lo < 0 || x < lo) lo = x;
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

// Has a comma inside and a full stop at the end, for the line-start rules, and neither spaces nor
// newlines, so its wrapped lines joined together must give it back exactly.
const char* kJapanese = "これは日本語の文章で、行の幅に合わせて折り返されます。";

} // namespace

TEST_F(LabelTest, LayoutBreaksAtNewlinesOpportunitiesAndInsideOverlongWords) {
    // A width of 0 means no wrapping. At ten points a character "hello world" is 110 wide: it just
    // fits 110, and at 60 it breaks at the space, which belongs to neither line. In "a b c d" at
    // 35, "a b" takes 30 and adding " c" would take 50. A final newline opens one more, empty
    // line, while empty text has no lines at all.
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"hello world", 0, {"hello world"}},
        {"hello world", 60, {"hello", "world"}},
        {"hello world", 110, {"hello world"}},
        {"a b c d", 35, {"a b", "c d"}},
        {"a\nb", 0, {"a", "b"}},
        {"a\r\n\nb", 0, {"a", "", "b"}},
        {"ab\n", 0, {"ab", ""}},
        {"abcdefghij", 35, {"abc", "def", "ghi", "j"}},
        // No break before a closing mark: the last kana goes down with its full stop.
        {"あいう。", 30, {"あい", "う。"}},
        // Nor before a small kana or the long-vowel mark: they go down with the kana before them.
        {"パワーアップしよう！", 50, {"パワーアッ", "プしよう！"}},
        {"パワーアップしよう！", 30, {"パワー", "アップ", "しよ", "う！"}},
        {"ショップ」", 30, {"ショッ", "プ」"}},
        // A word cut for want of room gives its last letter to the mark rather than start with it.
        {"abcdー", 40, {"abc", "dー"}},
        {"", 100, {}},
    };
    for (const Case& c : cases) {
        TextLayoutResult r = TextLayout::layout(c.text, c.width, 20, TextHAlignment::Left, tenPerChar);
        EXPECT_EQ(lineTexts(r), c.lines) << "text '" << c.text << "' width " << c.width;
        // Twenty points for each line, empty ones included, so "a\r\n\nb" is 60 high and empty
        // text 0.
        EXPECT_FLOAT_EQ(r.height, 20.0f * float(c.lines.size())) << c.text;
    }
}

TEST_F(LabelTest, LayoutAlignsLinesInsideTheBox) {
    struct Case {
        TextHAlignment align;
        // Where each line should start. The lines are 30 and 40 wide in a box of 100: centred that
        // leaves (100 - 30) / 2 = 35 and (100 - 40) / 2 = 30, and flush right 70 and 60.
        float x0, x1;
    } cases[] = {
        {TextHAlignment::Left, 0, 0},
        {TextHAlignment::Center, 35, 30},
        {TextHAlignment::Right, 70, 60},
    };
    for (const Case& c : cases) {
        TextLayoutResult r = TextLayout::layout("abc\nabcd", 100, 10, c.align, tenPerChar);
        ASSERT_EQ(r.lines.size(), 2u);
        // With a wrap width the result is as wide as the box, though the longest line takes only
        // 40.
        EXPECT_FLOAT_EQ(r.width, 100);
        EXPECT_FLOAT_EQ(r.lines[0].x, c.x0);
        EXPECT_FLOAT_EQ(r.lines[1].x, c.x1);
    }
    // Without a wrap width the box is the widest line.
    TextLayoutResult free = TextLayout::layout("abc\nabcd", 0, 10, TextHAlignment::Right, tenPerChar);
    EXPECT_FLOAT_EQ(free.width, 40);
    // The box is 40 wide and "abc" 30, so flush right it starts at 10.
    EXPECT_FLOAT_EQ(free.lines[0].x, 10);
}

TEST_F(LabelTest, JapaneseTextLeadsWithTheJapaneseFontAndLatinFallsBackPerGlyph) {
    FontLibrary& fonts = FontLibrary::shared();
    // The text itself takes part in the choice: the same call with Latin text leads with another
    // face.
    FontChain jp = fonts.chainFor("", kJapanese, 24);
    FontChain latin = fonts.chainFor("Helvetica", "Score", 24);
    // Both chains need a second face, since the checks below index it.
    ASSERT_GE(jp.files.size(), 2u);
    ASSERT_GE(latin.files.size(), 2u);
    EXPECT_EQ(fonts.familyOf(jp.files[0]), "IPAPGothic") << jp.files[0];
    EXPECT_EQ(fonts.familyOf(latin.files[0]), "DejaVu Sans") << latin.files[0];
    // The face that leads for Japanese is the first fallback for Latin, so mixed text looks the
    // same whichever chain draws its kanji.
    EXPECT_EQ(latin.files[1], jp.files[0]);

    // The Latin face has no kanji: they are drawn (and measured) by the Japanese face.
    FontChain jpOnly{{jp.files[0]}, 24};
    FontChain latinOnly{{latin.files[0]}, 24};
    EXPECT_FLOAT_EQ(fonts.measure(latin, "日本"), fonts.measure(jpOnly, "日本"));
    EXPECT_FLOAT_EQ(fonts.measure(latin, "ab日本"), fonts.measure(latinOnly, "ab") + fonts.measure(jpOnly, "日本"));
    // Latin inside Japanese text is drawn by the Japanese face, which must be proportional.
    EXPECT_LT(fonts.measure(jpOnly, "iiii1"), fonts.measure(jpOnly, "WWWW1"));
}

// Pixels with ink after drawing `text` by `chain` into a 200 x 60 buffer.
int inkOf(const FontChain& chain, const std::string& text, std::vector<uint8_t>* out = nullptr) {
    // Starts fully transparent, so any alpha found later was put there by drawLine.
    std::vector<uint8_t> rgba(200 * 60 * 4, 0);
    FontLibrary::shared().drawLine(chain, text, rgba, 200, 60, 2, 2);
    int ink = 0;
    // Starts at 3 and steps by 4 to visit only the alpha bytes; each comparison adds 0 or 1.
    for (size_t i = 3; i < rgba.size(); i += 4) ink += rgba[i] > 64;
    // Hands the pixels over as well when asked, for callers that compare two drawings and not just
    // the amount of ink.
    if (out) *out = rgba;
    return ink;
}

TEST_F(LabelTest, ShippedFacesDrawLatinAndJapaneseWithoutFontconfig) {
    const std::string fonts = std::string(PINDOL_RESOURCES) + "/fonts/";
    const std::string conf = ::testing::TempDir() + "pindol-empty-fonts.conf";
    // A valid configuration that lists no font directories, so fontconfig starts normally but
    // finds no faces.
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const char* before = std::getenv("FONTCONFIG_FILE");
    // Copied because setenv may invalidate the pointer getenv returned. From here on `before`
    // serves only to tell whether the variable was set.
    const std::string saved = before ? before : "";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    FontLibrary& lib = FontLibrary::shared();
    // The library is shared and may have been used by an earlier test. Shutting it down after the
    // variable is set makes the next call start again under the empty configuration.
    lib.shutdown();
    // The resolver holds a reference to the local `fonts`, so it has to be removed before this
    // test returns.
    ResourceResolver::setPathResolver([&](const std::string& name) { return fonts + name; });

    // fontconfig really knows nothing here, so whatever is drawn comes from the shipped files.
    EXPECT_EQ(lib.findFamily("DejaVu Sans", "en"), "");
    FontChain latin = lib.chainFor("", "Battle", 24);
    FontChain jp = lib.chainFor("", kJapanese, 24);
    // Both chains hold the same two files; only the order changes with the script of the text.
    EXPECT_EQ(latin.files, (std::vector<std::string>{fonts + "DejaVuSans.ttf", fonts + "ipagp.ttf"}));
    EXPECT_EQ(jp.files, (std::vector<std::string>{fonts + "ipagp.ttf", fonts + "DejaVuSans.ttf"}));
    EXPECT_EQ(lib.familyOf(latin.files[0]), "DejaVu Sans");
    EXPECT_EQ(lib.familyOf(jp.files[0]), "IPAPGothic");
    EXPECT_GT(inkOf(latin, "Battle"), 100);
    EXPECT_GT(inkOf(jp, "日本語"), 100);

    // Puts the shared state back for later tests: first the resolver, then the variable as it was
    // or absent, and last another shutdown so the library doesn't carry the shipped-only setup
    // along.
    ResourceResolver::setPathResolver(nullptr);
    if (before) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
    lib.shutdown();
}

TEST_F(LabelTest, ScriptsTheShippedFacesLackTakeAnInstalledFaceThatHasThem) {
    FontLibrary& lib = FontLibrary::shared();
    const std::string korean = "한국어 이름";
    // Whether a face with Hangul is installed depends on the machine, so its absence skips the
    // test.
    if (lib.findCovering(U'한').empty()) GTEST_SKIP() << "no installed face covers Hangul (fonts-nanum)";
    // The chain for plain Latin text is the yardstick: Korean text must give the same faces in the
    // same order with one more at the end, so the added face can't change how other characters
    // look.
    FontChain base = lib.chainFor("", "Name", 24);
    FontChain ko = lib.chainFor("", korean, 24);
    ASSERT_EQ(ko.files.size(), base.files.size() + 1);
    EXPECT_EQ(std::vector<std::string>(ko.files.begin(), ko.files.end() - 1), base.files);
    EXPECT_EQ(ko.files.back(), lib.findCovering(U'한'));

    // Without the Korean face the lead face draws its missing-glyph boxes: different pixels,
    // and each box is the same, while real syllables differ from each other.
    std::vector<uint8_t> real, boxes;
    EXPECT_GT(inkOf(ko, "한", &real), 50);
    // Only the pixels matter here; the ink count is dropped.
    inkOf(base, "한", &boxes);
    EXPECT_NE(real, boxes);
    std::vector<uint8_t> otherReal, otherBoxes;
    inkOf(ko, "국", &otherReal);
    inkOf(base, "국", &otherBoxes);
    EXPECT_NE(real, otherReal);
    EXPECT_EQ(boxes, otherBoxes);
}

TEST_F(LabelTest, ContentSizeFollowsTheTextAndTheLineWidth) {
    // No dimensions are given, so the label is as large as its text.
    LabelTTF* label = LabelTTF::create("Hi", "", 28);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const float lh = label->getLineHeight();
    // For size 28 this asks for more than 25.2. The exact height is up to the face, so later
    // checks use multiples of lh and not fixed numbers.
    ASSERT_GT(lh, 28 * 0.9f);
    const Size small = label->getContentSize();
    EXPECT_FLOAT_EQ(small.height, lh);
    EXPECT_GT(small.width, 0);

    // The new size is there as soon as setString returns; no visit or draw is needed in between.
    label->setString("Hi there, a longer line");
    EXPECT_GT(label->getContentSize().width, small.width);
    EXPECT_FLOAT_EQ(label->getContentSize().height, lh);

    label->setString("one\ntwo\nthree");
    EXPECT_FLOAT_EQ(label->getContentSize().height, 3 * lh);

    label->setFontSize(56);
    // The size doubles from 28 to 56, but line metrics may be rounded, so the height is asked to
    // grow by more than 1.8 and not by exactly 2.
    EXPECT_GT(label->getLineHeight(), 1.8f * lh);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 3 * label->getLineHeight());

    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    // Empty text leaves no texture at all, so code that uses getTexture() has to expect null.
    EXPECT_EQ(label->getTexture(), nullptr);

    // A fixed box keeps its size whatever the text.
    LabelTTF* boxed = LabelTTF::create("x", "Arial", 20, Size(300, 120), TextHAlignment::Left, TextVAlignment::Top);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->getContentSize(), Size(300, 120));
    boxed->setString("a much longer text that will certainly wrap onto several lines in the box");
    EXPECT_EQ(boxed->getContentSize(), Size(300, 120));
    // The text did wrap inside the box; the unchanged size is not the result of it staying on one
    // line.
    EXPECT_GE(boxed->getLayout().lines.size(), 2u);
    // Free height: the box grows with the lines.
    boxed->setDimensions(Size(300, 0));
    EXPECT_FLOAT_EQ(boxed->getContentSize().width, 300);
    EXPECT_FLOAT_EQ(boxed->getContentSize().height, float(boxed->getLayout().lines.size()) * boxed->getLineHeight());
}

TEST_F(LabelTest, JapaneseSentenceWrapsWithinTheWidthWithoutSplittingCharacters) {
    LabelTTF* label = LabelTTF::create(kJapanese, "", 28, Size(200, 0), TextHAlignment::Left, TextVAlignment::Top);
    ASSERT_NE(label, nullptr);
    // Refers to the label's own layout, so the label's text must not change while it is in use.
    const TextLayoutResult& layout = label->getLayout();
    ASSERT_GE(layout.lines.size(), 2u);
    std::string joined;
    for (const TextLine& line : layout.lines) {
        EXPECT_LE(line.width, 200.0f) << line.text;
        EXPECT_GT(line.width, 0.0f);
        // Repairing changes malformed UTF-8, so text that comes back unchanged was whole
        // characters.
        EXPECT_EQ(utf8::repaired(line.text), line.text) << "a line cuts a UTF-8 sequence";
        // rfind with a start of 0 can match only at the beginning, so a result of 0 means the line
        // starts with the mark.
        EXPECT_NE(line.text.rfind("、", 0), 0u) << "line starts with a comma: " << line.text;
        EXPECT_NE(line.text.rfind("。", 0), 0u) << "line starts with a full stop: " << line.text;
        joined += line.text;
    }
    // Nothing is dropped, repeated or reordered at the breaks.
    EXPECT_EQ(joined, kJapanese);
    EXPECT_EQ(label->getContentSize(), Size(200, float(layout.lines.size()) * label->getLineHeight()));

    // Every line actually carries ink.
    Texture* tex = label->getTexture();
    ASSERT_NE(tex, nullptr);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        // Line i fills the rows from i times the line height, counted from the top. The last row
        // is also bounded by the texture's height, so rounding can't lead the loop past the
        // pixels.
        int rowTop = int(float(i) * label->getLineHeight()), ink = 0;
        for (int y = rowTop; y < rowTop + int(label->getLineHeight()) && y < tex->getPixelHeight(); ++y)
            for (int x = 0; x < tex->getPixelWidth(); ++x)
                ink += tex->pixels()[(size_t(y) * tex->getPixelWidth() + x) * 4 + 3] > 0;
        EXPECT_GT(ink, 50) << "line " << i;
    }
}

TEST_F(LabelTest, AlignmentMovesTheInkInTheBox) {
    struct Case {
        TextHAlignment align;
        // The range for the first inked column, in a box 200 wide. It is loose because the width
        // of "HH" depends on the face.
        int minLeft, maxLeft;
    } cases[] = {
        {TextHAlignment::Left, 0, 10},
        {TextHAlignment::Center, 80, 110},
        {TextHAlignment::Right, 170, 200},
    };
    for (const Case& c : cases) {
        LabelTTF* label = LabelTTF::create("HH", "", 20, Size(200, 0), c.align, TextVAlignment::Top);
        ASSERT_NE(label, nullptr);
        // The texture covers the whole box and not just the letters, so its columns are positions
        // in the box.
        auto ink = inkColumns(label->getTexture());
        EXPECT_GE(ink.first, c.minLeft);
        EXPECT_LE(ink.first, c.maxLeft);
        if (c.align == TextHAlignment::Right) {
            EXPECT_GE(ink.second, 190);
        }
        // The middle of the ink has to be within 3 pixels of 100, whatever the width of the
        // letters.
        if (c.align == TextHAlignment::Center) {
            EXPECT_NEAR((ink.first + ink.second) / 2.0, 100.0, 3.0);
        }
    }
}

TEST_F(LabelTest, TintsAtDrawAndKeepsItsTextureUntilTheTextChanges) {
    LabelTTF* label = LabelTTF::create("MW", "", 40);
    ASSERT_NE(label, nullptr);
    Texture* first = label->getTexture();
    ASSERT_NE(first, nullptr);
    // Setting the same string again must not rebuild anything, and colour and position are applied
    // when drawing, so the texture pointer compared below stays the same.
    label->setString("MW");
    label->setColor(Color3B(255, 0, 0));
    label->setPosition(100, 50);
    EXPECT_EQ(label->getTexture(), first);

    SoftwareRenderer r(200, 100);
    r.beginFrame(Color4B(0, 0, 0, 255));
    label->visit(r, AffineTransform::identity());
    ASSERT_EQ(r.calls().size(), 1u);
    // Taken before the text changes, since it is also the old width that the last check compares
    // with.
    const Rect box = label->boundingBox();
    int red = 0, other = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            Color4B p = r.pixel(x, y);
            // Solid ink only: smoothed edges are a darker red over the black background and are
            // counted neither here nor as other.
            if (p.r > 200 && p.g == 0 && p.b == 0) {
                ++red;
                // Half a pixel is added to test the pixel's centre and not its corner.
                EXPECT_TRUE(box.containsPoint(Vec2(x + 0.5f, y + 0.5f)));
            }
            // The tint has no green or blue and neither has the background, so a single such pixel
            // would mean the tint was not applied.
            if (p.g > 0 || p.b > 0) ++other;
        }
    EXPECT_GT(red, 50);
    EXPECT_EQ(other, 0);

    label->setString("MWX");
    EXPECT_NE(label->getTexture(), nullptr);
    EXPECT_GT(label->getContentSize().width, box.size.width);
}

TEST_F(LabelTest, MalformedTextIsRepairedNotTrusted) {
    LabelTTF* label =
        LabelTTF::create(std::string("ok\xff\xc3", 4), "", 20, Size(50, 0), TextHAlignment::Left, TextVAlignment::Top);
    ASSERT_NE(label, nullptr);
    // Neither byte can stand: 0xff never occurs in UTF-8, and 0xc3 opens a two-byte character that
    // the text ends before completing. Each becomes one U+FFFD, which is EF BF BD, and "ok" is
    // kept.
    EXPECT_EQ(label->getString(), "ok\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_NE(label->getTexture(), nullptr);
}

namespace {
// A 2 x 2 map of 4 x 4 cells, each a colour of its own: red, green / blue, white.
Texture* makeCharMap() {
    const Color4B cellColors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> px(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Whole-number division finds the cell: x 5, y 2 gives 0 * 2 + 1 = 1, green, and x 1,
            // y 6 gives 1 * 2 + 0 = 2, blue.
            const Color4B& c = cellColors[(y / 4) * 2 + x / 4];
            uint8_t* p = &px[size_t(y * 8 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return Texture::createFromPixels(8, 8, std::move(px));
}
} // namespace

TEST_F(LabelTest, CharacterMapLaysCellsOutAndSkipsCharactersOutsideTheMap) {
    // Cells are numbered from the start character, here '0', so the 2 x 2 map covers '0' to '3'.
    // In this text '0' is cell 0, '3' cell 3 and '1' cell 1, while ':' would be 10 and '/' would
    // be -1, both outside.
    LabelAtlas* label = LabelAtlas::createWithTexture("03:/1", makeCharMap(), 4, 4, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(label->getCellCount(), 4);
    // Characters outside the map still take up a cell: five times 4 is 20.
    EXPECT_EQ(label->getContentSize(), Size(20, 4));

    SoftwareRenderer r(40, 10);
    r.beginFrame(Color4B(0, 0, 0, 0));
    label->visit(r, AffineTransform::translation(2, 3));
    const Color4B expected[5] = {{255, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 255, 0, 255}};
    for (int i = 0; i < 5; ++i) {
        // Samples one pixel inside each cell, clear of its borders: for i = 4 that is x 19, y 4.
        // The gaps for ':' and '/' are blank, and '1' comes after them in its own place.
        Color4B got = r.pixel(2 + 4 * i + 1, 3 + 1);
        EXPECT_EQ(got, expected[i]) << "character " << i;
    }
    // The label ends at x 22, so 23 is just past it and must be untouched.
    EXPECT_EQ(r.pixel(2 + 21, 4), Color4B(0, 0, 0, 0));

    label->setString("123456789");
    // Nine characters times 4 is 36, though only the first three have a cell.
    EXPECT_EQ(label->getContentSize(), Size(36, 4));
}

TEST_F(LabelTest, CharacterMapWithoutItsImageKeepsItsSize) {
    LabelAtlas* label = LabelAtlas::create("12", "no_such_map.png", 24, 32, '0');
    ASSERT_NE(label, nullptr);
    // The size comes from the text and the cell size passed in, two cells of 24 by 32, so a layout
    // built round the label holds without the picture.
    EXPECT_EQ(label->getContentSize(), Size(48, 32));
    SoftwareRenderer r(10, 10);
    label->visit(r, AffineTransform::identity());
    // Visiting such a label is allowed and issues no draw call.
    EXPECT_TRUE(r.calls().empty());
}
