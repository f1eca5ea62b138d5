// The ten roster fighters, part by part, each drawn around its pivot pixel and hit box.

// A rotating arm turns at the shoulder and a hit box covers the visible fist, foot, head or
// torso. Fighters face right (+x).
#include "Art.h"
#include "ArtKit.h"
#include "FighterTable.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace assetgen {

namespace {

// Draws each fighter part listed in the fighter table as vector art fitted to that part's pivot
// and hit box. addFighterArt builds one palette per fighter, registers a callback per part, and
// the callback picks a drawing routine by the part's shape. Those routines turn the table's upward
// y into cairo's downward y through Frame, then paint back to front, so later shapes hide the
// joins of earlier ones. Look travels through all of them, and its index selects colour
// exceptions, head routines and torso trims, so the index checks and the two lookup tables must
// agree on roster order.
struct Look {
    Rgb skin, main, accent, dark, line;
    double limb;
    int index;
};

// Image coordinates: the table measures y upwards from the bottom; cairo measures downwards.
struct Frame {
    // Height must be that of the image being painted, because Y measures from its bottom edge:
    // with h = 100, a table y of 30 becomes 70.
    int w, h;
    double X(double x) const { return x; }
    double Y(double y) const { return h - y; }
};

// The rectangle a part's hand, foot, face or torso is drawn in, in cairo coordinates, with its
// centre.
struct ArtBox {
    double x, y, w, h, cx, cy;
};

// The table gives the lower edge of the rectangle, so the upper edge is flipped to get cairo's
// top. In an image 100 high, art.y = 10 and art.h = 30 give y = 60, cy = 75 and a bottom at 90.
ArtBox artBox(const Frame& f, const PartSpec& s) {
    const double x = s.art.x, y = f.Y(s.art.y + s.art.h), w = s.art.w, h = s.art.h;
    return ArtBox{x, y, w, h, x + w / 2, y + h / 2};
}

// A torso's plate, its corner radius and the height of its belt line, for the trim drawn on it.
struct Torso {
    // The trims unpack this by position with structured bindings, so reordering the fields would
    // silently swap values in every trim.
    double x, y, w, h, r, belt;
};

using PartDrawer = void (*)(Painter&, const Frame&, const PartSpec&, const Look&);
using TrimDrawer = void (*)(Painter&, const Torso&, const Look&);

// Thickness at a joint, kept small enough that the round joint stays inside the image.
double jointWidth(const Frame& f, const PartSpec& s, double wanted) {
    // Distance from the pivot to the nearest of the four image edges. It is the same whether y is
    // measured up or down, so no flip is needed.
    const double edge = std::min(std::min<double>(s.ax, f.w - s.ax), std::min<double>(s.ay, f.h - s.ay));
    // A pivot 12 pixels from an edge limits a wanted 24 to 2 * 12 - 5 = 19, which leaves 2.5
    // pixels on the near side for the outline. Below 5.5 pixels the floor of 6 wins, keeping the
    // width positive even for a pivot right on the edge.
    return std::max(6.0, std::min(wanted, 2 * edge - 5));
}

// A lighter streak along a limb, on its upper-left side, for a little roundness.
void limbShine(Painter& p, double x0, double y0, double x1, double y1, double width, const Rgb& c) {
    // The floor of 1 prevents a division by zero when both ends of the limb coincide.
    const double dx = x1 - x0, dy = y1 - y0, len = std::max(1.0, std::hypot(dx, dy));
    const double nx = -dy / len, ny = dx / len; // a normal; pick the one pointing up-left
    // Since y grows downwards, up-left means a negative sum. A limb pointing right has normal (0,
    // 1), which is flipped to point up; one pointing down has (-1, 0), which already points left
    // and is kept.
    const double sgn = (nx + ny) < 0 ? 1 : -1;
    // The streak's centre is 0.22 of the width off the axis and its half width is 0.14, so it
    // reaches 0.36, inside the limb's own half width of 0.5.
    const double ox = sgn * nx * width * 0.22, oy = sgn * ny * width * 0.22;
    p.capsule(x0 + dx * 0.15 + ox, y0 + dy * 0.15 + oy, x1 - dx * 0.2 + ox, y1 - dy * 0.2 + oy, width * 0.28,
              lighter(c, 0.35), c, 0);
}

// Runs a straight limb from the pivot to the centre of the hit box: a full-length forearm first,
// then a thicker sleeve over its first 45 percent, then the shoulder disc, and the fist last so
// that it hides the end of the limb.
void drawArm(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const double px = s.ax, py = f.Y(s.ay);
    const double tx = s.art.x + s.art.w / 2.0, ty = f.Y(s.art.y + s.art.h / 2.0);
    // Half the shorter side less one pixel, so the fist fits a hit box of either proportion; a
    // tiny box still gets a radius of 5.
    const double fr = std::max(5.0, std::min(s.art.w, s.art.h) / 2.0 - 1);
    // The sleeve is 1.15 times as thick as the forearm, so the limit is applied to the sleeve's
    // width and then divided back. With limb 20, a 40 by 36 box and a pivot 12 from the edge, the
    // fist radius is 17, the wanted sleeve is 23, it is cut to 19, and t is about 16.5.
    const double t = jointWidth(f, s, std::min(l.limb, fr * 1.4) * 1.15) / 1.15;
    const double mx = px + (tx - px) * 0.45, my = py + (ty - py) * 0.45;
    Rgb sleeve = l.main, glove = l.skin;
    if (l.index == 2) glove = l.accent;                // boxing gloves
    if (l.index == 5) sleeve = glove = l.main;         // metal
    if (l.index == 4) sleeve = glove = l.dark;         // ninja wraps
    if (l.index == 9 || l.index == 8) sleeve = l.skin; // fur and bare arms
    // The metal fighter has no skin on its arm, so its forearm is a lighter shade of the sleeve,
    // which keeps the two segments apart.
    const Rgb fore = l.index == 5 ? lighter(l.main, 0.2) : l.skin;
    p.capsule(px, py, tx, ty, t, fore, l.line, 2);
    limbShine(p, mx, my, tx, ty, t, fore);
    p.capsule(px, py, mx, my, t * 1.15, sleeve, l.line, 2);
    limbShine(p, px, py, mx, my, t * 1.15, sleeve);
    p.circle(px, py, t * 0.62);
    p.fillStroke(sleeve, l.line, 2);
    fistShape(p, tx, ty, fr * 0.95, glove, true);
}

// Runs the limb from the pivot to an ankle inside the upper part of the hit box, then paints the
// foot over its end. The ankle is 35 percent from the left, behind the middle, because the toe
// points right.
void drawLeg(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const double px = s.ax, py = f.Y(s.ay);
    const double ax = s.art.x + s.art.w * 0.35, ay = f.Y(s.art.y + s.art.h * 0.55);
    // The hip disc below has a diameter of 1.2 * t, so that is the size held inside the image.
    // With limb 20 and a pivot 12 from the edge, 26.4 is cut to 19, so t is about 15.8 and the
    // disc radius 9.5.
    const double t = jointWidth(f, s, l.limb * 1.1 * 1.2) / 1.2;
    Rgb pants = l.main, boot = l.dark;
    // Fighters not listed here keep main for the trousers and dark for the boots. Each index
    // matches at most one line, so the order of the checks does not matter.
    if (l.index == 0) pants = hex(0xfafafa);
    if (l.index == 9) pants = l.skin, boot = hex(0x3e2723);
    if (l.index == 6) pants = hex(0x8d6e63), boot = hex(0x3e2723);
    p.capsule(px, py, ax, ay, t, pants, l.line, 2);
    limbShine(p, px, py, ax, ay, t, pants);
    p.circle(px, py, t * 0.6);
    p.fillStroke(pants, l.line, 2);
    if (l.index == 6) { // hooves
        // The hoof fills the lower 45 percent of the hit box, 18 pixels of a box 40 high, and the
        // leg above it stays visible. The return keeps a boot from being painted on top.
        p.roundRect(s.art.x + 1, f.Y(s.art.y + s.art.h * 0.45), s.art.w - 2, s.art.h * 0.45 - 1, 4);
        p.fillStroke(boot, l.line, 2);
        return;
    }
    bootShape(p, s.art.x + 0.5, f.Y(s.art.y + s.art.h) + 0.5, s.art.w - 1, s.art.h - 1, boot);
}

// Takes the centre and half sizes of the head, so a caller can shift or shrink the features
// without moving the skull. It paints over whatever is there, so the skin must be down first.
void face(Painter& p, double cx, double cy, double rx, double ry, const Look& l, double eyeScale = 1.0) {
    // Eyes look forward (right); mouth sits low and forward.
    const double er = std::max(2.5, rx * 0.13 * eyeScale);
    for (int i = 0; i < 2; ++i) {
        // For rx = 40 the eyes sit 7.2 and 22.4 pixels right of the centre, which turns the face
        // forward.
        double ex = cx + rx * (0.18 + 0.38 * i), ey = cy - ry * 0.08;
        p.ellipse(ex, ey, er, er * 1.3);
        // The true keeps the path, so the stroke on the next line outlines the same oval.
        p.fill(pal::white, true);
        p.stroke(l.line, 1.5);
        // The pupil is shifted by 0.35 and has a radius of 0.6 of the eye's, so it reaches 0.95
        // and stays within the white.
        p.circle(ex + er * 0.35, ey, er * 0.6);
        p.fill(hex(0x1b1b1b));
    }
    // Clearing the path first stops cairo from joining the arc to an earlier current point with a
    // straight line.
    cairo_new_path(p.cr());
    // With y pointing down, angles from 0.2 to just under pi pass through the bottom of the
    // circle, which makes the curve a smile.
    cairo_arc(p.cr(), cx + rx * 0.42, cy + ry * 0.32, rx * 0.18, 0.2, M_PI - 0.2);
    p.stroke(l.line, std::max(1.5, rx * 0.06));
}

// Hero: black hair, red headband with tails behind.
void heroHead(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const auto [x, y, w, h, cx, cy] = artBox(f, s);
    cairo_t* cr = p.cr();
    p.ellipse(cx, cy, w / 2 - 2, h / 2 - 2);
    p.fillStroke(l.skin, l.line, 2.5);
    // The hair spans about 2 to 42 percent of the height, and the headband painted next covers it
    // from 30 to 40 percent, so the hair has to come first.
    p.ellipse(cx - w * 0.05, y + h * 0.22, w * 0.42, h * 0.2);
    p.fill(hex(0x2b1b12));
    p.rect(x + w * 0.08, y + h * 0.3, w * 0.84, h * 0.1);
    p.fill(l.main);
    cairo_new_path(cr);
    // The path is left open and stroked, going back from the band to near the left edge and
    // returning, so that two loose ends appear.
    cairo_move_to(cr, x + w * 0.12, y + h * 0.34);
    cairo_line_to(cr, x + 2, y + h * 0.5);
    cairo_line_to(cr, x + w * 0.1, y + h * 0.44);
    p.stroke(l.main, 4);
    face(p, cx, cy + h * 0.06, w / 2, h / 2, l);
}

// Speedster: spiky hair filling the top of the tall head.
void speedsterHead(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const auto [x, y, w, h, cx, cy] = artBox(f, s);
    // The face sits low to leave room for the spikes. In a 60 by 80 box the radius is 28 and the
    // centre is 49.6 down, so the circle ends at 77.6, just inside the bottom.
    const double fy = y + h * 0.62, fr = std::min(w, h * 0.75) / 2 - 2;
    for (int i = 0; i < 6; ++i) {
        double bx = x + w * (0.05 + 0.15 * i);
        // Spike tips alternate between 3 and 13 pixels below the top, and the 6 pixel shift leans
        // them backwards. The bases reach down to about half the height, where the face circle
        // painted afterwards covers many of them.
        const double q[] = {bx, y + h * 0.52, bx + w * 0.08 - 6, y + 3.0 + (i % 2) * 10, bx + w * 0.2, y + h * 0.5};
        p.polygon(q, 3);
        p.fillStroke(l.accent, darker(l.accent, 0.5), 2);
    }
    p.circle(cx, fy, fr);
    p.fillStroke(l.skin, l.line, 2.5);
    p.ellipse(cx - fr * 0.2, fy - fr * 0.75, fr * 0.85, fr * 0.35);
    p.fill(l.accent);
    face(p, cx, fy + fr * 0.1, fr, fr, l);
}

// Boxer: round, pink, with a sweatband.
void boxerHead(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const auto [x, y, w, h, cx, cy] = artBox(f, s);
    p.circle(cx, cy, std::min(w, h) / 2 - 2);
    p.fillStroke(l.skin, l.line, 2.5);
    p.rect(x + w * 0.1, y + h * 0.24, w * 0.8, h * 0.1);
    p.fill(l.main);
    p.circle(x + w * 0.16, cy + 2, w * 0.09);
    p.fillStroke(l.skin, l.line, 2);
    face(p, cx, cy + 4, w / 2, h / 2, l, 1.1);
}

// Strongman: visored helmet, big chin.
void strongmanHead(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const auto [x, y, w, h, cx, cy] = artBox(f, s);
    cairo_t* cr = p.cr();
    p.roundRect(x + 2, y + 2, w - 4, h - 4, w * 0.35);
    p.fillStroke(l.skin, l.line, 2.5);
    // The helmet goes over the top half of the skin plate, leaving the lower half bare as the
    // chin. The visor replaces the eyes, so face is not called here.
    p.roundRect(x + 1, y + 1, w - 2, h * 0.5, w * 0.35);
    p.fillVertical(y, lighter(l.main, 0.3), y + h * 0.5, darker(l.main, 0.2), true);
    p.stroke(l.line, 2.5);
    p.rect(x + w * 0.45, y + h * 0.34, w * 0.52, h * 0.14);
    p.fill(hex(0x263238));
    // The bright strip lies wholly inside the dark visor slot, 37 to 42 percent down against 34 to
    // 48, so it must be painted after it.
    p.rect(x + w * 0.52, y + h * 0.37, w * 0.38, h * 0.05);
    p.fill(hex(0x4dd0e1));
    cairo_new_path(cr);
    cairo_move_to(cr, x + w * 0.6, y + h * 0.75);
    cairo_line_to(cr, x + w * 0.88, y + h * 0.72);
    p.stroke(l.line, 2);
}

// Ninja: cat ears, ninja mask.
void ninjaHead(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const auto [x, y, w, h, cx, cy] = artBox(f, s);
    // The ears come before the head oval, whose upper edge is at 18 percent of the height, so that
    // it overlaps their bases, which sit at 30 percent.
    for (int i = 0; i < 2; ++i) {
        double ex = x + w * (0.22 + 0.5 * i);
        const double q[] = {ex - w * 0.16, y + h * 0.3, ex, y + 1.0, ex + w * 0.14, y + h * 0.3};
        p.polygon(q, 3);
        p.fillStroke(l.dark, l.line, 2);
    }
    p.ellipse(cx, cy + h * 0.08, w / 2 - 2, h * 0.4);
    p.fillStroke(l.dark, l.line, 2.5);
    // A skin-coloured window in the dark mask, with the eyes painted into it next; the head itself
    // is never filled with skin colour.
    p.roundRect(x + w * 0.3, y + h * 0.35, w * 0.66, h * 0.2, 5);
    p.fill(l.skin);
    for (int i = 0; i < 2; ++i) {
        p.ellipse(x + w * (0.5 + 0.25 * i), y + h * 0.45, w * 0.07, h * 0.06);
        p.fill(l.accent);
    }
}

// Robot: robot: wide visor head with an antenna mast behind.
void robotHead(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const auto [x, y, w, h, cx, cy] = artBox(f, s);
    // The mast's far end is placed from the image's left edge and the pivot, not from the hit box,
    // so a change to the part's image or pivot moves it. The head plate is painted later and hides
    // the near end.
    p.capsule(6, f.Y(s.ay + 18), x + 4, cy - 6, 6, hex(0x90a4ae), l.line, 1.5);
    p.circle(6, f.Y(s.ay + 18), 6);
    p.fillStroke(hex(0xff1744), l.line, 1.5);
    p.roundRect(x + 2, y + 2, w - 4, h - 4, 16);
    p.fillVertical(y, lighter(l.skin, 0.3), y + h, darker(l.skin, 0.15), true);
    p.stroke(l.line, 2.5);
    p.roundRect(x + w * 0.35, y + h * 0.25, w * 0.6, h * 0.42, 10);
    p.fill(hex(0x102027));
    for (int i = 0; i < 2; ++i) {
        // The lit eyes run from 45 to 84 percent of the width, inside the visor's 35 to 95
        // percent.
        p.roundRect(x + w * (0.45 + 0.25 * i), y + h * 0.36, w * 0.14, h * 0.16, 4);
        p.fill(l.accent);
    }
    for (int i = 0; i < 3; ++i) {
        p.circle(x + w * (0.12 + 0.08 * i), y + h * 0.75, 3);
        p.fill(hex(0x37474f));
    }
}

// Knight: knight's helmet with a plume.
void knightHead(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const auto [x, y, w, h, cx, cy] = artBox(f, s);
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    // The plume starts at the top centre and sweeps back down the left side. It is stroked before
    // the helmet, which covers its inner part.
    cairo_move_to(cr, cx, y + 4);
    cairo_curve_to(cr, cx - w * 0.5, y - 2, x, y + h * 0.3, x + 3, y + h * 0.45);
    p.stroke(hex(0xe53935), 8);
    p.roundRect(x + 2, y + h * 0.08, w - 4, h * 0.9, w * 0.4);
    p.fillVertical(y, lighter(l.accent, 0.4), y + h, darker(l.accent, 0.25), true);
    p.stroke(l.line, 2.5);
    p.rect(x + w * 0.45, y + h * 0.42, w * 0.5, h * 0.1);
    p.fill(hex(0x212121));
    for (int i = 0; i < 3; ++i) {
        p.rect(x + w * (0.55 + 0.12 * i), y + h * 0.6, w * 0.05, h * 0.2);
        p.fill(hex(0x424242));
    }
}

// Gremlin: small head with goggles and a grin.
void gremlinHead(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const auto [x, y, w, h, cx, cy] = artBox(f, s);
    cairo_t* cr = p.cr();
    p.ellipse(cx, cy, w / 2 - 2, h / 2 - 2);
    p.fillStroke(l.skin, l.line, 2);
    p.rect(x + 2, y + h * 0.3, w - 4, h * 0.1);
    p.fill(hex(0x5d4037));
    for (int i = 0; i < 2; ++i) {
        // The lens centres are 0.28 of the width apart and each radius is 0.14, so the two rims
        // just meet in the middle. They go over the strap painted above.
        p.circle(x + w * (0.5 + 0.28 * i), y + h * 0.36, w * 0.14);
        p.fillStroke(hex(0xb3e5fc), hex(0x5d4037), 2.5);
    }
    cairo_new_path(cr);
    // Filling closes the arc with a straight chord. The end angles differ, 0.1 against 0.4 short
    // of pi, so the right corner of the mouth sits higher and the grin is lopsided.
    cairo_arc(cr, x + w * 0.66, y + h * 0.62, w * 0.2, 0.1, M_PI - 0.4);
    p.fill(hex(0x3e2723));
}

// Ogre: ogre: horns, heavy brow, tusks.
void ogreHead(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const auto [x, y, w, h, cx, cy] = artBox(f, s);
    for (int i = 0; i < 2; ++i) {
        double hx = x + w * (0.3 + 0.4 * i);
        const double q[] = {hx - 9, y + h * 0.25, hx + 2, y + 1.0, hx + 10, y + h * 0.25};
        p.polygon(q, 3);
        p.fillStroke(hex(0xfff8e1), l.line, 2);
    }
    p.roundRect(x + 2, y + h * 0.15, w - 4, h * 0.83, w * 0.3);
    p.fillStroke(l.skin, l.line, 3);
    p.rect(x + w * 0.35, y + h * 0.38, w * 0.6, h * 0.07);
    p.fill(darker(l.skin, 0.4));
    // Shifting the face down by 5 percent puts the eyes at 51 percent of the height, just under
    // the brow, which ends at 45.
    face(p, cx, cy + h * 0.05, w / 2, h / 2, l, 0.9);
    for (int i = 0; i < 2; ++i) {
        const double tx = x + w * (0.62 + 0.2 * i);
        // The tusks point upwards and are painted after the face, so they overlap the mouth.
        const double q[] = {tx - 5, y + h * 0.78, tx, y + h * 0.62, tx + 5, y + h * 0.78};
        p.polygon(q, 3);
        p.fill(hex(0xfffde7));
    }
}

// Fox: fox: pointed ears, white muzzle, black nose in front.
void foxHead(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const auto [x, y, w, h, cx, cy] = artBox(f, s);
    cairo_t* cr = p.cr();
    for (int i = 0; i < 2; ++i) {
        double ex = x + w * (0.25 + 0.35 * i);
        const double q[] = {ex - w * 0.14, y + h * 0.35, ex - w * 0.02, y + 1.0, ex + w * 0.14, y + h * 0.3};
        p.polygon(q, 3);
        p.fillStroke(l.skin, l.line, 2);
    }
    p.ellipse(cx - w * 0.04, cy + h * 0.08, w * 0.42, h * 0.4);
    p.fillStroke(l.skin, l.line, 2.5);
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - h * 0.05);
    // The two curves form the muzzle: the first runs forward along the top to the nose, the second
    // returns beneath. It is filled over the head oval, so its outline also marks the cheek.
    cairo_curve_to(cr, x + w * 0.8, cy - h * 0.1, x + w - 2, cy + h * 0.12, x + w - 3, cy + h * 0.2);
    cairo_curve_to(cr, x + w * 0.8, cy + h * 0.42, cx, cy + h * 0.45, cx - w * 0.1, cy + h * 0.3);
    cairo_close_path(cr);
    p.fillStroke(l.main, l.line, 2);
    // Centre 5 pixels in with a radius of 4 leaves the nose one pixel inside the front of the hit
    // box.
    p.circle(x + w - 5, cy + h * 0.17, 4);
    p.fill(hex(0x1b1b1b));
    // A single eye, because this head is drawn in profile and does not use face.
    p.ellipse(cx + w * 0.1, cy - h * 0.05, 3.5, 5);
    p.fill(hex(0x1b1b1b));
}

// The position in the table is the fighter's index, so the order must follow the roster.
void drawHead(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    static const PartDrawer heads[] = {heroHead,  speedsterHead, boxerHead,   strongmanHead, ninjaHead,
                                       robotHead, knightHead,    gremlinHead, ogreHead,      foxHead};
    // An index outside the table paints nothing and leaves the image empty, instead of reading
    // past the array.
    if (l.index >= 0 && l.index < int(std::size(heads))) heads[l.index](p, f, s, l);
}

// Centaur: the horse barrel across the image, the armoured torso at the front.
void centaurBody(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const double x = s.art.x, y = f.Y(s.art.y + s.art.h), w = s.art.w, h = s.art.h;
    cairo_t* cr = p.cr();
    // The barrel is sized from the whole image in width but has fixed heights: its centre is 40
    // pixels above the bottom with a half height of 28, so it covers 12 to 68. A change of image
    // height does not scale it.
    p.ellipse(f.w * 0.45, f.Y(40), f.w * 0.43, 28);
    p.fillVertical(f.Y(70), lighter(l.main, 0.2), f.Y(10), darker(l.main, 0.2), true);
    p.stroke(l.line, 2.5);
    cairo_new_path(cr); // tail
    cairo_move_to(cr, 12, f.Y(55));
    cairo_curve_to(cr, -2, f.Y(45), 2, f.Y(20), 8, f.Y(8));
    p.stroke(hex(0x3e2723), 7);
    // The torso takes the upper 62 percent of the hit box and is painted over the barrel, which
    // hides the join.
    p.roundRect(x + 4, y + 2, w - 8, h * 0.62, 14);
    p.fillVertical(y, lighter(l.accent, 0.35), y + h * 0.62, darker(l.accent, 0.2), true);
    p.stroke(l.line, 2.5);
    p.rect(x + 4, y + h * 0.48, w - 8, 6);
    p.fill(hex(0xffb300));
    p.shine(x + w * 0.4, y + h * 0.18, w * 0.2, h * 0.08);
}

// Hero: gi lapels and black belt.
void heroTrim(Painter& p, const Torso& t, const Look& l) {
    const auto [x, y, w, h, r, belt] = t;
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    // The skin triangle points down to the belt line, and the belt painted next covers its tip.
    cairo_move_to(cr, x + w * 0.2, y + 3);
    cairo_line_to(cr, x + w * 0.55, belt);
    cairo_line_to(cr, x + w * 0.85, y + 3);
    cairo_close_path(cr);
    p.fill(l.skin);
    p.rect(x + 2, belt, w - 4, h * 0.1);
    p.fill(hex(0x212121));
    // The loose end of the belt starts at the belt line and hangs below it, 22 percent of the
    // torso long.
    p.rect(x + w * 0.5, belt, 6, h * 0.22);
    p.fill(hex(0x212121));
}

// Speedster: lightning stripe.
void speedsterTrim(Painter& p, const Torso& t, const Look& l) {
    const auto [x, y, w, h, r, belt] = t;
    // Seven x, y pairs in order around the outline. The count passed to polygon must match if
    // points are added.
    const double q[] = {x + w * 0.55, y + 4,       x + w * 0.3,  y + h * 0.5,  x + w * 0.55, y + h * 0.45, x + w * 0.4,
                        y + h * 0.92, x + w * 0.8, y + h * 0.38, x + w * 0.58, y + h * 0.42, x + w * 0.75, y + 4};
    p.polygon(q, 7);
    p.fill(l.accent);
}

// Boxer: tank top straps over a round belly.
void boxerTrim(Painter& p, const Torso& t, const Look& l) {
    const auto [x, y, w, h, r, belt] = t;
    p.ellipse(x + w * 0.58, y + h * 0.6, w * 0.3, h * 0.25);
    p.fill(lighter(l.main, 0.25));
    p.rect(x + w * 0.25, y + 3, 5, h * 0.3);
    p.fill(darker(l.main, 0.3));
    p.rect(x + w * 0.65, y + 3, 5, h * 0.3);
    p.fill(darker(l.main, 0.3));
}

// Strongman: bare chest and a champion belt.
void strongmanTrim(Painter& p, const Torso& t, const Look& l) {
    const auto [x, y, w, h, r, belt] = t;
    cairo_t* cr = p.cr();
    p.roundRect(x + w * 0.15, y + 4, w * 0.75, h * 0.5, 18);
    p.fill(l.skin);
    cairo_new_path(cr);
    cairo_move_to(cr, x + w * 0.55, y + h * 0.12);
    cairo_line_to(cr, x + w * 0.55, y + h * 0.45);
    p.stroke(darker(l.skin, 0.3), 2);
    p.rect(x + 2, belt, w - 4, h * 0.14);
    p.fill(hex(0x5d4037));
    // The buckle is centred on the belt and slightly taller. With a torso 100 high the belt covers
    // 62 to 76 and the buckle 60 to 78.
    p.ellipse(x + w * 0.6, belt + h * 0.07, w * 0.16, h * 0.09);
    p.fillStroke(l.accent, hex(0x8d6e00), 2);
}

// Ninja: sash.
void ninjaTrim(Painter& p, const Torso& t, const Look& l) {
    const auto [x, y, w, h, r, belt] = t;
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    // The diagonal band ends at the belt line, where the horizontal sash painted after it covers
    // the lower end.
    cairo_move_to(cr, x + w * 0.15, y + 6);
    cairo_line_to(cr, x + w * 0.9, belt);
    p.stroke(l.accent, 8);
    p.rect(x + 2, belt, w - 4, 8);
    p.fill(l.accent);
}

// Robot: chest panel with lamps.
void robotTrim(Painter& p, const Torso& t, const Look& l) {
    const auto [x, y, w, h, r, belt] = t;
    p.roundRect(x + w * 0.2, y + h * 0.15, w * 0.65, h * 0.4, 8);
    p.fill(hex(0x263238));
    for (int i = 0; i < 3; ++i) {
        p.circle(x + w * (0.33 + 0.2 * i), y + h * 0.35, 5);
        p.fill(i == 1 ? hex(0xff1744) : l.accent);
    }
    for (int i = 0; i < 3; ++i) {
        // The seams start at 65 percent of the height, below the chest panel, which ends at 55.
        p.rect(x + 4, y + h * (0.65 + 0.1 * i), w - 8, 2);
        p.fill(darker(l.main, 0.3));
    }
}

// Gremlin: overall bib with a pocket.
void gremlinTrim(Painter& p, const Torso& t, const Look& l) {
    const auto [x, y, w, h, r, belt] = t;
    p.roundRect(x + w * 0.3, y + h * 0.2, w * 0.5, h * 0.35, 6);
    p.fill(lighter(l.main, 0.3));
    p.circle(x + w * 0.38, y + h * 0.25, 4);
    p.fill(l.accent);
    p.circle(x + w * 0.72, y + h * 0.25, 4);
    p.fill(l.accent);
}

// Ogre: fur vest.
void ogreTrim(Painter& p, const Torso& t, const Look& l) {
    const auto [x, y, w, h, r, belt] = t;
    p.roundRect(x + 3, y + 3, w * 0.45, h - 6, r);
    p.fill(l.main);
    p.rect(x + 2, belt, w - 4, h * 0.12);
    p.fill(hex(0x3e2723));
}

// Fox: cream belly.
void foxTrim(Painter& p, const Torso& t, const Look& l) {
    const auto [x, y, w, h, r, belt] = t;
    p.ellipse(x + w * 0.62, y + h * 0.52, w * 0.3, h * 0.36);
    p.fill(l.main);
}

// Paints a shaded plate, hands its geometry to the fighter's trim, and adds the gloss last so that
// it lies over the trim. Index 6 leaves early, which is why its slot in the trim table is null.
void drawBody(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    if (l.index == 6) {
        centaurBody(p, f, s, l);
        return;
    }
    const double x = s.art.x, y = f.Y(s.art.y + s.art.h), w = s.art.w, h = s.art.h;
    // Two fighters get a rounder build: a 60 by 60 torso has a corner radius of 27 for them and
    // 16.8 for the others.
    const double r = std::min(w, h) * (l.index == 2 || l.index == 7 ? 0.45 : 0.28);
    Rgb top = l.main;
    // These two have a plate in skin colour; their trims then use main for the vest and the belly.
    if (l.index == 9) top = l.skin;
    if (l.index == 8) top = l.skin;
    // The inset of 1.5 leaves room for the outer half of the 2.5 pixel outline, which is 1.25.
    p.roundRect(x + 1.5, y + 1.5, w - 3, h - 3, r);
    p.fillVertical(y, lighter(top, 0.2), y + h, darker(top, 0.2), true);
    p.stroke(l.line, 2.5);
    const double belt = y + h * 0.62;
    static const TrimDrawer trims[] = {heroTrim,  speedsterTrim, boxerTrim,   strongmanTrim, ninjaTrim,
                                       robotTrim, nullptr,       gremlinTrim, ogreTrim,      foxTrim};
    // The range test must come before the table is read, and the null test before the call.
    if (l.index >= 0 && l.index < int(std::size(trims)) && trims[l.index])
        trims[l.index](p, Torso{x, y, w, h, r, belt}, l);
    p.shine(x + w * 0.35, y + h * 0.22, w * 0.22, h * 0.1, 0.35);
}

void drawTail(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    // A bushy tail that thickens from the root (the pivot) to a pale tip filling the hit box.
    const double bx = s.ax, by = f.Y(s.ay);
    const double tx = s.art.x + s.art.w / 2.0, ty = f.Y(s.art.y + s.art.h * 0.62);
    // The first control point pulls the curve slightly back from the root, and the second pulls it
    // out to the right below the tip, which gives the tail its bend.
    const double c1x = bx - 6, c1y = by - (by - ty) * 0.45, c2x = tx + s.art.w * 0.9, c2y = ty + s.art.h * 0.6;
    const double maxR = s.art.w / 2.0 - 1.5;
    // Evaluates a cubic Bezier curve by hand, with t = 0 at the root and t = 1 at the tip. A plain
    // stroke has one width, and this tail needs a different one along its length.
    auto at = [&](double t, double* x, double* y) {
        const double u = 1 - t;
        *x = u * u * u * bx + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * tx;
        *y = u * u * u * by + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * ty;
    };
    // Grows from 6 at the root and levels off at maxR once t passes about 0.87, where the min
    // takes over. With maxR = 20 the radius at t = 0.5 is about 17.
    auto radius = [&](double t) { return 6 + (maxR - 6) * std::sin(std::min(1.0, t * 1.15) * M_PI / 2); };
    const int n = 60;
    // The whole outline is laid down as larger discs before any colour. In a single pass, each
    // disc's dark rim would be painted over the colour of the one before.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            double x, y;
            at(t, &x, &y);
            p.circle(x, y, radius(t) + (pass == 0 ? 2.5 : 0));
            // With 60 steps the pale tip starts at i = 47, where t is about 0.783.
            p.fill(pass == 0 ? l.line : (t > 0.78 ? l.main : l.skin));
        }
    // The tip's crown reaches the top of the hit box.
    p.ellipse(tx, f.Y(s.art.y + s.art.h) + s.art.h * 0.3, maxR * 0.9, s.art.h * 0.3);
    p.fillStroke(l.main, l.line, 2.5);
    double x, y;
    at(0.88, &x, &y);
    // Repaints the tip's colour over the lower outline of the crown, so that crown and tail read
    // as one shape. At 0.88 the radius is already at its maximum.
    p.circle(x, y, radius(0.88));
    p.fill(l.main);
    at(0.5, &x, &y);
    p.shine(x - 4, y - 6, 8, 12, 0.35);
}

void drawJoint(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    // Centred on the image itself, not on the hit box, so the pivot and art rectangle of this part
    // have no effect on the drawing.
    const double cx = f.w / 2.0, cy = f.h / 2.0, r = std::min(f.w, f.h) / 2.0 - 1.5;
    p.circle(cx, cy, r);
    p.fillRadial(cx - r * 0.3, cy - r * 0.3, r * 1.5, lighter(l.skin, 0.5), darker(l.main, 0.1), true);
    p.stroke(l.line, 2.5);
    p.circle(cx, cy, r * 0.45);
    p.fillStroke(darker(l.main, 0.3), l.line, 1.5);
    p.circle(cx, cy, r * 0.15);
    p.fill(l.accent);
}

// Reuses the shared fist in the hit box centre, without an arm. The margin of 2 pixels leaves room
// for its outline.
void drawRobotFist(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    fistShape(p, s.art.x + s.art.w / 2.0, f.Y(s.art.y + s.art.h / 2.0), std::min(s.art.w, s.art.h) / 2.0 - 2,
              lighter(l.main, 0.15), true);
}

void drawRobotFoot(Painter& p, const Frame& f, const PartSpec& s, const Look& l) {
    const double x = s.art.x, y = f.Y(s.art.y + s.art.h), w = s.art.w, h = s.art.h;
    // Leaves the top 15 percent of the hit box empty and ends 1.5 pixels above its bottom, so the
    // outline fits.
    p.roundRect(x + 1.5, y + h * 0.15, w - 3, h * 0.85 - 1.5, 8);
    p.fillVertical(y, lighter(l.main, 0.3), y + h, darker(l.main, 0.3), true);
    p.stroke(l.line, 2.5);
    p.rect(x + 3, y + h * 0.78, w - 6, 4);
    p.fill(l.accent);
}

} // namespace

void addFighterArt(ArtSet& art) {
    for (const FighterSpec& fs : fighterTable()) {
        // The values follow the field order of Look. The outline colour is the same for the whole
        // roster, and the explicit cast is there because brace initialisation rejects narrowing.
        Look l{hex(fs.skin), hex(fs.main), hex(fs.accent), hex(fs.dark), hex(0x2b2118), static_cast<double>(fs.limb),
               fs.index};
        for (const PartSpec& s : fs.parts) {
            // The callback holds its own copies of the part and the palette, so it does not depend
            // on the loop's locals still existing when it runs.
            art.frame(s.frame, Sheet::Ver2, s.w, s.h, [s, l](Painter& p, int w, int h) {
                const Frame f{w, h};
                // There is no default case, so a new part shape needs its own line here or its
                // image stays empty.
                switch (s.shape) {
                case PartShape::Arm: drawArm(p, f, s, l); break;
                case PartShape::Leg: drawLeg(p, f, s, l); break;
                case PartShape::Body: drawBody(p, f, s, l); break;
                case PartShape::Head: drawHead(p, f, s, l); break;
                case PartShape::Tail: drawTail(p, f, s, l); break;
                case PartShape::Joint: drawJoint(p, f, s, l); break;
                case PartShape::Foot: drawRobotFoot(p, f, s, l); break;
                case PartShape::Fist: drawRobotFist(p, f, s, l); break;
                }
            });
        }
    }
}

} // namespace assetgen
