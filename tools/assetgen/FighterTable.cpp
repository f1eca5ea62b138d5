// Part geometry of the ten roster fighters; image sizes follow from pivots and hit boxes.
#include "FighterTable.h"

#include <algorithm>

namespace assetgen {

namespace {

using S = PartShape;

PartSpec part(const char* frame, S shape, int ax, int ay, int px, int py, PixelBox hit, PixelBox art = {}, int w = 0, int h = 0) {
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

const PixelBox none{};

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

std::vector<FighterSpec> build() {
    std::vector<FighterSpec> t;

    // 0: the all-round hero in a red gi and headband.
    t.push_back({0, 0xf6c79a, 0xe53935, 0xffffff, 0x3b2a20, 16,
                 {part("fighter00_arm_l", S::Arm, 11, 52, 13, 22, none, {20, 0, 18, 20}),
                  part("fighter00_leg_l", S::Leg, 10, 80, 10, -25, {22, 0, 22, 37}),
                  part("fighter00_body", S::Body, 22, 36, 0, 0, {0, 0, 44, 75}),
                  part("fighter00_head", S::Head, 37, 37, 0, 62, {1, 1, 72, 72}),
                  part("fighter00_leg_r", S::Leg, 51, 75, -8, -26, none, {4, 0, 22, 34}),
                  part("fighter00_arm_r", S::Arm, 46, 74, -11, 23, {13, 0, 22, 27})}});
    // 1: spiky-haired speedster in blue.
    t.push_back({1, 0xf3c08f, 0x1e88e5, 0xffd600, 0x0d2a4a, 14,
                 {part("fighter01_arm_l", S::Arm, 10, 44, 14, 21, none, {18, 0, 16, 18}),
                  part("fighter01_leg_l", S::Leg, 10, 63, 10, -24, {19, 0, 22, 20}),
                  part("fighter01_body", S::Body, 30, 43, 0, 0, {2, 3, 56, 81}),
                  part("fighter01_head", S::Head, 33, 34, 0, 67, {0, 0, 66, 86}),
                  part("fighter01_leg_r", S::Leg, 38, 62, -9, -25, none, {2, 0, 22, 20}),
                  part("fighter01_arm_r", S::Arm, 43, 66, -12, 22, {1, 0, 20, 24})}});
    // 2: round boxer with huge gloves.
    t.push_back({2, 0xffb3c6, 0x43a047, 0xff5252, 0x1b3d1c, 16,
                 {part("fighter02_arm_l", S::Arm, 10, 10, 19, 4, none, {26, 30, 22, 22}),
                  part("fighter02_leg_l", S::Leg, 14, 62, 10, -37, {28, 0, 23, 22}),
                  part("fighter02_body", S::Body, 25, 42, 0, 0, {0, 0, 51, 87}),
                  part("fighter02_head", S::Head, 35, 36, -1, 65, {0, 0, 70, 72}),
                  part("fighter02_leg_r", S::Leg, 35, 63, -9, -36, none, {2, 0, 23, 22}),
                  part("fighter02_arm_r", S::Arm, 58, 59, -19, 14, {0, 0, 38, 39})}});
    // 3: the helmeted strongman, both fists raised.
    t.push_back({3, 0xd9a07a, 0x8e24aa, 0xffc107, 0x2e0b3a, 20,
                 {part("fighter03_arm_l", S::Arm, 10, 18, 23, 22, none, {28, 84, 24, 22}),
                  part("fighter03_leg_l", S::Leg, 10, 44, 21, -32, {36, 0, 21, 18}),
                  part("fighter03_body", S::Body, 45, 51, 0, 0, {0, 0, 89, 119}),
                  part("fighter03_head", S::Head, 23, 28, -2, 90, {0, 0, 51, 54}),
                  part("fighter03_leg_r", S::Leg, 55, 47, -21, -33, none, {2, 0, 21, 18}),
                  part("fighter03_arm_r", S::Arm, 44, 10, -19, 30, {20, 104, 24, 22})}});
    // 4: the cat-eared ninja.
    t.push_back({4, 0xffe0b2, 0x37474f, 0xff9800, 0x11181c, 15,
                 {part("fighter04_arm_l", S::Arm, 17, 57, 22, 25, none, {26, 0, 18, 18}),
                  part("fighter04_leg_l", S::Leg, 17, 85, 12, -37, {20, 0, 20, 22}),
                  part("fighter04_body", S::Body, 40, 47, 0, 0, {7, 0, 65, 93}),
                  part("fighter04_head", S::Head, 27, 26, 1, 67, {6, 0, 43, 49}),
                  part("fighter04_leg_r", S::Leg, 43, 80, -10, -40, none, {4, 0, 20, 22}),
                  part("fighter04_arm_r", S::Arm, 41, 88, -27, 23, {10, 2, 19, 21})}});
    // 5: the robot with the telescoping arm and the two-segment kicking leg.
    t.push_back({5, 0xb0bec5, 0x607d8b, 0x00e5ff, 0x1c272c, 14,
                 {part("fighter05_arm_l", S::Arm, 18, 53, 28, 21, none, {24, 0, 20, 20}),
                  part("fighter05_leg_l_1", S::Foot, 16, 16, 14, -61, {0, 0, 32, 32}),
                  part("fighter05_leg_l_0", S::Joint, 18, 18, 18, -38, none),
                  part("fighter05_body", S::Body, 32, 42, 0, 0, {0, 0, 66, 90}),
                  part("fighter05_head", S::Head, 72, 35, 0, 72, {27, 0, 99, 73}, {}, 126, 73),
                  part("fighter05_leg_r", S::Leg, 18, 39, -13, -39, none, {8, 0, 24, 18}),
                  part("fighter05_arm_r_0", S::Joint, 17, 17, -24, 20, none),
                  part("fighter05_arm_r_1", S::Joint, 16, 16, -41, 24, none),
                  part("fighter05_arm_r_2", S::Fist, 20, 20, -53, 45, {0, 0, 39, 40})}});
    // 6: the four-legged centaur knight.
    t.push_back({6, 0xf1c27d, 0x8d6e63, 0xcfd8dc, 0x3e2723, 14,
                 {part("fighter06_arm_l", S::Arm, 10, 39, 53, 48, none, {18, 0, 16, 16}),
                  part("fighter06_leg_l_0", S::Leg, 10, 72, 55, -30, {16, 0, 20, 36}),
                  part("fighter06_leg_l_1", S::Leg, 10, 71, -48, -30, none, {14, 0, 20, 30}),
                  part("fighter06_body", S::Body, 76, 46, 0, 0, {89, 0, 56, 119}, {}, 150, 119),
                  part("fighter06_head", S::Head, 29, 29, 40, 92, {0, 0, 59, 59}),
                  part("fighter06_leg_r_0", S::Leg, 10, 75, 43, -30, none, {12, 0, 20, 30}),
                  part("fighter06_leg_r_1", S::Leg, 34, 75, -59, -29, none, {2, 0, 20, 30}),
                  part("fighter06_arm_r", S::Arm, 38, 94, 27, 49, {24, 0, 39, 40})}});
    // 7: the goggled gremlin whose head swells.
    t.push_back({7, 0x9ccc65, 0x00897b, 0xffeb3b, 0x0b3b35, 14,
                 {part("fighter07_arm_l", S::Arm, 10, 40, 25, 16, none, {20, 0, 16, 16}),
                  part("fighter07_leg_l", S::Leg, 10, 47, 15, -28, {41, 0, 25, 23}),
                  part("fighter07_body", S::Body, 39, 40, 0, 0, {0, 0, 78, 80}),
                  part("fighter07_head", S::Head, 19, 21, 4, 58, {0, 0, 40, 44}),
                  part("fighter07_leg_r", S::Leg, 39, 56, -17, -28, none, {2, 0, 24, 20}),
                  part("fighter07_arm_r", S::Arm, 61, 13, -23, 16, {0, 28, 24, 23})}});
    // 8: the horned ogre.
    t.push_back({8, 0x7cb342, 0x6d4c41, 0xd84315, 0x263012, 24,
                 {part("fighter08_arm_l", S::Arm, 10, 22, 19, 36, none, {40, 80, 30, 28}),
                  part("fighter08_leg_l", S::Leg, 10, 87, 32, -48, {37, 0, 32, 23}),
                  part("fighter08_leg_r", S::Leg, 54, 84, -29, -48, none, {2, 0, 32, 23}),
                  part("fighter08_body", S::Body, 51, 63, 0, 0, {0, 0, 106, 135}),
                  part("fighter08_head", S::Head, 42, 31, -4, 97, {0, 0, 90, 81}),
                  part("fighter08_arm_r", S::Arm, 66, 10, -17, 28, {40, 135, 36, 26})}});
    // 9: the fox with the swinging tail.
    t.push_back({9, 0xff8f00, 0xfff3e0, 0x5d4037, 0x4e2600, 14,
                 {part("fighter09_tail", S::Tail, 84, 10, -7, -33, {5, 136, 45, 81}),
                  part("fighter09_arm_l", S::Arm, 10, 49, 20, 25, none, {20, 0, 16, 16}),
                  part("fighter09_leg_l", S::Leg, 11, 59, 14, -40, {47, 0, 20, 39}),
                  part("fighter09_body", S::Body, 38, 51, 0, 0, {6, 0, 63, 99}),
                  part("fighter09_head", S::Head, 37, 31, 0, 71, none, {4, 0, 66, 62}, 74, 70),
                  part("fighter09_leg_r", S::Leg, 58, 61, -12, -40, none, {4, 0, 20, 30}),
                  part("fighter09_arm_r", S::Arm, 34, 61, -22, 31, {34, 0, 39, 26})}});

    for (FighterSpec& f : t) resolve(f);
    return t;
}

}  // namespace

const std::vector<FighterSpec>& fighterTable() {
    static const std::vector<FighterSpec> table = build();
    return table;
}

}  // namespace assetgen
