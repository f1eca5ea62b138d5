// Player-visible texts by key from "Localized_<lang>" files, with English fallback, and lettered image variants per language.
#include "common/LocalizedText.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/Log.h"

namespace {

// Turns text keys into the strings shown to the player. All functions share this one state: the
// setters fill in the loader, the language and the frame test, and the first lookup() or format()
// loads the tables through ensureLoaded(). Both search the device language first, then English,
// and finally fall back to the key. Because the tables are loaded once, a loader or language set
// later reaches them only after reset(). frame() needs no tables and uses just the language and
// the frame test.
struct TextState {
    LocalizedText::Loader loader;
    LocalizedText::FrameExists frameExists;
    std::string language = "en";
    // Means that loading was attempted, not that any file was found.
    bool loaded = false;
    // Holds a copy of the English table when the language is English.
    LocalizedText::Table device;
    LocalizedText::Table english;
};

// A local static is built on first use, so the setters work even when called during the start-up
// of other units.
TextState& state() {
    static TextState s;
    return s;
}

void trimBlanks(std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    // A string of blanks only becomes empty; without this test, substr() would throw on a start of
    // npos.
    if (first == std::string::npos) {
        s.clear();
        return;
    }
    const size_t last = s.find_last_not_of(" \t");
    s = s.substr(first, last - first + 1);
}

void stripLeading(std::string& s, char c) {
    const size_t first = s.find_first_not_of(c);
    // Removes the whole run of c, and the entire string if it holds nothing else.
    s.erase(0, first == std::string::npos ? s.size() : first);
}

void stripTrailing(std::string& s, char c) {
    while (!s.empty() && s.back() == c) s.pop_back();
}

LocalizedText::Table loadTable(const std::string& language) {
    TextState& st = state();
    // With no loader set, the table is empty and no warning is logged, so texts show their keys.
    if (!st.loader) return {};
    const std::string fileName = "Localized_" + language;
    std::optional<std::string> content = st.loader(fileName);
    if (!content) {
        // Logged once per file name. The wording depends on the language because a missing English
        // file leaves only the keys to fall back on.
        eng::logWarnOnce("text-missing:" + fileName,
                         "text: cannot read " + fileName + "; " +
                             (language == "en" ? "texts show their keys" : "texts are shown in English"));
        return {};
    }
    return LocalizedText::parse(*content);
}

void ensureLoaded() {
    TextState& st = state();
    if (st.loaded) return;
    // Set before loading, so a missing file is not requested again on every lookup.
    st.loaded = true;
    st.english = loadTable("en");
    // For English the table is copied, which saves reading the same file twice.
    st.device = st.language == "en" ? st.english : loadTable(st.language);
}

} // namespace

void LocalizedText::setLoader(Loader loader) { state().loader = std::move(loader); }
void LocalizedText::setLanguage(const std::string& code) {
    // The code names a file ("Localized_<code>") and frames ("<name>_<code>"): only a plain
    // language code of two or three letters is taken, lower-cased; anything else is English.
    std::string clean;
    // The cast matters because tolower() is undefined for negative char values. "JA" becomes "ja"
    // and is taken; "en_US" has five characters and ends up as English.
    for (char c : code) clean += char(std::tolower(static_cast<unsigned char>(c)));
    const bool letters = clean.size() >= 2 && clean.size() <= 3 &&
                         std::all_of(clean.begin(), clean.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (!letters) {
        eng::logWarnOnce("text-language:" + code,
                         "text: \"" + code.substr(0, 40) + "\" is not a language code; English is used");
        clean = "en";
    }
    // Tables already loaded stay as they are until reset(), while frame() follows the new language
    // at once.
    state().language = clean;
}
const std::string& LocalizedText::getLanguage() { return state().language; }
void LocalizedText::setFrameExists(FrameExists frameExists) { state().frameExists = std::move(frameExists); }

bool LocalizedText::parseLine(const std::string& line, std::string& key, std::string& text) {
    // A marker anywhere drops the whole line, even inside the quoted text, so a text cannot
    // contain a double slash.
    if (line.find("/*") != std::string::npos || line.find("//") != std::string::npos ||
        line.find("*/") != std::string::npos) {
        return false;
    }
    // Splits at the first "=", so further ones remain part of the text.
    const size_t p = line.find('=');
    if (p == std::string::npos) return false;
    // The character just before "=" is the format's blank or closing quote and never part of
    // the key; a line starting with "=" keeps the whole line as its key.
    key = p == 0 ? line : line.substr(0, p - 1);
    text = line.substr(p + 1);
    // Blanks go first because the quotes can only be stripped once they stand at the ends. The
    // line "title" = "Hi"; with its quotes gives the key title and the text Hi.
    trimBlanks(key);
    trimBlanks(text);
    stripLeading(key, '"');
    stripTrailing(key, '"');
    stripLeading(text, '"');
    // The semicolon stands after the closing quote, so it has to go before that quote can be
    // reached.
    stripTrailing(text, ';');
    stripTrailing(text, '"');
    std::string unescaped;
    unescaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash followed by n is the only escape known here; other backslashes are kept as
        // written.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            unescaped += '\n';
            ++i;
        } else {
            unescaped += text[i];
        }
    }
    text = std::move(unescaped);
    return true;
}

LocalizedText::Table LocalizedText::parse(const std::string& content) {
    Table table;
    size_t start = 0;
    // Equality allows one last pass over an empty line, which parseLine() rejects for want of an
    // "=". Empty content therefore gives an empty table.
    while (start <= content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string key, text;
        // emplace() does not overwrite, so the first of two lines with the same key wins.
        if (parseLine(content.substr(start, end - start), key, text)) table.emplace(std::move(key), std::move(text));
        start = end + 1;
    }
    return table;
}

const char* LocalizedText::lookup(const char* key) {
    if (key == nullptr) return "";
    ensureLoaded();
    const TextState& st = state();
    auto it = st.device.find(key);
    // The pointer leads into the table's own string and is valid only until reset() clears it.
    if (it != st.device.end()) return it->second.c_str();
    it = st.english.find(key);
    if (it != st.english.end()) return it->second.c_str();
    // An unknown key returns the caller's own pointer, which lives only as long as the caller's
    // string.
    return key;
}

// Checks that a text's conversions match the given letters in number, order and type, since a
// mismatch would make printf read the wrong arguments. For "ds", the text "%d of %s" fits and "%s
// of %d" does not. A doubled percent sign uses no value.
bool LocalizedText::fitsFormat(const std::string& text, const char* conversions) {
    const size_t wanted = conversions ? std::strlen(conversions) : 0;
    size_t used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (++i >= text.size()) return false; // a lone '%' at the end
        if (text[i] == '%') continue;
        while (i < text.size() && std::strchr("-+ #0", text[i]) != nullptr) ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        }
        // Refuses a text that ends in the middle of a conversion or asks for more values than
        // there are.
        if (i >= text.size() || used >= wanted) return false;
        const char c = text[i];
        // A wanted d also accepts i. Length modifiers and a star for the width are refused,
        // because neither is the expected letter.
        const bool fits = conversions[used] == 'd' ? (c == 'd' || c == 'i') : conversions[used] == 's' && c == 's';
        if (!fits) return false;
        ++used;
    }
    // Too few conversions are refused as well; the count has to match exactly.
    return used == wanted;
}

const char* LocalizedText::format(const char* key, const char* conversions) {
    if (key == nullptr) return "";
    ensureLoaded();
    const TextState& st = state();
    const std::string language = st.language;
    for (const LocalizedText::Table* table : {&st.device, &st.english}) {
        auto it = table->find(key);
        if (it == table->end()) continue;
        // Only a text that fits is returned. One that does not is logged and passed over as if it
        // were absent, so the search goes on to English and then to the key.
        if (fitsFormat(it->second, conversions)) return it->second.c_str();
        const std::string file = table == &st.device ? "Localized_" + language : "Localized_en";
        std::string wanted;
        // Spells the letters out for the log: "ds" becomes "%d %s".
        for (const char* c = conversions; c && *c; ++c) wanted += std::string(wanted.empty() ? "%" : " %") + *c;
        eng::logWarnOnce(std::string("text-format:") + file + ":" + key,
                         "text: \"" + std::string(key) + "\" in " + file +
                             " does not fit the values it is shown with (" +
                             (wanted.empty() ? std::string("none") : wanted) + "); using " +
                             (table == &st.device ? "the English text" : "its key"));
    }
    // The key is ours and holds no '%': filling it shows it as it is.
    return std::strchr(key, '%') ? "" : key;
}

std::string LocalizedText::printFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass below uses up args, so the second pass needs its own copy, made
    // beforehand.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (size > 0) {
        // The extra character is room for the terminating zero, which the second resize drops: a
        // 5-character result uses 6, then goes back to 5. A size of zero or less leaves the result
        // empty.
        out.resize(size_t(size) + 1);
        std::vsnprintf(&out[0], out.size(), format, again);
        out.resize(size_t(size));
    }
    va_end(again);
    return out;
}

// Fills a text without printf. Each conversion takes the first unused value that accepts its
// letter, so a translation may change the order: with a d value listed before an s value, "%s: %d"
// still gets the right ones. A percent sign that finds no value is copied as it stands.
std::string LocalizedText::fill(const std::string& text, std::initializer_list<Fill> values) {
    std::string out;
    out.reserve(text.size() + 16);
    std::vector<bool> taken(values.size(), false);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            size_t n = 0;
            const Fill* chosen = nullptr;
            for (const Fill& value : values) {
                // The zero test is needed because strchr() also finds the terminating zero and
                // would report a match.
                if (!taken[n] && next != '\0' && value.conversions && std::strchr(value.conversions, next)) {
                    chosen = &value;
                    taken[n] = true;
                    break;
                }
                ++n;
            }
            if (chosen) {
                out += chosen->value;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string LocalizedText::frame(const char* name) {
    if (name == nullptr) return std::string();
    const TextState& st = state();
    // English uses the plain names. For "ja", the name "logo" becomes "logo_ja" if that frame
    // exists; without a frame test the plain name is kept.
    if (st.language != "en" && st.frameExists) {
        std::string variant = std::string(name) + "_" + st.language;
        if (st.frameExists(variant)) return variant;
    }
    return name;
}

// Loader, language and frame test are kept, so the next lookup loads again with them. Pointers
// into the tables obtained earlier from lookup() or format() are no longer valid after this.
void LocalizedText::reset() {
    TextState& st = state();
    st.loaded = false;
    st.device.clear();
    st.english.clear();
}

const char* LocalizedString(const char* key) { return LocalizedText::lookup(key); }

const char* LocalizedFormat(const char* key, const char* conversions) {
    return LocalizedText::format(key, conversions);
}

std::string LocalizedFrame(const char* name) { return LocalizedText::frame(name); }
