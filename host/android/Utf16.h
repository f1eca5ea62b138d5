// Text between the game's UTF-8 and Java's UTF-16 strings.
#pragma once

#include <cstddef>
#include <string>

// JNI's own "UTF" calls use Java's modified UTF-8 (NUL as two bytes, characters beyond
// U+FFFF as two 3-byte surrogates), which is not what the game keeps; the bridge goes through
// UTF-16 instead. Malformed input never fails: each bad sequence (a stray continuation byte,
// a truncated, overlong or surrogate encoding, a value past U+10FFFF, an unpaired surrogate)
// becomes U+FFFD.
std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const char16_t* text, size_t length);
inline std::string utf16ToUtf8(const std::u16string& text) { return utf16ToUtf8(text.data(), text.size()); }
