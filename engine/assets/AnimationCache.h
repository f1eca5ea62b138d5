// All named animations, filled from animation property lists.
#pragma once

#include <map>
#include <string>

namespace eng {

class Animation;

// An animation file is a .plist whose "animations" dictionary maps names to either
// {"frames": [frame names], "delay": seconds} or (with "properties" {"format": 2})
// {"frames": [{"spriteframe", "delayUnits"}], "delayPerUnit", "loops"}; its
// "properties.spritesheets" are loaded into the sprite-frame cache first. Frames must be in the
// sprite-frame cache: unknown ones are left out with a warning.
class AnimationCache {
public:
    static AnimationCache& shared();

    // False (and an error naming the file) when the file is missing or malformed; animations
    // that end up with no frames are skipped with a warning.
    bool addAnimationsWithFile(const std::string& plistName);
    // Retains the animation under `name`, replacing an older one.
    void addAnimation(Animation* animation, const std::string& name);
    // Null and one warning per name when unknown.
    Animation* getAnimation(const std::string& name) const;
    bool hasAnimation(const std::string& name) const { return animations_.count(name) != 0; }
    void removeAnimation(const std::string& name);
    void removeAll();
    size_t size() const { return animations_.size(); }

    ~AnimationCache();

private:
    AnimationCache() = default;
    std::map<std::string, Animation*> animations_;
};

} // namespace eng
