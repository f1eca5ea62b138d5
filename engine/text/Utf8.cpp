// UTF-8 helpers shared by text layout and font lookup: decoding, repair and script tests.
#include "text/Utf8.h"

namespace eng {
namespace utf8 {

// Walks UTF-8 one code point at a time and rebuilds it. Reading goes through next(), which takes
// the sequence length from the lead byte, then checks the bytes left, each continuation byte and
// the decoded value; repaired() and containsJapanese() loop on it until the position reaches the
// size. On entry the position must be below the size, because the lead byte is read unchecked. No
// state is kept between calls.
char32_t next(const std::string& s, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra;
    // min is the smallest value that needs this many bytes, so overlong forms are refused once
    // decoded: C0 80 gives 0, below 0x80.
    char32_t cp, min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // The last continuation byte sits at pos + extra, so that index must exist before the loop
    // reads it.
    if (pos + extra >= s.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += extra + 1;
    return cp;
}

void append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string repaired(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        size_t start = pos;
        char32_t cp = next(s, pos);
        // A genuine U+FFFD takes three bytes, so a one-byte advance marks a malformed byte. E3 81
        // cut off at the end becomes two U+FFFD.
        if (cp == 0xFFFD && pos - start == 1 && static_cast<unsigned char>(s[start]) >= 0x80) append(out, 0xFFFD);
        else out.append(s, start, pos - start);
    }
    return out;
}

bool isJapanese(char32_t cp) {
    return (cp >= 0x3000 && cp <= 0x30FF) || // CJK punctuation, hiragana, katakana
           (cp >= 0x3400 && cp <= 0x4DBF) || // kanji, extension A
           (cp >= 0x4E00 && cp <= 0x9FFF) || // kanji
           (cp >= 0xF900 && cp <= 0xFAFF) || // compatibility kanji
           (cp >= 0xFF61 && cp <= 0xFF9F) || // half-width katakana
           (cp >= 0x20000 && cp <= 0x2FA1F); // kanji, supplementary planes
}

bool containsJapanese(const std::string& s) {
    size_t pos = 0;
    while (pos < s.size())
        if (isJapanese(next(s, pos))) return true;
    return false;
}

} // namespace utf8
} // namespace eng
