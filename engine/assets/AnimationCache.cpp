// All named animations, filled from animation property lists.
#include "assets/AnimationCache.h"

#include <sys/stat.h>

#include <vector>

#include "assets/Animation.h"
#include "assets/PlistReader.h"
#include "assets/SpriteFrame.h"
#include "assets/SpriteFrameCache.h"
#include "assets/TextureCache.h"
#include "base/Log.h"

namespace eng {
namespace {

// Loads named animations from a property list and holds one reference to each under its name. A
// load runs in stages: find and parse the file, check its structure, load the sprite sheets it
// names, then build animations from frames found in SpriteFrameCache. A structural error ends the
// load before either cache is changed, whereas a missing frame later costs only that frame, or the
// one animation left empty.
bool isFile(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

AnimationCache& AnimationCache::shared() {
    static AnimationCache cache;
    return cache;
}

AnimationCache::~AnimationCache() { removeAll(); }

bool AnimationCache::addAnimationsWithFile(const std::string& plistName) {
    auto reject = [&](const std::string& why) {
        logError("animation file " + plistName + ": " + why);
        return false;
    };
    std::string path = TextureCache::shared().fullPath(plistName);
    if (!isFile(path)) return reject("file not found");
    PlistValue root;
    std::string error;
    if (!PlistReader::parseFile(path, root, error)) return reject(error);
    if (!root.isDict()) return reject("the top value is not a dictionary");
    const PlistValue* anims = root.find("animations");
    if (!anims || !anims->isDict()) return reject("no \"animations\" dictionary");
    // Format 1, also assumed when the file gives none, lists frames as plain names; format 2 lists
    // them as dictionaries.
    int format = 1;
    const PlistValue* props = root.find("properties");
    if (props && props->isDict()) format = props->intFor("format", 1);
    if (format != 1 && format != 2) return reject("unknown format " + std::to_string(format));

    // Check the whole structure before anything is loaded or added.
    for (const PlistValue::Entry& e : anims->entries()) {
        // These checks are what lets the building loop below use find("frames") without a null
        // test.
        if (!e.second.isDict()) return reject("animation \"" + e.first + "\" is not a dictionary");
        const PlistValue* frames = e.second.find("frames");
        if (!frames || !frames->isArray()) return reject("animation \"" + e.first + "\" has no \"frames\" array");
        for (const PlistValue& f : frames->items()) {
            bool ok = format == 1 ? f.isString() : (f.isDict() && f.find("spriteframe"));
            if (!ok) return reject("animation \"" + e.first + "\" has a malformed frame entry");
        }
    }

    if (format == 2 && props) {
        if (const PlistValue* sheets = props->find("spritesheets")) {
            std::string dir;
            auto slash = path.find_last_of('/');
            if (slash != std::string::npos) dir = path.substr(0, slash + 1);
            for (const PlistValue& s : sheets->items()) {
                std::string name = s.asString();
                if (name.empty()) continue;
                // A sheet beside the animation file wins: for "ui/run.plist" naming "hero.plist",
                // "ui/hero.plist" is loaded if it exists, otherwise the bare name is passed on.
                if (!dir.empty() && isFile(dir + name)) SpriteFrameCache::shared().addSpriteFramesWithFile(dir + name);
                else SpriteFrameCache::shared().addSpriteFramesWithFile(name);
            }
        }
    }

    SpriteFrameCache& frameCache = SpriteFrameCache::shared();
    for (const PlistValue::Entry& e : anims->entries()) {
        const PlistValue& a = e.second;
        Animation* anim = Animation::create();
        for (const PlistValue& f : a.find("frames")->items()) {
            std::string frameName = format == 1 ? f.text() : f.stringFor("spriteframe");
            float units = format == 1 ? 1.0f : f.floatFor("delayUnits", 1.0f);
            // This lookup has to come after the sheets are loaded, as they may supply the frames.
            SpriteFrame* sf = frameCache.findSpriteFrame(frameName);
            if (!sf) {
                logWarnOnce("animation-frame:" + e.first + "/" + frameName,
                            "animation \"" + e.first + "\" in " + plistName + " refers to the unknown sprite frame \"" +
                                frameName + "\", left out");
                continue;
            }
            anim->addSpriteFrame(sf, units);
        }
        // The dropped animation needs no release here, because create() has already autoreleased
        // it.
        if (anim->getFrames().empty()) {
            logWarn("animation \"" + e.first + "\" in " + plistName + " has no usable frames, skipped");
            continue;
        }
        if (format == 1) {
            anim->setDelayPerUnit(a.floatFor("delay", 0));
        } else {
            anim->setDelayPerUnit(a.floatFor("delayPerUnit", 0));
            int loops = a.intFor("loops", 1);
            // Clamped before the conversion, since -1 as unsigned would be a huge loop count.
            anim->setLoops(loops < 1 ? 1u : unsigned(loops));
            anim->setRestoreOriginalFrame(a.boolFor("restoreOriginalFrame", false));
        }
        addAnimation(anim, e.first);
    }
    // Still true when some animations were skipped; false is kept for a file that was rejected as
    // a whole.
    return true;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retain comes before the release of the old entry: adding the same animation again under its
    // name could otherwise free it in between.
    animation->retain();
    auto it = animations_.find(name);
    if (it != animations_.end()) it->second->release();
    animations_[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    if (it == animations_.end()) {
        logWarnOnce("animation-missing:" + name, "animation not found: " + name);
        return nullptr;
    }
    // The cache keeps its reference, so a caller that needs the animation beyond its removal or
    // replacement must retain it.
    return it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    it->second->release();
    animations_.erase(it);
}

void AnimationCache::removeAll() {
    for (auto& kv : animations_) kv.second->release();
    animations_.clear();
}

} // namespace eng
