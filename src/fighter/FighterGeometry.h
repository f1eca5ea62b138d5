// The roster fighters' bodies: each part's frame, pivot, place and hit box, for game and asset generator alike.
#pragma once

// Data only, with no engine types, so that the fighters the game assembles and the part
// pictures the asset generator draws around the same pivots and hit boxes cannot drift apart.
// Image pixels are counted from the lower-left corner of the part's image, y growing upwards.
namespace fighter_geometry {

// The attack slot a part fills in the fighter; the others are decoration. A fighter whose
// head-butt is done by another part (the tail of fighter 9) puts that part in the head slot.
enum class Slot { None, Body, Head, Arm, Leg };

// What the part's picture shows. The generator draws by it; the game does not look at it.
enum class Shape { Arm, Leg, Body, Head, Tail, Joint, Foot, Fist };

// A rectangle in image pixels from the lower-left corner.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool empty() const { return w <= 0 || h <= 0; }
};

struct Part {
    const char* frame; // sprite-frame name
    Slot slot;
    Shape shape;
    int ax, ay;       // pivot pixel: the part turns and scales about it
    int x, y;         // where the pivot stands in the fighter, in points, facing right
    Box hit;          // hit box; empty for a part that neither hits nor is hit
    Box art = {};     // where the generator draws the hand, foot or face of a part without
                      // a hit box (a part with one draws it in its hit box)
    int w = 0, h = 0; // image size when it is not the one the generator derives
};

constexpr int kMaxParts = 9;
constexpr int kRosterSize = 10;

// A body's parts in drawing order: the first is drawn first, behind the rest.
struct Body {
    int partCount;
    Part parts[kMaxParts];
};

constexpr Body kRoster[kRosterSize] = {
    // 0: the all-round hero in a red gi and headband.
    {6,
     {{"fighter00_arm_l", Slot::None, Shape::Arm, 11, 52, 13, 22, {}, {20, 0, 18, 20}},
      {"fighter00_leg_l", Slot::Leg, Shape::Leg, 10, 80, 10, -25, {22, 0, 22, 37}},
      {"fighter00_body", Slot::Body, Shape::Body, 22, 36, 0, 0, {0, 0, 44, 75}},
      {"fighter00_head", Slot::Head, Shape::Head, 37, 37, 0, 62, {1, 1, 72, 72}},
      {"fighter00_leg_r", Slot::None, Shape::Leg, 51, 75, -8, -26, {}, {4, 0, 22, 34}},
      {"fighter00_arm_r", Slot::Arm, Shape::Arm, 46, 74, -11, 23, {13, 0, 22, 27}}}},
    // 1: spiky-haired speedster in blue.
    {6,
     {{"fighter01_arm_l", Slot::None, Shape::Arm, 10, 44, 14, 21, {}, {18, 0, 16, 18}},
      {"fighter01_leg_l", Slot::Leg, Shape::Leg, 10, 63, 10, -24, {19, 0, 22, 20}},
      {"fighter01_body", Slot::Body, Shape::Body, 30, 43, 0, 0, {2, 3, 56, 81}},
      {"fighter01_head", Slot::Head, Shape::Head, 33, 34, 0, 67, {0, 0, 66, 86}},
      {"fighter01_leg_r", Slot::None, Shape::Leg, 38, 62, -9, -25, {}, {2, 0, 22, 20}},
      {"fighter01_arm_r", Slot::Arm, Shape::Arm, 43, 66, -12, 22, {1, 0, 20, 24}}}},
    // 2: round boxer with huge gloves.
    {6,
     {{"fighter02_arm_l", Slot::None, Shape::Arm, 10, 10, 19, 4, {}, {26, 30, 22, 22}},
      {"fighter02_leg_l", Slot::Leg, Shape::Leg, 14, 62, 10, -37, {28, 0, 23, 22}},
      {"fighter02_body", Slot::Body, Shape::Body, 25, 42, 0, 0, {0, 0, 51, 87}},
      {"fighter02_head", Slot::Head, Shape::Head, 35, 36, -1, 65, {0, 0, 70, 72}},
      {"fighter02_leg_r", Slot::None, Shape::Leg, 35, 63, -9, -36, {}, {2, 0, 23, 22}},
      {"fighter02_arm_r", Slot::Arm, Shape::Arm, 58, 59, -19, 14, {0, 0, 38, 39}}}},
    // 3: the helmeted strongman, both fists raised.
    {6,
     {{"fighter03_arm_l", Slot::None, Shape::Arm, 10, 18, 23, 22, {}, {28, 84, 24, 22}},
      {"fighter03_leg_l", Slot::Leg, Shape::Leg, 10, 44, 21, -32, {36, 0, 21, 18}},
      {"fighter03_body", Slot::Body, Shape::Body, 45, 51, 0, 0, {0, 0, 89, 119}},
      {"fighter03_head", Slot::Head, Shape::Head, 23, 28, -2, 90, {0, 0, 51, 54}},
      {"fighter03_leg_r", Slot::None, Shape::Leg, 55, 47, -21, -33, {}, {2, 0, 21, 18}},
      {"fighter03_arm_r", Slot::Arm, Shape::Arm, 44, 10, -19, 30, {20, 104, 24, 22}}}},
    // 4: the cat-eared ninja.
    {6,
     {{"fighter04_arm_l", Slot::None, Shape::Arm, 17, 57, 22, 25, {}, {26, 0, 18, 18}},
      {"fighter04_leg_l", Slot::Leg, Shape::Leg, 17, 85, 12, -37, {20, 0, 20, 22}},
      {"fighter04_body", Slot::Body, Shape::Body, 40, 47, 0, 0, {7, 0, 65, 93}},
      {"fighter04_head", Slot::Head, Shape::Head, 27, 26, 1, 67, {6, 0, 43, 49}},
      {"fighter04_leg_r", Slot::None, Shape::Leg, 43, 80, -10, -40, {}, {4, 0, 20, 22}},
      {"fighter04_arm_r", Slot::Arm, Shape::Arm, 41, 88, -27, 23, {10, 2, 19, 21}}}},
    // 5: the robot with the telescoping arm and the two-segment kicking leg.
    {9,
     {{"fighter05_arm_l", Slot::None, Shape::Arm, 18, 53, 28, 21, {}, {24, 0, 20, 20}},
      {"fighter05_leg_l_1", Slot::Leg, Shape::Foot, 16, 16, 14, -61, {0, 0, 32, 32}},
      {"fighter05_leg_l_0", Slot::None, Shape::Joint, 18, 18, 18, -38, {}},
      {"fighter05_body", Slot::Body, Shape::Body, 32, 42, 0, 0, {0, 0, 66, 90}},
      {"fighter05_head", Slot::Head, Shape::Head, 72, 35, 0, 72, {27, 0, 99, 73}, {}, 126, 73},
      {"fighter05_leg_r", Slot::None, Shape::Leg, 18, 39, -13, -39, {}, {8, 0, 24, 18}},
      {"fighter05_arm_r_0", Slot::None, Shape::Joint, 17, 17, -24, 20, {}},
      {"fighter05_arm_r_1", Slot::None, Shape::Joint, 16, 16, -41, 24, {}},
      {"fighter05_arm_r_2", Slot::Arm, Shape::Fist, 20, 20, -53, 45, {0, 0, 39, 40}}}},
    // 6: the four-legged centaur knight.
    {8,
     {{"fighter06_arm_l", Slot::None, Shape::Arm, 10, 39, 53, 48, {}, {18, 0, 16, 16}},
      {"fighter06_leg_l_0", Slot::Leg, Shape::Leg, 10, 72, 55, -30, {16, 0, 20, 36}},
      {"fighter06_leg_l_1", Slot::None, Shape::Leg, 10, 71, -48, -30, {}, {14, 0, 20, 30}},
      {"fighter06_body", Slot::Body, Shape::Body, 76, 46, 0, 0, {89, 0, 56, 119}, {}, 150, 119},
      {"fighter06_head", Slot::Head, Shape::Head, 29, 29, 40, 92, {0, 0, 59, 59}},
      {"fighter06_leg_r_0", Slot::None, Shape::Leg, 10, 75, 43, -30, {}, {12, 0, 20, 30}},
      {"fighter06_leg_r_1", Slot::None, Shape::Leg, 34, 75, -59, -29, {}, {2, 0, 20, 30}},
      {"fighter06_arm_r", Slot::Arm, Shape::Arm, 38, 94, 27, 49, {24, 0, 39, 40}}}},
    // 7: the goggled gremlin whose head swells.
    {6,
     {{"fighter07_arm_l", Slot::None, Shape::Arm, 10, 40, 25, 16, {}, {20, 0, 16, 16}},
      {"fighter07_leg_l", Slot::Leg, Shape::Leg, 10, 47, 15, -28, {41, 0, 25, 23}},
      {"fighter07_body", Slot::Body, Shape::Body, 39, 40, 0, 0, {0, 0, 78, 80}},
      {"fighter07_head", Slot::Head, Shape::Head, 19, 21, 4, 58, {0, 0, 40, 44}},
      {"fighter07_leg_r", Slot::None, Shape::Leg, 39, 56, -17, -28, {}, {2, 0, 24, 20}},
      {"fighter07_arm_r", Slot::Arm, Shape::Arm, 61, 13, -23, 16, {0, 28, 24, 23}}}},
    // 8: the horned ogre.
    {6,
     {{"fighter08_arm_l", Slot::None, Shape::Arm, 10, 22, 19, 36, {}, {40, 80, 30, 28}},
      {"fighter08_leg_l", Slot::Leg, Shape::Leg, 10, 87, 32, -48, {37, 0, 32, 23}},
      {"fighter08_leg_r", Slot::None, Shape::Leg, 54, 84, -29, -48, {}, {2, 0, 32, 23}},
      {"fighter08_body", Slot::Body, Shape::Body, 51, 63, 0, 0, {0, 0, 106, 135}},
      {"fighter08_head", Slot::Head, Shape::Head, 42, 31, -4, 97, {0, 0, 90, 81}},
      {"fighter08_arm_r", Slot::Arm, Shape::Arm, 66, 10, -17, 28, {40, 135, 36, 26}}}},
    // 9: the fox with the swinging tail.
    {7,
     {{"fighter09_tail", Slot::Head, Shape::Tail, 84, 10, -7, -33, {5, 136, 45, 81}},
      {"fighter09_arm_l", Slot::None, Shape::Arm, 10, 49, 20, 25, {}, {20, 0, 16, 16}},
      {"fighter09_leg_l", Slot::Leg, Shape::Leg, 11, 59, 14, -40, {47, 0, 20, 39}},
      {"fighter09_body", Slot::Body, Shape::Body, 38, 51, 0, 0, {6, 0, 63, 99}},
      {"fighter09_head", Slot::None, Shape::Head, 37, 31, 0, 71, {}, {4, 0, 66, 62}, 74, 70},
      {"fighter09_leg_r", Slot::None, Shape::Leg, 58, 61, -12, -40, {}, {4, 0, 20, 30}},
      {"fighter09_arm_r", Slot::Arm, Shape::Arm, 34, 61, -22, 31, {34, 0, 39, 26}}}},
};

} // namespace fighter_geometry
