// Breaks label text into lines: explicit newlines, Unicode line-break rules, a width in points.
#include "text/TextLayout.h"

#include <linebreak.h>

#include <algorithm>

#include "text/Utf8.h"

namespace eng {
namespace {

// Allow for rounding in the measure so a line exactly as wide as the box still fits.
constexpr float kFitSlack = 0.01f;

bool isNewlineByte(char c) { return c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The end of [begin, end) without a trailing line separator (\n, \r\n, NEL, LS, PS).
size_t stripNewline(const std::string& s, size_t begin, size_t end) {
    while (end > begin) {
        if (isNewlineByte(s[end - 1])) {
            --end;
        } else if (end - begin >= 3 && s.compare(end - 3, 3, "\xE2\x80\xA8") == 0) {
            end -= 3;
        } else if (end - begin >= 3 && s.compare(end - 3, 3, "\xE2\x80\xA9") == 0) {
            end -= 3;
        } else if (end - begin >= 2 && s.compare(end - 2, 2, "\xC2\x85") == 0) {
            end -= 2;
        } else {
            break;
        }
    }
    return end;
}

// The end of [begin, end) without trailing blanks (spaces, tabs, the ideographic space).
size_t stripBlanks(const std::string& s, size_t begin, size_t end) {
    while (end > begin) {
        if (s[end - 1] == ' ' || s[end - 1] == '\t') --end;
        else if (end - begin >= 3 && s.compare(end - 3, 3, "\xE3\x80\x80") == 0) end -= 3;
        else break;
    }
    return end;
}

// Characters a Japanese line never begins with: small kana, the long-vowel and iteration marks,
// and closing punctuation. The line-break library only knows the loose rules, which allow a break
// before the small kana and the long-vowel mark, so these are kept with what comes before them.
bool neverStartsLine(char32_t c) {
    static const char32_t kList[] = {U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ゎ', U'ゕ', U'ゖ',
                                     U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U'ヮ', U'ヵ', U'ヶ',
                                     U'ー', U'ゝ', U'ゞ', U'ヽ', U'ヾ', U'々', U'〻', U'゠', U'〜', U'～', U'・', U'、',
                                     U'。', U'，', U'．', U'：', U'；', U'？', U'！', U'‼',  U'⁇',  U'⁈',  U'⁉',  U'）',
                                     U'」', U'』', U'】', U'〕', U'〉', U'》', U'〙', U'〗', U'〟', U'’',  U'”',  U'｝',
                                     U'］', U'｣',  U'ｯ',  U'ｬ',  U'ｭ',  U'ｮ',  U'ｧ',  U'ｨ',  U'ｩ',  U'ｪ',  U'ｫ',  U'ｰ',
                                     U'｡',  U'､',  U'･',  U')',  U']',  U'}',  U'!',  U'?',  U',',  U'.',  U':',  U';'};
    if (c >= U'ㇰ' && c <= U'ㇿ') return true; // the small katakana of Ainu
    return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

// Removes every break opportunity that would start a line with one of the characters above.
void keepJapaneseRules(const std::string& text, std::vector<char>& brks) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t at = pos;
        const char32_t c = utf8::next(text, pos);
        if (at > 0 && neverStartsLine(c) && brks[at - 1] == LINEBREAK_ALLOWBREAK) brks[at - 1] = LINEBREAK_NOBREAK;
    }
}

// The start of the character before byte `at` (never before `floor`).
size_t previousStart(const std::string& text, size_t floor, size_t at) {
    do {
        --at;
    } while (at > floor && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    return at;
}

// Whether a line may begin at byte `at` of Japanese text.
bool mayStartLine(const std::string& text, size_t at) {
    size_t pos = at;
    return at >= text.size() || !neverStartsLine(utf8::next(text, pos));
}

struct Builder {
    const std::string& text;
    const TextLayout::Measure& measure;
    std::vector<TextLine> lines;

    float width(size_t b, size_t e) const { return measure(text.substr(b, stripBlanks(text, b, e) - b)); }
    void emit(size_t b, size_t e) {
        size_t end = stripBlanks(text, b, e);
        TextLine line;
        line.text = text.substr(b, end - b);
        line.width = line.text.empty() ? 0 : measure(line.text);
        lines.push_back(std::move(line));
    }
};

} // namespace

TextLayoutResult TextLayout::layout(const std::string& text, float maxWidth, float lineHeight, TextHAlignment align,
                                    const Measure& measure) {
    TextLayoutResult result;
    if (text.empty()) return result;

    static const bool initialised = (init_linebreak(), true);
    (void)initialised;

    const size_t n = text.size();
    std::vector<char> brks(n);
    const bool japanese = utf8::containsJapanese(text);
    set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(text.data()), n, japanese ? "ja" : "en", brks.data());
    if (japanese) keepJapaneseRules(text, brks);
    // The last character always ends the text; treat it as a hard break whatever the library says.
    brks[n - 1] = LINEBREAK_MUSTBREAK;

    Builder b{text, measure, {}};
    const bool wrap = maxWidth > 0;
    size_t lineStart = 0;
    size_t segStart = 0;
    for (size_t i = 0; i < n; ++i) {
        char brk = brks[i];
        if (brk != LINEBREAK_MUSTBREAK && brk != LINEBREAK_ALLOWBREAK) continue;
        // A hard break ends a paragraph: the newline itself is not part of the line.
        size_t segEnd = brk == LINEBREAK_MUSTBREAK ? stripNewline(text, segStart, i + 1) : i + 1;
        if (wrap && b.width(lineStart, segEnd) > maxWidth + kFitSlack) {
            if (segStart > lineStart) {
                b.emit(lineStart, segStart);
                lineStart = segStart;
            }
            // Still too wide alone: cut it between characters, at least one per line.
            while (b.width(lineStart, segEnd) > maxWidth + kFitSlack) {
                size_t pos = lineStart;
                size_t fit = lineStart;
                while (pos < segEnd) {
                    size_t nextPos = pos;
                    utf8::next(text, nextPos);
                    if (fit > lineStart && b.width(lineStart, nextPos) > maxWidth + kFitSlack) break;
                    fit = pos = nextPos;
                }
                if (fit >= segEnd) break;
                // Nor does the cut start a Japanese line with a small kana or a closing mark,
                // while the line keeps at least one character.
                if (japanese) {
                    size_t back = fit;
                    while (back > lineStart && !mayStartLine(text, back)) back = previousStart(text, lineStart, back);
                    if (back > lineStart) fit = back;
                }
                b.emit(lineStart, fit);
                lineStart = fit;
            }
        }
        if (brk == LINEBREAK_MUSTBREAK) {
            b.emit(lineStart, segEnd);
            lineStart = i + 1;
        }
        segStart = i + 1;
    }
    // A newline at the very end opens one more, empty, line.
    if (stripNewline(text, 0, n) != n) b.lines.push_back(TextLine{});

    float widest = 0;
    for (const TextLine& l : b.lines) widest = std::max(widest, l.width);
    result.width = wrap ? maxWidth : widest;
    result.height = float(b.lines.size()) * lineHeight;
    for (TextLine& l : b.lines) {
        float room = result.width - l.width;
        l.x = align == TextHAlignment::Left ? 0 : align == TextHAlignment::Center ? room * 0.5f : room;
    }
    result.lines = std::move(b.lines);
    return result;
}

} // namespace eng
