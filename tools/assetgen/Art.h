// The catalogue of drawn pictures: sprite frames for the two sheets and standalone images.
#pragma once

#include "Painter.h"

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

// The two sprite sheets the game loads at start-up.
enum class Sheet { Pindol, Ver2 };
const char* sheetName(Sheet s); // "pindol_UntitledSheet" or "tex_ver2_UntitledSheet"

using DrawFn = std::function<void(Painter&, int w, int h)>;

struct FrameArt {
    std::string name;
    Sheet sheet;
    int w, h;
    DrawFn draw;
};

// A picture written as its own PNG, in a resource folder.
struct ImageArt {
    std::string folder; // "image", "particle", ...
    std::string file;   // with extension
    int w, h;
    DrawFn draw;
};

class ArtSet {
public:
    void frame(const std::string& name, Sheet sheet, int w, int h, DrawFn draw);
    // A lettered logo in English, and the same logo lettered in Japanese as name + "_ja".
    void lettered(const std::string& name, Sheet sheet, int w, int h, const std::string& english,
                  const std::string& japanese, std::function<void(Painter&, int, int, const std::string&, bool)> draw);
    void image(const std::string& folder, const std::string& file, int w, int h, DrawFn draw);

    const std::vector<FrameArt>& frames() const { return frames_; }
    const std::vector<ImageArt>& images() const { return images_; }

private:
    std::vector<FrameArt> frames_;
    std::vector<ImageArt> images_;
};

// Each art module adds its pictures.
void addUiArt(ArtSet& art);      // buttons, frames, icons, logos, controls
void addFighterArt(ArtSet& art); // the ten roster fighters
void addWorldArt(ArtSet& art);   // title world objects, items, mining, coin robot
void addBattleArt(ArtSet& art);  // the physics battle and its title
void addClassicArt(ArtSet& art); // the first-generation fighter and the waiting mini-game
void addImageArt(ArtSet& art);   // number strips, tiles, particle textures, the intro logo

// The whole catalogue, in a fixed order.
ArtSet buildArt();

} // namespace assetgen
