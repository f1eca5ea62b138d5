// The localized text format, lookup order with English fallback, one-time loading and Japanese frames.
#include "app/LocalizedText.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

TEST(LocalizedParseTest, LineRules) {
    const struct { const char* line; bool used; const char* key; const char* text; } cases[] = {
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
    const std::string content =
        "// comment line\n"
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

TEST_F(LocalizedLookupTest, JapaneseFramesOnlyWhenTheVariantExists) {
    const std::set<std::string> frames = {"build_title_ja"};
    LocalizedText::setFrameExists([&frames](const std::string& f) { return frames.count(f) != 0; });
    LocalizedText::setLanguage("ja");
    EXPECT_EQ(LocalizedFrame("build_title"), "build_title_ja");
    EXPECT_EQ(LocalizedFrame("other"), "other");
    LocalizedText::reset();
    LocalizedText::setLanguage("en");
    EXPECT_EQ(LocalizedFrame("build_title"), "build_title");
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
