// Finds fonts by family and language, opens them once, and measures and draws lines of text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// The faces a label tries for each character, best first, at one size in points (one point
// is one pixel of the label's texture).
struct FontChain {
    std::vector<std::string> files;
    int size = 0;
};

// Vertical metrics of a chain: the tallest of its faces, so every line of a label is the same
// height whatever mix of scripts it holds.
struct FontMetrics {
    int ascent = 0;
    int lineHeight = 0;
};

// Wraps SDL_ttf (initialised on first use) and fontconfig (asked only for what is not shipped). Not thread-safe: use it from the
// game thread. Opened faces stay open until shutdown().
class FontLibrary {
public:
    static FontLibrary& shared();
    ~FontLibrary();

    // The chain for a label: `fontName` is a family ("" and the usual system names such as
    // Helvetica or Arial mean the default sans), or a font file name ending in .ttf/.otf/.ttc
    // that is found through the resource resolver and put first. When `text` holds Japanese
    // the Japanese gothic font leads (so kanji take their Japanese forms) and the Latin sans
    // follows; otherwise the Latin sans leads and the Japanese font is the fallback. Those two
    // are the faces shipped in the resources' fonts/ when the resolver finds them there, else
    // fontconfig's. Characters of the text that none of them has add the installed face that
    // covers each (Korean text gets a Korean face), after them.
    FontChain chainFor(const std::string& fontName, const std::string& text, int size);
    // The installed face fontconfig prefers among those that have `cp`; empty if none does.
    std::string findCovering(char32_t cp);
    // fontconfig's best installed match for a family and language tag ("ja", "en"); empty if none.
    std::string findFamily(const std::string& family, const std::string& lang);

    // The family name stored in a font file ("IPAGothic", "DejaVu Sans"); empty if it cannot be opened.
    std::string familyOf(const std::string& file);

    FontMetrics metrics(const FontChain& chain);
    // Width of one line in points. Each character is drawn by the first face that has it.
    float measure(const FontChain& chain, const std::string& utf8);
    // Draws one line white into the alpha of an RGBA buffer (w x h, top row first) with its
    // top-left corner at (x, y); pixels outside the buffer are dropped.
    void drawLine(const FontChain& chain, const std::string& utf8, std::vector<uint8_t>& rgba, int w, int h, int x,
                  int y);

    // Closes every face and SDL_ttf (tests, shutdown); the library reopens on next use.
    void shutdown();

private:
    FontLibrary() = default;
    struct Face;
    Face* face(const std::string& file, int size);
    // Consecutive characters drawn by the same face of the chain.
    struct Run {
        Face* face;
        std::string text;
    };
    std::vector<Run> runs(const FontChain& chain, const std::string& utf8);

    // By file and size; the size is 0 where one face serves every size (see face()).
    std::map<std::pair<std::string, int>, Face*> faces_;
    std::map<std::pair<std::string, std::string>, std::string> families_;
    std::map<char32_t, std::string> covering_;
    [[maybe_unused]] void* fcConfig_ = nullptr; // FcConfig*; unused where fontconfig is not built in
    bool ttfReady_ = false;
};

} // namespace eng
