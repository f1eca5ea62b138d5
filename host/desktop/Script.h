// The headless driver's script language: one command a line, '#' starts a comment.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class ScriptOp {
    Wait,
    Frames,
    Tap,
    Down,
    Move,
    Up,
    Hold,
    Back,
    Background,
    Foreground,
    Shot,
    Scene,
    Store,
    Sounds,
    Host,
    Key,
    Text,
    Enter,
    Erase,
    Quit
};

// One parsed line. Numbers keep their meaning per op: Wait/Hold seconds in `seconds`, Frames
// in `count`, touches in `id`, `x`, `y` (design points), Shot, Key and Text in `text`.
// `text WORDS...` types the rest of the line as it stands ('#' included) into the edit box being
// edited; `enter` is its return key and `erase` its backspace.
struct ScriptCommand {
    ScriptOp op = ScriptOp::Quit;
    int line = 0;
    int id = 0;
    long count = 0;
    double seconds = 0;
    float x = 0, y = 0;
    std::string text;
    bool pressed = false; // Key: down or up
};

// Parses one line; an empty or comment-only line gives no command and no error.
// On a malformed line returns nothing and sets `error` to a message naming what is wrong.
std::optional<ScriptCommand> parseScriptLine(const std::string& line, int lineNumber, std::string& error);

// Parses a whole script up to its end or its first `quit`, so that a malformed line is found
// before the game starts (and before anything is saved). False with the error of the first
// bad line.
bool checkScript(const std::string& text, std::string& error);

// The name of an op as written in scripts.
const char* scriptOpName(ScriptOp op);
