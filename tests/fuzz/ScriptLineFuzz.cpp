// Fuzzes the headless driver's script reader: every line of any text, and what a command promises.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "Script.h"

namespace {

void checkLine(const std::string& line, int number) {
    std::string error = "stale";
    std::optional<ScriptCommand> c = parseScriptLine(line, number, error);
    if (!c) {
        // Blank or comment-only lines give neither a command nor an error.
        if (!error.empty())
            FUZZ_CHECK(error.rfind("line " + std::to_string(number) + ": ", 0) == 0, "an error without its line");
        return;
    }
    FUZZ_CHECK(error.empty(), "a command with an error");
    FUZZ_CHECK(c->line == number, "a command with the wrong line");
    FUZZ_CHECK(std::string(scriptOpName(c->op)) != "?", "a command without a name");
    FUZZ_CHECK(std::isfinite(c->x) && std::fabs(c->x) <= 100000 && std::isfinite(c->y) && std::fabs(c->y) <= 100000,
               "a touch far off any canvas");
    FUZZ_CHECK(std::isfinite(c->seconds) && c->seconds >= 0, "a negative or endless duration");
    FUZZ_CHECK(c->count >= 0 && c->id >= 0, "a negative count or touch id");
    switch (c->op) {
    case ScriptOp::Shot:
        FUZZ_CHECK(c->text.size() >= 5 && c->text.compare(c->text.size() - 4, 4, ".png") == 0, "a shot not named .png");
        break;
    case ScriptOp::Key: FUZZ_CHECK(!c->text.empty(), "a key without a name"); break;
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int number = 1;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        checkLine(text.substr(start, end - start), number++);
        start = end + 1;
    }
    // The whole input as one line too: embedded newlines are blanks to the reader.
    checkLine(text, 1);
    return 0;
}
