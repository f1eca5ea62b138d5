// The ten roster fighters' part frames as drawn: the game's pivots and hit boxes, colours and image sizes.
#pragma once

#include <string>
#include <vector>

#include "fighter/FighterGeometry.h"

namespace assetgen {

// What a part looks like (the game decides what it does) and a rectangle in image pixels
// measured from the lower-left corner (y grows upwards), which is how the game places pivots
// and hit boxes.
using PartShape = fighter_geometry::Shape;
using PixelBox = fighter_geometry::Box;

struct PartSpec {
    std::string frame;
    PartShape shape;
    int ax, ay;       // pivot pixel
    int px, py;       // where the pivot stands in the fighter's own coordinates
    PixelBox hit;     // hit box; empty for decoration
    PixelBox art;     // where the hand, foot or face goes when there is no hit box
    int w = 0, h = 0; // image size, derived by fighterParts() unless given
};

struct FighterSpec {
    int index;
    unsigned skin, main, accent, dark; // palette, 0xRRGGBB
    int limb;                          // limb thickness in pixels
    std::vector<PartSpec> parts;       // in drawing order
};

// The roster as the game builds it (fighter/FighterGeometry.h), with every image size
// resolved so that each pivot and hit box lies inside its image.
const std::vector<FighterSpec>& fighterTable();

} // namespace assetgen
