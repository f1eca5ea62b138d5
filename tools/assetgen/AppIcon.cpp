// The game's application icon: the desktop's icon set and the window icon, drawn at every size.
#include "AppIcon.h"

#include "ArtKit.h"
#include "Files.h"
#include "Painter.h"

#include <cairo.h>

#include <algorithm>

namespace assetgen {

namespace {

// A fighter's round head, eyes set with resolve, and a fist thrust at the viewer, on a sky
// plate with a sunburst. Drawn on a 256 unit square and scaled, so small sizes keep the shapes
// and thicken only the outlines a little.
void drawIcon(Painter& p, int size) {
    cairo_t* cr = p.cr();
    const double s = size / 256.0;
    cairo_scale(cr, s, s);
    const double outline = std::max(6.0, 2.0 / s);
    p.roundRect(8, 8, 240, 240, 52);
    p.fillVertical(8, hex(0x7fd6ff), 248, hex(0x2f8fe0), true);
    p.stroke(pal::ink, outline);
    p.save();
    p.roundRect(8, 8, 240, 240, 52);
    cairo_clip(cr);
    starPath(p, 150, 120, 150, 70, 12, 8);
    p.fill(hex(0xffffff, 0.18));
    p.restore();
    // The head.
    p.circle(104, 112, 70);
    p.fillRadial(84, 86, 96, hex(0xffe2bf), hex(0xf2b98a), true);
    p.stroke(pal::ink, outline);
    // A red headband with its tail.
    p.rect(36, 72, 136, 26);
    p.save();
    p.circle(104, 112, 70 - outline / 2);
    cairo_clip(cr);
    p.rect(30, 72, 150, 26);
    p.fill(pal::red);
    p.restore();
    p.capsule(40, 84, 18, 64, 14, pal::red, pal::ink, std::max(2.0, outline * 0.5));
    // Eyes and brows.
    for (double x : {82.0, 128.0}) {
        p.ellipse(x, 124, 9, 13);
        p.fill(pal::ink);
        p.capsule(x - 14, 104 + (x < 100 ? -4 : 4), x + 12, 104 + (x < 100 ? 4 : -4), 8, pal::ink, pal::ink, 0);
    }
    p.capsule(92, 158, 118, 154, 7, pal::ink, pal::ink, 0);
    // The fist in front, with speed lines behind it.
    for (int i = 0; i < 3; ++i) p.capsule(150, 150 + i * 22, 186, 146 + i * 22, 8, hex(0xffffff, 0.85), pal::white, 0);
    fistShape(p, 186, 178, 50, pal::gold);
}

} // namespace

const std::vector<int>& appIconSizes() {
    static const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256};
    return sizes;
}

bool writeAppIcons(const std::string& dir, std::string* error) {
    for (int size : appIconSizes()) {
        const std::string folder = dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        if (!makeDirs(folder, error)) return false;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(s);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
        Painter p(cr);
        drawIcon(p, size);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        const bool ok = cairo_surface_write_to_png(s, (folder + "/pindol.png").c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(s);
        if (!ok) {
            *error = "cannot write " + folder + "/pindol.png";
            return false;
        }
    }
    return true;
}

} // namespace assetgen
