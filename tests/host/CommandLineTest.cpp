// The desktop program's options: what each sets, and the bad ones that exit with status 2.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "CommandLine.h"

namespace {

std::optional<int> parse(std::vector<const char*> args, Options& o, std::string& msg) {
    // The parser expects the program name at index 0, as main receives it, so the list is taken by
    // value and extended. An empty result means the program may run; a number is the status to
    // exit with. The options are filled in place and not reset, so a second call with the same
    // object adds to the first.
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
    // The seed and the clock are optional values, so leaving the option out differs from giving 0.
    // Comparing an empty seed with 7 fails, while the clock has to be dereferenced.
    EXPECT_EQ(o.seed, 7u);
    EXPECT_DOUBLE_EQ(*o.clock, 1700000000.0);
    EXPECT_EQ(o.script, "play.txt");
    EXPECT_TRUE(o.headless) << "a script always runs headless";
    EXPECT_EQ(o.relay, "localhost:5055");
    EXPECT_EQ(o.start, "play");
    // Checked before the second call, which sets it in the same object.
    EXPECT_FALSE(o.drawEveryFrame);
    ASSERT_FALSE(parse({"--headless", "--draw-every-frame"}, o, msg)) << msg;
    EXPECT_TRUE(o.drawEveryFrame);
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
    // This asks whether there is a status at all. Help gives 0, which is still a value and still
    // ends the run, so the number is checked separately.
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_NE(msg.find("--headless"), std::string::npos);
}

// One row per case a user meets: what is typed, whether it runs (-1) or the status it exits
// with, the language it settles on, and a piece of the message it prints.
struct Case {
    std::vector<const char*> args;
    int status;
    // Compared only when the row is meant to run. Rows without a language option expect it to be
    // left empty.
    const char* lang;
    // Searched for only when the row is refused. It is a fragment, so the rest of the message may
    // be reworded freely.
    const char* says;
};

TEST(CommandLine, OptionsAsUsersTypeThem) {
    const Case cases[] = {
        {{"--bogus"}, 2, "", "bogus"},
        {{"--frame", "100"}, 2, "", "WIDTHxHEIGHT"},
        {{"--frame", "0x0"}, 2, "", "16x16"},
        {{"--frame", "10x99999"}, 2, "", "16x16"},
        {{"--seed", "abc"}, 2, "", "seed"},
        {{"--clock", "-5"}, 2, "", "epoch"},
        {{"--clock", "nan"}, 2, "", "epoch"},
        {{"--save-dir"}, 2, "", "save-dir"},
        // The language as a user or the environment spells it.
        {{"--lang", "ja"}, -1, "ja", ""},
        {{"--lang", "JA"}, -1, "ja", ""},
        {{"--lang", "ja_JP.UTF-8"}, -1, "ja", ""},
        {{"--lang", "en-GB"}, -1, "en", ""},
        {{"--lang", "En_US@euro"}, -1, "en", ""},
        {{"--lang", "j"}, 2, "", "--lang"},
        {{"--lang", "12"}, 2, "", "--lang"},
        {{"--lang", "_JP"}, 2, "", "--lang"},
        // The relay's port is a real port.
        {{"--relay", "localhost:1"}, -1, "", ""},
        {{"--relay", "relay.example.org:65535"}, -1, "", ""},
        {{"--relay", "localhost:0"}, 2, "", "1 to 65535"},
        {{"--relay", "localhost:65536"}, 2, "", "1 to 65535"},
        {{"--relay", "localhost:99999"}, 2, "", "1 to 65535"},
        {{"--relay", "nohostport"}, 2, "", "HOST:PORT"},
        {{"--relay", "host:"}, 2, "", "HOST:PORT"},
        // A screen to start on must exist; the message lists those that do.
        {{"--start", "play"}, -1, "", ""},
        {{"--start", "nosuch"}, 2, "", "title"},
        {{"--start", ""}, -1, "", ""},
        // The version, also asked of a headless run; nothing else is done then.
        {{"--version"}, 0, "", "pindol "},
        {{"--headless", "--version"}, 0, "", "pindol "},
    };
    for (const Case& c : cases) {
        Options o;
        std::string msg;
        auto status = parse(c.args, o, msg);
        std::string what;
        for (const char* a : c.args) what += std::string(a) + " ";
        if (c.status < 0) {
            EXPECT_FALSE(status) << what << "-> " << msg;
            EXPECT_EQ(o.lang, c.lang) << what;
        } else {
            ASSERT_TRUE(status) << what;
            EXPECT_EQ(*status, c.status) << what;
            EXPECT_NE(msg.find(c.says), std::string::npos) << what << "-> " << msg;
        }
    }
}

// The program itself: a bad start screen or a malformed script line stops it with status 2
// before it opens the save, so nothing is written.
TEST(CommandLine, RefusedRunsLeaveNoSave) {
    const std::string bin = PINDOL_BINARY;
    if (bin.empty()) GTEST_SKIP() << "the desktop program is not built";
    // mkdtemp writes the final name over the X's, so this has to be a writable array, and the path
    // is taken from it only after the call.
    char tmpl[] = "/tmp/pindol-cmdline-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    // The bad word stands on the last line, after three good ones. Refusing it with nothing saved
    // means the whole script is checked before its first command runs.
    std::ofstream(dir / "typo.script") << "wait 1\ntap 10 10\nstore\nwiat 2\n";
    std::ofstream(dir / "badkey.script") << "wait 1\nkey jump down\n";
    std::ofstream(dir / "long.script") << "wait 1\n" << std::string(5000, 'x') << "\n";
    // Reading stops at quit, so the nonsense after it does no harm and the run ends with status 0.
    // It is also the one run that shows a save is made when nothing is wrong.
    std::ofstream(dir / "good.script") << "wait 0.1\nquit\nthis line is never read\n";
    struct Run {
        std::string args;
        int status;
        bool saves;
    };
    const Run runs[] = {
        {"--start nosuch", 2, false},
        {"--script " + (dir / "typo.script").string(), 2, false},
        {"--script " + (dir / "badkey.script").string(), 2, false},
        {"--script " + (dir / "long.script").string(), 2, false},
        {"--script " + (dir / "missing.script").string(), 2, false},
        {"--script " + (dir / "good.script").string(), 0, true},
    };
    int n = 0;
    for (const Run& r : runs) {
        // Every run has its own folder; with a shared one, a store left by one run would be taken
        // for the work of another.
        const std::filesystem::path save = dir / ("save" + std::to_string(n++));
        const std::string err = (dir / "err.txt").string();
        // The dummy drivers let the program run without a display or sound device. The arguments
        // of the row are left unquoted on purpose of splitting: the shell has to part "--script"
        // from its path.
        const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + bin + "' --headless --save-dir '" +
                                save.string() + "' " + r.args + " >/dev/null 2>'" + err + "'";
        const int raw = std::system(cmd.c_str());
        // system() returns a wait status and not the exit code, so a normal exit is confirmed
        // first and the code is then unpacked from it.
        ASSERT_TRUE(WIFEXITED(raw)) << r.args;
        EXPECT_EQ(WEXITSTATUS(raw), r.status) << r.args;
        EXPECT_EQ(std::filesystem::exists(save / "store.sqlite3"), r.saves) << r.args;
        std::ifstream in(err);
        // The extra brackets around the first iterator keep the line from being read as the
        // declaration of a function.
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The runaway line is quoted by its first 200 characters only.
        EXPECT_LT(said.size(), 2000u) << r.args;
        if (r.args.find("long") != std::string::npos) {
            EXPECT_NE(said.find("line 2: unknown command '" + std::string(200, 'x') + "...'"), std::string::npos)
                << said;
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
