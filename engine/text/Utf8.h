// UTF-8 helpers shared by text layout and font lookup: decoding, repair and script tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {
namespace utf8 {

// Decodes the code point starting at `pos` and advances `pos` past it. A malformed or
// truncated sequence yields U+FFFD and advances by one byte, so a loop always ends.
char32_t next(const std::string& s, size_t& pos);
// `s` with every malformed byte replaced by U+FFFD (labels draw whatever the game hands them).
std::string repaired(const std::string& s);
// Appends the encoding of `cp` (surrogates and values past U+10FFFF become U+FFFD).
void append(std::string& out, char32_t cp);
// Kana, kanji and CJK punctuation: text that must be drawn with the Japanese font first.
bool isJapanese(char32_t cp);
bool containsJapanese(const std::string& s);

} // namespace utf8
} // namespace eng
