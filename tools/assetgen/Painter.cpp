// Drawing helpers: shapes, gradients, thick limbs and shaped text.
#include "Painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace assetgen {

// Splits 0xRRGGBB into channels from 0 to 1: 0xe53935 gives 229/255, 57/255 and 53/255, about
// 0.90, 0.22 and 0.21. Bits above the lowest 24 are ignored.
Rgb hex(unsigned rgb, double alpha) {
    return Rgb{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The white target carries the colour's own alpha, so only the brightness changes; darker() does
// the same with black.
Rgb lighter(const Rgb& c, double t) { return mix(c, Rgb{1, 1, 1, c.a}, t); }
Rgb darker(const Rgb& c, double t) { return mix(c, Rgb{0, 0, 0, c.a}, t); }

void Painter::set(const Rgb& c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

// Like the other shape methods, only replaces the current path; nothing shows until a fill or
// stroke call follows.
void Painter::rect(double x, double y, double w, double h) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, x, y, w, h);
}

void Painter::roundRect(double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side, so the corners cannot overlap: 40x20 with r = 15
    // uses 10 and becomes a pill. A negative radius becomes 0.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    cairo_new_path(cr_);
    // Angles run clockwise on screen because y grows downwards. cairo_arc joins each corner to the
    // previous one with a straight line, which makes the sides.
    cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr_);
}

void Painter::circle(double cx, double cy, double r) {
    cairo_new_path(cr_);
    cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr_);
}

void Painter::ellipse(double cx, double cy, double rx, double ry) {
    cairo_new_path(cr_);
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    // A scale of zero cannot be inverted and would put the cairo context into an error state,
    // hence the minimum.
    cairo_scale(cr_, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore, but the scale does not, so a later stroke has the same width
    // all round.
    cairo_restore(cr_);
    cairo_close_path(cr_);
}

// xy holds x and y in turn, so it must contain 2 * points values.
void Painter::polygon(const double* xy, int points) {
    cairo_new_path(cr_);
    for (int i = 0; i < points; ++i) {
        if (i == 0) cairo_move_to(cr_, xy[0], xy[1]);
        else cairo_line_to(cr_, xy[2 * i], xy[2 * i + 1]);
    }
    cairo_close_path(cr_);
}

void Painter::fillVertical(double y0, const Rgb& top, double y1, const Rgb& bottom, bool preserve) {
    // Only y matters for this gradient. Above y0 and below y1 the end colours simply continue.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr_, p);
    if (preserve) cairo_fill_preserve(cr_);
    else cairo_fill(cr_);
    // The context holds its own reference to the pattern, so this releases only ours.
    cairo_pattern_destroy(p);
}

// The colour runs from inner at the centre to outer at distance r and stays outer beyond it.
void Painter::fillRadial(double cx, double cy, double r, const Rgb& inner, const Rgb& outer, bool preserve) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr_, p);
    if (preserve) cairo_fill_preserve(cr_);
    else cairo_fill(cr_);
    cairo_pattern_destroy(p);
}

void Painter::fill(const Rgb& c, bool preserve) {
    set(c);
    // A plain fill clears the path; preserve keeps it for a following stroke or second fill.
    if (preserve) cairo_fill_preserve(cr_);
    else cairo_fill(cr_);
}

void Painter::stroke(const Rgb& c, double width, bool preserve) {
    set(c);
    cairo_set_line_width(cr_, width);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    if (preserve) cairo_stroke_preserve(cr_);
    else cairo_stroke(cr_);
}

void Painter::fillStroke(const Rgb& fillColour, const Rgb& line, double width) {
    // Keeps the path for the stroke, which is centred on the edge: a line of width 4 covers 2
    // pixels of the fill and reaches 2 outside.
    fill(fillColour, true);
    stroke(line, width);
}

// Draws a thick line with round ends. The shape reaches width / 2 + outline beyond both end
// points.
void Painter::capsule(double x0, double y0, double x1, double y1, double width, const Rgb& c, const Rgb& line,
                      double outline) {
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr_);
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    if (outline > 0) {
        set(line);
        // The outline is a wider line drawn first and then covered: width 16 with outline 2 gives
        // 20 under 16, leaving a rim of 2 all round.
        cairo_set_line_width(cr_, width + 2 * outline);
        cairo_stroke_preserve(cr_);
    }
    set(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

// Paints a soft white spot that fades to nothing at its edge. It replaces the current path, so
// finish filling and stroking a shape before calling it.
void Painter::shine(double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, std::max(rx, 0.01), std::max(ry, 0.01));
    // Gradient and circle both have radius 1, so the scale above stretches them together into the
    // same ellipse.
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr_, p);
    cairo_new_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
    cairo_restore(cr_);
}

void Painter::text(const std::string& s, const char* family, double size, bool bold, double cx, double cy,
                   const Rgb& colour, double maxWidth, const Rgb* outline, double outlineWidth) {
    PangoLayout* layout = pango_cairo_create_layout(cr_);
    // Hinting off and a fixed resolution keep the output identical from run to run.
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), fo);
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72.0);
    // The layout must be told that its context changed, or it may keep using old font settings.
    pango_layout_context_changed(layout);
    cairo_font_options_destroy(fo);

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family);
    pango_font_description_set_weight(desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in device units, so size means pixels before any shrinking; Pango counts
    // in units of 1/PANGO_SCALE.
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, s.c_str(), -1);

    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    double scale = 1.0;
    double w = logical.width + 2 * outlineWidth;
    // Only shrinks, and counts the outline on both sides: 192 wide with an outline of 4 is 200, so
    // a maxWidth of 150 gives 0.75. A maxWidth of 0 or less means no limit.
    if (maxWidth > 0 && w > maxWidth) scale = maxWidth / w;

    cairo_save(cr_);
    // The last transform applies first: the text is centred on the origin, scaled, then moved to
    // (cx, cy), so it shrinks around its own centre.
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, scale, scale);
    // Centre on the ink so capitals sit optically in the middle.
    cairo_translate(cr_, -(logical.x + logical.width / 2.0), -(ink.y + ink.height / 2.0));
    cairo_new_path(cr_);
    // Turns the glyphs into a path, so that they can be stroked as well as filled.
    pango_cairo_layout_path(cr_, layout);
    if (outline && outlineWidth > 0) {
        set(*outline);
        // Half of the stroke falls inside the letters and is covered by the fill, so doubling the
        // width leaves outlineWidth visible.
        cairo_set_line_width(cr_, outlineWidth * 2);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr_);
    }
    set(colour);
    cairo_fill(cr_);
    cairo_restore(cr_);

    pango_font_description_free(desc);
    g_object_unref(layout);
}

void Painter::label(const std::string& s, bool japanese, double size, double cx, double cy, const Rgb& colour,
                    double maxWidth, const Rgb& outline, double outlineWidth) {
    // IPAGothic is chosen for Japanese texts. An outlineWidth of 0 draws no outline, even though a
    // colour is passed.
    text(s, japanese ? "IPAGothic" : "DejaVu Sans", size, true, cx, cy, colour, maxWidth, &outline, outlineWidth);
}

} // namespace assetgen
