// Every asset name the game's code refers to, grouped by the screens that use it.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

enum class AssetKind {
    Frame,     // a sprite-frame name in one of the loaded sheets
    Sheet,     // a sprite-sheet .plist (with its .png)
    Texture,   // a sheet's .png named directly by a batch
    Animation, // an animation name in the animation plist
    AnimFile,  // the animation .plist
    Image,     // a standalone .png
    Particle,  // a particle-system .plist
    Effect,    // a sound effect file
    Music,     // a background-music file
    Text,      // a localized text key
    FrameText, // a localized text key whose text is a sprite-frame name
    ImageText, // a localized text key whose text plus ".png" is an image file
    Level,     // a level or physics-sheet file supplied from assets/levels
};

struct AssetName {
    AssetKind kind;
    std::string name;
    std::string area; // the screens that use it
};

const char* kindName(AssetKind k);
const std::vector<AssetName>& assetNames();

} // namespace assetgen
