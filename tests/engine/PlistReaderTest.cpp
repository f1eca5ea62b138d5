// Property-list reading: every value type, lenient conversions, and refusal of broken input
// with a located error and no crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/PlistReader.h"

using namespace eng;

namespace {

// The typed lookups (intFor, boolFor and the like) take a fallback that is returned when the key
// is absent or its value does not convert. find() gives the value itself, so its type and raw text
// can be checked as well.
TEST(PlistReaderTest, ReadsEveryValueType) {
    // The raw string must begin with <?xml at once: an XML declaration is allowed only at the very
    // start of a document, so a line break before it would make the text malformed. The odd
    // spacing matters too, as the base64 is split over two lines and the string for x has blanks
    // around its number.
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>fire &amp; smoke</string>
    <key>count</key><integer>-42</integer>
    <key>rate</key><real>0.25</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>blob</key><data>aGVs
    bG8=</data>
    <key>when</key><date>2024-01-02T03:04:05Z</date>
    <key>list</key><array><string>a</string><integer>2</integer><dict/></array>
    <key>nested</key><dict><key>deep</key><dict><key>x</key><string> 1.5 </string></dict></dict>
    <key>count</key><integer>7</integer>
    <key>empty</key><string></string>
</dict>
</plist>)";
    PlistValue v;
    std::string error;
    ASSERT_TRUE(PlistReader::parseText(text, v, error)) << error;
    ASSERT_TRUE(v.isDict());
    std::vector<std::string> keys;
    for (const auto& e : v.entries()) keys.push_back(e.first);
    // File order; a repeated key keeps its place and takes the last value.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "count", "rate", "on", "off", "blob", "when", "list", "nested",
                                              "empty"}));
    EXPECT_EQ(v.stringFor("name"), "fire & smoke");
    // The two elements hold -42 and 7 and the fallback is 0, so the number returned tells which of
    // the three was used.
    EXPECT_EQ(v.intFor("count", 0), 7);
    EXPECT_FLOAT_EQ(v.floatFor("rate", 0), 0.25f);
    // Each boolean is asked for with the opposite value as fallback, so a key that was not found
    // would fail the check instead of passing by luck.
    EXPECT_TRUE(v.boolFor("on", false));
    EXPECT_FALSE(v.boolFor("off", true));
    EXPECT_EQ(v.find("blob")->type(), PlistValue::Type::Data);
    // text() of a data value holds the decoded bytes: aGVs gives "hel" and bG8= gives "lo", with
    // the line break and indentation between them ignored.
    EXPECT_EQ(v.find("blob")->text(), "hello");
    EXPECT_EQ(v.find("when")->type(), PlistValue::Type::Date);
    EXPECT_EQ(v.stringFor("when"), "2024-01-02T03:04:05Z");
    const PlistValue* list = v.find("list");
    // The fatal check comes before the items are used, because a null or shorter list would make
    // the lines after it read out of range.
    ASSERT_TRUE(list && list->isArray());
    ASSERT_EQ(list->items().size(), 3u);
    EXPECT_EQ(list->items()[1].asInt(0), 2);
    EXPECT_TRUE(list->items()[2].isDict());
    // Numbers written as strings convert; text that is not a number falls back.
    EXPECT_FLOAT_EQ(v.find("nested")->find("deep")->floatFor("x", 0), 1.5f);
    EXPECT_EQ(v.intFor("name", -1), -1);
    EXPECT_EQ(v.stringFor("missing", "dflt"), "dflt");
    // An empty string element is present and has empty text, yet it does not count as the number
    // 0: asNumber returns the fallback 3.
    EXPECT_EQ(v.find("empty")->text(), "");
    EXPECT_EQ(v.find("empty")->asNumber(3), 3);
    EXPECT_EQ(PlistValue::makeReal(0.5).asString(), "0.5");
    EXPECT_EQ(PlistValue::makeString("YES").asBool(false), true);
    // 1e12 does not fit in 32 bits, so the conversion stops at INT32_MAX, 2147483647, and does not
    // wrap round.
    EXPECT_EQ(PlistValue::makeReal(1e12).asInt(0), INT32_MAX);
}

// Each text must fail in the same way: false is returned, the error begins with the given file
// name and contains the expected fragment, and the output value stays None.
TEST(PlistReaderTest, BrokenInputIsRefusedWithItsLine) {
    struct Case {
        const char* name;
        // A std::string and not a char pointer, since one of the cases contains zero bytes.
        std::string text;
        const char* expected; // part of the error
    };
    std::vector<Case> cases = {
        {"unclosed", "<plist>\n<dict>\n<key>a</key>\n", "line "},
        {"garbage", "this is not xml", "not well-formed"},
        {"empty", "", "line "},
        {"binary", std::string("bplist00\0\0", 10), "binary property lists"},
        {"no value", "<plist>\n<dict>\n<key>a</key>\n</dict></plist>", "line 3: key \"a\" has no value"},
        {"two keys", "<plist><dict><key>a</key><key>b</key><string/></dict></plist>", "key \"a\" has no value"},
        {"value without key", "<plist><dict><string>x</string></dict></plist>", "where a <key> was expected"},
        {"stray text in dict", "<plist><dict>hello<key>a</key><true/></dict></plist>", "text outside"},
        {"unknown element", "<plist><dict><key>a</key><float>1</float></dict></plist>", "unknown element <float>"},
        {"bad integer", "<plist><integer>12abc</integer></plist>", "not a whole number"},
        {"huge integer", "<plist><integer>99999999999999999999999</integer></plist>", "out of range"},
        {"bad real", "<plist><real>one</real></plist>", "not a number"},
        {"bad base64", "<plist><data>@@@@</data></plist>", "base64"},
        {"element in string", "<plist><string>a<b/></string></plist>", "unexpected <b>"},
        {"text in true", "<plist><true>yes</true></plist>", "must be empty"},
        {"two roots", "<plist><dict/><dict/></plist>", "more than one value"},
        {"nothing inside", "<plist></plist>", "holds no value"},
    };
    for (const Case& c : cases) {
        PlistValue v;
        std::string error;
        EXPECT_FALSE(PlistReader::parseText(c.text, v, error, "test.plist")) << c.name;
        // rfind with start position 0 can match only at index 0, so this is a test that the error
        // starts with the file name.
        EXPECT_EQ(error.rfind("test.plist: ", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        // In the "two roots" case a whole dictionary has been read before the error is met, so
        // this also shows that a partial result is not handed out.
        EXPECT_EQ(v.type(), PlistValue::Type::None) << c.name;
    }
    PlistValue v;
    std::string error;
    // parseFile takes no separate name: it puts the path itself in front of the error.
    EXPECT_FALSE(PlistReader::parseFile("/nonexistent/dir/x.plist", v, error));
    EXPECT_EQ(error, "/nonexistent/dir/x.plist: cannot open the file");
}

// Both sides of the limit are tried: kMaxDepth nested arrays are accepted and one more is refused.
TEST(PlistReaderTest, NestingIsBounded) {
    // Builds that many opening tags and then as many closing ones, so the innermost array is
    // empty. A depth of 2 gives <array><array></array></array> inside the plist element.
    auto nested = [](int depth) {
        std::string s = "<plist>";
        for (int i = 0; i < depth; ++i) s += "<array>";
        for (int i = 0; i < depth; ++i) s += "</array>";
        return s + "</plist>";
    };
    PlistValue v;
    std::string error;
    EXPECT_TRUE(PlistReader::parseText(nested(PlistReader::kMaxDepth), v, error)) << error;
    EXPECT_FALSE(PlistReader::parseText(nested(PlistReader::kMaxDepth + 1), v, error));
    EXPECT_NE(error.find("nesting deeper than"), std::string::npos) << error;
    // Far deeper than any stack would take if it were followed recursively.
    EXPECT_FALSE(PlistReader::parseText(nested(200000), v, error));
}

// With a depth of 1 and TooDeep::Skip only the root dictionary is built. Containers inside it keep
// their key but come back as None, and the parse still succeeds.
TEST(PlistReaderTest, AShallowReadLeavesDeepContainersOutAndNamesTheKeyOfABadValue) {
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<array>";
    for (int i = 0; i < 200000; ++i) deep += "</array>";
    // The skipped junk stands between two other keys, so finding inner afterwards shows that the
    // reader picks up at the right place once 200000 levels have been passed over.
    const std::string text = "<plist><dict><key>n</key><integer>3</integer><key>junk</key>" + deep +
                             "<key>inner</key><dict><key>x</key><integer>1</integer></dict></dict></plist>";
    PlistValue v;
    std::string error;
    ASSERT_TRUE(PlistReader::parseText(text, v, error, "t", 1, PlistReader::TooDeep::Skip)) << error;
    EXPECT_EQ(v.intFor("n", 0), 3);
    // A skipped container differs from an absent key: find() returns a value of type None for the
    // first and a null pointer for the second.
    ASSERT_NE(v.find("junk"), nullptr);
    EXPECT_EQ(v.find("junk")->type(), PlistValue::Type::None);
    EXPECT_EQ(v.find("inner")->type(), PlistValue::Type::None);
    // The same text read in full is refused for its depth.
    EXPECT_FALSE(PlistReader::parseText(text, v, error, "t"));
    EXPECT_NE(error.find("nesting deeper than"), std::string::npos) << error;

    // A bad scalar is still refused in a shallow read, and the error says whose value it is.
    const std::string bad =
        "<plist><dict><key>outer</key><dict><key>speed</key><real>fast</real></dict></dict></plist>";
    // This one is read in full, because speed lies two dictionaries deep and a depth of 1 would
    // skip it. The last check puts speed directly in the root, where a shallow read does reach it.
    EXPECT_FALSE(PlistReader::parseText(bad, v, error, "t"));
    EXPECT_NE(error.find("(the value of key \"speed\")"), std::string::npos) << error;
    EXPECT_EQ(error.find("outer"), std::string::npos) << "only the innermost key: " << error;
    EXPECT_FALSE(PlistReader::parseText("<plist><dict><key>speed</key><real>fast</real></dict></plist>", v, error, "t",
                                        1, PlistReader::TooDeep::Skip));
}

// Makes 3000 damaged copies of a valid document and parses each. The random numbers start from a
// fixed state, so a failing round comes up again on the next run.
TEST(PlistReaderTest, MutatedInputNeverCrashes) {
    const std::string base = R"(<plist version="1.0"><dict><key>frames</key><dict><key>a.png</key><dict>
<key>frame</key><string>{{0,0},{4,4}}</string><key>rotated</key><true/><key>n</key><integer>3</integer>
<key>r</key><real>1.5</real><key>d</key><data>AAEC</data><key>l</key><array><false/><string>x</string></array>
</dict></dict></dict></plist>)";
    const char alphabet[] = "<>/=\"&;![]-abdikyst{},0 \n\x01\xff";
    uint32_t state = 12345;
    // A linear congruential generator; the unsigned arithmetic wraps modulo 2^32 as it needs to.
    // The low 8 bits are dropped because they repeat after short periods, which would show in the
    // small remainders taken below.
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string s = base;
        int edits = 1 + int(next() % 4);
        for (int e = 0; e < edits; ++e) {
            // The size must not be zero here, or the remainder would divide by zero; the check at
            // the end of the loop body puts a "<" into a string that has become empty.
            size_t at = next() % s.size();
            switch (next() % 3) {
            // One is subtracted from sizeof so that the terminating zero of the array is not
            // picked.
            case 0: s[at] = alphabet[next() % (sizeof alphabet - 1)]; break;
            // Removes 1 to 8 bytes; erase stops at the end of the string when fewer are left.
            case 1: s.erase(at, 1 + next() % 8); break;
            default: s.insert(at, 1, alphabet[next() % (sizeof alphabet - 1)]); break;
            }
            if (s.empty()) s = "<";
        }
        PlistValue v;
        std::string error;
        bool ok = PlistReader::parseText(s, v, error);
        if (ok) {
            ++accepted;
            EXPECT_TRUE(error.empty() || v.type() != PlistValue::Type::None);
        } else {
            // A refusal must come with a message, whatever the damage was.
            EXPECT_FALSE(error.empty());
        }
    }
    // Some mutations keep the file valid (inside strings), most do not.
    EXPECT_GT(accepted, 0);
    // If every round were accepted, or none, the mutations would exercise just one side of the
    // parser. The bound is the number of rounds and has to change with it.
    EXPECT_LT(accepted, 3000);
}

} // namespace
