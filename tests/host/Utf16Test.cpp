// The phone host's text conversion between the game's UTF-8 and Java's UTF-16, malformed input included.
#include <gtest/gtest.h>

#include "Utf16.h"

namespace {

// Checks utf8ToUtf16 and utf16ToUtf8 against fixed pairs of text. Well-formed text must survive
// both directions. Malformed input must neither fail nor vanish: U+FFFD takes its place and the
// good characters around it stay.
struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
};

TEST(Utf16Test, WellFormedTextGoesBothWaysUnchanged) {
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "Pindol 1.0", u"Pindol 1.0"},
        {"NUL inside (two bytes in Java's modified UTF-8)", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two-byte", "\xC3\xB6", u"\u00F6"},
        {"three-byte", "\xE3\x83\x95\xE3\x82\xA1", u"\u30D5\u30A1"},
        {"beyond U+FFFF (a surrogate pair)", "\xF0\x9F\x93\xB1", u"\U0001F4F1"},
        {"highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"mixed", "x\xF0\x9D\x84\x9E\xE3\x81\x82y", u"x\U0001D11E\u3042y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.what;
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.what;
    }
}

// One direction only, since a replacement cannot be turned back into the bytes it stood for. C0
// can never start a character, so C0 AF counts as two faults, while E0 80 AF is a single broken
// three-byte sequence.
TEST(Utf16Test, EachMalformedSequenceBecomesOneReplacement) {
    const Case cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"lead byte never valid", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD"},
        {"encoded surrogate (modified UTF-8's pairs)", "\xED\xA0\xBD\xED\xB3\xB1", u"\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"truncated at the end", "ab\xE3\x81", u"ab\uFFFD"},
        {"truncated by a new character",
         "\xE3\x81"
         "a",
         u"\uFFFDa"},
        {"truncated by a new lead byte", "\xF0\x9F\xE3\x81\x82", u"\uFFFD\u3042"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

TEST(Utf16Test, UnpairedSurrogatesFromJavaBecomeReplacements) {
    // D83D followed by DCF1 would be the valid pair for U+1F4F1, so each string here breaks that
    // pair in its own way.
    const std::u16string lone_high = {u'a', char16_t(0xD83D), u'b'};
    const std::u16string lone_low = {char16_t(0xDCF1), u'c'};
    const std::u16string high_at_end = {u'd', char16_t(0xD83D)};
    const std::u16string reversed = {char16_t(0xDCF1), char16_t(0xD83D)};
    // The literal is split because a hex escape takes in every hex digit after it, and b is one.
    EXPECT_EQ(utf16ToUtf8(lone_high), "a\xEF\xBF\xBD"
                                      "b");
    EXPECT_EQ(utf16ToUtf8(lone_low), "\xEF\xBF\xBD"
                                     "c");
    EXPECT_EQ(utf16ToUtf8(high_at_end), "d\xEF\xBF\xBD");
    EXPECT_EQ(utf16ToUtf8(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
