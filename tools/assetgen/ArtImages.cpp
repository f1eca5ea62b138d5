// Standalone pictures: digit strips, the mining tile, particle textures and the intro logo.
#include "Art.h"
#include "ArtKit.h"

#include <cairo.h>

#include <cmath>
#include <string>

namespace assetgen {

namespace {

// Glyph cells laid out in one row, starting with '0'.
void digitStrip(ArtSet& art, const char* file, int cellW, int cellH, Rgb fill, Rgb outline, double outlineWidth) {
    const std::string chars = "0123456789";
    // The image is ten cells wide, so cells of 24 give 240 pixels. Capturing by value gives the
    // callback its own string and colours, and &outline below points at that copy.
    art.image("image", file, cellW * static_cast<int>(chars.size()), cellH, [=](Painter& p, int, int h) {
        for (size_t i = 0; i < chars.size(); ++i) {
            // Centre of the cell: digit 3 in 24 pixel cells is drawn around x = 84.
            const double cx = cellW * (i + 0.5);
            p.text(std::string(1, chars[i]), "DejaVu Sans", h * 0.82, true, cx, h / 2.0, fill, cellW - 1.0, &outline,
                   outlineWidth);
        }
    });
}

void dirtTile(Painter& p, int w, int h) {
    p.rect(0, 0, w, h);
    p.fill(hex(0x8a5a33));
    // Speckles wrap around the edges so the tile repeats without seams.
    unsigned s = 12345;
    // A small generator with a fixed seed, so the tile comes out the same on each run. It yields
    // 15 bits scaled to 0 to 1 inclusive, and unsigned overflow wraps by definition.
    auto rnd = [&s]() {
        s = s * 1103515245u + 12345u;
        return ((s >> 16) & 0x7fff) / 32767.0;
    };
    for (int i = 0; i < 140; ++i) {
        // The draws happen in a fixed order, so an added or moved call changes every later
        // speckle.
        double x = rnd() * w, y = rnd() * h, r = 1.5 + rnd() * 5;
        Rgb c = rnd() < 0.5 ? hex(0x6d4424) : hex(0xa8754a);
        // Overrides nine of the 140 speckles with grey. It comes after the colour draw, so the
        // random sequence is unaffected.
        if (i % 17 == 0) c = hex(0x9e9e9e);
        // A speckle at x = 126 in a 128 pixel tile also gets a copy at -2, which supplies the part
        // cut off at the right edge.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                p.ellipse(x + dx * w, y + dy * h, r, r * 0.7);
                p.fill(Rgb{c.r, c.g, c.b, 0.8});
            }
    }
}

} // namespace

void addImageArt(ArtSet& art) {
    digitStrip(art, "num_coin.png", 24, 32, hex(0xfff59d), hex(0x5d3a00), 2.5);
    digitStrip(art, "result_num_score.png", 72, 92, hex(0xff7043), hex(0xffffff), 5);
    digitStrip(art, "battle_num_sec.png", 32, 36, hex(0xffffff), hex(0x212121), 3);
    digitStrip(art, "game0_num_coin.png", 30, 35, hex(0x212121), hex(0xffffff), 2);
    digitStrip(art, "game0_num_panel.png", 20, 25, hex(0x37474f), hex(0xffffff), 1.5);

    art.image("image", "mining_bg0.png", 128, 128, dirtTile);

    // White particle textures; the particle systems tint them.
    art.image("particle", "particle_hit.png", 32, 32, [](Painter& p, int w, int h) {
        p.circle(w / 2.0, h / 2.0, w / 2.0);
        // Opacity falls from full at the centre to zero at the rim, so the glow has no visible
        // edge.
        p.fillRadial(w / 2.0, h / 2.0, w / 2.0, Rgb{1, 1, 1, 1}, Rgb{1, 1, 1, 0});
        starPath(p, w / 2.0, h / 2.0, w / 2.0, w * 0.1, 4);
        p.fill(Rgb{1, 1, 1, 0.9});
    });
    art.image("particle", "particle_star.png", 32, 32, [](Painter& p, int w, int h) {
        // A five-pointed star reaches less far down than up. Moved down by one pixel, it spans
        // roughly 2 to 29 of the 32 rows.
        starPath(p, w / 2.0, h / 2.0 + 1, w / 2.0 - 1, w * 0.2, 5);
        p.fill(Rgb{1, 1, 1, 1});
    });

    // The maker's logo, white on the intro's black band.
    auto logo = [](const std::string& name, bool ja) {
        // The returned callback owns its copy of the name, so it stays valid after this helper
        // returns.
        return [name, ja](Painter& p, int w, int h) {
            starPath(p, 48, h / 2.0, 34, 14, 5);
            p.fillRadial(48, h / 2.0, 34, hex(0xfff59d), hex(0xffa000));
            // The text is centred 40 pixels right of the middle to make room for the star, which
            // ends by x = 82.
            p.label(name, ja, h * 0.42, w / 2.0 + 40, h / 2.0, pal::white, w - 130, hex(0x000000), 0.01);
        };
    };
    art.image("image", "intro_logo.png", 640, 120, logo("QUORBELSTANE", false));
    art.image("image", "intro_logo_ja.png", 640, 120, logo("クォーベルステイン", true));
}

} // namespace assetgen
