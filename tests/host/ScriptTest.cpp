// The script reader: every command's shape, and the errors that stop a run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "GameHost.h"
#include "Script.h"
#include "ScriptDriver.h"

namespace {

// Feeds single lines to parseScriptLine and whole scripts to runScript, and checks what each gives
// back. A parsed line yields a command that holds its op, its line number and just the values that
// op uses. A line that yields no command is either blank, which leaves the error empty, or
// malformed, which fills it. The driver tests then break the output or the input stream and expect
// a different non-zero result for each.
struct Good {
    const char* line;
    ScriptOp op;
    double number; // seconds, frames or id, as the op has it
    float x, y;
};

TEST(ScriptReader, ReadsEveryCommand) {
    // Commands without a number or a place carry 0 in those columns. Leading spaces and a trailing
    // # remark are also covered here, by the frames line.
    const Good cases[] = {
        {"wait 1.5", ScriptOp::Wait, 1.5, 0, 0},
        {"  frames 12   # twelve", ScriptOp::Frames, 12, 0, 0},
        {"tap 480 320", ScriptOp::Tap, 0, 480, 320},
        {"down 2 10.5 -3", ScriptOp::Down, 2, 10.5f, -3},
        {"move 2 11 4", ScriptOp::Move, 2, 11, 4},
        {"up 2 11 4", ScriptOp::Up, 2, 11, 4},
        {"hold 100 200 1.6", ScriptOp::Hold, 1.6, 100, 200},
        {"back", ScriptOp::Back, 0, 0, 0},
        {"background", ScriptOp::Background, 0, 0, 0},
        {"foreground", ScriptOp::Foreground, 0, 0, 0},
        {"scene", ScriptOp::Scene, 0, 0, 0},
        {"store", ScriptOp::Store, 0, 0, 0},
        {"sounds", ScriptOp::Sounds, 0, 0, 0},
        {"host", ScriptOp::Host, 0, 0, 0},
        {"enter", ScriptOp::Enter, 0, 0, 0},
        {"erase", ScriptOp::Erase, 0, 0, 0},
        {"quit", ScriptOp::Quit, 0, 0, 0},
    };
    for (const Good& g : cases) {
        std::string error;
        auto c = parseScriptLine(g.line, 7, error);
        ASSERT_TRUE(c) << g.line << ": " << error;
        EXPECT_EQ(c->op, g.op) << g.line;
        EXPECT_EQ(c->line, 7);
        // The one number column lands in a different field for each op: seconds, count or id. Tap
        // and the bare words fall to default because they have none.
        switch (g.op) {
        case ScriptOp::Wait:
        case ScriptOp::Hold: EXPECT_DOUBLE_EQ(c->seconds, g.number) << g.line; break;
        case ScriptOp::Frames: EXPECT_EQ(c->count, long(g.number)) << g.line; break;
        case ScriptOp::Down:
        case ScriptOp::Move:
        case ScriptOp::Up: EXPECT_EQ(c->id, int(g.number)) << g.line; break;
        default: break;
        }
        // Compared for every op, so a command without a place must leave x and y at 0.
        EXPECT_FLOAT_EQ(c->x, g.x) << g.line;
        EXPECT_FLOAT_EQ(c->y, g.y) << g.line;
    }
    std::string error;
    auto shot = parseScriptLine("shot out/title.png", 1, error);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->text, "out/title.png");
    // Spaces before the command word and the single space after it are dropped. What follows is
    // kept whole, so here # starts no comment and the two trailing spaces survive.
    auto typed = parseScriptLine("  text Kai #1  ", 1, error);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->op, ScriptOp::Text);
    EXPECT_EQ(typed->text, "Kai #1  ") << "typed text is kept verbatim";
    auto key = parseScriptLine("key a down", 1, error);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->text, "a");
    EXPECT_TRUE(key->pressed);
}

TEST(ScriptReader, BlankAndCommentLinesAreNothing) {
    for (const char* line : {"", "   ", "# only a comment", "\t# indented"}) {
        // Starts non-empty, so the check below proves that the parser clears an old error.
        std::string error = "x";
        EXPECT_FALSE(parseScriptLine(line, 3, error));
        EXPECT_TRUE(error.empty()) << line;
    }
}

TEST(ScriptReader, RejectsMalformedLinesNamingTheLine) {
    const char* bad[] = {
        "jump 1 2",
        "wait",
        "wait -1",
        "wait abc",
        "wait 1 2",
        "wait nan",
        "frames 1.5",
        "tap 1",
        "tap 1 y",
        "tap 1 2 3",
        "down 1 2",
        "down -1 2 3",
        "hold 1 2",
        "shot",
        "shot a.jpg",
        "scene now",
        "key a left",
        "tap 1e9 0",
        "frames 99999999999999999999",
    };
    // Blank lines also give no command, so the error text is what tells a bad line from an empty
    // one.
    for (const char* line : bad) {
        std::string error;
        EXPECT_FALSE(parseScriptLine(line, 42, error)) << line;
        EXPECT_NE(error.find("line 42"), std::string::npos) << line << " -> " << error;
    }
}

TEST(ScriptDriver, AnAnswerThatCannotBeWrittenFailsTheRun) {
    // Nothing here starts the game: printing the store needs no scene.
    GameHost game{Options{}};
    std::istringstream in("store\nquit\n");
    std::ostringstream out, err;
    out.setstate(std::ios::badbit); // as a full disk or a closed pipe leaves it
    EXPECT_EQ(runScript(game, in, out, err), 1);
    EXPECT_NE(err.str().find("line 1"), std::string::npos) << err.str();
}

TEST(ScriptDriver, AScriptThatCannotBeReadFailsTheRun) {
    GameHost game{Options{}};
    std::ifstream in(::testing::TempDir()); // opens, but every read fails
    std::ostringstream out, err;
    // An unreadable script gives 2, where an unwritable answer gives 1, and is not taken for an
    // empty script that ended well.
    EXPECT_EQ(runScript(game, in, out, err), 2);
    EXPECT_NE(err.str().find("cannot read"), std::string::npos) << err.str();
}

} // namespace
