// The ten roster fighters as drawn: the game's part geometry, colours, and image sizes that follow from pivots and hit
// boxes.
#include "FighterTable.h"

#include <algorithm>

namespace assetgen {

namespace {

using S = PartShape;

PartSpec part(const char* frame, S shape, int ax, int ay, int px, int py, PixelBox hit, PixelBox art, int w, int h) {
    PartSpec p;
    p.frame = frame;
    p.shape = shape;
    p.ax = ax;
    p.ay = ay;
    p.px = px;
    p.py = py;
    p.hit = hit;
    p.art = art;
    p.w = w;
    p.h = h;
    return p;
}

// Sizes: a limb's image reaches from its pivot (with room for the joint) to its hand or
// foot box; a body or head image is its box with an even margin on both sides.
void resolve(FighterSpec& f) {
    for (PartSpec& p : f.parts) {
        if (p.art.empty()) p.art = p.hit;
        if (p.w > 0 && p.h > 0) continue;
        const int joint = f.limb / 2 + 1;
        switch (p.shape) {
        case S::Arm:
        case S::Leg:
        case S::Tail:
            p.w = std::max(p.art.x + p.art.w, p.ax + joint);
            p.h = std::max(p.art.y + p.art.h, p.ay + joint);
            break;
        case S::Body:
        case S::Head:
            p.w = std::max(p.art.x * 2 + p.art.w, p.ax + 1);
            p.h = std::max(p.art.y * 2 + p.art.h, p.ay + 1);
            break;
        case S::Joint:
        case S::Foot:
        case S::Fist:
            p.w = std::max(p.ax * 2, p.art.x + p.art.w);
            p.h = std::max(p.ay * 2, p.art.y + p.art.h);
            break;
        }
    }
}

// Colours and limb thickness; the geometry is the game's own (fighter/FighterGeometry.h).
struct Look {
    unsigned skin, main, accent, dark; // 0xRRGGBB
    int limb;
};

constexpr Look kLooks[fighter_geometry::kRosterSize] = {
    {0xf6c79a, 0xe53935, 0xffffff, 0x3b2a20, 16}, // 0: the all-round hero in a red gi and headband.
    {0xf3c08f, 0x1e88e5, 0xffd600, 0x0d2a4a, 14}, // 1: spiky-haired speedster in blue.
    {0xffb3c6, 0x43a047, 0xff5252, 0x1b3d1c, 16}, // 2: round boxer with huge gloves.
    {0xd9a07a, 0x8e24aa, 0xffc107, 0x2e0b3a, 20}, // 3: the helmeted strongman, both fists raised.
    {0xffe0b2, 0x37474f, 0xff9800, 0x11181c, 15}, // 4: the cat-eared ninja.
    {0xb0bec5, 0x607d8b, 0x00e5ff, 0x1c272c,
     14}, // 5: the robot with the telescoping arm and the two-segment kicking leg.
    {0xf1c27d, 0x8d6e63, 0xcfd8dc, 0x3e2723, 14}, // 6: the four-legged centaur knight.
    {0x9ccc65, 0x00897b, 0xffeb3b, 0x0b3b35, 14}, // 7: the goggled gremlin whose head swells.
    {0x7cb342, 0x6d4c41, 0xd84315, 0x263012, 24}, // 8: the horned ogre.
    {0xff8f00, 0xfff3e0, 0x5d4037, 0x4e2600, 14}, // 9: the fox with the swinging tail.
};

std::vector<FighterSpec> build() {
    std::vector<FighterSpec> t;
    for (int i = 0; i < fighter_geometry::kRosterSize; ++i) {
        const Look& look = kLooks[i];
        FighterSpec f{i, look.skin, look.main, look.accent, look.dark, look.limb, {}};
        const fighter_geometry::Body& body = fighter_geometry::kRoster[i];
        for (int k = 0; k < body.partCount; ++k) {
            const fighter_geometry::Part& g = body.parts[k];
            f.parts.push_back(part(g.frame, g.shape, g.ax, g.ay, g.x, g.y, g.hit, g.art, g.w, g.h));
        }
        resolve(f);
        t.push_back(f);
    }
    return t;
}

} // namespace

const std::vector<FighterSpec>& fighterTable() {
    static const std::vector<FighterSpec> table = build();
    return table;
}

} // namespace assetgen
