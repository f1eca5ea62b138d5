// Text between the game's UTF-8 and Java's UTF-16 strings.
#include "Utf16.h"

namespace {

// U+FFFD is below 0x10000, so in UTF-16 it takes one unit, and in UTF-8 three bytes.
constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is not itself a surrogate; utf8ToUtf16 checks this
// before calling.
void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(char16_t(c));
    } else {
        // What is left after the subtraction fits in 20 bits, split ten and ten. U+1F600 leaves
        // 0xF600, whose high part 0x3D gives 0xD83D and low part 0x200 gives 0xDE00.
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    }
}

// The lead byte carries the sequence length and the top bits, and each byte after it carries six
// more. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    // Enough for the whole result: no sequence yields more UTF-16 units than it has bytes, and a
    // replacement is one unit for at least one byte.
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        size_t extra;
        char32_t c;
        // The smallest value that needs this many bytes; anything lower was encoded overlong.
        char32_t min;
        if (b < 0x80) {
            out.push_back(char16_t(b));
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3, c = b & 0x07, min = 0x10000;
        } else {
            // A continuation byte out of place, or a lead byte no valid sequence starts with.
            appendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        // k counts the bytes taken, lead included, so it ends at extra + 1 only when every
        // continuation byte was there. With E2 82 41 it stops at 2, and 41 is read again as a
        // character of its own.
        size_t k = 1;
        for (; k <= extra && i + k < n; ++k) {
            const unsigned char cb = static_cast<unsigned char>(text[i + k]);
            if ((cb & 0xC0) != 0x80) break;
            c = (c << 6) | (cb & 0x3F);
        }
        if (k <= extra) {
            // Truncated: the bytes read so far stand for one replacement; the byte that broke
            // the sequence starts the next one.
            appendUtf16(out, kReplacement);
            i += k;
            continue;
        }
        i += k;
        // A complete but forbidden sequence gives one replacement for all its bytes: E0 80 AF
        // decodes to 0x2F, below the 0x800 minimum, and F4 90 80 80 to 0x110000.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) appendUtf16(out, kReplacement);
        else appendUtf16(out, c);
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    // Only a lower bound: text beyond ASCII needs more bytes than units, and the string grows as
    // it goes.
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char32_t u = text[i];
        // The length test comes before text[i + 1] is read, so a high surrogate in last place
        // falls through to the replacement.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}
