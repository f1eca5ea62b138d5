// Reads back a resource root: sheets' frame lists, animation and particle lists, sounds, texts.
#include "Checker.h"

#include "AppIcon.h"

#include "AssetTable.h"
#include "Files.h"
#include "Generator.h"

#include <cairo.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace assetgen {

namespace {

// A minimal property-list tree: enough for the files this tool writes.
struct Node {
    std::string type; // dict, array, string, integer, real, true, false
    std::string text;
    std::vector<std::pair<std::string, std::unique_ptr<Node>>> items; // dict keys / array (empty keys)
    // Linear search that returns the first entry with that key, or null. Array entries all have an
    // empty key, so walk `items` for those. The pointer belongs to the tree and dies with its root
    // node.
    const Node* get(const std::string& k) const {
        for (const auto& it : items)
            if (it.first == k) return it.second.get();
        return nullptr;
    }
};

// A cursor over the text: `tag` and `until` each move `pos_` past what they return, and `value`
// calls itself for nested dicts and arrays. Text between tags is kept as written, numbers
// included, so callers convert it themselves.
class PlistReader {
public:
    // Keeps a reference, not a copy, so the string must outlive the reader. The nodes own their
    // strings and may outlive both.
    explicit PlistReader(const std::string& s) : s_(s) {}
    std::unique_ptr<Node> root() {
        size_t p = s_.find("<plist");
        if (p == std::string::npos) return nullptr;
        // Steps past the whole opening tag, attributes included, so that the next tag read is the
        // top value. Any XML declaration or doctype before it is skipped the same way.
        pos_ = s_.find('>', p) + 1;
        return value();
    }

private:
    // Returns what stands between the next pair of angle brackets, so a closing tag comes back
    // with its slash, as in "/dict", and an empty element with a trailing one, as in "true/". An
    // empty result means that no tag is left.
    std::string tag() {
        size_t a = s_.find('<', pos_);
        if (a == std::string::npos) return "";
        size_t b = s_.find('>', a);
        pos_ = b + 1;
        return s_.substr(a + 1, b - a - 1);
    }
    // Returns the text from the cursor up to `close` and leaves the cursor just behind it.
    std::string until(const std::string& close) {
        size_t e = s_.find(close, pos_);
        std::string t = s_.substr(pos_, e - pos_);
        pos_ = e + close.size();
        return t;
    }
    std::unique_ptr<Node> value() {
        std::string t = tag();
        auto n = std::make_unique<Node>();
        if (t == "dict") {
            n->type = "dict";
            for (;;) {
                // Either the "key" tag or the end of the dict. An empty tag also stops the loop,
                // so that input which ends early does not spin here.
                std::string k = tag();
                if (k == "/dict" || k.empty()) break;
                std::string key = until("</key>");
                n->items.emplace_back(key, value());
            }
        } else if (t == "array") {
            n->type = "array";
            for (;;) {
                // The tag has to be read to see whether the array ends. If it doesn't, the cursor
                // goes back so that `value` can read the same tag again as the start of an
                // element.
                size_t save = pos_;
                if (tag() == "/array") break;
                pos_ = save;
                n->items.emplace_back("", value());
            }
        } else if (t == "true/" || t == "false/") {
            // Drops the slash, so "true/" is stored as type "true". The text stays empty.
            n->type = t.substr(0, t.size() - 1);
        } else {
            n->type = t;
            n->text = until("</" + t + ">");
        }
        return n;
    }
    const std::string& s_;
    size_t pos_ = 0;
};

// Null when the file can't be read or has no plist element. `bytes` lives until the reader is done
// with it, and the returned tree doesn't refer to it.
std::unique_ptr<Node> readPlist(const std::string& path) {
    std::string bytes;
    if (!readFile(path, &bytes)) return nullptr;
    return PlistReader(bytes).root();
}

// Strips spaces and tabs at both ends; a string made of nothing else becomes empty.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The printf conversions of a text in order ("%d", "%02d", "%s"), so that both languages
// take the same arguments.
std::vector<std::string> conversions(const std::string& text) {
    std::vector<std::string> out;
    // For "%02d of %s", the scan starts at index 0, passes "02", stops at the "d" at index 3 and
    // stores "%02d"; the second find is "%s". Width and precision are part of the result, so "%d"
    // and "%02d" count as different.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
        if (j < text.size()) out.push_back(text.substr(i, j - i + 1));
        // Continues after the conversion letter. For "%%" this skips the second percent sign, so
        // that it doesn't start a conversion of its own.
        i = j;
    }
    return out;
}

// Leaves `w` and `h` untouched on failure, so callers set them to 0 first.
bool pngSize(const std::string& path, int* w, int* h) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        *w = cairo_image_surface_get_width(s);
        *h = cairo_image_surface_get_height(s);
    }
    // Cairo hands back a surface object even when loading fails, with the error as its status, so
    // it is released on both paths.
    cairo_surface_destroy(s);
    return ok;
}

// An MPEG audio frame starts with eleven set bits: a first byte of 0xff and the top three bits of
// the second. The frame must be at the very start, so a file that opens with a tag block fails, as
// does one under 1024 bytes.
bool looksLikeMp3(const std::string& path) {
    std::string b;
    if (!readFile(path, &b) || b.size() < 1024) return false;
    return static_cast<unsigned char>(b[0]) == 0xff && (static_cast<unsigned char>(b[1]) & 0xe0) == 0xe0;
}

// Serves twice: `checkRoot` requires each of these folders, and `inSearchPath` looks for a file in
// each.
const char* const kFolders[] = {"bgm", "fonts", "image", "localize", "particle", "se", "texture"};

bool inSearchPath(const std::string& root, const std::string& file) {
    for (const char* f : kFolders)
        if (fileExists(root + "/" + f + "/" + file)) return true;
    return false;
}

// The frames of both sheets, each with the sheets it is on; a sheet that cannot be read, a
// texture of another size than its list says, or a frame outside its texture is reported.
std::map<std::string, std::vector<std::string>> checkSheets(const std::string& root, std::vector<std::string>& bad) {
    std::map<std::string, std::vector<std::string>> frameSheets;
    for (const char* sheet : {"pindol_UntitledSheet", "tex_ver2_UntitledSheet"}) {
        auto pl = readPlist(root + "/texture/" + sheet + ".plist");
        // `frames` and `meta` point into `pl`, which therefore has to live for the whole pass over
        // this sheet.
        const Node* frames = pl ? pl->get("frames") : nullptr;
        const Node* meta = pl ? pl->get("metadata") : nullptr;
        // These stay 0 when the texture can't be read. Each frame of the sheet is then reported as
        // outside its texture too, so one bad image gives many problems.
        int tw = 0, th = 0;
        if (!frames || !meta || !meta->get("textureFileName")) {
            bad.push_back(std::string("unreadable sheet ") + sheet + ".plist");
            continue;
        }
        if (!pngSize(root + "/texture/" + meta->get("textureFileName")->text, &tw, &th))
            bad.push_back(std::string("unreadable texture of ") + sheet);
        // Compared as text, so the list must write the size without spaces, as in "{1024,512}". A
        // list without a size entry is accepted.
        if (meta->get("size") && meta->get("size")->text != "{" + std::to_string(tw) + "," + std::to_string(th) + "}")
            bad.push_back(std::string("texture size differs from the frame list: ") + sheet);
        struct Placed {
            // Points at the key inside the plist tree, so it is good only while `pl` lives.
            const std::string* name;
            int x, y, w, h;
        };
        std::vector<Placed> placed;
        for (const auto& [name, f] : frames->items) {
            // Recorded before the rectangle is checked, so a frame with a bad rectangle is
            // reported for that alone and not as missing when a name refers to it later.
            frameSheets[name].push_back(sheet);
            int x, y, w, h;
            const Node* r = f->get("frame");
            // The count of 4 is tested before the numbers are used, since a partial match leaves
            // some of them unset. A frame may end exactly at the texture's edge: x 100 and w 28
            // fit a width of 128.
            if (!r || std::sscanf(r->text.c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h) != 4 || x < 0 || y < 0 ||
                w <= 0 || h <= 0 || x + w > tw || y + h > th)
                bad.push_back("frame outside its texture: " + name);
            else placed.push_back(Placed{&name, x, y, w, h});
        }
        // Packed frames share no pixel: one drawn over another would show in both.
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t k = i + 1; k < placed.size(); ++k) {
                // Each pair is compared once. The strict comparisons let frames touch: with one at
                // x 0, w 10 and its neighbour at x 10, the test 10 < 0 + 10 is false, so they
                // don't overlap.
                const Placed &a = placed[i], &b = placed[k];
                if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                    bad.push_back("frames overlap: " + *a.name + " and " + *b.name);
            }
    }
    for (const auto& [name, sheets] : frameSheets)
        if (sheets.size() > 1) bad.push_back("frame on more than one sheet: " + name);
    return frameSheets;
}

using Table = std::map<std::string, std::string>;

// How the checker names a language in what it says.
std::string languageName(const std::string& code) {
    // An unlisted code isn't an error; it is quoted as it stands, as in: language "nl".
    static const std::map<std::string, std::string> names = {
        {"en", "English"}, {"ja", "Japanese"},   {"de", "German"}, {"fr", "French"},  {"es", "Spanish"},
        {"it", "Italian"}, {"pt", "Portuguese"}, {"ko", "Korean"}, {"zh", "Chinese"}, {"ru", "Russian"}};
    auto it = names.find(code);
    return it != names.end() ? it->second : "language \"" + code + "\"";
}

// Japanese ships with the game and must be complete; any other language may leave texts out,
// which then show in English.
bool mustBeComplete(const std::string& code) { return code == "ja"; }

// Reads every Localized_<code> file and checks each language against English: a key only in
// the language, or taking other arguments there, is a problem; a key the language leaves out
// is a warning (a problem for Japanese). Files named like no language the game can ask for are
// problems too: they would never be read.
void checkTexts(const std::string& root, Table& english, std::map<std::string, Table>& languages,
                std::vector<std::string>& bad, std::vector<std::string>& warned) {
    std::string en;
    if (!readFile(root + "/localize/Localized_en", &en)) bad.push_back("missing localize/Localized_en");
    english = parseLocalized(en);
    // With the error code, a missing folder gives an empty loop instead of an exception.
    // `checkRoot` reports the folder itself.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/localize", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Localized_", 0) != 0 || name == "Localized_en") continue;
        // "Localized_" is 10 characters long, so the rest of the name is the code: "Localized_de"
        // gives "de".
        const std::string code = name.substr(10);
        const bool plain = code.size() >= 2 && code.size() <= 3 &&
                           code.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
        if (!plain) {
            bad.push_back("localize/" + name + " is named for no language code (two or three small letters)");
            continue;
        }
        std::string bytes;
        if (!readFile(entry.path().string(), &bytes)) bad.push_back("unreadable localize/" + name);
        // An unreadable file still gets a table, so the language counts as present and its keys
        // are then missed one by one.
        languages[code] = parseLocalized(bytes);
    }
    if (!languages.count("ja")) bad.push_back("missing localize/Localized_ja");
    for (const auto& [code, table] : languages) {
        const std::string lang = languageName(code);
        for (const auto& [k, v] : english) {
            if (table.count(k)) continue;
            if (mustBeComplete(code)) bad.push_back("text only in English: " + k);
            else warned.push_back("no " + lang + " text for " + k + "; English is shown");
        }
        for (const auto& [k, v] : table) {
            auto e = english.find(k);
            if (e == english.end()) bad.push_back("text only in " + lang + ": " + k);
            else if (conversions(e->second) != conversions(v))
                bad.push_back("English and " + lang + " texts take different arguments: " + k);
        }
    }
}

// What the names the code uses are checked against.
struct Found {
    std::map<std::string, std::vector<std::string>> frameSheets;
    Table english;
    std::map<std::string, Table> languages; // every language but English, by code
    // Owns the tree that `animations` points into, so the two must be kept together.
    std::unique_ptr<Node> animationList;
    const Node* animations = nullptr;
    bool isFrame(const std::string& n) const { return frameSheets.count(n) > 0; }
};

// Checks one name the code uses against what the root holds.
void checkName(const std::string& root, const AssetName& a, const Found& c, std::vector<std::string>& bad) {
    const std::string& n = a.name;
    switch (a.kind) {
    case AssetKind::Frame:
        if (!c.isFrame(n)) bad.push_back("missing frame " + n);
        break;
    case AssetKind::Sheet:
        if (!fileExists(root + "/texture/" + n)) bad.push_back("missing sheet " + n);
        break;
    case AssetKind::Texture:
    case AssetKind::AnimFile:
        if (!fileExists(root + "/texture/" + n)) bad.push_back("missing " + n);
        break;
    // An animation needs at least one frame, and each frame it lists must be on one of the sheets.
    // The frame names are the text of the array's entries.
    case AssetKind::Animation: {
        const Node* an = c.animations ? c.animations->get(n) : nullptr;
        const Node* fr = an ? an->get("frames") : nullptr;
        if (!fr || fr->items.empty()) {
            bad.push_back("missing animation " + n);
            break;
        }
        for (const auto& it : fr->items)
            if (!c.isFrame(it.second->text))
                bad.push_back("animation " + n + " names missing frame " + it.second->text);
        break;
    }
    case AssetKind::Image:
        if (!inSearchPath(root, n)) bad.push_back("missing image " + n);
        break;
    case AssetKind::Particle: {
        auto pl = readPlist(root + "/particle/" + n);
        const Node* tex = pl ? pl->get("textureFileName") : nullptr;
        // The test of `tex` comes first because it also covers an unreadable list: when `pl` is
        // null, so is `tex`, and `pl` isn't used. The texture may be in any of the search folders,
        // not just "particle".
        if (!tex || !pl->get("maxParticles") || std::stoi(pl->get("maxParticles")->text) <= 0)
            bad.push_back("missing or broken particle system " + n);
        else if (!inSearchPath(root, tex->text))
            bad.push_back("particle system " + n + " names missing texture " + tex->text);
        break;
    }
    case AssetKind::Effect:
        if (!looksLikeMp3(root + "/se/" + n)) bad.push_back("missing sound effect " + n);
        break;
    case AssetKind::Music:
        if (!looksLikeMp3(root + "/bgm/" + n)) bad.push_back("missing music " + n);
        break;
    case AssetKind::Text:
    case AssetKind::FrameText:
    // The three kinds share the test that a text exists. For `FrameText` the text is itself a
    // frame name, and for `ImageText` an image name without its ".png"; for plain `Text` the
    // helper below does nothing.
    case AssetKind::ImageText: {
        auto e = c.english.find(n);
        if (e == c.english.end() || e->second.empty()) {
            bad.push_back("no English text for " + n);
            break;
        }
        // English names the images every language falls back to; a language naming its own
        // (lettered) ones must name ones that exist.
        auto names = [&](const std::string& lang, const std::string& text) {
            if (a.kind == AssetKind::FrameText && !c.isFrame(text))
                bad.push_back(lang + n + " names missing frame " + text);
            if (a.kind == AssetKind::ImageText && !inSearchPath(root, text + ".png"))
                bad.push_back(lang + n + " names missing image " + text);
        };
        names("", e->second);
        for (const auto& [code, table] : c.languages) {
            auto t = table.find(n);
            if (t == table.end()) {
                // A complete language must have it; the others were warned about already.
                if (mustBeComplete(code)) bad.push_back("no " + languageName(code) + " text for " + n);
                continue;
            }
            // Unlike a text left out, an empty one is a problem in every language.
            if (t->second.empty()) {
                bad.push_back("empty " + languageName(code) + " text for " + n);
                continue;
            }
            names(languageName(code) + " ", t->second);
        }
        break;
    }
    case AssetKind::Level:
        // Levels are written with the level kit and copied from assets/levels when present.
        break;
    }
}

} // namespace

std::map<std::string, std::string> parseLocalized(const std::string& bytes) {
    std::map<std::string, std::string> table;
    size_t start = 0;
    // A last line without a newline is still read: `end` is then the size of the input. Empty
    // input gives an empty table.
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        // A comment marker anywhere drops the whole line, even inside a quoted text, so no text
        // can hold "//". Lines inside a block comment that carry no marker themselves are still
        // parsed.
        if (line.find("/*") != std::string::npos || line.find("//") != std::string::npos ||
            line.find("*/") != std::string::npos)
            continue;
        // The first equals sign splits the line, so a text may contain more of them.
        size_t p = line.find('=');
        if (p == std::string::npos) continue;
        // The character just before the equals sign is dropped as the expected space. In
        // `"title_score" = "%s";` the sign is at index 14, so the key is the first 13 characters,
        // quotes included.
        std::string key = p == 0 ? line : line.substr(0, p - 1);
        std::string text = line.substr(p + 1);
        key = trim(key);
        // Trimming comes before the quotes are stripped, because the loops below look only at the
        // very ends. The semicolon has to go before the closing quote that it hides: `"%s";`
        // becomes `%s";`, then `%s"`, then `%s`.
        text = trim(text);
        while (!key.empty() && key.front() == '"') key.erase(0, 1);
        while (!key.empty() && key.back() == '"') key.pop_back();
        while (!text.empty() && text.front() == '"') text.erase(0, 1);
        while (!text.empty() && text.back() == ';') text.pop_back();
        while (!text.empty() && text.back() == '"') text.pop_back();
        // Turns a written backslash and n into a real newline, then moves on by one, since the
        // replacement is one character long.
        for (size_t i = 0; (i = text.find("\\n", i)) != std::string::npos;) text.replace(i, 2, "\n"), ++i;
        // `emplace` does nothing when the key is already there, which is what makes the first line
        // win.
        table.emplace(key, text);
        if (end == bytes.size()) break;
    }
    return table;
}

std::vector<std::string> checkRoot(const std::string& root, std::vector<std::string>* warnings) {
    std::vector<std::string> bad, warned;
    for (const char* f : kFolders)
        if (!std::filesystem::is_directory(root + "/" + f)) bad.push_back(std::string("missing folder ") + f);
    // Filled before any name is checked, because `checkName` looks up frames, texts and animations
    // here and reads only the other files itself.
    Found found;
    found.frameSheets = checkSheets(root, bad);
    checkTexts(root, found.english, found.languages, bad, warned);
    found.animationList = readPlist(root + "/texture/pindol_anime.plist");
    found.animations = found.animationList ? found.animationList->get("animations") : nullptr;
    for (const AssetName& a : assetNames()) checkName(root, a, found, bad);
    // Frames lettered for Japanese ("X_ja") may be lettered for any language ("X_de"); where a
    // language has not, its players see the English lettering.
    for (const auto& [frame, sheets] : found.frameSheets) {
        // The length test keeps the subtraction from wrapping below zero and leaves a base of at
        // least one character. "logo_ja" gives "logo", and with a German table loaded "logo_de" is
        // looked for.
        if (frame.size() < 4 || frame.compare(frame.size() - 3, 3, "_ja") != 0) continue;
        const std::string base = frame.substr(0, frame.size() - 3);
        for (const auto& [code, table] : found.languages)
            if (code != "ja" && !found.isFrame(base + "_" + code))
                warned.push_back("no " + languageName(code) + " lettering of " + base + "; the English one is shown");
    }
    for (int size : appIconSizes()) {
        const std::string icon =
            "icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/pindol.png";
        // An icon must be square and exactly the size its folder names. The sizes are compared
        // only after the image has loaded.
        int w = 0, h = 0;
        if (!pngSize(root + "/" + icon, &w, &h) || w != size || h != size)
            bad.push_back("missing or wrong icon " + icon);
    }
    if (!fileExists(root + "/asset_names.txt")) bad.push_back("missing asset_names.txt");
    if (!fileExists(root + "/contact_sheet.png")) bad.push_back("missing contact_sheet.png");
    // Replaces what the caller's list held before; it doesn't append.
    if (warnings) *warnings = std::move(warned);
    return bad;
}

std::vector<std::string> selfTest(const std::string& assetsDir, const std::string& dir) {
    std::vector<std::string> bad;
    std::error_code ec;
    // Deletes the whole directory with all it holds, so `dir` must be one that nothing else uses.
    std::filesystem::remove_all(dir, ec);
    std::string error;
    // The first run in this process, the second in a fresh one, so that nothing carried in
    // memory (caches, addresses, uninitialised data) can make the two agree by accident.
    if (!generate(GeneratorOptions{assetsDir, dir + "/a"}, &error)) {
        bad.push_back("generation failed: " + error);
        return bad;
    }
    // The running program's own path, as Linux gives it, so the second run uses the same binary.
    // This call also resets `ec`, so the test below sees this result and not that of the removal.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    const std::string command = "'" + self + "' --assets '" + assetsDir + "' --out '" + dir + "/b'";
    if (ec || std::system(command.c_str()) != 0) {
        bad.push_back("second generation failed: " + command);
        return bad;
    }
    // Needed besides the loop below, which walks only the first run's files and would not see an
    // extra file in the second.
    const auto filesA = listFiles(dir + "/a"), filesB = listFiles(dir + "/b");
    if (filesA != filesB) bad.push_back("the two runs wrote different file lists");
    for (const std::string& f : filesA) {
        std::string x, y;
        readFile(dir + "/a/" + f, &x);
        readFile(dir + "/b/" + f, &y);
        if (x != y) bad.push_back("the two runs differ in " + f);
    }
    // Problems in the undamaged copy are real ones and are passed on. From here on, only "b" is
    // altered, after the comparison is finished.
    for (const std::string& p : checkRoot(dir + "/a")) bad.push_back(p);

    // The check must notice what is missing.
    std::filesystem::remove(dir + "/b/se/Snap Attack.mp3", ec);
    std::filesystem::remove(dir + "/b/localize/Localized_ja", ec);
    // One line does two jobs: its "%s" must clash with the arguments of the English title_score,
    // and intro_logo, being absent, must be reported as a missing Japanese text.
    writeFile(dir + "/b/localize/Localized_ja", "\"title_score\" = \"%s\";\n", &error);
    const auto broken = checkRoot(dir + "/b");
    bool sawSound = false, sawText = false, sawFormat = false;
    // The messages are matched word for word, so a change of wording in `checkName` or
    // `checkTexts` must be made here as well. Other problems found in the damaged copy are
    // ignored.
    for (const std::string& p : broken) {
        sawSound |= p == "missing sound effect Snap Attack.mp3";
        sawText |= p == "no Japanese text for intro_logo";
        sawFormat |= p == "English and Japanese texts take different arguments: title_score";
    }
    if (!sawSound || !sawText || !sawFormat) bad.push_back("the check did not notice the damage done to a copy");
    return bad;
}

} // namespace assetgen
