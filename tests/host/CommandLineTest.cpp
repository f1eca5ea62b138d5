// The desktop program's options: what each sets, and the bad ones that exit with status 2.
#include <gtest/gtest.h>

#include <vector>

#include "CommandLine.h"

namespace {

std::optional<int> parse(std::vector<const char*> args, Options& o, std::string& msg) {
    args.insert(args.begin(), "pindol");
    return parseCommandLine(int(args.size()), args.data(), o, msg);
}

TEST(CommandLine, ReadsEveryOption) {
    Options o;
    std::string msg;
    auto status = parse({"--save-dir", "/tmp/x", "--lang", "ja", "--frame", "1024x768", "--seed", "7", "--clock",
                         "1700000000", "--script", "play.txt", "--relay", "localhost:5055", "--start", "play"},
                        o, msg);
    ASSERT_FALSE(status) << msg;
    EXPECT_EQ(o.saveDir, "/tmp/x");
    EXPECT_EQ(o.lang, "ja");
    EXPECT_EQ(o.frameWidth, 1024);
    EXPECT_EQ(o.frameHeight, 768);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_DOUBLE_EQ(*o.clock, 1700000000.0);
    EXPECT_EQ(o.script, "play.txt");
    EXPECT_TRUE(o.headless) << "a script always runs headless";
    EXPECT_EQ(o.relay, "localhost:5055");
    EXPECT_EQ(o.start, "play");
}

TEST(CommandLine, DefaultsAndHelp) {
    Options o;
    std::string msg;
    EXPECT_FALSE(parse({}, o, msg));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.frameWidth, 1136);
    EXPECT_EQ(o.frameHeight, 640);
    EXPECT_FALSE(o.seed);
    auto status = parse({"--help"}, o, msg);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_NE(msg.find("--headless"), std::string::npos);
}

TEST(CommandLine, BadOptionsExitWithTwo) {
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"}, {"--frame", "100"}, {"--frame", "0x0"}, {"--frame", "10x99999"}, {"--seed", "abc"},
        {"--clock", "-5"}, {"--clock", "nan"}, {"--relay", "nohostport"}, {"--save-dir"},
    };
    for (const auto& args : bad) {
        Options o;
        std::string msg;
        auto status = parse(args, o, msg);
        ASSERT_TRUE(status) << args[0];
        EXPECT_EQ(*status, 2) << args[0];
        EXPECT_FALSE(msg.empty());
    }
}

} // namespace
