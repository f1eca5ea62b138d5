// Small vector-drawing vocabulary on top of cairo and pango that every piece of art is made of.
#pragma once

#include <cairo.h>

#include <string>

namespace assetgen {

// A colour with components 0..1.
struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an optional alpha.
Rgb hex(unsigned rgb, double alpha = 1.0);
Rgb mix(const Rgb& a, const Rgb& b, double t);
Rgb lighter(const Rgb& c, double t); // towards white
Rgb darker(const Rgb& c, double t);  // towards black

// Wraps one cairo context. Coordinates are cairo's (y grows downwards) unless a function
// says otherwise. The painter does not own the context.
class Painter {
public:
    explicit Painter(cairo_t* cr) : cr_(cr) {}
    cairo_t* cr() const { return cr_; }

    void save() { cairo_save(cr_); }
    void restore() { cairo_restore(cr_); }

    void set(const Rgb& c);
    void lineWidth(double w) { cairo_set_line_width(cr_, w); }

    // Paths (start a new path each).
    void rect(double x, double y, double w, double h);
    void roundRect(double x, double y, double w, double h, double r);
    void circle(double cx, double cy, double r);
    void ellipse(double cx, double cy, double rx, double ry);
    void polygon(const double* xy, int points);

    // Fill the current path with a vertical gradient from top colour to bottom colour.
    void fillVertical(double y0, const Rgb& top, double y1, const Rgb& bottom, bool preserve = false);
    void fillRadial(double cx, double cy, double r, const Rgb& inner, const Rgb& outer, bool preserve = false);
    void fill(const Rgb& c, bool preserve = false);
    void stroke(const Rgb& c, double width, bool preserve = false);
    // Fill, then outline the same path.
    void fillStroke(const Rgb& fillColour, const Rgb& line, double width);

    // A round-capped thick line: limbs, handles, tails.
    void capsule(double x0, double y0, double x1, double y1, double width, const Rgb& c, const Rgb& line,
                 double outline);
    // A soft light spot that gives flat shapes some volume.
    void shine(double cx, double cy, double rx, double ry, double alpha = 0.45);

    // Text laid out with pango. family is e.g. "DejaVu Sans" or "IPAGothic". The text is
    // centred on (cx, cy) and shrunk, if needed, to fit maxWidth.
    void text(const std::string& s, const char* family, double size, bool bold, double cx, double cy, const Rgb& colour,
              double maxWidth = 0, const Rgb* outline = nullptr, double outlineWidth = 0);
    // Lettering for logos: picks the Japanese font for Japanese text.
    void label(const std::string& s, bool japanese, double size, double cx, double cy, const Rgb& colour,
               double maxWidth, const Rgb& outline, double outlineWidth);

private:
    cairo_t* cr_;
};

} // namespace assetgen
