// Implementation of the reusable picture pieces.
#include "ArtKit.h"

#include <cairo.h>

#include <cmath>

namespace assetgen {

// Provides the shared drawing pieces: button plates, lettering, coins, stars, fists, boots,
// hearts, arrows and icon glyphs. Each piece builds a path on the painter's cairo context and
// paints it in layers, with sizes given as fractions of the caller's box or radius so that it
// scales. An icon goes through glyph, which draws its shape into a temporary group, paints that
// group's shadow and then the group itself, and adds the slash of an off state last. starPath
// differs from the others in leaving its path for the caller to fill.
void plate(Painter& p, double x, double y, double w, double h, double r, const Rgb& base, double outline) {
    // A stroke is centred on its path, so insetting by half its width keeps it inside the box:
    // with an outline of 4 the path runs at 2 and the ink covers 0 to 4.
    const double o = outline / 2;
    // Drop edge, body, then a highlight band on the upper half.
    p.roundRect(x + o, y + o + 2, w - 2 * o, h - 2 * o - 2, r);
    p.fill(darker(base, 0.45));
    // The body ends 3 pixels above the bottom of the dark shape beneath it, and that difference
    // shows as the plate's lower edge.
    p.roundRect(x + o, y + o, w - 2 * o, h - 2 * o - 3, r);
    p.fillVertical(y, lighter(base, 0.25), y + h, darker(base, 0.15), true);
    p.stroke(darker(base, 0.6), outline);
    // The highlight is 4 pixels narrower on each side, so w has to exceed the outline plus 8. The
    // radius is kept at 1 or more for plates with small corners.
    p.roundRect(x + o + 4, y + o + 3, w - 2 * o - 8, (h - 2 * o) * 0.42, std::max(1.0, r - 4));
    p.fillVertical(y + o + 3, Rgb{1, 1, 1, 0.55}, y + o + 3 + (h - 2 * o) * 0.42, Rgb{1, 1, 1, 0.08});
}

void lettering(Painter& p, const std::string& text, bool ja, double cx, double cy, double w, double h, const Rgb& fill,
               const Rgb& outline, double outlineWidth) {
    double size = h * (ja ? 0.78 : 0.86);
    // Any line break switches to a size meant for two lines, 0.88 of the height together. Further
    // lines do not reduce it again.
    if (text.find('\n') != std::string::npos) size = h * 0.44;
    p.label(text, ja, size, cx, cy, fill, w - 2, outline, outlineWidth);
}

void coin(Painter& p, double cx, double cy, double r) {
    // A darker disc set slightly lower gives the coin its thickness, so the drawing extends 8
    // percent of the radius below the nominal circle.
    p.circle(cx, cy + r * 0.08, r);
    p.fill(hex(0xa86a00));
    p.circle(cx, cy, r);
    p.fillRadial(cx - r * 0.3, cy - r * 0.3, r * 1.3, hex(0xfff2a0), hex(0xf2a800), true);
    // Line widths scale with the radius but do not drop below one pixel, so the rings survive on
    // small coins.
    p.stroke(hex(0x8a5a00), std::max(1.0, r * 0.12));
    p.circle(cx, cy, r * 0.68);
    p.stroke(hex(0xd98e00), std::max(1.0, r * 0.09));
    starPath(p, cx, cy, r * 0.45, r * 0.2, 5);
    p.fill(hex(0xfff6c8));
}

void starPath(Painter& p, double cx, double cy, double outer, double inner, int points, double rotation) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Subtracting a quarter turn puts the first outer point straight up when rotation is 0.
        // Five points give ten vertices 36 degrees apart.
        double a = rotation - M_PI / 2 + i * M_PI / points;
        // Even vertices lie on the outer radius and odd ones on the inner, so a smaller inner
        // radius gives sharper points.
        double r = (i % 2) ? inner : outer;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void fistShape(Painter& p, double cx, double cy, double r, const Rgb& c, bool facingRight) {
    // Mirrors the offsets of the fingers, thumb and highlights when the fist faces left.
    const double d = facingRight ? 1 : -1;
    const Rgb line = darker(c, 0.6);
    const double lw = std::max(1.5, r * 0.13);
    // Palm, then four curled fingers along the front, then the thumb across them.
    p.roundRect(cx - r * 0.95, cy - r * 0.8, r * 1.7, r * 1.6, r * 0.6);
    p.fillRadial(cx - d * r * 0.3, cy - r * 0.4, r * 1.8, lighter(c, 0.35), c, true);
    p.stroke(line, lw);
    for (int i = 0; i < 4; ++i) {
        const double fy = cy - r * 0.58 + i * r * 0.36;
        // Finger rows are 0.36 r apart and 0.4 r high, so each overlaps the one above. Their tips
        // reach 0.98 r forward, which lets callers treat r as the fist's extent.
        p.ellipse(cx + d * r * 0.62, fy, r * 0.36, r * 0.2);
        p.fillRadial(cx + d * r * 0.5, fy - r * 0.1, r * 0.5, lighter(c, 0.3), c, true);
        p.stroke(line, lw * 0.8);
    }
    // Painted last, because the thumb lies across the curled fingers.
    p.ellipse(cx + d * r * 0.1, cy + r * 0.42, r * 0.55, r * 0.24);
    p.fillStroke(lighter(c, 0.15), line, lw * 0.8);
}

void bootShape(Painter& p, double x, double y, double w, double h, const Rgb& c) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    // The shaft takes the left 55 percent and the toe curves out to the right edge, so the boot
    // points right.
    cairo_move_to(cr, x + w * 0.05, y);
    cairo_line_to(cr, x + w * 0.55, y);
    cairo_line_to(cr, x + w * 0.6, y + h * 0.45);
    cairo_curve_to(cr, x + w * 0.85, y + h * 0.5, x + w, y + h * 0.65, x + w, y + h * 0.85);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
    p.fillVertical(y, lighter(c, 0.25), y + h, darker(c, 0.2), true);
    p.stroke(darker(c, 0.65), std::max(1.5, h * 0.08));
    // The sole is painted over the outlined boot, from 82 to 98 percent of the height.
    p.rect(x + 1, y + h * 0.82, w - 2, h * 0.16);
    p.fill(darker(c, 0.5));
}

void heart(Painter& p, double cx, double cy, double s, const Rgb& c) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    // Starts at the lower tip, runs up the left lobe to the notch and back down a mirrored right
    // lobe, so changes to one curve must be repeated in the other.
    cairo_move_to(cr, cx, cy + s * 0.42);
    cairo_curve_to(cr, cx - s * 0.6, cy, cx - s * 0.5, cy - s * 0.5, cx, cy - s * 0.22);
    cairo_curve_to(cr, cx + s * 0.5, cy - s * 0.5, cx + s * 0.6, cy, cx, cy + s * 0.42);
    cairo_close_path(cr);
    p.fill(c);
}

void arrowRight(Painter& p, double x, double y, double w, double h, const Rgb& c, const Rgb& line) {
    // The head starts at 58 percent of the width and uses the full height; the shaft uses the
    // middle 40 percent.
    const double pts[] = {x,         y + h * 0.3,  x + w * 0.58, y + h * 0.3,  x + w * 0.58, y, x + w,
                          y + h / 2, x + w * 0.58, y + h,        x + w * 0.58, y + h * 0.7,  x, y + h * 0.7};
    p.polygon(pts, 7);
    p.fillVertical(y, lighter(c, 0.3), y + h, darker(c, 0.1), true);
    p.stroke(line, std::max(2.0, h * 0.07));
}

namespace {

void gear(Painter& p, double cx, double cy, double r, const Rgb& c) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        double a = i * M_PI * 2 / (teeth * 4);
        // Each tooth has four vertices, two on the outer radius and two on the inner, so eight
        // teeth make 32 points 11.25 degrees apart.
        double rr = (i % 4 < 2) ? r : r * 0.78;
        double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    // Starts a separate subpath, so that no line joins the rim to the hole.
    cairo_new_sub_path(cr);
    // The hole runs against the direction of the outline. Under cairo's default winding rule the
    // two cancel out there, and the centre stays open.
    cairo_arc_negative(cr, cx, cy, r * 0.35, 2 * M_PI, 0);
    cairo_close_path(cr);
    p.fill(c);
}

void speaker(Painter& p, double x, double y, double s, const Rgb& c) {
    const double pts[] = {x + s * 0.1,  y + s * 0.38, x + s * 0.3, y + s * 0.38, x + s * 0.55, y + s * 0.15,
                          x + s * 0.55, y + s * 0.85, x + s * 0.3, y + s * 0.62, x + s * 0.1,  y + s * 0.62};
    p.polygon(pts, 6);
    p.fill(c);
}

void bell(Painter& p, double x, double y, double s, const Rgb& c) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, x + s * 0.15, y + s * 0.75);
    cairo_curve_to(cr, x + s * 0.28, y + s * 0.6, x + s * 0.2, y + s * 0.18, x + s * 0.5, y + s * 0.15);
    cairo_curve_to(cr, x + s * 0.8, y + s * 0.18, x + s * 0.72, y + s * 0.6, x + s * 0.85, y + s * 0.75);
    cairo_close_path(cr);
    p.fill(c);
    p.circle(x + s * 0.5, y + s * 0.84, s * 0.08);
    p.fill(c);
    p.circle(x + s * 0.5, y + s * 0.12, s * 0.05);
    p.fill(c);
}

void slash(Painter& p, double x, double y, double s) {
    cairo_new_path(p.cr());
    cairo_move_to(p.cr(), x + s * 0.15, y + s * 0.88);
    cairo_line_to(p.cr(), x + s * 0.88, y + s * 0.12);
    // The dark line is wider than the red one painted over it, which leaves a rim of 0.03 s on
    // each side to set the slash off from the glyph.
    p.stroke(hex(0x2b2118), s * 0.14);
    cairo_new_path(p.cr());
    cairo_move_to(p.cr(), x + s * 0.15, y + s * 0.88);
    cairo_line_to(p.cr(), x + s * 0.88, y + s * 0.12);
    p.stroke(hex(0xff5252), s * 0.08);
}

// A stroke from (x0, y0) to (x1, y1), w wide, in glyph units (0 to 1 across the glyph).
void glyphLine(Painter& p, double x, double y, double s, const Rgb& c, double x0, double y0, double x1, double y1,
               double w) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, x + x0 * s, y + y0 * s);
    cairo_line_to(cr, x + x1 * s, y + y1 * s);
    p.stroke(c, w * s);
}

// A left arrow.
void glyphBack(Painter& p, double x, double y, double s, const Rgb& c) {
    const double pts[] = {0.1, 0.5, 0.5, 0.12, 0.5, 0.34, 0.9, 0.34, 0.9, 0.66, 0.5, 0.66, 0.5, 0.88};
    double q[14];
    // Even entries are x and odd ones y, so the loop moves in pairs and the buffer holds twice the
    // number of points.
    for (int i = 0; i < 14; i += 2) q[i] = x + pts[i] * s, q[i + 1] = y + pts[i + 1] * s;
    p.polygon(q, 7);
    p.fill(c);
}

// A right-pointing triangle.
void glyphPlay(Painter& p, double x, double y, double s, const Rgb& c) {
    const double q[] = {x + s * 0.25, y + s * 0.12, x + s * 0.88, y + s * 0.5, x + s * 0.25, y + s * 0.88};
    p.polygon(q, 3);
    p.fill(c);
}

// A circling arrow.
void glyphRetry(Painter& p, double x, double y, double s, const Rgb& c) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    // Sweeps 324 degrees and leaves a gap near the top. The arrowhead below is placed over the
    // arc's starting end.
    cairo_arc(cr, x + s * 0.5, y + s * 0.52, s * 0.32, -M_PI * 0.35, M_PI * 1.45);
    p.stroke(c, s * 0.14);
    const double q[] = {x + s * 0.62, y + s * 0.05, x + s * 0.92, y + s * 0.3, x + s * 0.58, y + s * 0.42};
    p.polygon(q, 3);
    p.fill(c);
}

// Three linked nodes.
void glyphShare(Painter& p, double x, double y, double s, const Rgb& c) {
    const double a[][2] = {{0.72, 0.2}, {0.28, 0.5}, {0.72, 0.8}};
    // Both links end at the middle node, and the discs painted afterwards cover the line ends.
    glyphLine(p, x, y, s, c, a[0][0], a[0][1], a[1][0], a[1][1], 0.08);
    glyphLine(p, x, y, s, c, a[2][0], a[2][1], a[1][0], a[1][1], 0.08);
    for (auto& pt : a) {
        p.circle(x + pt[0] * s, y + pt[1] * s, s * 0.14);
        p.fill(c);
    }
}

// A crown on a bar.
void glyphRanking(Painter& p, double x, double y, double s, const Rgb& c) {
    const double q[] = {x + s * 0.1,  y + s * 0.75, x + s * 0.1, y + s * 0.3, x + s * 0.3, y + s * 0.5, x + s * 0.5,
                        y + s * 0.15, x + s * 0.7,  y + s * 0.5, x + s * 0.9, y + s * 0.3, x + s * 0.9, y + s * 0.75};
    p.polygon(q, 7);
    p.fill(c);
    p.rect(x + s * 0.1, y + s * 0.8, s * 0.8, s * 0.1);
    p.fill(c);
}

// A trophy cup with handles on a stand.
void glyphAchievement(Painter& p, double x, double y, double s, const Rgb& c) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, x + s * 0.22, y + s * 0.1);
    cairo_line_to(cr, x + s * 0.78, y + s * 0.1);
    cairo_curve_to(cr, x + s * 0.78, y + s * 0.5, x + s * 0.62, y + s * 0.58, x + s * 0.5, y + s * 0.6);
    cairo_curve_to(cr, x + s * 0.38, y + s * 0.58, x + s * 0.22, y + s * 0.5, x + s * 0.22, y + s * 0.1);
    p.fill(c);
    cairo_new_path(cr);
    // Increasing angles from 90 to 270 degrees pass through the left side, so this handle bulges
    // outwards. The right one uses the negative arc to bulge the other way.
    cairo_arc(cr, x + s * 0.22, y + s * 0.28, s * 0.13, M_PI / 2, M_PI * 1.5);
    p.stroke(c, s * 0.07);
    cairo_new_path(cr);
    cairo_arc_negative(cr, x + s * 0.78, y + s * 0.28, s * 0.13, M_PI / 2, -M_PI / 2);
    p.stroke(c, s * 0.07);
    p.rect(x + s * 0.44, y + s * 0.58, s * 0.12, s * 0.18);
    p.fill(c);
    p.roundRect(x + s * 0.28, y + s * 0.76, s * 0.44, s * 0.13, s * 0.03);
    p.fill(c);
}

// A grid of four tiles.
void glyphApp(Painter& p, double x, double y, double s, const Rgb& c) {
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // Tiles start at 0.12 and 0.54 and are 0.34 wide, leaving a gap of 0.08 and equal
            // margins on both sides.
            p.roundRect(x + s * (0.12 + 0.42 * i), y + s * (0.12 + 0.42 * j), s * 0.34, s * 0.34, s * 0.08);
            p.fill(c);
        }
}

// A bag with a handle.
void glyphItem(Painter& p, double x, double y, double s, const Rgb& c) {
    cairo_t* cr = p.cr();
    p.roundRect(x + s * 0.15, y + s * 0.32, s * 0.7, s * 0.58, s * 0.12);
    p.fill(c);
    cairo_new_path(cr);
    cairo_arc(cr, x + s * 0.5, y + s * 0.32, s * 0.18, M_PI, 2 * M_PI);
    p.stroke(c, s * 0.08);
    p.rect(x + s * 0.15, y + s * 0.5, s * 0.7, s * 0.06);
    // Translucent black darkens the bag's own colour, so the band shows whatever colour is passed
    // in.
    p.fill(Rgb{0, 0, 0, 0.35});
}

// A shield with a ridge.
void glyphDefense(Painter& p, double x, double y, double s, const Rgb& c) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, x + s * 0.5, y + s * 0.08);
    cairo_line_to(cr, x + s * 0.88, y + s * 0.22);
    cairo_curve_to(cr, x + s * 0.88, y + s * 0.6, x + s * 0.7, y + s * 0.8, x + s * 0.5, y + s * 0.93);
    cairo_curve_to(cr, x + s * 0.3, y + s * 0.8, x + s * 0.12, y + s * 0.6, x + s * 0.12, y + s * 0.22);
    cairo_close_path(cr);
    p.fill(c);
    glyphLine(p, x, y, s, c, 0.5, 0.25, 0.5, 0.78, 0.08);
}

// A hammer, tilted.
void glyphMake(Painter& p, double x, double y, double s, const Rgb& c) {
    cairo_t* cr = p.cr();
    // The restore at the end undoes the move and the rotation, which would otherwise tilt
    // everything drawn afterwards.
    cairo_save(cr);
    // With the origin at the glyph's centre, the tilt turns the hammer about its middle and the
    // coordinates below are relative to it.
    cairo_translate(cr, x + s / 2, y + s / 2);
    cairo_rotate(cr, -M_PI / 4);
    p.roundRect(-s * 0.07, -s * 0.1, s * 0.14, s * 0.52, s * 0.04);
    p.fill(c);
    p.roundRect(-s * 0.3, -s * 0.34, s * 0.6, s * 0.24, s * 0.05);
    p.fill(c);
    cairo_restore(cr);
}

// Two bars.
void glyphPause(Painter& p, double x, double y, double s, const Rgb& c) {
    p.roundRect(x + s * 0.22, y + s * 0.15, s * 0.2, s * 0.7, s * 0.04);
    p.fill(c);
    p.roundRect(x + s * 0.58, y + s * 0.15, s * 0.2, s * 0.7, s * 0.04);
    p.fill(c);
}

// A waving flag on its pole (giving up).
void glyphFlag(Painter& p, double x, double y, double s, const Rgb& c) {
    cairo_t* cr = p.cr();
    glyphLine(p, x, y, s, c, 0.22, 0.1, 0.22, 0.92, 0.08);
    cairo_new_path(cr);
    cairo_move_to(cr, x + s * 0.26, y + s * 0.12);
    // The lower edge repeats this wave in reverse, 0.36 further down, so the cloth keeps an even
    // height.
    cairo_curve_to(cr, x + s * 0.5, y + s * 0.02, x + s * 0.6, y + s * 0.26, x + s * 0.88, y + s * 0.16);
    cairo_line_to(cr, x + s * 0.88, y + s * 0.52);
    cairo_curve_to(cr, x + s * 0.6, y + s * 0.62, x + s * 0.5, y + s * 0.38, x + s * 0.26, y + s * 0.48);
    cairo_close_path(cr);
    p.fill(c);
}

// A cross.
void glyphClose(Painter& p, double x, double y, double s, const Rgb& c) {
    glyphLine(p, x, y, s, c, 0.2, 0.2, 0.8, 0.8, 0.16);
    glyphLine(p, x, y, s, c, 0.8, 0.2, 0.2, 0.8, 0.16);
}
// A speaker, with its sound waves when on (the off glyph gets its slash later).
void glyphSound(Painter& p, double x, double y, double s, const Rgb& c, bool on) {
    cairo_t* cr = p.cr();
    speaker(p, x, y, s, c);
    if (on) {
        for (int i = 0; i < 2; ++i) {
            cairo_new_path(cr);
            // The waves have radii of 0.18 and 0.33 of the size and open about 56 degrees above
            // and below the horizontal.
            cairo_arc(cr, x + s * 0.55, y + s * 0.5, s * (0.18 + 0.15 * i), -M_PI / 3.2, M_PI / 3.2);
            p.stroke(c, s * 0.07);
        }
    }
}

// The glyph's own shape in colour c, s pixels square at (x, y).
void glyphShape(Painter& p, Glyph g, double x, double y, double s, const Rgb& c) {
    // Most helpers take the top-left corner, while gear, heart, fistShape and coin take a centre,
    // hence the added halves. Coin has its own colours and ignores c. The off states draw the same
    // base shape as the on states, less the sound waves.
    switch (g) {
    case Glyph::Back: glyphBack(p, x, y, s, c); break;
    case Glyph::Play: glyphPlay(p, x, y, s, c); break;
    case Glyph::Retry: glyphRetry(p, x, y, s, c); break;
    case Glyph::Share: glyphShare(p, x, y, s, c); break;
    case Glyph::Config: gear(p, x + s / 2, y + s / 2, s * 0.42, c); break;
    case Glyph::Help: p.text("?", "DejaVu Sans", s * 0.95, true, x + s / 2, y + s / 2, c); break;
    case Glyph::Ranking: glyphRanking(p, x, y, s, c); break;
    case Glyph::Achievement: glyphAchievement(p, x, y, s, c); break;
    case Glyph::App: glyphApp(p, x, y, s, c); break;
    case Glyph::Item: glyphItem(p, x, y, s, c); break;
    case Glyph::Hp: heart(p, x + s / 2, y + s * 0.55, s * 0.95, c); break;
    case Glyph::Attack: fistShape(p, x + s / 2, y + s / 2, s * 0.34, c); break;
    case Glyph::Defense: glyphDefense(p, x, y, s, c); break;
    case Glyph::Make: glyphMake(p, x, y, s, c); break;
    case Glyph::SoundOn: glyphSound(p, x, y, s, c, true); break;
    case Glyph::SoundOff: glyphSound(p, x, y, s, c, false); break;
    case Glyph::NotifyOn:
    case Glyph::NotifyOff: bell(p, x, y, s, c); break;
    case Glyph::Pause: glyphPause(p, x, y, s, c); break;
    case Glyph::Flag: glyphFlag(p, x, y, s, c); break;
    case Glyph::Close: glyphClose(p, x, y, s, c); break;
    case Glyph::Coin: coin(p, x + s / 2, y + s / 2, s * 0.42); break;
    }
}

// Paints `shape` (a group, destroyed here) over a soft shadow of itself offset down and right,
// so that white glyphs read on light plates too.
void paintWithShadow(Painter& p, cairo_pattern_t* shape, double s) {
    cairo_t* cr = p.cr();
    const Rgb shadow{0, 0, 0, 0.35};
    cairo_save(cr);
    cairo_translate(cr, s * 0.03, s * 0.05);
    cairo_set_source_rgba(cr, shadow.r, shadow.g, shadow.b, shadow.a);
    // Uses the group's opacity as a stencil for the shadow colour, so the shadow follows the shape
    // whatever colours it has.
    cairo_mask(cr, shape);
    // The offset has to be undone before the shape is painted, or the shape would move along with
    // its shadow.
    cairo_restore(cr);
    cairo_set_source(cr, shape);
    cairo_paint(cr);
    // cairo_pop_group hands ownership to the caller, so the pattern is released here. The context
    // keeps its own reference while it is the source.
    cairo_pattern_destroy(shape);
}

} // namespace

void glyph(Painter& p, Glyph g, double x, double y, double s, const Rgb& c) {
    // Collecting the parts in a group gives one shadow for the whole silhouette; done part by
    // part, the shadow of one would fall on another.
    cairo_push_group(p.cr());
    glyphShape(p, g, x, y, s, c);
    paintWithShadow(p, cairo_pop_group(p.cr()), s);
    // Comes after the shadow step, so the slash lies on top and casts no shadow of its own.
    if (g == Glyph::SoundOff || g == Glyph::NotifyOff) slash(p, x, y, s);
}

} // namespace assetgen
