// All sprite frames by name, filled from sprite-sheet property lists.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Types.h"

namespace eng {

class PlistValue;
class SpriteFrame;
class Texture;

// A sheet is a .plist whose top dictionary holds "frames" (name -> frame description) and
// "metadata" (with "textureFileName"). Frame descriptions in any of the usual layouts are read:
// "frame"/"offset"/"rotated"/"sourceSize"; "x"/"y"/"width"/"height"/"offsetX"/"offsetY"/
// "originalWidth"/"originalHeight"; or "textureRect"/"textureRotated"/"spriteOffset"/
// "spriteSourceSize" (with "aliases"). A frame name already cached keeps its first frame.
class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();

    // One frame description of a sheet, before it is tied to a texture (rect in texture pixels).
    struct SheetFrame {
        std::string name;
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        std::vector<std::string> aliases;
        // Texels of the sheet (a part of the frame's) known to be fully opaque; empty when none are.
        Rect opaque;
    };
    // What a sheet's text describes: its frames in file order and the texture its metadata
    // names (empty when it names none).
    struct Sheet {
        std::vector<SheetFrame> frames;
        std::string textureName;
    };
    // Reads the text of a sheet without touching the cache, the disk or any texture. False
    // and the reason in `error` when the text is not a well-formed sheet; any input is safe.
    static bool parseSheet(const std::string& text, Sheet& out, std::string& error,
                           const std::string& sourceName = "sheet");

    // Reads a sheet (bare name resolved through the texture cache's path resolver). The
    // texture is looked for beside the .plist first, then by its bare name. A sheet that is
    // malformed, refers to a missing texture or has frames outside it adds nothing: false and
    // one error naming the file and the problem. Loading the same sheet again does nothing.
    bool addSpriteFramesWithFile(const std::string& plistName);
    // Same, for frames of a texture already loaded (the sheet's own texture name is ignored).
    bool addSpriteFramesWithFile(const std::string& plistName, Texture* texture);
    // Retains the frame under `name` (replacing an older one) and names the frame.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Null and one warning per name when the name is unknown.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // Null when unknown, without a warning.
    SpriteFrame* findSpriteFrame(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
    void removeSpriteFrameByName(const std::string& name);
    void removeAll();
    size_t size() const { return frames_.size(); }

    ~SpriteFrameCache();

private:
    SpriteFrameCache() = default;
    bool load(const std::string& plistName, Texture* given);

    std::map<std::string, SpriteFrame*> frames_;
    std::set<std::string> loadedSheets_;
};

} // namespace eng
