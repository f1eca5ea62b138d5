// All sprite frames by name, filled from sprite-sheet property lists.
#include "assets/SpriteFrameCache.h"

#include <sys/stat.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "assets/PlistReader.h"
#include "assets/SpriteFrame.h"
#include "assets/TextureCache.h"
#include "base/Log.h"
#include "render/Texture.h"

namespace eng {
namespace {

// Turns sprite-sheet property lists into named, reference-counted sprite frames. A parsed plist
// tree passes through readSheet and readFrame into plain Sheet data, and parseSheet stops there.
// load goes on: it finds the texture through TextureCache, checks the frames against its size, and
// only then creates SpriteFrame objects and stores them. frames_ holds one reference per name,
// aliases included, so replacing or removing a name must release one. loadedSheets_ remembers the
// full paths of loaded sheets, which makes a second load of one return at once.
bool isFile(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A number that a float holds (finite doubles beyond the float range would become infinite).
bool toFloat(double v, float& out) {
    // strtod also accepts "inf" and "nan". Both must stop here, because a NaN answers false to the
    // "less than" tests made later on sizes and bounds and would pass them.
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
    out = float(v);
    return true;
}

// Reads "{a,b}" or "{{a,b},{c,d}}" (spaces allowed) into exactly `count` finite numbers.
bool parseNumbers(const std::string& s, float* out, int count) {
    // Braces become blanks, which strtod skips, so both forms turn into one comma-separated list:
    // "{{2,3},{40,50}}" is read as 2, 3, 40, 50. Nesting is not checked.
    std::string flat;
    for (char c : s)
        if (c == '{' || c == '}') flat += ' ';
        else flat += c;
    const char* p = flat.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // `end == p` means no number was found. Earlier values are already in `out` by then, so
        // callers may use it only after true.
        if (end == p || !toFloat(v, out[i])) return false;
        p = end;
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (i + 1 < count) {
            if (*p != ',') return false;
            ++p;
        }
    }
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // Extra values fail as well: "{1,2,3}" read with a count of 2 stops at the second comma.
    return *p == '\0';
}

using ParsedFrame = SpriteFrameCache::SheetFrame;

// Fills `f` from one frame description; a message in `why` when it does not make sense.
bool readFrame(const PlistValue& d, ParsedFrame& f, std::string& why) {
    float n[4];
    // Gives 1 when read, 0 when an optional key is absent, -1 when a required one is absent, -2
    // when malformed.
    auto rectKey = [&](const char* key, bool required) -> int {
        const PlistValue* v = d.find(key);
        if (!v) return required ? -1 : 0;
        if (!parseNumbers(v->asString(), n, 4)) return -2;
        f.rect = Rect(n[0], n[1], n[2], n[3]);
        return 1;
    };
    // An absent key gives 0 and leaves `a` and `b` at their defaults, so callers treat only
    // negative results as errors.
    auto pairKey = [&](const char* key, float& a, float& b) -> int {
        const PlistValue* v = d.find(key);
        if (!v) return 0;
        if (!parseNumbers(v->asString(), n, 2)) return -2;
        a = n[0];
        b = n[1];
        return 1;
    };
    auto bad = [&](const char* key) {
        why = std::string("frame \"") + f.name + "\" has a malformed \"" + key + "\"";
        return false;
    };
    bool hasOriginal = false;
    // The first key found decides the layout, and keys of the other layouts are then ignored.
    if (d.find("frame")) {
        if (rectKey("frame", true) != 1) return bad("frame");
        f.rotated = d.boolFor("rotated", false);
        if (const PlistValue* o = d.find("opaqueRect")) {
            // Position and size are in sheet texels, not relative to the frame; load later checks
            // that the area lies inside the frame.
            if (!parseNumbers(o->asString(), n, 4) || n[2] < 0 || n[3] < 0) return bad("opaqueRect");
            f.opaque = Rect(n[0], n[1], n[2], n[3]);
        }
        if (pairKey("offset", f.offset.x, f.offset.y) < 0) return bad("offset");
        int r = pairKey("sourceSize", f.original.width, f.original.height);
        if (r < 0) return bad("sourceSize");
        hasOriginal = r > 0;
    } else if (d.find("textureRect")) {
        if (rectKey("textureRect", true) != 1) return bad("textureRect");
        f.rotated = d.boolFor("textureRotated", false);
        if (pairKey("spriteOffset", f.offset.x, f.offset.y) < 0) return bad("spriteOffset");
        int r = pairKey("spriteSourceSize", f.original.width, f.original.height);
        if (r < 0) return bad("spriteSourceSize");
        hasOriginal = r > 0;
        if (const PlistValue* a = d.find("aliases"))
            for (const PlistValue& item : a->items())
                if (item.isString() && !item.text().empty()) f.aliases.push_back(item.text());
    } else if (d.find("x") || d.find("width")) {
        // The four of the rectangle are required; the others fall back when absent.
        auto number = [&](const char* key, bool required, float& out) {
            const PlistValue* v = d.find(key);
            if (!v) return !required;
            double num;
            return v->toNumber(num) && toFloat(num, out);
        };
        if (!number("x", true, f.rect.origin.x)) return bad("x");
        if (!number("y", true, f.rect.origin.y)) return bad("y");
        if (!number("width", true, f.rect.size.width)) return bad("width");
        if (!number("height", true, f.rect.size.height)) return bad("height");
        if (!number("offsetX", false, f.offset.x)) return bad("offsetX");
        if (!number("offsetY", false, f.offset.y)) return bad("offsetY");
        if (d.find("originalWidth") || d.find("originalHeight")) {
            // Starting from the rectangle lets one key stand alone: a 30x20 frame with only
            // "originalWidth" 40 gets 40x20, since an absent optional key leaves its target
            // untouched.
            f.original = f.rect.size;
            if (!number("originalWidth", false, f.original.width)) return bad("originalWidth");
            if (!number("originalHeight", false, f.original.height)) return bad("originalHeight");
            // The sign is dropped in this layout, so -40 counts as 40 instead of failing the
            // negative size check below.
            f.original = Size(std::fabs(f.original.width), std::fabs(f.original.height));
            hasOriginal = true;
        }
    } else {
        why = "frame \"" + f.name + "\" has no \"frame\", \"textureRect\" or \"x\" key";
        return false;
    }
    if (f.rect.size.width < 0 || f.rect.size.height < 0) {
        why = "frame \"" + f.name + "\" has a negative size";
        return false;
    }
    // Without a stated source size the image counts as untrimmed.
    if (!hasOriginal) f.original = f.rect.size;
    if (f.original.width < 0 || f.original.height < 0) {
        why = "frame \"" + f.name + "\" has a negative source size";
        return false;
    }
    return true;
}

// The frames and texture name of a parsed sheet; a message in `why` when it is not a sheet.
bool readSheet(const PlistValue& root, SpriteFrameCache::Sheet& sheet, std::string& why) {
    if (!root.isDict()) {
        why = "the top value is not a dictionary";
        return false;
    }
    const PlistValue* frames = root.find("frames");
    if (!frames || !frames->isDict()) {
        why = "no \"frames\" dictionary";
        return false;
    }
    sheet.frames.reserve(frames->entries().size());
    for (const PlistValue::Entry& e : frames->entries()) {
        ParsedFrame f;
        f.name = e.first;
        if (!e.second.isDict()) {
            why = "frame \"" + e.first + "\" is not a dictionary";
            return false;
        }
        // On failure the sheet still holds the frames read so far, so callers must discard it:
        // parseSheet resets its output, and load's copy is local.
        if (!readFrame(e.second, f, why)) return false;
        sheet.frames.push_back(std::move(f));
    }
    if (const PlistValue* meta = root.find("metadata")) {
        sheet.textureName = meta->stringFor("textureFileName");
        if (sheet.textureName.empty()) sheet.textureName = meta->stringFor("realTextureFileName");
    }
    return true;
}

} // namespace

bool SpriteFrameCache::parseSheet(const std::string& text, Sheet& out, std::string& error,
                                  const std::string& sourceName) {
    out = Sheet();
    PlistValue root;
    if (!PlistReader::parseText(text, root, error, sourceName)) return false;
    if (readSheet(root, out, error)) return true;
    // parseText was handed the source name itself; reasons from readSheet do not carry it, so it
    // is put in front here.
    error = sourceName + ": " + error;
    out = Sheet();
    return false;
}

SpriteFrameCache& SpriteFrameCache::shared() {
    static SpriteFrameCache cache;
    return cache;
}

SpriteFrameCache::~SpriteFrameCache() { removeAll(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) { return load(plistName, nullptr); }

// A null texture falls back to the one the sheet names.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, Texture* texture) {
    if (!texture) return load(plistName, nullptr);
    return load(plistName, texture);
}

bool SpriteFrameCache::load(const std::string& plistName, Texture* given) {
    TextureCache& textures = TextureCache::shared();
    std::string path = textures.fullPath(plistName);
    // The key is the resolved path, so two names for one file count as the same sheet. This comes
    // before `given` is looked at: a loaded sheet is not tied to another texture.
    if (loadedSheets_.count(path)) return true;
    auto reject = [&](const std::string& why) {
        logError("sprite sheet " + plistName + ": " + why);
        return false;
    };
    if (!isFile(path)) return reject("file not found");
    PlistValue root;
    std::string error;
    if (!PlistReader::parseFile(path, root, error)) return reject(error);
    Sheet sheet;
    if (!readSheet(root, sheet, error)) return reject(error);
    const std::vector<ParsedFrame>& parsed = sheet.frames;

    Texture* texture = given;
    if (!texture) {
        std::string texName = sheet.textureName;
        if (texName.empty()) {
            // No metadata: the image shares the sheet's name.
            texName = path;
            auto dot = texName.find_last_of('.');
            // The dot is cut only when no slash follows it, so a dot in a directory name stays:
            // "/res/menu.plist" gives "/res/menu", while "/res.v2/menu" is left whole.
            if (dot != std::string::npos && texName.find('/', dot) == std::string::npos) texName.resize(dot);
            texName += ".png";
            texName =
                texName.substr(texName.find_last_of('/') == std::string::npos ? 0 : texName.find_last_of('/') + 1);
        }
        // Beside the sheet first, then as named (through the search paths), then by bare name.
        std::string dir;
        auto slash = path.find_last_of('/');
        if (slash != std::string::npos) dir = path.substr(0, slash + 1);
        // For "hd/menu.png" named by a sheet in "/res/ui/", the tries are "/res/ui/hd/menu.png",
        // "/res/ui/menu.png", then "hd/menu.png" and "menu.png" through the resolver.
        auto cut = texName.find_last_of('/');
        std::string bare = cut == std::string::npos ? texName : texName.substr(cut + 1);
        if (texName[0] != '/' && !dir.empty() && isFile(dir + texName)) texture = textures.addImage(dir + texName);
        else if (!dir.empty() && isFile(dir + bare)) texture = textures.addImage(dir + bare);
        else if (isFile(textures.fullPath(texName))) texture = textures.addImage(texName);
        else if (isFile(textures.fullPath(bare))) texture = textures.addImage(bare);
        // A missing image is said here only, in one line naming the sheet too.
        else return reject("texture \"" + texName + "\" not found");
        if (!texture) return reject("texture \"" + texName + "\" cannot be loaded");
    }

    float tw = float(texture->getPixelWidth()), th = float(texture->getPixelHeight());
    // All frames are checked before the first is added, so one bad frame leaves the cache
    // unchanged.
    for (const ParsedFrame& f : parsed) {
        // A rotated frame lies on its side in the sheet, so width and height swap. A rotated 40x20
        // frame at x 90 ends at 110 and fits a texture 128 wide; unswapped it would seem to end at
        // 130.
        float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        // The 0.01 leaves room for float rounding in the sums at the far edges.
        if (f.rect.origin.x < 0 || f.rect.origin.y < 0 || f.rect.origin.x + w > tw + 0.01f ||
            f.rect.origin.y + h > th + 0.01f)
            return reject("frame \"" + f.name + "\" lies outside its " + std::to_string(int(tw)) + "x" +
                          std::to_string(int(th)) + " texture");
    }
    for (const ParsedFrame& f : parsed) {
        // Opaque texels are told to the texture only inside the frame's own rectangle.
        const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        const Rect& o = f.opaque;
        // An area under one texel, including the empty default, is skipped, and one that sticks
        // out of the frame is ignored without rejecting the sheet.
        if (o.size.width >= 1 && o.size.height >= 1 && o.origin.x >= f.rect.origin.x && o.origin.y >= f.rect.origin.y &&
            o.origin.x + o.size.width <= f.rect.origin.x + w + 0.01f &&
            o.origin.y + o.size.height <= f.rect.origin.y + h + 0.01f)
            texture->addOpaqueArea(int(std::lround(o.origin.x)), int(std::lround(o.origin.y)),
                                   int(std::lround(o.size.width)), int(std::lround(o.size.height)));
        // The new frame is autoreleased, so it outlives the pool only through the references taken
        // below for its name and aliases.
        SpriteFrame* frame = SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.original);
        // The test keeps the first frame of a name, since addSpriteFrame itself would replace it.
        if (!frames_.count(f.name)) addSpriteFrame(frame, f.name);
        for (const std::string& alias : f.aliases)
            if (!frames_.count(alias)) {
                // An alias takes its own reference and does not go through addSpriteFrame, which
                // would rename the frame to the alias.
                frame->retain();
                frames_[alias] = frame;
            }
    }
    // Reached only on success, so a rejected sheet is read again on the next call.
    loadedSheets_.insert(path);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retaining comes before releasing the old entry: if the same frame is added again under its
    // name, releasing first could destroy it.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) it->second->release();
    frames_[name] = frame;
    frame->setName(name);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    SpriteFrame* f = findSpriteFrame(name);
    // The name is part of the key, so each missing name warns once, however often it is asked for.
    if (!f) logWarnOnce("sprite-frame-missing:" + name, "sprite frame not found: " + name);
    return f;
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    // Only this name's reference goes; the frame stays alive while an alias or a sprite still
    // holds it.
    it->second->release();
    frames_.erase(it);
}

void SpriteFrameCache::removeAll() {
    for (auto& kv : frames_) kv.second->release();
    frames_.clear();
    // Without this, load would return true for a sheet seen before and leave its frames missing.
    loadedSheets_.clear();
}

} // namespace eng
