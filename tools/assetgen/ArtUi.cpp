// Buttons, window frames, icons, logos, the touch controls and the shared backdrop.
#include "Art.h"
#include "ArtKit.h"

#include <cairo.h>

#include <cmath>
#include <string>
#include <tuple>

namespace assetgen {

namespace {

// Paints the flat pictures of the menus and the fight screen: button plates, icons, captions,
// logos, touch controls and a landscape backdrop. addUiArt is the way in; it hands one ArtSet to a
// series of add functions, and each registers named frames with a sheet, a pixel size and a
// drawing callback. Callbacks work from the width and height they are given and build on the
// ArtKit shapes. Pictures whose wording depends on the language go through art.lettered, which
// takes an English and a Japanese text, while fixed texts use art.frame. Within a callback the
// painting order is the layering, so shadows and bases come first.
const Sheet P = Sheet::Pindol;

using Lettered = std::function<void(Painter&, int, int, const std::string&, bool)>;

// Lettering styles.
Lettered style(Rgb fill, Rgb outline, double outlineWidth = 4) {
    // The returned lambda outlives this call, so it copies the colours and the width; references
    // would point at dead parameters. The text box gives up one outline width on each side:
    // logo_start is 190 x 80 with an outline of 5, so its letters are fitted into 180 x 70.
    return [=](Painter& p, int w, int h, const std::string& t, bool ja) {
        lettering(p, t, ja, w / 2.0, h / 2.0, w - outlineWidth * 2, h - outlineWidth * 2, fill, outline, outlineWidth);
    };
}

// Big title lettering with a coloured shadow under it.
Lettered bigStyle(Rgb fill, Rgb outline, Rgb shadow) {
    return [=](Painter& p, int w, int h, const std::string& t, bool ja) {
        // The shadow goes down first, and both passes use the same box and outline width so that
        // the letters come out at the same size. In howto_logo (440 x 76) the box is 60 high, and
        // the shadow's box covers 13 to 73, still inside the frame.
        lettering(p, t, ja, w / 2.0 + 3, h / 2.0 + 5, w - 16, h - 16, shadow, shadow, 7);
        lettering(p, t, ja, w / 2.0, h / 2.0, w - 16, h - 16, fill, outline, 7);
    };
}

// Uses the width for both axes, so the frame must be square. At size 56 the glyph's square runs
// from 2 to 53.
void iconFrame(ArtSet& art, const char* name, Glyph g, int size = 56) {
    art.frame(name, Sheet::Pindol, size, size, [g](Painter& p, int w, int) { glyph(p, g, 2, 2, w - 5); });
}

// The corner arcs end at 1 + 18 = 19 pixels, inside the 20 pixel corners. A larger radius would
// push the curve into the part that stretches and distort it.
void nineSlice(ArtSet& art, const char* name, Rgb base) {
    art.frame(name, Sheet::Pindol, 80, 80,
              [base](Painter& p, int w, int h) { plate(p, 1, 1, w - 2, h - 2, 18, base, 3); });
}

void backdrop(Painter& p, int w, int h) {
    // Sky, far hills, near hills with trees, then the ground line at the bottom.
    p.rect(0, 0, w, h);
    p.fillVertical(0, hex(0x3aa7ff), h * 0.75, hex(0xc8f0ff));
    for (int i = 0; i < 5; ++i) { // clouds
        // Odd clouds shift 40 to the right and the height cycles through 60, 95 and 130, which
        // breaks up the even spacing. The last cloud is centred on 1040 and its right puff ends at
        // 1120, within the 1136 wide picture.
        double cx = 120 + i * 230 + (i % 2) * 40, cy = 60 + (i % 3) * 35;
        for (int k = 0; k < 3; ++k) {
            p.ellipse(cx + k * 38 - 38, cy + (k == 1 ? -12 : 0), 42, 26);
            p.fill(Rgb{1, 1, 1, 0.9});
        }
    }
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h);
    // Two sine waves of different length keep the ridge from repeating visibly. At height 400 it
    // stays between 183 and 313. The width should be a multiple of 8, as 1136 is, so that the last
    // point lands on the right edge; otherwise the outline slants down to the corner from the
    // point before it.
    for (int x = 0; x <= w; x += 8)
        cairo_line_to(cr, x, h * 0.62 - 40 * std::sin(x / 170.0) - 25 * std::sin(x / 63.0 + 1));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    p.fill(hex(0x7fc97a));
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h);
    // The near ridge stays between 272 and 336 at height 400. The ground strip starts at 344, so
    // it covers the foot of the hills without touching the ridge.
    for (int x = 0; x <= w; x += 8)
        cairo_line_to(cr, x, h * 0.76 - 22 * std::sin(x / 120.0 + 2) - 10 * std::sin(x / 41.0));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    p.fill(hex(0x4daa4f));
    for (int i = 0; i < 14; ++i) { // a row of round trees
        // At width 1136 the last tree (i = 13) stands at 40 + 1079 + 17 = 1136, so the right edge
        // cuts it in half. Positions are fixed pixels and do not follow w.
        double x = 40 + i * 83 + (i % 3) * 17, base = h * 0.8;
        p.rect(x - 5, base - 30, 10, 34);
        p.fill(hex(0x7a4f2a));
        p.circle(x, base - 44, 26 + (i % 2) * 6);
        p.fillStroke(hex(0x3f9a41), hex(0x2d6f2f), 2);
        p.shine(x - 8, base - 54, 12, 9, 0.35);
    }
    p.rect(0, h * 0.86, w, h * 0.14);
    p.fillVertical(h * 0.86, hex(0xe6b35a), h, hex(0xd59940));
}

// Plates: the nine-slice buttons (corners stay 20 pixels, the middle stretches), the window
// frame, the blank frames and the close button.
void addPlates(ArtSet& art) {
    nineSlice(art, "bt_blue", pal::blue);
    nineSlice(art, "bt_red", pal::red);
    art.frame("waku0", P, 80, 80, [](Painter& p, int w, int h) {
        // Both outlines finish their corner arcs at 20 pixels (2 + 18 and 8 + 12), so the frame
        // can be stretched as a nine-slice too. Change an inset and its radius together.
        p.roundRect(2, 2, w - 4, h - 4, 18);
        p.fillStroke(hex(0xfff8e7), hex(0x8a5a2b), 4);
        p.roundRect(8, 8, w - 16, h - 16, 12);
        p.stroke(hex(0xe8c890), 2);
    });
    art.frame("dummy_white", P, 80, 80, [](Painter& p, int w, int h) {
        p.rect(0, 0, w, h);
        p.fill(pal::white);
    });
    // Paints nothing: the name exists as a frame, but with no picture in it.
    art.frame("dummy", P, 8, 8, [](Painter&, int, int) {});
    art.frame("bt_close", P, 64, 64, [](Painter& p, int w, int h) {
        // The radius of 29 plus half of the 4 pixel stroke reaches 31, leaving one pixel of the 64
        // pixel frame free around the ring.
        p.circle(w / 2.0, h / 2.0, w / 2.0 - 3);
        p.fillVertical(0, lighter(pal::red, 0.3), h, darker(pal::red, 0.1), true);
        p.stroke(pal::white, 4);
        glyph(p, Glyph::Close, 14, 14, w - 28);
    });
}

// Icons on the blue and red buttons.
void addIcons(ArtSet& art) {
    iconFrame(art, "icon_back", Glyph::Back);
    iconFrame(art, "icon_play", Glyph::Play);
    iconFrame(art, "icon_retry", Glyph::Retry);
    iconFrame(art, "icon_share", Glyph::Share);
    iconFrame(art, "icon_config", Glyph::Config);
    iconFrame(art, "icon_help", Glyph::Help);
    iconFrame(art, "icon_ranking", Glyph::Ranking);
    iconFrame(art, "icon_achievement", Glyph::Achievement);
    iconFrame(art, "icon_app", Glyph::App);
    iconFrame(art, "icon_item2", Glyph::Item);
    iconFrame(art, "icon_sound_on", Glyph::SoundOn);
    iconFrame(art, "icon_sound_off", Glyph::SoundOff);
    iconFrame(art, "icon_notify_on", Glyph::NotifyOn);
    iconFrame(art, "icon_notify_off", Glyph::NotifyOff);
    iconFrame(art, "bt_icon_pause", Glyph::Pause);
    art.frame("icon_hp", P, 56, 56, [](Painter& p, int w, int) {
        // The dark heart is larger and sits lower right, so it shows as a rim and shadow around
        // the bright one painted over it.
        heart(p, w / 2.0 + 1, w / 2.0 + 3, w * 0.98, hex(0x8a1020));
        heart(p, w / 2.0, w / 2.0 + 1, w * 0.9, hex(0xff4d6d));
        p.shine(w * 0.36, w * 0.38, 7, 5, 0.7);
    });
    art.frame("icon_attack", P, 56, 56,
              [](Painter& p, int w, int) { fistShape(p, w / 2.0, w / 2.0, w * 0.33, hex(0xffb74d)); });
    art.frame("icon_defense", P, 56, 56,
              [](Painter& p, int w, int) { glyph(p, Glyph::Defense, 2, 2, w - 4, hex(0x90caf9)); });
    art.frame("icon_shop", P, 36, 36, [](Painter& p, int w, int) { coin(p, w / 2.0, w / 2.0, w / 2.0 - 2); });
}

// Menu-button captions (100 x 100 buttons carry them below the icon).
void addCaptions(ArtSet& art) {
    // One style object serves the whole table. Each entry must deduce to the same tuple of three C
    // strings, or the braced list in the loop will not compile.
    const Lettered caption = style(pal::white, hex(0x123a6b), 3);
    for (auto [name, en, ja] :
         {std::tuple{"bt_logo_title", "TITLE", "タイトル"}, std::tuple{"bt_logo_ranking", "RANKING", "ランキング"},
          std::tuple{"bt_logo_powerup", "POWER UP", "パワーアップ"}, std::tuple{"bt_logo_myapp", "MORE APPS", "アプリ"},
          std::tuple{"bt_logo_item", "ITEMS", "アイテム"}, std::tuple{"bt_logo_retry", "RETRY", "リトライ"},
          std::tuple{"bt_logo_achievement", "AWARDS", "実績"}})
        art.lettered(name, P, 96, 28, en, ja, caption);
}

// Logos on buttons and windows.
void addLogos(ArtSet& art) {
    // "OK" reads the same in both languages, so this is a plain frame with no second text.
    art.frame("logo_ok", P, 150, 56, [](Painter& p, int w, int h) {
        lettering(p, "OK", false, w / 2.0, h / 2.0, w, h - 6, pal::white, hex(0x123a6b), 4);
    });
    art.lettered("logo_yes", P, 170, 56, "YES", "はい", style(pal::white, hex(0x7a1a12)));
    art.lettered("logo_no", P, 100, 56, "NO", "いいえ", style(pal::white, hex(0x123a6b)));
    art.lettered("logo_start", P, 190, 80, "START", "スタート", style(pal::white, hex(0x123a6b), 5));
    art.lettered("logo_levelup", P, 160, 40, "LEVEL UP", "レベルアップ", style(hex(0xfff176), hex(0x7a1a12)));
    art.lettered("logo_attack", P, 220, 44, "ATTACK", "こうげき", style(hex(0xff7043), pal::white, 4));
    art.lettered("logo_defense", P, 220, 44, "DEFENSE", "ぼうぎょ", style(hex(0x42a5f5), pal::white, 4));
    art.lettered("logo_result", P, 320, 64, "RESULT", "リザルト",
                 bigStyle(hex(0xffd54f), hex(0x7a3e00), hex(0x5d2e00)));
    art.lettered("score_unit", P, 140, 56, "KO!", "人抜き", style(hex(0xff7043), pal::white, 4));
    art.lettered("howto_logo", P, 440, 76, "HOW TO PLAY", "あそびかた",
                 bigStyle(hex(0xffee58), hex(0x3e2723), hex(0xff7043)));
    art.lettered("howto2_punch", P, 150, 36, "PUNCH", "パンチ", style(pal::white, hex(0x0d47a1)));
    art.lettered("howto2_kick", P, 150, 36, "KICK", "キック", style(pal::white, hex(0xb71c1c)));
    art.lettered("title_logo_sub", P, 440, 52, "Punch! Kick! Head-butt!", "パンチ！キック！ずつき！",
                 style(pal::white, hex(0xd84315), 4));
}

// The game's title logo.
void addTitleLogo(ArtSet& art) {
    art.frame("title_logo", P, 600, 190, [](Painter& p, int w, int h) {
        // The outer radius is 117.8 and the inner 79.8 in a frame 190 high, so the burst fills the
        // height behind the middle of the lettering while the 600 pixel width stays mostly free
        // for the letters.
        starPath(p, w / 2.0, h / 2.0, h * 0.62, h * 0.42, 14, 0.1);
        p.fillRadial(w / 2.0, h / 2.0, h * 0.62, hex(0xfff59d), hex(0xffa726, 0.9), true);
        p.stroke(hex(0xe65100), 4);
        cairo_save(p.cr());
        cairo_translate(p.cr(), 0, 0);
        lettering(p, "PINDOL", false, w / 2.0 + 5, h / 2.0 + 8, w - 40, h - 40, hex(0x4e1c00), hex(0x4e1c00), 10);
        lettering(p, "PINDOL", false, w / 2.0, h / 2.0, w - 40, h - 40, hex(0xff5722), pal::white, 10);
        cairo_restore(p.cr());
        p.shine(w * 0.35, h * 0.38, 80, 18, 0.5);
    });
}

// Coin label marks.
void addCoinMarks(ArtSet& art) {
    art.frame("num_coin_get", P, 70, 32, [](Painter& p, int w, int h) {
        lettering(p, "GET", false, w / 2.0, h / 2.0, w, h - 4, hex(0xffeb3b), hex(0xc62828), 3);
    });
    art.frame("num_max", P, 96, 34, [](Painter& p, int w, int h) {
        lettering(p, "MAX", false, w / 2.0, h / 2.0, w, h - 4, hex(0xff5252), pal::white, 3);
    });
}

// Fight controls: keys A and B and the direction pad.
void addFightControls(ArtSet& art) {
    auto key = [](const char* letter, Rgb c) {
        // The callback keeps the letter as a bare pointer, so callers must pass a string that
        // lives as long as the callback, such as a literal.
        return [letter, c](Painter& p, int w, int h) {
            // The key sits at the bottom of its frame. At 170 x 200 the radius is 71.4 and cy is
            // 120.6; the dark disc 5 pixels lower ends at 197, so its visible crescent still fits.
            const double r = w * 0.42, cx = w / 2.0, cy = h - r - 8;
            p.circle(cx, cy + 5, r);
            p.fill(darker(c, 0.55));
            p.circle(cx, cy, r);
            p.fillRadial(cx - r * 0.3, cy - r * 0.4, r * 1.5, lighter(c, 0.45), c, true);
            p.stroke(darker(c, 0.6), 4);
            p.shine(cx - r * 0.25, cy - r * 0.45, r * 0.5, r * 0.3, 0.6);
            lettering(p, letter, false, cx, cy, r * 1.1, r * 1.1, pal::white, darker(c, 0.6), 5);
        };
    };
    art.frame("play_key_a", P, 170, 200, key("A", hex(0x1e88e5)));
    art.frame("play_key_b", P, 170, 200, key("B", hex(0xe53935)));
    art.frame("play_cursor", P, 220, 220, [](Painter& p, int w, int h) {
        // The pad's zones: a 60 wide cross through the middle and four corner diagonals.
        p.circle(w / 2.0, h / 2.0, w / 2.0 - 2);
        p.fill(Rgb{0, 0, 0, 0.25});
        const double a = 80, b = 140; // the centre column and band lie between 80 and 140
        // Twelve corners, clockwise from the top left of the upper arm. The .0 on the terms with w
        // and h matters: an int variable inside these braces would be a narrowing error.
        const double cross[] = {a, 6,       b, 6,       b, a, w - 6.0, a, w - 6.0, b, b, b,
                                b, h - 6.0, a, h - 6.0, a, b, 6,       b, 6,       a, a, a};
        p.polygon(cross, 12);
        p.fillVertical(0, hex(0x8d99a6), h, hex(0x4b5561), true);
        p.stroke(hex(0x20262d), 4);
        // Builds a triangle pointing along (dx, dy): the tip lies 18 ahead, the base corners 4
        // behind and 14 to either side. For up, tri(110, 34, 0, -1) gives (110, 16), (124, 38) and
        // (96, 38).
        auto tri = [&](double cx, double cy, double dx, double dy) {
            const double q[] = {cx + dx * 18,          cy + dy * 18,          cx - dy * 14 - dx * 4,
                                cy + dx * 14 - dy * 4, cx + dy * 14 - dx * 4, cy - dx * 14 - dy * 4};
            p.polygon(q, 3);
            p.fill(pal::white);
        };
        tri(w / 2.0, 34, 0, -1);
        tri(w / 2.0, h - 34.0, 0, 1);
        tri(34, h / 2.0, -1, 0);
        tri(w - 34.0, h / 2.0, 1, 0);
        p.circle(w / 2.0, h / 2.0, 18);
        p.fill(hex(0x3a434d));
    });
    for (int n = 1; n <= 3; ++n) {
        std::string name = "play_countdown" + std::to_string(n);
        // n is copied because the loop changes it; each callback needs its own digit.
        art.frame(name, P, 170, 170, [n](Painter& p, int w, int h) {
            p.circle(w / 2.0, h / 2.0, w / 2.0 - 4);
            p.fillRadial(w / 2.0, h / 2.0, w / 2.0, hex(0xfff176), hex(0xff9800), true);
            p.stroke(pal::white, 6);
            lettering(p, std::to_string(n), false, w / 2.0, h / 2.0 + 2, w * 0.6, h * 0.62, pal::white, hex(0xbf360c),
                      7);
        });
    }
}

// Pause popup buttons: icon with a caption under it.
void addPauseButtons(ArtSet& art) {
    auto pauseLogo = [](Glyph g) {
        return [g](Painter& p, int w, int h, const std::string& t, bool ja) {
            // The glyph is centred, since 0.22 plus half of 0.56 is 0.5. In the 92 x 84 frame it
            // ends near y = 55.5, and the caption's box starts at 58.
            glyph(p, g, w * 0.22, 4, w * 0.56);
            lettering(p, t, ja, w / 2.0, h - 14.0, w - 4, 24, pal::white, hex(0x123a6b), 3);
        };
    };
    art.lettered("bt_pause_giveup", P, 92, 84, "QUIT", "やめる", pauseLogo(Glyph::Flag));
    art.lettered("bt_pause_resume", P, 92, 84, "RESUME", "つづける", pauseLogo(Glyph::Play));
}

// The share button (a tap sprite, not a plate button) and the next button.
void addShareAndNext(ArtSet& art) {
    art.lettered("bt_share2", P, 150, 84, "SHARE", "シェア",
                 [](Painter& p, int w, int h, const std::string& t, bool ja) {
                     plate(p, 2, 2, w - 4, h - 4, 20, hex(0x26a69a));
                     glyph(p, Glyph::Share, 12, h / 2.0 - 22, 44);
                     // The caption is centred on 96 of 150 pixels, not on the middle, to leave the
                     // left side to the icon.
                     lettering(p, t, ja, w * 0.64, h / 2.0, w * 0.58, 30, pal::white, hex(0x004d40), 3);
                 });
    art.frame("bt_next", P, 90, 90, [](Painter& p, int w, int h) {
        p.circle(w / 2.0, h / 2.0, w / 2.0 - 3);
        p.fillVertical(0, lighter(pal::green, 0.3), h, darker(pal::green, 0.1), true);
        p.stroke(pal::white, 4);
        // The corners are unevenly inset so that the triangle's centroid, about x = 44.4, lies
        // close to the disc's centre at 45.
        const double q[] = {w * 0.38, h * 0.24, w * 0.72, h * 0.5, w * 0.38, h * 0.76};
        p.polygon(q, 3);
        p.fillStroke(pal::white, darker(pal::green, 0.5), 2);
    });
}

// The pointing marks: the tutorial arrow and the how-to finger.
void addPointers(ArtSet& art) {
    // The tutorial arrow points down at what to touch; its tip is the bottom centre. It sits on
    // the hub sheet so that the title world may add it to its object batch too.
    art.frame("tutorial_arrow", Sheet::Ver2, 64, 84, [](Painter& p, int w, int h) {
        const double q[] = {w * 0.3,  2,       w * 0.7, 2, w * 0.7,  h * 0.45, w - 3.0,
                            h * 0.45, w / 2.0, h - 2.0, 3, h * 0.45, w * 0.3,  h * 0.45};
        p.polygon(q, 7);
        p.fillVertical(0, hex(0xfff176), h, hex(0xff6f00), true);
        p.stroke(hex(0xbf360c), 4);
    });
    // The how-to finger points up at a key.
    art.frame("howto2_finger", P, 90, 170, [](Painter& p, int w, int h) {
        const Rgb skin = hex(0xffd2a8), line = hex(0x8d5a3b);
        // Painted from back to front: the hand hides the lower end of the index finger, the folded
        // fingers lie over the hand, and the nail comes last. Moving the hand ahead of the finger
        // would show the finger's round end on the palm.
        p.roundRect(w * 0.36, 4, w * 0.28, h * 0.5, w * 0.14); // index finger
        p.fillStroke(skin, line, 3);
        p.roundRect(w * 0.12, h * 0.38, w * 0.76, h * 0.42, w * 0.2); // hand
        p.fillStroke(skin, line, 3);
        for (int i = 0; i < 3; ++i) {
            // The step of 0.22 w against a width of 0.2 w leaves a gap of 1.8 pixels between
            // neighbouring fingers at width 90.
            p.roundRect(w * (0.16 + 0.22 * i), h * 0.34, w * 0.2, h * 0.14, w * 0.08);
            p.fillStroke(skin, line, 2.5);
        }
        p.rect(w * 0.2, h * 0.8, w * 0.6, h * 0.2 - 2);
        p.fillStroke(hex(0x1e88e5), hex(0x0d47a1), 3);
        p.roundRect(w * 0.41, 9, w * 0.18, h * 0.08, 4);
        p.fill(hex(0xfff0e6));
    });
}

} // namespace

// Each helper adds its own set of names and none reads what another added. A new group of pictures
// needs a call here to be registered.
void addUiArt(ArtSet& art) {
    addPlates(art);
    addIcons(art);
    addCaptions(art);
    addLogos(art);
    addTitleLogo(art);
    addCoinMarks(art);
    addFightControls(art);
    addPauseButtons(art);
    addShareAndNext(art);
    addPointers(art);
    // The shared backdrop behind the menu screens: sky, hills and a strip of ground.
    art.frame("bg1_2", P, 1136, 400, backdrop);
}

} // namespace assetgen
