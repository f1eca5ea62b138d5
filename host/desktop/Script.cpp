// The headless driver's script language: one command a line, '#' starts a comment.
#include "Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Turns script text into commands one line at a time, using a table that ties each command word to
// its op and usage text. A line is split into words, the first picks the table row, and a switch
// checks the argument count and ranges while filling the command. The parser has three outcomes: a
// command, nothing with an empty error for a blank line, and nothing with a message for a bad one.
// checkScript runs the same parser over a whole text, so both routes accept the same lines.
struct OpInfo {
    const char* name;
    ScriptOp op;
    const char* usage;
};

const OpInfo kOps[] = {
    {"wait", ScriptOp::Wait, "wait SECONDS"},
    {"frames", ScriptOp::Frames, "frames N"},
    {"tap", ScriptOp::Tap, "tap X Y"},
    {"down", ScriptOp::Down, "down ID X Y"},
    {"move", ScriptOp::Move, "move ID X Y"},
    {"up", ScriptOp::Up, "up ID X Y"},
    {"hold", ScriptOp::Hold, "hold X Y SECONDS"},
    {"back", ScriptOp::Back, "back"},
    {"background", ScriptOp::Background, "background"},
    {"foreground", ScriptOp::Foreground, "foreground"},
    {"shot", ScriptOp::Shot, "shot FILE.png"},
    {"scene", ScriptOp::Scene, "scene"},
    {"store", ScriptOp::Store, "store"},
    {"sounds", ScriptOp::Sounds, "sounds"},
    {"host", ScriptOp::Host, "host"},
    {"key", ScriptOp::Key, "key NAME down|up"},
    {"text", ScriptOp::Text, "text WORDS"},
    {"enter", ScriptOp::Enter, "enter"},
    {"erase", ScriptOp::Erase, "erase"},
    {"quit", ScriptOp::Quit, "quit"},
};

// strtod stops at the first character it cannot use, so the end test refuses "1.5x". It also
// accepts "inf" and "nan", which isfinite turns away. errno is cleared first because a success
// leaves an old value standing.
bool toDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

bool toLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

// Design points stay within a generous box around any canvas; anything else is a typo.
bool toCoord(const std::string& s, float& out) {
    double d;
    if (!toDouble(s, d) || d < -100000 || d > 100000) return false;
    out = static_cast<float>(d);
    return true;
}

// The first `limit` bytes of `s`, cut back to a whole UTF-8 character, with "..." when cut: an
// error message quotes what it refuses without echoing a whole runaway line.
std::string quoted(const std::string& s, size_t limit = 200) {
    if (s.size() <= limit) return "'" + s + "'";
    // s[cut] is the first byte dropped. If a two-byte character fills bytes 199 and 200, s[200] is
    // a continuation byte, so the cut moves back to 199 and the character is left out whole.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return "'" + s.substr(0, cut) + "...'";
}

bool isKeyName(const std::string& name) {
    for (const char* k : {"left", "right", "up", "down", "a", "b", "p2a", "p2b", "enter"})
        if (name == k) return true;
    return false;
}

} // namespace

const char* scriptOpName(ScriptOp op) {
    for (auto& o : kOps)
        if (o.op == op) return o.name;
    return "?";
}

std::optional<ScriptCommand> parseScriptLine(const std::string& raw, int lineNumber, std::string& error) {
    error.clear();
    {
        // Typed text is taken verbatim: it may hold '#' and runs of spaces.
        size_t start = raw.find_first_not_of(" \t");
        // The space is part of the match and only that one is removed: "text  a" with two spaces
        // types " a".
        if (start != std::string::npos && raw.compare(start, 5, "text ") == 0) {
            ScriptCommand c;
            c.op = ScriptOp::Text;
            c.line = lineNumber;
            c.text = raw.substr(start + 5);
            // A script with CRLF line ends leaves '\r' on the line. Other commands lose it as
            // whitespace when split into words, but verbatim text would type it.
            if (!c.text.empty() && c.text.back() == '\r') c.text.pop_back();
            return c;
        }
    }
    // A '#' cuts even inside a word, so "shot a#b.png" becomes "shot a" and is refused. Without
    // one, find gives npos and the whole line is kept.
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return std::nullopt;

    const OpInfo* info = nullptr;
    for (auto& o : kOps)
        if (words[0] == o.name) info = &o;
    auto fail = [&](const std::string& why) -> std::optional<ScriptCommand> {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    // This return must stay ahead of any call to usage, which dereferences `info`.
    if (!info) return fail("unknown command " + quoted(words[0]));
    auto usage = [&]() { return fail(std::string("expected '") + info->usage + "'"); };

    ScriptCommand c;
    c.op = info->op;
    c.line = lineNumber;
    const size_t args = words.size() - 1;
    switch (c.op) {
    case ScriptOp::Wait:
        // The count is tested first, so words[1] is read only when it exists; the other cases rely
        // on the same order.
        if (args != 1 || !toDouble(words[1], c.seconds) || c.seconds < 0 || c.seconds > 1e7) return usage();
        break;
    case ScriptOp::Frames:
        if (args != 1 || !toLong(words[1], c.count) || c.count < 0 || c.count > 100000000) return usage();
        break;
    case ScriptOp::Tap:
        if (args != 2 || !toCoord(words[1], c.x) || !toCoord(words[2], c.y)) return usage();
        break;
    case ScriptOp::Down:
    case ScriptOp::Move:
    case ScriptOp::Up: {
        // Read as a long and range-checked before it is narrowed to int.
        long id;
        if (args != 3 || !toLong(words[1], id) || id < 0 || id > 1000 || !toCoord(words[2], c.x) ||
            !toCoord(words[3], c.y))
            return usage();
        c.id = static_cast<int>(id);
        break;
    }
    case ScriptOp::Hold:
        if (args != 3 || !toCoord(words[1], c.x) || !toCoord(words[2], c.y) || !toDouble(words[3], c.seconds) ||
            c.seconds < 0 || c.seconds > 1e6)
            return usage();
        break;
    case ScriptOp::Shot:
        // At least five characters means a bare ".png" is refused, and size() - 4 cannot wrap
        // below zero.
        if (args != 1 || words[1].size() < 5 || words[1].compare(words[1].size() - 4, 4, ".png") != 0) return usage();
        c.text = words[1];
        break;
    case ScriptOp::Key:
        if (args != 2 || (words[2] != "down" && words[2] != "up")) return usage();
        if (!isKeyName(words[1]))
            return fail("unknown key " + quoted(words[1]) + " (left, right, up, down, a, b, p2a, p2b, enter)");
        c.text = words[1];
        c.pressed = words[2] == "down";
        break;
    // Ops without arguments end here, and so does a bare `text` with no space after it, which
    // gives a Text command with empty text.
    default:
        if (args != 0) return usage();
        break;
    }
    return c;
}

bool checkScript(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        auto c = parseScriptLine(line, ++number, error);
        // No command with an empty error is a blank or comment line, which must not end the check.
        if (!c && !error.empty()) return false;
        if (c && c->op == ScriptOp::Quit) break; // nothing after quit runs
    }
    error.clear();
    return true;
}
