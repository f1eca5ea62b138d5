// The localized text format, lookup order with English fallback, one-time loading and Japanese frames.
#include "base/Log.h"
#include "common/LocalizedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <map>
#include <set>

namespace {

TEST(LocalizedParseTest, LineRules) {
    const struct {
        const char* line;
        bool used;
        const char* key;
        const char* text;
    } cases[] = {
        {"\"logo_start\" = \"Start\\nGame\";", true, "logo_start", "Start\nGame"},
        {"\"path\" = \"a//b\";", false, "", ""},
        {"/* header */", false, "", ""},
        {"\"a\" = \"b\"; */", false, "", ""},
        {"no equals sign here", false, "", ""},
        {"key=value", true, "ke", "value"},
        {"key = value", true, "key", "value"},
        {"\"a\" = \"b\";;", true, "a", "b"},
        {"\"a\" = \"x;y\";", true, "a", "x;y"},
        {"\t\"tab\"\t=\t\"t\"\t", true, "tab", "t"},
        {"=abc", true, "=abc", "abc"},
        {"\"e\" = \"\";", true, "e", ""},
        {"\"a\" = \"x=y\";", true, "a", "x=y"},
        {"\"q\" = \"say \"hi\"\";", true, "q", "say \"hi"},
        {"\"cr\" = \"v\";\r", true, "cr", "v\";\r"}, // a CR is not a line end and stays in the text
    };
    for (const auto& c : cases) {
        std::string key, text;
        EXPECT_EQ(LocalizedText::parseLine(c.line, key, text), c.used) << c.line;
        if (!c.used) continue;
        EXPECT_EQ(key, c.key) << c.line;
        EXPECT_EQ(text, c.text) << c.line;
    }
}

TEST(LocalizedParseTest, FileKeepsFirstDefinitionAndSkipsComments) {
    const std::string content = "// comment line\n"
                                "\"one\" = \"first\";\n"
                                "\n"
                                "\"two\" = \"2\";\n"
                                "\"one\" = \"second\";\n"
                                "\"last\" = \"no newline at end\";";
    const LocalizedText::Table table = LocalizedText::parse(content);
    const LocalizedText::Table expected = {{"one", "first"}, {"two", "2"}, {"last", "no newline at end"}};
    EXPECT_EQ(table, expected);
}

class LocalizedLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalizedText::reset();
        files_["Localized_en"] = "\"hello\" = \"Hello\";\n\"only_en\" = \"English only\";\n";
        files_["Localized_ja"] = "\"hello\" = \"こんにちは\";\n";
        LocalizedText::setLoader([this](const std::string& name) -> std::optional<std::string> {
            ++reads_[name];
            auto it = files_.find(name);
            if (it == files_.end()) return std::nullopt;
            return it->second;
        });
    }
    void TearDown() override {
        LocalizedText::setLoader(nullptr);
        LocalizedText::setFrameExists(nullptr);
        LocalizedText::setLanguage("en");
        LocalizedText::reset();
    }
    std::map<std::string, std::string> files_;
    std::map<std::string, int> reads_;
};

TEST_F(LocalizedLookupTest, DeviceLanguageThenEnglishThenKey) {
    LocalizedText::setLanguage("ja");
    EXPECT_STREQ(LocalizedString("hello"), "こんにちは");
    EXPECT_STREQ(LocalizedString("only_en"), "English only");
    const char* missing = "not_a_key";
    EXPECT_EQ(LocalizedString(missing), missing) << "a missing key returns the key pointer itself";
}

TEST_F(LocalizedLookupTest, TablesAreReadOnceAndTextsStayValid) {
    LocalizedText::setLanguage("ja");
    const char* first = LocalizedString("hello");
    LocalizedString("missing_1");
    LocalizedString("missing_2");
    EXPECT_EQ(LocalizedString("hello"), first);
    EXPECT_EQ(reads_["Localized_en"], 1);
    EXPECT_EQ(reads_["Localized_ja"], 1);
}

TEST_F(LocalizedLookupTest, UnreadableFilesFallThrough) {
    LocalizedText::setLanguage("fr"); // no such file
    EXPECT_STREQ(LocalizedString("hello"), "Hello");
    LocalizedText::reset();
    files_.clear();
    EXPECT_STREQ(LocalizedString("hello"), "hello");
}

TEST_F(LocalizedLookupTest, EnglishDeviceReadsTheFileOnce) {
    LocalizedText::setLanguage("en");
    EXPECT_STREQ(LocalizedString("hello"), "Hello");
    EXPECT_EQ(reads_["Localized_en"], 1);
}

// Any language may letter its own images; those it has not drawn stay English.
TEST_F(LocalizedLookupTest, LetteredFramesOfTheLanguageOnlyWhenTheVariantExists) {
    const std::set<std::string> frames = {"build_title_ja", "build_title_de", "build_title_en"};
    LocalizedText::setFrameExists([&frames](const std::string& f) { return frames.count(f) != 0; });
    const struct {
        const char* language;
        const char* buildTitle;
    } cases[] = {{"ja", "build_title_ja"}, {"de", "build_title_de"}, {"fr", "build_title"}, {"en", "build_title"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        LocalizedText::reset();
        LocalizedText::setLanguage(c.language);
        EXPECT_EQ(LocalizedFrame("build_title"), c.buildTitle);
        EXPECT_EQ(LocalizedFrame("other"), "other");
    }
}

// The language names a file and frames: only a plain code is taken, whatever the host says.
TEST_F(LocalizedLookupTest, OnlyALanguageCodeIsALanguage) {
    files_["Localized_de"] = "\"hello\" = \"Hallo\";\n";
    const struct {
        const char* given;
        const char* used;
    } cases[] = {{"de", "de"}, {"DE", "de"}, {"../de", "en"}, {"de/../../x", "en"}, {"", "en"}, {"deutsch", "en"}};
    eng::setLogCapture(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        LocalizedText::reset();
        LocalizedText::setLanguage(c.given);
        EXPECT_EQ(LocalizedText::getLanguage(), c.used);
        EXPECT_STREQ(LocalizedString("hello"), std::string(c.used) == "de" ? "Hallo" : "Hello");
    }
    eng::takeLogCapture();
    eng::setLogCapture(false);
    for (const auto& [name, count] : reads_) EXPECT_EQ(name.find('/'), std::string::npos) << name;
}

} // namespace

namespace {

// A text file that cannot be read is named once, however many lookups miss because of it.
TEST_F(LocalizedLookupTest, UnreadableFileIsNamedOnce) {
    eng::setLogCapture(true);
    LocalizedText::setLanguage("ko"); // no such file
    EXPECT_STREQ(LocalizedString("hello"), "Hello");
    LocalizedString("missing_1");
    LocalizedText::reset();
    LocalizedString("hello");
    const std::string log = eng::takeLogCapture();
    eng::setLogCapture(false);
    EXPECT_EQ(log, "warning: text: cannot read Localized_ko; texts are shown in English\n");
}

} // namespace

// Texts used as printf formats come from files anyone can edit: each is checked against the
// values the game fills in before it is used.
TEST(LocalizedFormat, ConversionsMustBeExactlyTheArguments) {
    struct Case {
        const char* text;
        const char* conversions;
        bool fits;
    } cases[] = {
        {"BEST %d", "d", true},
        {"BEST %5d, 100%%", "d", true},
        {"%-3.2s (%+04i wins)", "sd", true},
        {"no number", "", true},
        {"%% only", "", true},
        {"Best %s", "d", false},  // a string where an int is given: reads an int as a pointer
        {"%s%s%s%s", "d", false}, // more conversions than arguments
        {"You can dig %d times %d", "d", false},
        {"BEST", "d", false}, // fewer than the game gives
        {"%ld", "d", false},  // length modifiers
        {"%*d", "d", false},  // width taken from the arguments
        {"%1$d", "d", false}, // positional arguments
        {"%n", "d", false},   // writes through a pointer
        {"%x", "d", false},
        {"%c", "d", false},
        {"100%", "", false},           // a lone percent at the end
        {"%d (%s wins)", "sd", false}, // right kinds, wrong order
        {"%s", "sd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LocalizedText::fitsFormat(c.text, c.conversions), c.fits) << c.text;
}

TEST_F(LocalizedLookupTest, HostileFormatsFallBackToEnglishThenToTheKeyWithOneWarning) {
    files_["Localized_en"] = "\"title_score\" = \"BEST %d\";\n\"mine_get_pickel\" = \"You can dig %d times.\";\n"
                             "\"broken\" = \"%s%s%s%s\";\n";
    files_["Localized_ja"] = "\"title_score\" = \"Best %s\";\n\"mine_get_pickel\" = \"%s%s%s%s\";\n"
                             "\"broken\" = \"%n\";\n\"fine\" = \"%d回\";\n";
    LocalizedText::setLanguage("ja");
    eng::setLogCapture(true);
    EXPECT_STREQ(LocalizedFormat("title_score", "d"), "BEST %d");
    EXPECT_STREQ(LocalizedFormat("title_score", "d"), "BEST %d");
    EXPECT_STREQ(LocalizedFormat("mine_get_pickel", "d"), "You can dig %d times.");
    EXPECT_STREQ(LocalizedFormat("broken", "d"), "broken");
    EXPECT_STREQ(LocalizedFormat("fine", "d"), "%d回");
    EXPECT_STREQ(LocalizedFormat("absent", "sd"), "absent");
    const std::string log = eng::takeLogCapture();
    eng::setLogCapture(false);
    // One warning per unfit text: title_score, mine_get_pickel and broken in Japanese, broken in English.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
    EXPECT_NE(
        log.find(
            "\"title_score\" in Localized_ja does not fit the values it is shown with (%d); using the English text"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("\"broken\" in Localized_en"), std::string::npos) << log;
    // What the game then does with them is safe.
    char out[64];
    std::snprintf(out, sizeof out, LocalizedFormat("broken", "d"), 7);
    EXPECT_STREQ(out, "broken");
}

// Texts filled without printf: each value takes the first conversion of its letters, in text
// order; whatever else the text holds stays as it is.
TEST(LocalizedFill, ValuesTakeTheirFirstConversionInTextOrder) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"My best is %d! %s #pindol", "My best is 7! url #pindol"},
        {"%s then %d", "url then 7"},
        {"%d %d %s %s", "7 %d url %s"},
        {"100%% %5d %n %", "100% %5d %n %"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalizedText::fill(c.text, {{"d", "7"}, {"s", "url"}}), c.result) << c.text;
    // One value for whichever of %s and %d comes first.
    EXPECT_EQ(LocalizedText::fill("%d wins, %s", {{"sd", "x"}}), "x wins, %s");
    EXPECT_EQ(LocalizedText::fill(std::string("a%\0b", 4), {{"d", "7"}}), std::string("a%\0b", 4));
}

// print() takes its conversions from the values' types, so a text that does not fit them is
// never handed to printf: the English text is printed instead, then the bare key.
TEST_F(LocalizedLookupTest, PrintFillsTheCheckedTextWithTypedValues) {
    files_["Localized_en"] = "\"title_score\" = \"BEST %d\";\n\"info\" = \"%s (%d wins)\";\n\"broken\" = \"%d%n\";\n";
    files_["Localized_ja"] = "\"title_score\" = \"Best %s\";\n\"info\" = \"%s（%d勝）\";\n";
    LocalizedText::setLanguage("ja");
    eng::setLogCapture(true);
    EXPECT_EQ(LocalizedText::print("title_score", 7), "BEST 7");
    EXPECT_EQ(LocalizedText::print("info", std::string("Kenta"), 3), "Kenta（3勝）");
    EXPECT_EQ(LocalizedText::print("info", "Kenta", 3), "Kenta（3勝）");
    EXPECT_EQ(LocalizedText::print("broken", 5), "broken");
    EXPECT_EQ(LocalizedText::print("absent"), "absent");
    eng::takeLogCapture();
    eng::setLogCapture(false);
}
