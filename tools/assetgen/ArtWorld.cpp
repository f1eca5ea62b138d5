// Hub pictures: field objects, the 24 materials, mining site, coin robot and workshop marks.
#include "Art.h"
#include "ArtKit.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace assetgen {

namespace {

// Paints the pictures of the hub and its side screens: rocks, trees and the waiting hero, the item
// icons, mining and drill parts, the roulette and the coin robot. addWorldArt passes one ArtSet
// through the add functions, which register each frame on the sheet held here. Shared painters
// such as rock, tree, gem and ore take a size and a colour or number, and the callbacks choose the
// values. Irregular shapes take their variation from jitter, which depends on its arguments alone,
// so a repeated run draws the same picture. Layers are painted from back to front, and metal arcs
// are stroked twice to get a dark rim.
const Sheet V = Sheet::Ver2;

// Deterministic jitter for irregular outlines.
double jitter(int seed, int i) {
    // Mixes the two numbers into a fraction from 0 to 0.999 in steps of 0.001, with no stored
    // state; jitter(0, 0) is 0. The products are computed as int before the cast, so keep seed and
    // i small. Changing a constant here reshapes the rocks, ore flecks, fruit and petals together.
    unsigned v = static_cast<unsigned>(seed * 7919 + i * 104729);
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return (v % 1000) / 1000.0;
}

// Call this before painting the object, since the shadow has to lie beneath it. The ellipse is
// flattened to 22% of its half width.
void groundShadow(Painter& p, double cx, double y, double rx) {
    p.ellipse(cx, y, rx, rx * 0.22);
    p.fill(Rgb{0, 0, 0, 0.22});
}

// Builds a flat-bottomed lump from nine points on a half ellipse, each pulled inwards by jitter.
// The same seed and size give the same outline, so rocks that should differ need different seeds.
void rock(Painter& p, int w, int h, int seed, Rgb c) {
    const double cx = w / 2.0, base = h - 8.0;
    groundShadow(p, cx, base + 2, w * 0.45);
    cairo_t* cr = p.cr();
    const int n = 9;
    double xs[n], ys[n];
    for (int i = 0; i < n; ++i) {
        // Angles run from pi to 2 pi, where the sine is negative, and y grows downwards, so the
        // points rise above the base.
        double a = M_PI + i * M_PI / (n - 1); // upper half outline, left to right
        // The factor lies between 0.82 and just under 1, so the outline never rises above y = 6.
        // For the 96 x 70 rock the base is 62 and the top point falls between 6 and about 16.
        double r = 0.82 + 0.18 * jitter(seed, i);
        xs[i] = cx + std::cos(a) * (w * 0.46) * r;
        ys[i] = base + std::sin(a) * (h - 14) * r;
    }
    cairo_new_path(cr);
    cairo_move_to(cr, xs[0], base);
    for (int i = 0; i < n; ++i) cairo_line_to(cr, xs[i], ys[i]);
    cairo_line_to(cr, xs[n - 1], base);
    cairo_close_path(cr);
    p.fillVertical(0, lighter(c, 0.35), h, darker(c, 0.3), true);
    p.stroke(darker(c, 0.65), 3);
    // Facets and a crack.
    for (int i = 2; i < n - 2; i += 3) {
        cairo_new_path(cr);
        cairo_move_to(cr, xs[i], ys[i]);
        // Facet lines start at outline points 2 and 5 and end within 15% of the width from the
        // centre. The offset of 20 picks jitter values that the outline did not use.
        cairo_line_to(cr, cx + (jitter(seed, i + 20) - 0.5) * w * 0.3, base - h * 0.25);
        p.stroke(darker(c, 0.35), 2);
    }
    p.shine(cx - w * 0.15, base - h * 0.55, w * 0.18, h * 0.12, 0.5);
}

// Kinds 0 to 5 choose the crown. The shadow and a short trunk are common to all kinds, so a number
// outside that range yields a bare trunk.
void tree(Painter& p, int w, int h, int kind) {
    const double cx = w / 2.0, base = h - 6.0;
    groundShadow(p, cx, base, w * 0.38);
    const Rgb trunk = hex(0x8d5a2b), line = hex(0x3e2416);
    p.roundRect(cx - 8, base - h * 0.42, 16, h * 0.42, 4);
    p.fillStroke(trunk, line, 2.5);
    cairo_t* cr = p.cr();
    switch (kind) {
    case 0:
    case 3:
    case 4: { // round crowns: green, autumn, fruit
        Rgb leaf = kind == 3 ? hex(0xff9800) : hex(0x43a047);
        // Five outlined lobes form a ring starting at the top. The larger circle after the loop
        // has no outline and covers the lines in the middle, so the lobes read as one crown.
        for (int i = 0; i < 5; ++i) {
            double a = i * 2 * M_PI / 5 - M_PI / 2;
            p.circle(cx + std::cos(a) * w * 0.2, base - h * 0.62 + std::sin(a) * h * 0.14, w * 0.24);
            p.fillStroke(leaf, darker(leaf, 0.55), 2.5);
        }
        p.circle(cx, base - h * 0.62, w * 0.28);
        p.fill(leaf);
        p.shine(cx - w * 0.12, base - h * 0.74, w * 0.16, h * 0.07, 0.4);
        if (kind == 4)
            for (int i = 0; i < 5; ++i) {
                // Separate seeds for x and y keep the fruit from lining up along a diagonal. Fruit
                // stays within 30% of the width from the centre and between 50% and 75% of the
                // height above the base.
                p.circle(cx + (jitter(4, i) - 0.5) * w * 0.6, base - h * (0.5 + 0.25 * jitter(5, i)), 6);
                p.fillStroke(hex(0xe53935), hex(0x7f0000), 1.5);
            }
        break;
    }
    case 1: { // pine
        for (int i = 0; i < 3; ++i) {
            // Tiers are painted from the top down, so each lower one overlaps the tier above. In
            // the 104 x 148 frame their lower edges lie at about 76.9, 88.7 and 100.6, with half
            // widths of about 22.9, 34.3 and 45.8.
            double top = base - h + 4 + i * h * 0.2, bot = base - h * 0.28 - (2 - i) * h * 0.08;
            double half = w * (0.22 + 0.11 * i);
            const double q[] = {cx, top, cx + half, bot, cx - half, bot};
            p.polygon(q, 3);
            p.fillStroke(hex(0x2e7d32), hex(0x1b4020), 2.5);
        }
        break;
    }
    case 2: { // blossom
        for (int i = 0; i < 6; ++i) {
            double a = i * M_PI / 3;
            p.circle(cx + std::cos(a) * w * 0.2, base - h * 0.62 + std::sin(a) * h * 0.13, w * 0.22);
            p.fillStroke(hex(0xf8bbd0), hex(0xad1457), 2);
        }
        p.circle(cx, base - h * 0.62, w * 0.25);
        p.fill(hex(0xf8bbd0));
        for (int i = 0; i < 7; ++i) {
            // Seeds 2 and 3 belong to the petals, as 4 and 5 do to the fruit, so the two trees get
            // different scatter.
            p.circle(cx + (jitter(2, i) - 0.5) * w * 0.6, base - h * (0.48 + 0.3 * jitter(3, i)), 3);
            p.fill(pal::white);
        }
        break;
    }
    case 5: { // palm
        // A taller trunk is painted over the short common one, because the palm's crown starts at
        // 70% of the height instead of 42%.
        p.roundRect(cx - 7, base - h * 0.7, 14, h * 0.7, 4);
        p.fillStroke(hex(0xa1887f), line, 2.5);
        for (int i = 0; i < 5; ++i) {
            // The five angles run from left over the top to right. Their cosines, about -1, -0.7,
            // 0, 0.7 and 1, set how far each frond reaches sideways; each tip droops below the
            // point where the fronds meet.
            double a = M_PI + i * M_PI / 4;
            cairo_new_path(cr);
            cairo_move_to(cr, cx, base - h * 0.7);
            cairo_curve_to(cr, cx + std::cos(a) * w * 0.3, base - h * 0.95, cx + std::cos(a) * w * 0.45, base - h * 0.8,
                           cx + std::cos(a) * w * 0.48, base - h * 0.6 + std::fabs(std::sin(a)) * 6);
            p.stroke(hex(0x1b5e20), 11);
            // The same curve is laid again for the lighter pass: 7 pixels over 11 leaves 2 dark
            // pixels on each side. Keep both curves identical, or the rim becomes uneven.
            cairo_new_path(cr);
            cairo_move_to(cr, cx, base - h * 0.7);
            cairo_curve_to(cr, cx + std::cos(a) * w * 0.3, base - h * 0.95, cx + std::cos(a) * w * 0.45, base - h * 0.8,
                           cx + std::cos(a) * w * 0.48, base - h * 0.6 + std::fabs(std::sin(a)) * 6);
            p.stroke(hex(0x66bb6a), 7);
        }
        for (int i = 0; i < 3; ++i) {
            p.circle(cx - 8 + i * 8, base - h * 0.66, 6);
            p.fillStroke(hex(0x795548), line, 1.5);
        }
        break;
    }
    }
}

// Draws a polygon with its first corner at the top, flattened to 90% in height. sides must be at
// least 3 to enclose an area; 4 gives an upright diamond, and 10 looks nearly round.
void gem(Painter& p, double cx, double cy, double r, Rgb c, int sides) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    for (int i = 0; i < sides; ++i) {
        double a = -M_PI / 2 + i * 2 * M_PI / sides;
        double x = cx + std::cos(a) * r, y = cy + std::sin(a) * r * 0.9;
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    p.fillRadial(cx - r * 0.3, cy - r * 0.4, r * 1.4, lighter(c, 0.6), c, true);
    p.stroke(darker(c, 0.6), 2.5);
    // The vector is a temporary that lives until the end of this statement, so its pointer is good
    // only while polygon runs. Four points make the pale kite-shaped facet.
    p.polygon(std::vector<double>{cx - r * 0.45, cy - r * 0.15, cx, cy - r * 0.55, cx + r * 0.45, cy - r * 0.15, cx,
                                  cy + r * 0.5}
                  .data(),
              4);
    p.fill(Rgb{1, 1, 1, 0.3});
    p.shine(cx - r * 0.3, cy - r * 0.35, r * 0.2, r * 0.14, 0.9);
}

void ore(Painter& p, int s, Rgb fleck, int seed) {
    rock(p, s, s, seed, hex(0x8d8d8d));
    for (int i = 0; i < 5; ++i) {
        // x uses jitter numbers 0 to 4 and y uses 9 to 13, so one seed gives independent
        // coordinates. In a 64 pixel icon the centres stay within x 16 to 48 and y about 27 to 49,
        // which keeps the flecks towards the body of the rock.
        double x = s * (0.25 + 0.5 * jitter(seed, i)), y = s * (0.42 + 0.35 * jitter(seed, i + 9));
        gem(p, x, y, s * 0.09, fleck, 5);
    }
}

// Item 0: the log.
void itemLog(Painter& p, int s) {
    const double c = s / 2.0;
    p.roundRect(6, c - 12, s - 14, 24, 12);
    p.fillStroke(hex(0x8d5a2b), hex(0x3e2416), 2.5);
    // The cut face is painted after the bark and covers its rounded right end. At size 64 the bark
    // runs from 6 to 56 and the face from 41 to 59.
    p.ellipse(s - 14, c, 9, 12);
    p.fillStroke(hex(0xf3c98b), hex(0x3e2416), 2.5);
    p.ellipse(s - 14, c, 4, 6);
    p.stroke(hex(0xb07b3e), 1.5);
}

// Item 1: the leaf.
void itemLeaf(Painter& p, int s) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 8, s - 8);
    cairo_curve_to(cr, 4, 20, 30, 4, s - 6, 6);
    // The second curve ends where the first began, so the outline is closed without a separate
    // call.
    cairo_curve_to(cr, s - 8, 34, 40, s - 4, 8, s - 8);
    p.fillStroke(hex(0x66bb6a), hex(0x1b5e20), 2.5);
    cairo_new_path(cr);
    cairo_move_to(cr, 10, s - 10);
    cairo_line_to(cr, s - 14, 14);
    p.stroke(hex(0x1b5e20), 2);
}

// Item 2: the branch.
void itemBranch(Painter& p, int s) {
    const double c = s / 2.0;
    p.capsule(8, s - 12, s - 8, 14, 8, hex(0x8d6e63), hex(0x3e2416), 2);
    // The twig starts at the icon's centre, which lies almost on the middle of the main branch, so
    // the two join.
    p.capsule(c, c, c + 4, 10, 6, hex(0x8d6e63), hex(0x3e2416), 2);
    p.circle(c + 6, 10, 6);
    p.fillStroke(hex(0x66bb6a), hex(0x1b5e20), 2);
}

// Item 3: the apple.
void itemApple(Painter& p, int s) {
    const double c = s / 2.0;
    p.circle(c, c + 4, s * 0.34);
    p.fillRadial(c - 6, c - 4, s * 0.45, hex(0xff8a80), hex(0xd32f2f), true);
    p.stroke(hex(0x7f0000), 2.5);
    p.capsule(c, c - 14, c + 3, 6, 4, hex(0x5d4037), hex(0x3e2416), 1);
    p.ellipse(c + 10, 10, 8, 4);
    p.fillStroke(hex(0x66bb6a), hex(0x1b5e20), 1.5);
}

// Item 4: the acorn.
void itemAcorn(Painter& p, int s) {
    const double c = s / 2.0;
    p.ellipse(c, c + 8, s * 0.26, s * 0.3);
    p.fillStroke(hex(0xc68642), hex(0x5d3a1a), 2.5);
    // The cup is painted over the nut to hide its top. At size 64 the cup is 38.4 wide against
    // 33.3 for the nut, so it overhangs about 2.5 pixels on each side.
    p.roundRect(c - s * 0.3, c - 16, s * 0.6, 18, 9);
    p.fillStroke(hex(0x795548), hex(0x3e2416), 2.5);
    p.capsule(c, c - 16, c + 2, c - 24, 4, hex(0x5d4037), hex(0x3e2416), 1);
}

// Item 5: the flower.
void itemFlower(Painter& p, int s) {
    const double c = s / 2.0;
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3;
        // Petal centres lie 13 pixels out and neighbours are also 13 apart, so petals of radius 10
        // overlap into a closed ring. These are fixed pixels and do not grow with s.
        p.circle(c + std::cos(a) * 13, c + std::sin(a) * 13, 10);
        p.fillStroke(hex(0xf48fb1), hex(0xad1457), 2);
    }
    p.circle(c, c, 9);
    p.fillStroke(hex(0xffeb3b), hex(0xf57f17), 2);
}

// Item 10: the clay.
void itemClay(Painter& p, int s) {
    const double c = s / 2.0;
    p.roundRect(8, c - 6, s - 16, 24, 8);
    p.fillStroke(hex(0xd7a17a), hex(0x6d3f23), 2.5);
    // The upper slab overlaps the lower one by 6 pixels, so the two look stacked instead of
    // separate.
    p.roundRect(14, c - 16, s - 28, 16, 6);
    p.fillStroke(hex(0xe0b592), hex(0x6d3f23), 2.5);
}

// Item 12: the gold nugget.
void itemGoldNugget(Painter& p, int s) {
    const double c = s / 2.0;
    rock(p, s, s, 65, hex(0xffc107));
    p.shine(c + 6, c - 2, 6, 4, 0.9);
}

// Item 18: the pearl.
void itemPearl(Painter& p, int s) {
    const double c = s / 2.0;
    p.circle(c, c, s * 0.3);
    // The gradient starts up and to the left of the pearl's centre. At size 64 its radius of 28.8
    // just exceeds the distance to the far rim, about 27.7, so the shading spans the whole pearl.
    p.fillRadial(c - 6, c - 6, s * 0.45, pal::white, hex(0xd7ccc8), true);
    p.stroke(hex(0x8d6e63), 2);
    p.shine(c - 6, c - 7, 5, 4, 0.9);
}

// Item 22: the star shard.
void itemStarShard(Painter& p, int s) {
    const double c = s / 2.0;
    starPath(p, c, c, s * 0.42, s * 0.2, 5);
    p.fillRadial(c, c, s * 0.45, hex(0xfffde7), hex(0xffc107), true);
    p.stroke(hex(0xe65100), 2.5);
}

// Item 23: the rainbow gem.
void itemRainbowGem(Painter& p, int s) {
    const double c = s / 2.0;
    cairo_t* cr = p.cr();
    const unsigned cols[] = {0xe53935, 0xff9800, 0xffeb3b, 0x43a047, 0x1e88e5, 0x8e24aa};
    for (int i = 0; i < 6; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, c, c);
        // Each wedge covers 60 degrees, starting at the top and going clockwise, since cairo
        // angles grow clockwise when y points down. The move to the centre beforehand makes the
        // arc join up as a pie slice.
        cairo_arc(cr, c, c, s * 0.4, i * M_PI / 3 - M_PI / 2, (i + 1) * M_PI / 3 - M_PI / 2);
        cairo_close_path(cr);
        p.fill(hex(cols[i]));
    }
    p.circle(c, c, s * 0.4);
    p.stroke(hex(0x4a148c), 2.5);
    p.shine(c - 8, c - 8, 8, 6, 0.9);
}

// Maps an item number to its painter. Numbers outside 0 to 23 draw nothing, so a new item needs a
// case here and a higher limit in addItemIcons. The rock-based items use seeds 60 to 65, one each,
// which gives every one its own outline.
void item(Painter& p, int s, int id) {
    const double c = s / 2.0;
    switch (id) {
    case 0: itemLog(p, s); break;
    case 1: itemLeaf(p, s); break;
    case 2: itemBranch(p, s); break;
    case 3: itemApple(p, s); break;
    case 4: itemAcorn(p, s); break;
    case 5: itemFlower(p, s); break;
    case 6: rock(p, s, s, 60, hex(0x9e9e9e)); break;
    case 7: rock(p, s, s, 61, hex(0x37474f)); break; // coal
    case 8: ore(p, s, hex(0xe07b39), 62); break;     // copper
    case 9: ore(p, s, hex(0xb0bec5), 63); break;     // iron
    case 10: itemClay(p, s); break;
    case 11: ore(p, s, hex(0xeceff1), 64); break; // silver
    case 12: itemGoldNugget(p, s); break;
    case 13: gem(p, c, c, s * 0.36, hex(0xe1f5fe), 6); break; // quartz
    case 14: gem(p, c, c, s * 0.36, hex(0xab47bc), 6); break; // amethyst
    case 15: gem(p, c, c, s * 0.36, hex(0xe53935), 8); break; // ruby
    case 16: gem(p, c, c, s * 0.36, hex(0x1e88e5), 8); break; // sapphire
    case 17: gem(p, c, c, s * 0.36, hex(0x43a047), 4); break; // emerald
    case 18: itemPearl(p, s); break;
    case 19: gem(p, c, c, s * 0.34, hex(0xff8f00), 10); break; // amber
    case 20: gem(p, c, c, s * 0.38, hex(0xe0f7fa), 5); break;  // diamond
    case 21: gem(p, c, c, s * 0.36, hex(0xffd54f), 6); break;  // topaz
    case 22: itemStarShard(p, s); break;
    case 23: itemRainbowGem(p, s); break;
    }
}

void corner(Painter& p, int w, int h, Rgb c) {
    // An L bracket in the lower-left corner; rotated copies make a frame.
    const double t = w * 0.22;
    // t comes from the width and is used for both arms, so they are equally thick. At 46 x 46 it
    // is 10.12, and each arm is 8.12 pixels across.
    const double q[] = {2, 2, t, 2, t, h - t, w - 2.0, h - t, w - 2.0, h - 2.0, 2, h - 2.0};
    p.polygon(q, 6);
    p.fillStroke(c, darker(c, 0.6), 2);
}

// Field objects stand on their bottom centre.
void addFieldObjects(ArtSet& art) {
    // Sizes and colours are matched by index, and the loop runs over 7 entries, so extend both
    // tables and the limit together.
    const int rockSize[7][2] = {{96, 70}, {80, 60}, {110, 82}, {90, 76}, {120, 92}, {100, 74}, {126, 100}};
    const unsigned rockColour[7] = {0x9e9e9e, 0xa1887f, 0x78909c, 0xbcaaa4, 0x607d8b, 0x8d9e7f, 0x546e7a};
    for (int i = 0; i < 7; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "object_rock%d", i);
        const Rgb c = hex(rockColour[i]);
        // The number i + 1 is the rock's jitter seed, so reordering the tables also changes the
        // outlines. The name buffer lasts for one pass of the loop and must not be kept as a
        // pointer beyond it.
        art.frame(name, V, rockSize[i][0], rockSize[i][1],
                  [i, c](Painter& p, int w, int h) { rock(p, w, h, i + 1, c); });
    }
    for (int i = 0; i < 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "object_tree%d", i);
        // Heights repeat as 140, 148 and 156, so the round crowns of kinds 0, 3 and 4 come out at
        // 140, 140 and 148.
        art.frame(name, V, 104, 140 + (i % 3) * 8, [i](Painter& p, int w, int h) { tree(p, w, h, i); });
    }
    art.frame("object_fighter0", V, 84, 118, [](Painter& p, int w, int h) {
        // The idle hero waiting for a challenger, with a sparkle that says "tap me".
        const double cx = w / 2.0;
        groundShadow(p, cx, h - 5.0, 30);
        const Rgb skin = hex(0xf6c79a), gi = hex(0xe53935), line = hex(0x2b2118);
        // Legs are painted before the jacket, which hides their upper ends: they start at h - 40
        // while the jacket reaches down to h - 34. Arms, head, hair, headband and eyes follow in
        // that order for the same reason.
        p.capsule(cx - 10, h - 40.0, cx - 14, h - 10.0, 12, pal::white, line, 2);
        p.capsule(cx + 10, h - 40.0, cx + 14, h - 10.0, 12, pal::white, line, 2);
        bootShape(p, cx - 24, h - 16.0, 22, 12, hex(0x3b2a20));
        bootShape(p, cx + 6, h - 16.0, 22, 12, hex(0x3b2a20));
        p.roundRect(cx - 18, h - 78.0, 36, 44, 10);
        p.fillStroke(gi, line, 2.5);
        p.rect(cx - 17, h - 46.0, 34, 6);
        p.fill(hex(0x212121));
        p.capsule(cx - 18, h - 70.0, cx - 26, h - 46.0, 10, skin, line, 2);
        p.capsule(cx + 18, h - 70.0, cx + 26, h - 46.0, 10, skin, line, 2);
        p.circle(cx, h - 92.0, 22);
        p.fillStroke(skin, line, 2.5);
        p.ellipse(cx, h - 108.0, 18, 8);
        p.fill(hex(0x2b1b12));
        p.rect(cx - 20, h - 104.0, 40, 6);
        p.fill(gi);
        for (int i = -1; i <= 1; i += 2) {
            p.circle(cx + i * 8, h - 90.0, 3);
            p.fill(hex(0x1b1b1b));
        }
        // A four-pointed star with an outer radius of 11, centred 12 pixels from the right edge,
        // so its right tip stays one pixel inside the frame.
        starPath(p, w - 12.0, 14, 11, 4, 4);
        p.fill(hex(0xffeb3b));
    });
}

// The item icons, by item number.
void addItemIcons(ArtSet& art) {
    for (int i = 0; i < 24; ++i) {
        char name[32];
        // Two digits with a leading zero, so the names run from item_icon00 to item_icon23, and
        // the number is also the id that item draws.
        std::snprintf(name, sizeof name, "item_icon%02d", i);
        art.frame(name, V, 64, 64, [i](Painter& p, int w, int) { item(p, w, i); });
    }
}

// Marks on the title world: the mining spot, the speech balloon and the mining and coin-robot
// icons.
void addTitleWorldMarks(ArtSet& art) {
    art.frame("mining_tresure", V, 76, 64, [](Painter& p, int w, int h) {
        p.roundRect(4, h * 0.42, w - 8, h * 0.55, 6);
        p.fillVertical(h * 0.42, hex(0xa1662f), h, hex(0x6d3f1a), true);
        p.stroke(hex(0x3e2416), 3);
        cairo_new_path(p.cr());
        cairo_move_to(p.cr(), 4, h * 0.45);
        // Both control points sit at y = 2, but the curve does not reach them: in the 64 high
        // frame the lid starts at 28.8 and peaks near y = 8.7.
        cairo_curve_to(p.cr(), 4, 2, w - 4.0, 2, w - 4.0, h * 0.45);
        cairo_close_path(p.cr());
        p.fillVertical(0, hex(0xc07a3a), h * 0.45, hex(0x8d5a2b), true);
        p.stroke(hex(0x3e2416), 3);
        // The gold band and the lock are painted last so that they run across the joint between
        // lid and body.
        p.rect(w / 2.0 - 5, 6, 10, h - 10.0);
        p.fill(hex(0xffc107));
        p.roundRect(w / 2.0 - 8, h * 0.36, 16, 16, 3);
        p.fillStroke(hex(0xffd54f), hex(0x8d6e00), 2);
    });
    art.frame("tw_balloon", V, 172, 86, [](Painter& p, int w, int h) {
        // Body on top, tail at 32% across the bottom (the balloon is shown mirrored).
        p.roundRect(3, 3, w - 6, h - 24, 18);
        p.fillStroke(pal::white, hex(0x2e7d32), 3);
        // The unoutlined white triangle starts inside the body and wipes out the border where the
        // tail opens. The two slanted sides are then stroked by themselves; stroking the whole
        // triangle would draw a line across the opening.
        const double q[] = {w * 0.26, h - 23.0, w * 0.32, h - 3.0, w * 0.42, h - 23.0};
        p.polygon(q, 3);
        p.fill(pal::white);
        cairo_new_path(p.cr());
        cairo_move_to(p.cr(), w * 0.26, h - 22.0);
        cairo_line_to(p.cr(), w * 0.32, h - 3.0);
        cairo_line_to(p.cr(), w * 0.42, h - 22.0);
        p.stroke(hex(0x2e7d32), 3);
    });
    art.frame("mining_icon", V, 88, 88, [](Painter& p, int w, int h) {
        p.circle(w / 2.0, h / 2.0, w / 2.0 - 3);
        p.fillRadial(w / 2.0, h / 2.0, w / 2.0, hex(0xfff59d), hex(0xffa000), true);
        p.stroke(hex(0x8d5a00), 3);
        cairo_save(p.cr());
        // The pick is drawn upright around the origin, then moved to the middle and turned about
        // 34 degrees counter-clockwise. The restore must come before the exclamation mark, which
        // would otherwise be turned as well.
        cairo_translate(p.cr(), w / 2.0, h / 2.0 + 4);
        cairo_rotate(p.cr(), -0.6);
        p.capsule(0, -24, 0, 26, 7, hex(0x8d5a2b), hex(0x3e2416), 2);
        cairo_new_path(p.cr());
        cairo_arc(p.cr(), 0, 8, 30, -M_PI * 0.85, -M_PI * 0.15);
        p.stroke(hex(0x37474f), 11);
        cairo_new_path(p.cr());
        cairo_arc(p.cr(), 0, 8, 30, -M_PI * 0.85, -M_PI * 0.15);
        p.stroke(hex(0xb0bec5), 6);
        cairo_restore(p.cr());
        lettering(p, "!", false, w - 16.0, 18, 20, 30, hex(0xe53935), pal::white, 3);
    });
    art.frame("coin_robot_icon", V, 112, 104, [](Painter& p, int w, int h) {
        // A little cart with a robot head, loaded with coins.
        p.roundRect(10, h * 0.45, w - 20, h * 0.32, 8);
        p.fillVertical(h * 0.45, hex(0xef5350), h * 0.77, hex(0x8e0000), true);
        p.stroke(hex(0x3e0000), 3);
        // The coins are painted after the cart and overlap its upper edge at centres 26, 46, 66
        // and 86, symmetric in the 112 pixel width.
        for (int i = 0; i < 4; ++i) coin(p, 26 + i * 20, h * 0.42, 11);
        for (int i = 0; i < 2; ++i) {
            p.circle(28 + i * (w - 56.0), h * 0.82, 11);
            p.fillStroke(hex(0x424242), hex(0x111111), 3);
            p.circle(28 + i * (w - 56.0), h * 0.82, 4);
            p.fill(hex(0xbdbdbd));
        }
        p.roundRect(w * 0.3, 6, w * 0.4, h * 0.26, 8);
        p.fillStroke(hex(0xb0bec5), hex(0x37474f), 3);
        p.circle(w * 0.42, h * 0.18, 4);
        p.fill(hex(0x00e5ff));
        p.circle(w * 0.58, h * 0.18, 4);
        p.fill(hex(0x00e5ff));
        p.capsule(w / 2.0, 6, w / 2.0, 0, 3, hex(0x37474f), hex(0x37474f), 0);
    });
}

// Workshop marks.
void addWorkshopMarks(ArtSet& art) {
    art.frame("select_fighter", V, 46, 46, [](Painter& p, int w, int h) { corner(p, w, h, hex(0xffeb3b)); });
    art.frame("item_select", V, 26, 26, [](Painter& p, int w, int h) { corner(p, w, h, hex(0xff5252)); });
    art.frame("lock_fighter", V, 90, 110, [](Painter& p, int w, int h) {
        cairo_new_path(p.cr());
        // Strokes the upper half of a circle twice: 8 pixels over 14 leaves a 3 pixel rim. The
        // body painted next starts above the arc's centre and so covers both ends of the shackle.
        cairo_arc(p.cr(), w / 2.0, h * 0.42, w * 0.28, M_PI, 2 * M_PI);
        p.stroke(hex(0x37474f), 14);
        cairo_new_path(p.cr());
        cairo_arc(p.cr(), w / 2.0, h * 0.42, w * 0.28, M_PI, 2 * M_PI);
        p.stroke(hex(0xb0bec5), 8);
        p.roundRect(6, h * 0.4, w - 12, h * 0.56, 10);
        p.fillVertical(h * 0.4, hex(0xffd54f), h, hex(0xff8f00), true);
        p.stroke(hex(0x6d4c00), 3);
        p.circle(w / 2.0, h * 0.62, 8);
        p.fill(hex(0x4e342e));
        p.rect(w / 2.0 - 3, h * 0.62, 6, 16);
        p.fill(hex(0x4e342e));
    });
    art.frame("icon_make", V, 60, 60, [](Painter& p, int w, int) { glyph(p, Glyph::Make, 2, 2, w - 4); });
    art.frame("make_arrow", V, 110, 64,
              [](Painter& p, int w, int h) { arrowRight(p, 3, 3, w - 6, h - 6, hex(0xffb300), hex(0x8d5a00)); });
    art.lettered("bt_make", V, 250, 72, "BUILD", "つくる", [](Painter& p, int w, int h, const std::string& t, bool ja) {
        lettering(p, t, ja, w / 2.0, h / 2.0, w - 8, h - 8, pal::white, hex(0x123a6b), 5);
    });
    art.lettered("fighter_completed", V, 620, 96, "NEW FIGHTER!", "ファイター完成！",
                 [](Painter& p, int w, int h, const std::string& t, bool ja) {
                     // The same box in both passes keeps shadow and face at one size. The shadow's
                     // box ends at 48 + 6 + 38 = 92 of 96 pixels.
                     lettering(p, t, ja, w / 2.0 + 4, h / 2.0 + 6, w - 20, h - 20, hex(0x6d2c00), hex(0x6d2c00), 8);
                     lettering(p, t, ja, w / 2.0, h / 2.0, w - 20, h - 20, hex(0xffee58), hex(0xe65100), 8);
                 });
}

// The mining screen's roulette: the disc and the cap with its pointer.
void addRoulette(ArtSet& art) {
    art.frame("roulette_disc2", V, 420, 420, [](Painter& p, int w, int h) {
        const double cx = w / 2.0, cy = h / 2.0, r = w / 2.0 - 4;
        const unsigned cols[6] = {0xff7dd9, 0x40ffff, 0xf5f5f5, 0xffb400, 0xb2b2b2, 0xff752a};
        cairo_t* cr = p.cr();
        // Sector i is centred on 90 + 60 i degrees measured counter-clockwise (screen up is 90).
        for (int i = 0; i < 6; ++i) {
            // The minus sign turns counter-clockwise degrees into cairo's clockwise ones. Sector 0
            // lies at -90 degrees, the top, and sector 1 at -150 degrees, the upper left. Each
            // spans 30 degrees to either side, so six of them fill the disc.
            double mid = -(M_PI / 2 + i * M_PI / 3);
            cairo_new_path(cr);
            cairo_move_to(cr, cx, cy);
            cairo_arc(cr, cx, cy, r, mid - M_PI / 6, mid + M_PI / 6);
            cairo_close_path(cr);
            p.fill(lighter(hex(cols[i]), 0.35), true);
            p.stroke(hex(0x5d4037), 3);
        }
        // The thick rim comes after the sectors to cover their outer edges, and the 24 studs, 15
        // degrees apart, go on top of it.
        p.circle(cx, cy, r);
        p.stroke(hex(0x5d4037), 8);
        for (int i = 0; i < 24; ++i) {
            double a = i * M_PI / 12;
            p.circle(cx + std::cos(a) * (r - 2), cy + std::sin(a) * (r - 2), 4);
            p.fill(hex(0xffeb3b));
        }
    });
    art.frame("roulette_cap", V, 100, 460, [](Painter& p, int w, int h) {
        const double cx = w / 2.0, cy = h / 2.0;
        // The cap is 40 pixels taller than the disc. With both centres on the same point, the
        // disc's rim lies at y = 24 in this frame, so the tip at 44 reaches 20 pixels into the top
        // sector.
        const double q[] = {cx - 22, 2, cx + 22, 2, cx, 44}; // the pointer over the top sector
        p.polygon(q, 3);
        p.fillStroke(hex(0xe53935), hex(0x5d0000), 3);
        p.circle(cx, cy, 34);
        p.fillRadial(cx - 10, cy - 10, 44, hex(0xfff59d), hex(0xff8f00), true);
        p.stroke(hex(0x5d4037), 4);
        starPath(p, cx, cy, 18, 8, 5);
        p.fill(pal::white);
    });
}

// The pickaxe: its handle and rim, and the cutter over them.
void addPickaxe(ArtSet& art) {
    art.frame("pickel_waku", V, 100, 100, [](Painter& p, int w, int h) {
        // The pickaxe's handle and the dark rim of its head; the cutter drawn over it at the
        // same place takes the pickaxe's colour.
        cairo_save(p.cr());
        // Size, translation, rotation, arc centre and radius must match those in pickel_cutter, or
        // the two pictures no longer line up when stacked.
        cairo_translate(p.cr(), w / 2.0, h / 2.0 + 6);
        cairo_rotate(p.cr(), -0.7);
        p.capsule(0, -20, 0, 42, 10, hex(0x8d5a2b), hex(0x3e2416), 2.5);
        p.capsule(0, 30, 0, 42, 10, hex(0x5d3a1a), hex(0x3e2416), 0);
        cairo_new_path(p.cr());
        cairo_arc(p.cr(), 0, 6, 40, -M_PI * 0.88, -M_PI * 0.12);
        p.stroke(hex(0x263238), 19);
        p.roundRect(-9, -38, 18, 18, 4);
        p.fillStroke(hex(0x78909c), hex(0x263238), 2.5);
        cairo_restore(p.cr());
    });
    art.frame("pickel_cutter", V, 100, 100, [](Painter& p, int w, int h) {
        cairo_save(p.cr());
        cairo_translate(p.cr(), w / 2.0, h / 2.0 + 6);
        cairo_rotate(p.cr(), -0.7);
        cairo_new_path(p.cr());
        // The arc is slightly shorter than the rim's, and 15 wide against 19, so a dark edge stays
        // visible around the cutter. The pale inner stroke lets a tint show.
        cairo_arc(p.cr(), 0, 6, 40, -M_PI * 0.86, -M_PI * 0.14);
        p.stroke(hex(0x424242), 15);
        cairo_new_path(p.cr());
        cairo_arc(p.cr(), 0, 6, 40, -M_PI * 0.86, -M_PI * 0.14);
        p.stroke(hex(0xf5f5f5), 9);
        cairo_restore(p.cr());
    });
}

// The drill: its radar rings, its shadow and its body.
void addDrill(ArtSet& art) {
    art.frame("drill_rader", V, 300, 300, [](Painter& p, int w, int h) {
        for (int i = 0; i < 3; ++i) {
            // Radii are 144, 104 and 64 with strokes of 10, 8 and 6, so the rings get thinner
            // inwards. The faint disc is laid over them afterwards.
            p.circle(w / 2.0, h / 2.0, w / 2.0 - 6 - i * 40);
            p.stroke(pal::white, 10 - i * 2);
        }
        p.circle(w / 2.0, h / 2.0, w / 2.0 - 4);
        p.fill(Rgb{1, 1, 1, 0.2});
    });
    art.frame("drill_shadow", V, 100, 34, [](Painter& p, int w, int h) {
        p.ellipse(w / 2.0, h / 2.0, w / 2.0 - 2, h / 2.0 - 2);
        p.fill(Rgb{0, 0, 0, 0.35});
    });
    art.frame("drill_body", V, 92, 132, [](Painter& p, int w, int h) {
        const double cx = w / 2.0;
        const double bit[] = {cx - 22, h * 0.55, cx + 22, h * 0.55, cx, h - 2.0};
        p.polygon(bit, 3);
        p.fillVertical(h * 0.55, hex(0xeceff1), h, hex(0x78909c), true);
        p.stroke(hex(0x263238), 3);
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(p.cr());
            // Each groove is 12 pixels lower and 12 shorter than the one before, following the
            // taper of the bit.
            cairo_move_to(p.cr(), cx - 18 + i * 6, h * 0.6 + i * 12);
            cairo_line_to(p.cr(), cx + 16 - i * 6, h * 0.64 + i * 12);
            p.stroke(hex(0x455a64), 2.5);
        }
        // The housing ends at y = 72.8 and the bit begins at 72.6, so painting the housing second
        // hides the joint.
        p.roundRect(8, 20, w - 16, h * 0.4, 12);
        p.fillVertical(20, hex(0xffca28), 20 + h * 0.4, hex(0xf57f17), true);
        p.stroke(hex(0x5d3a00), 3);
        p.circle(cx, 20 + h * 0.2, 12);
        p.fillStroke(hex(0x80deea), hex(0x006064), 3);
        p.rect(cx - 4, 4, 8, 18);
        p.fillStroke(hex(0x90a4ae), hex(0x263238), 2);
    });
}

// Coin robot screen.
void addCoinRobotArt(ArtSet& art) {
    art.frame("coin_get_effect", V, 130, 130, [](Painter& p, int w, int h) {
        // The star's inner radius is 36.4 and the coin's is 33.8, so the coin fits within the
        // solid core and the rays stay clear of it.
        starPath(p, w / 2.0, h / 2.0, w / 2.0 - 2, w * 0.28, 12);
        p.fillRadial(w / 2.0, h / 2.0, w / 2.0, hex(0xfffde7), hex(0xffb300, 0.6));
        coin(p, w / 2.0, h / 2.0, w * 0.26);
    });
    art.frame("coin_robot_cart", V, 32, 32, [](Painter& p, int w, int h) {
        // Nine-slice body (insets 12): light so that the screen's tint gives its colour.
        p.roundRect(1, 1, w - 2, h - 2, 10);
        p.fillVertical(0, pal::white, h, hex(0xbdbdbd), true);
        p.stroke(hex(0x424242), 2);
        p.circle(6, 6, 1.8);
        p.fill(hex(0x616161));
        p.circle(w - 6.0, 6, 1.8);
        p.fill(hex(0x616161));
    });
    art.frame("coin_robot_tire", V, 36, 36, [](Painter& p, int w, int h) {
        p.circle(w / 2.0, h / 2.0, w / 2.0 - 2);
        p.fillStroke(hex(0x303030), hex(0x000000), 3);
        p.circle(w / 2.0, h / 2.0, w * 0.22);
        p.fillStroke(hex(0xbdbdbd), hex(0x424242), 2);
        for (int i = 0; i < 4; ++i) {
            double a = i * M_PI / 2;
            // The spokes stay within the hub, 7.2 against a radius of 7.9. They are the one part
            // of the wheel that is not round, so they are what shows it turning.
            p.capsule(w / 2.0, h / 2.0, w / 2.0 + std::cos(a) * w * 0.2, h / 2.0 + std::sin(a) * w * 0.2, 3,
                      hex(0x616161), hex(0x616161), 0);
        }
    });
    art.frame("coin_robot_logo_get", V, 200, 56, [](Painter& p, int w, int h) {
        lettering(p, "GET!", false, w / 2.0, h / 2.0, w - 8, h - 6, hex(0xffeb3b), hex(0x7a1a12), 5);
    });
}

} // namespace

// The groups do not depend on each other's frames. A new group has to be called from here to be
// registered.
void addWorldArt(ArtSet& art) {
    addFieldObjects(art);
    addItemIcons(art);
    addTitleWorldMarks(art);
    addWorkshopMarks(art);
    addRoulette(art);
    addPickaxe(art);
    addDrill(art);
    addCoinRobotArt(art);
}

} // namespace assetgen
