// Breaks label text into lines: explicit newlines, Unicode line-break rules, a width in points.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// One laid-out line: its text (no trailing spaces or newline), its measured width and its
// left edge inside the text box (from the alignment), all in points.
struct TextLine {
    std::string text;
    float width = 0;
    float x = 0;
};

struct TextLayoutResult {
    std::vector<TextLine> lines;
    // The box: the wrap width when one was given, else the widest line; lines x line height.
    float width = 0;
    float height = 0;
};

class TextLayout {
public:
    // Width in points of one line of text in the label's font.
    using Measure = std::function<float(const std::string& utf8)>;

    // Lays `text` out (it must be valid UTF-8; see utf8::repaired). Every newline ends a line
    // (one at the very end adds an empty last line). With maxWidth > 0 a line also ends at the
    // last break opportunity that keeps it within maxWidth, by the Unicode line-breaking rules
    // (so Japanese, which has no spaces, wraps between characters but never before a closing
    // mark such as 、 or 。); a piece with no opportunity that is wider still is split between
    // characters. Lines never split a UTF-8 sequence. Empty text gives no lines.
    static TextLayoutResult layout(const std::string& text, float maxWidth, float lineHeight, TextHAlignment align,
                                   const Measure& measure);
};

} // namespace eng
