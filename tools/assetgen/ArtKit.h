// Reusable picture pieces: glossy plates, lettering, coins, stars, fists, boots and icon glyphs.
#pragma once

#include "Painter.h"

#include <string>

namespace assetgen {

// Shared palette.
namespace pal {
const Rgb ink = hex(0x2b2118);
const Rgb white = hex(0xffffff);
const Rgb blue = hex(0x2f7fe0);
const Rgb red = hex(0xe5483b);
const Rgb gold = hex(0xffc83a);
const Rgb green = hex(0x45b649);
const Rgb sky = hex(0x5cc4ff);
} // namespace pal

// A glossy rounded plate with an outline: buttons, windows, badges.
void plate(Painter& p, double x, double y, double w, double h, double r, const Rgb& base, double outline = 3);
// Bold lettering fitted into a w x h box centred at (cx, cy).
void lettering(Painter& p, const std::string& text, bool ja, double cx, double cy, double w, double h, const Rgb& fill,
               const Rgb& outline, double outlineWidth = 4);
void coin(Painter& p, double cx, double cy, double r);
void starPath(Painter& p, double cx, double cy, double outer, double inner, int points, double rotation = 0);
void fistShape(Painter& p, double cx, double cy, double r, const Rgb& c, bool facingRight = true);
void bootShape(Painter& p, double x, double y, double w, double h, const Rgb& c); // toe towards +x
void heart(Painter& p, double cx, double cy, double s, const Rgb& c);
void arrowRight(Painter& p, double x, double y, double w, double h, const Rgb& c, const Rgb& line);

// White icon glyphs drawn into a square of side s at (x, y).
enum class Glyph {
    Back,
    Play,
    Retry,
    Share,
    Config,
    Help,
    Ranking,
    Achievement,
    App,
    Item,
    Hp,
    Attack,
    Defense,
    Make,
    SoundOn,
    SoundOff,
    NotifyOn,
    NotifyOff,
    Pause,
    Flag,
    Close,
    Coin
};
void glyph(Painter& p, Glyph g, double x, double y, double s, const Rgb& c = pal::white);

} // namespace assetgen
