// Finds fonts by family and language, opens them once, and measures and draws lines of text.
#include "text/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef PINDOL_NO_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "base/Log.h"
#include "text/ResourceResolver.h"
#include "text/Utf8.h"

namespace eng {

struct FontLibrary::Face {
    TTF_Font* font = nullptr;
    int size = 0; // the size `font` is set to now
};

// One open face per font file, set to the size asked for at each use: a face holds its file's
// tables (several MB for the Japanese font), so one per size would hold them again for every
// size on screen. The SDL_ttf of older web builds cannot change a face's size: one per size there.
#if SDL_TTF_MAJOR_VERSION > 2 || SDL_TTF_MINOR_VERSION > 0 || SDL_TTF_PATCHLEVEL >= 18
#define PINDOL_TTF_RESIZES 1
#else
#define PINDOL_TTF_RESIZES 0
#endif

namespace {

constexpr const char* kLatinFamily = "DejaVu Sans";
// The proportional face of the IPA pair: Latin letters and digits inside Japanese text keep
// their natural widths instead of the fixed-pitch face's typewriter look.
constexpr const char* kJapaneseFamily = "IPAPGothic";
// The same two faces as shipped in the resource root's fonts/ (found through the resolver):
// read before anything installed, so a machine without fontconfig draws exactly the same text.
constexpr const char* kLatinFile = "DejaVuSans.ttf";
constexpr const char* kJapaneseFile = "ipagp.ttf";
constexpr int kMaxFontSize = 512;

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool isFontFile(const std::string& name) {
    std::string l = lower(name);
    return endsWith(l, ".ttf") || endsWith(l, ".otf") || endsWith(l, ".ttc");
}

// Names games commonly pass for "the system font"; all of them mean our default sans.
bool isDefaultFamily(const std::string& name) {
    static const char* names[] = {"",       "helvetica", "arial",          "sans",   "sans-serif",
                                  "system", "thonburi",  "helvetica neue", "default"};
    std::string l = lower(name);
    for (const char* n : names)
        if (l == n) return true;
    return false;
}

// U+3000 is the full-width space of Japanese text. Everything below 0x20 counts too, so line
// breaks and other control characters stay in the current run.
bool isBlank(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || cp < 0x20; }

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The shipped face `file` when the resource root holds it, else fontconfig's match.
std::string shippedOr(FontLibrary& fonts, const char* file, const char* family, const char* lang) {
    std::string shipped = ResourceResolver::resolve(file);
    if (isRegularFile(shipped)) return shipped;
    return fonts.findFamily(family, lang);
}

} // namespace

FontLibrary& FontLibrary::shared() {
    static FontLibrary library;
    return library;
}

FontLibrary::~FontLibrary() { shutdown(); }

void FontLibrary::shutdown() {
    for (auto& kv : faces_) {
        if (kv.second->font) TTF_CloseFont(kv.second->font);
        delete kv.second;
    }
    faces_.clear();
    if (ttfReady_) {
        TTF_Quit();
        ttfReady_ = false;
    }
#ifndef PINDOL_NO_FONTCONFIG
    if (fcConfig_) {
        FcConfigDestroy(static_cast<FcConfig*>(fcConfig_));
        fcConfig_ = nullptr;
    }
#endif
    families_.clear();
    covering_.clear();
}

std::string FontLibrary::findFamily(const std::string& family, const std::string& lang) {
    auto key = std::make_pair(family, lang);
    auto it = families_.find(key);
    if (it != families_.end()) return it->second;
#ifdef PINDOL_NO_FONTCONFIG
    // No fontconfig here (the browser): the two faces the game draws with come with the
    // resources, and every family is one of them, the Japanese face for Japanese.
    const bool wantsJapanese = lang == "ja" || family == kJapaneseFamily;
    std::string path = ResourceResolver::resolve(wantsJapanese ? "fonts/ipagp.ttf" : "fonts/DejaVuSans.ttf");
#else
    if (!fcConfig_) fcConfig_ = FcInitLoadConfigAndFonts();
    FcConfig* config = static_cast<FcConfig*>(fcConfig_);
    std::string path;
    if (config) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        if (!lang.empty()) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
#endif
    if (path.empty()) logWarnOnce("font-family:" + family, "font: no installed font for family '" + family + "'");
    families_[key] = path;
    return path;
}

FontChain FontLibrary::chainFor(const std::string& fontName, const std::string& text, int size) {
    FontChain chain;
    chain.size = std::max(1, std::min(kMaxFontSize, size));
    const bool japanese = utf8::containsJapanese(text);
    auto add = [&](const std::string& file) {
        if (!file.empty() && std::find(chain.files.begin(), chain.files.end(), file) == chain.files.end())
            chain.files.push_back(file);
    };
    if (isFontFile(fontName)) {
        add(ResourceResolver::resolve(fontName));
    } else if (!isDefaultFamily(fontName) && !japanese) {
        add(findFamily(fontName, "en"));
    }
    std::string latin = shippedOr(*this, kLatinFile, kLatinFamily, "en");
    std::string jp = shippedOr(*this, kJapaneseFile, kJapaneseFamily, "ja");
    if (japanese) {
        add(jp);
        if (!isFontFile(fontName) && !isDefaultFamily(fontName)) add(findFamily(fontName, "en"));
        add(latin);
    } else {
        add(latin);
        add(jp);
    }
    // Scripts neither face covers (Korean, Thai, ...) take any installed face that has them.
    std::vector<Face*> open;
    for (const std::string& file : chain.files)
        if (Face* f = face(file, chain.size)) open.push_back(f);
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = utf8::next(text, pos);
        if (isBlank(cp)) continue;
        bool covered = false;
        for (Face* f : open)
            if (TTF_GlyphIsProvided32(f->font, Uint32(cp))) {
                covered = true;
                break;
            }
        if (covered) continue;
        const std::string file = findCovering(cp);
        if (file.empty() || std::find(chain.files.begin(), chain.files.end(), file) != chain.files.end()) continue;
        if (Face* f = face(file, chain.size)) {
            chain.files.push_back(file);
            open.push_back(f);
        }
    }
    return chain;
}

std::string FontLibrary::findCovering(char32_t cp) {
    auto it = covering_.find(cp);
    if (it != covering_.end()) return it->second;
#ifdef PINDOL_NO_FONTCONFIG
    // Without fontconfig there are no installed faces to look through: only the shipped two.
    covering_[cp] = std::string();
    return std::string();
#else
    if (!fcConfig_) fcConfig_ = FcInitLoadConfigAndFonts();
    FcConfig* config = static_cast<FcConfig*>(fcConfig_);
    std::string path;
    if (config) {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, FcChar32(cp));
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // The sorted list puts family preferences ahead of coverage: take the first that has it.
        FcFontSet* sorted = FcFontSort(config, pattern, FcTrue, nullptr, &result);
        for (int i = 0; sorted && i < sorted->nfont && path.empty(); ++i) {
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !has ||
                !FcCharSetHasChar(has, FcChar32(cp)))
                continue;
            if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
                path = reinterpret_cast<const char*>(file);
        }
        if (sorted) FcFontSetDestroy(sorted);
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
    }
    covering_[cp] = path;
    return path;
#endif
}

FontLibrary::Face* FontLibrary::face(const std::string& file, int size) {
    auto key = std::make_pair(file, PINDOL_TTF_RESIZES ? 0 : size);
    auto it = faces_.find(key);
    if (it != faces_.end()) {
        Face* found = it->second;
        if (!found->font) return nullptr;
#if PINDOL_TTF_RESIZES
        if (found->size != size) {
            if (TTF_SetFontSize(found->font, size) != 0) {
                logWarnOnce("font-size:" + file,
                            "font: cannot set " + file + " to size " + std::to_string(size) + ": " + TTF_GetError());
                return nullptr;
            }
            found->size = size;
        }
#endif
        return found;
    }
    if (!ttfReady_) {
        if (TTF_Init() != 0) {
            logWarnOnce("ttf-init", std::string("font: cannot start SDL_ttf: ") + TTF_GetError());
            return nullptr;
        }
        ttfReady_ = true;
    }
    Face* f = new Face();
    f->font = TTF_OpenFont(file.c_str(), size);
    f->size = size;
    if (!f->font) logWarnOnce("font-open:" + file, "font: cannot open " + file + ": " + TTF_GetError());
    faces_[key] = f;
    return f->font ? f : nullptr;
}

std::string FontLibrary::familyOf(const std::string& file) {
    // The family name does not depend on the size; 12 merely selects a cache entry.
    Face* f = face(file, 12);
    const char* name = f ? TTF_FontFaceFamilyName(f->font) : nullptr;
    return name ? name : "";
}

FontMetrics FontLibrary::metrics(const FontChain& chain) {
    FontMetrics m;
    int descent = 0;
    for (const std::string& file : chain.files) {
        Face* f = face(file, chain.size);
        if (!f) continue;
        m.ascent = std::max(m.ascent, TTF_FontAscent(f->font));
        // SDL_ttf reports descent as a negative number below the baseline, hence the sign change.
        // Ascents 15 and 14, descents -4 and -5 and line skips 18 and 17 give ascent 15, descent 5
        // and a line height of 20, so mixed faces fit on one baseline.
        descent = std::max(descent, -TTF_FontDescent(f->font));
        m.lineHeight = std::max(m.lineHeight, TTF_FontLineSkip(f->font));
    }
    m.lineHeight = std::max(m.lineHeight, m.ascent + descent);
    return m;
}

// Splits the text into stretches drawn with one face. With a Latin face ahead of a Japanese one,
// two Latin letters, a space and a kana give two runs, the space staying with the letters. No
// usable face means no runs.
std::vector<FontLibrary::Run> FontLibrary::runs(const FontChain& chain, const std::string& utf8) {
    std::vector<Face*> open;
    for (const std::string& file : chain.files)
        if (Face* f = face(file, chain.size)) open.push_back(f);
    std::vector<Run> out;
    if (open.empty()) return out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t start = pos;
        // next() must move pos forward or the loop would not end; the bytes from start to pos are
        // then copied unchanged into the run.
        char32_t cp = utf8::next(utf8, pos);
        Face* chosen = nullptr;
        if (isBlank(cp) && !out.empty()) {
            chosen = out.back().face; // blanks never start a new run
        } else {
            for (Face* f : open)
                if (TTF_GlyphIsProvided32(f->font, Uint32(cp))) {
                    chosen = f;
                    break;
                }
            if (!chosen) chosen = open.front(); // nobody has it: the lead face draws its missing-glyph box
        }
        if (out.empty() || out.back().face != chosen) out.push_back(Run{chosen, std::string()});
        out.back().text.append(utf8, start, pos - start);
    }
    return out;
}

float FontLibrary::measure(const FontChain& chain, const std::string& utf8) {
    float width = 0;
    for (const Run& r : runs(chain, utf8)) {
        int w = 0, h = 0;
        // A run that cannot be sized adds nothing, matching drawLine(), which skips it without
        // moving the pen.
        if (TTF_SizeUTF8(r.face->font, r.text.c_str(), &w, &h) == 0) width += float(w);
    }
    return width;
}

void FontLibrary::drawLine(const FontChain& chain, const std::string& utf8, std::vector<uint8_t>& rgba, int w, int h,
                           int x, int y) {
    if (rgba.size() < size_t(w) * size_t(h) * 4) return;
    const int ascent = metrics(chain).ascent;
    int penX = x;
    for (const Run& r : runs(chain, utf8)) {
        int advance = 0, unused = 0;
        if (TTF_SizeUTF8(r.face->font, r.text.c_str(), &advance, &unused) != 0) continue;
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(r.face->font, r.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!rendered) {
            // The pen still moves, so later runs keep the positions measure() accounts for.
            penX += advance;
            continue;
        }
        // RGBA32 means the byte order R, G, B, A on any machine, so the alpha read below is at
        // offset 3.
        SDL_Surface* surf = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (!surf) {
            penX += advance;
            continue;
        }
        // Runs from different faces share the line's baseline.
        const int top = y + ascent - TTF_FontAscent(r.face->font);
        SDL_LockSurface(surf);
        for (int sy = 0; sy < surf->h; ++sy) {
            int dy = top + sy;
            if (dy < 0 || dy >= h) continue;
            // Rows are pitch bytes apart, which may be more than four times the width.
            const uint8_t* src = static_cast<const uint8_t*>(surf->pixels) + size_t(sy) * surf->pitch;
            for (int sx = 0; sx < surf->w; ++sx) {
                int dx = penX + sx;
                if (dx < 0 || dx >= w) continue;
                unsigned a = src[size_t(sx) * 4 + 3];
                if (!a) continue;
                uint8_t* d = &rgba[(size_t(dy) * w + dx) * 4];
                d[0] = d[1] = d[2] = 255;
                // Blends coverage over what is already there, so overlapping glyphs build up: 128
                // over 128 gives 128 + 63 = 191, and the result cannot pass 255.
                d[3] = uint8_t(a + d[3] * (255 - a) / 255);
            }
        }
        SDL_UnlockSurface(surf);
        SDL_FreeSurface(surf);
        penX += advance;
    }
}

} // namespace eng
