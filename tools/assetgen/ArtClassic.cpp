// First-generation fighter and how-to picture; the waiting mini-game's runner, coins and panels.
#include "Art.h"
#include "ArtKit.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace assetgen {

namespace {

// Draws a side-view fighter from separate parts and registers those parts, together with the
// mini-game's runner, coin, cards and buttons, on the Pindol sheet. The part functions are used
// twice: as frames of their own, and by wholeActor(), which joins them for the how-to picture. A
// change to a part's size or pivot therefore has to be made in its frame registration and in
// wholeActor() too. addClassicArt() only stores callbacks; the drawing happens when they are
// called.
const Sheet P = Sheet::Pindol;
const Rgb kSkin = hex(0xf6c79a), kGi = hex(0x1e88e5), kLine = hex(0x2b2118), kBoot = hex(0x37474f);

// The first-generation fighter's parts. Its body carries the back arm and back leg; the
// front arm, front leg and head are separate so they can swing and butt.
// Body 80 x 155, pivot (0.27, 0.69); limbs hang from (13, 79) and (10, 128); head at (23, 166).
void actorBody(Painter& p, int w, int h) {
    // Part measurements count upwards from the bottom, while the canvas counts down from the top.
    // In the 155-pixel body Y(126) is 29. The leg and arm use the same flip with their own
    // heights.
    auto Y = [h](double y) { return h - y; };
    p.capsule(26, Y(79), 46, Y(16), 17, hex(0x1565c0), kLine, 2); // back leg
    bootShape(p, 36, Y(18), 34, 17, kBoot);
    p.capsule(34, Y(126), 52, Y(92), 13, kSkin, kLine, 2); // back arm
    fistShape(p, 53, Y(88), 9, kSkin);
    // The torso follows the back limbs, so it hides their upper ends.
    p.ellipse(24, Y(106), 22, 35);
    p.fillVertical(Y(141), lighter(kGi, 0.2), Y(71), darker(kGi, 0.2), true);
    p.stroke(kLine, 3);
    p.rect(3, Y(86), 43, 7);
    p.fill(hex(0xffffff));
    p.shine(18, Y(122), 8, 10, 0.35);
}

void actorLeg(Painter& p, int w, int h) { // 36 x 88, pivot (29.5, 75.7), foot at the bottom left
    auto Y = [h](double y) { return h - y; };
    p.capsule(29.5, Y(75.7), 16, Y(16), 17, hex(0x1565c0), kLine, 2);
    bootShape(p, 2, Y(18), 33, 17, kBoot);
}

void actorArm(Painter& p, int w, int h) { // 26 x 64, pivot (21, 56), fist at the bottom left
    auto Y = [h](double y) { return h - y; };
    p.capsule(21, Y(56), 11, Y(12), 12, kSkin, kLine, 2);
    // The sleeve runs over the upper part of the bare arm from the same pivot and is 2 pixels
    // wider, so it covers it.
    p.capsule(21, Y(56), 17, Y(38), 14, kGi, kLine, 2);
    fistShape(p, 11, Y(11), 9.5, kSkin);
}

void actorHead(Painter& p, int w, int h) {
    const double cx = w / 2.0, cy = h / 2.0, r = w / 2.0 - 3;
    p.circle(cx, cy, r);
    p.fillStroke(kSkin, kLine, 3);
    p.ellipse(cx - 4, cy - r * 0.62, r * 0.85, r * 0.42);
    p.fill(hex(0x4e342e));
    p.rect(cx - r, cy - r * 0.42, 2 * r, 7);
    p.fill(kGi);
    for (int i = 0; i < 2; ++i) {
        // In the 64-pixel head the eyes are at x = 36 and 50, both right of the centre at 32: the
        // fighter looks to the right.
        p.ellipse(cx + 4 + i * 14, cy + 2, 4, 5.5);
        p.fill(hex(0x1b1b1b));
    }
    cairo_new_path(p.cr());
    // With y growing downwards, angles from 0.3 to pi - 0.3 pass through the lower half of the
    // circle, which makes a smile.
    cairo_arc(p.cr(), cx + 12, cy + 14, 7, 0.3, M_PI - 0.3);
    p.stroke(kLine, 2.5);
}

void miniFighter(Painter& p, int w, int h) {
    // A chibi of the same fighter holding a coin bag: carried by the coin fighters and the result pile.
    const double cx = w / 2.0;
    p.capsule(cx - 9, h - 26.0, cx - 11, h - 8.0, 10, hex(0x1565c0), kLine, 2);
    p.capsule(cx + 9, h - 26.0, cx + 11, h - 8.0, 10, hex(0x1565c0), kLine, 2);
    p.roundRect(cx - 16, h - 52.0, 32, 30, 10);
    p.fillStroke(kGi, kLine, 2.5);
    p.circle(cx, h - 62.0, 19);
    p.fillStroke(kSkin, kLine, 2.5);
    p.rect(cx - 19, h - 72.0, 38, 6);
    p.fill(kGi);
    for (int i = -1; i <= 1; i += 2) {
        p.circle(cx + i * 7, h - 60.0, 3);
        p.fill(hex(0x1b1b1b));
    }
    coin(p, cx + 18, h - 36.0, 10);
}

// The whole first-generation fighter, its body's top-left corner at the current origin.
void wholeActor(Painter& p) {
    cairo_t* cr = p.cr();
    actorBody(p, 80, 155);
    // Places a part so that its pivot falls on a point of the body. ax and ay are pivot fractions
    // of the part, ay counted from its bottom; x and y are body pixels, y also from the bottom.
    // The head gives x = 23 - 32 = -9 and y = 155 - 166 - 32 = -43, so it rises above the origin
    // and the caller must leave room there.
    auto child = [&](void (*draw)(Painter&, int, int), int w, int h, double ax, double ay, double x, double y) {
        // Save and restore keep one part's offset from adding to the next.
        cairo_save(cr);
        cairo_translate(cr, x - ax * w, 155 - y - (1 - ay) * h);
        draw(p, w, h);
        cairo_restore(cr);
    };
    child(actorLeg, 36, 88, 0.82, 0.86, 13, 79);
    child(actorArm, 26, 64, 0.81, 0.88, 10, 128);
    child(actorHead, 64, 64, 0.5, 0.5, 23, 166);
}

void runner(Painter& p, int w, int h, int step) {
    // Four running poses: the legs scissor and the arms swing opposite.
    const double phase = step * M_PI / 2;
    const double cx = w / 2.0, hip = h - 18.0;
    const Rgb suit = hex(0xff7043);
    for (int side = 0; side < 2; ++side) {
        // The two legs are half a turn apart, so they lean by opposite angles. In step 1 the first
        // has a = 0.7 and its foot is about 9 pixels ahead of the hip; in step 3 the sides change
        // over, and in steps 0 and 2 both hang straight.
        double a = std::sin(phase + side * M_PI) * 0.7;
        double fx = cx + std::sin(a) * 14, fy = hip + std::cos(a) * 14;
        p.capsule(cx, hip, fx, fy, 7, darker(suit, 0.3 * side), kLine, 1.5);
        p.ellipse(fx + 3, fy + 1, 6, 3.5);
        p.fill(kBoot);
    }
    p.roundRect(cx - 9, h - 36.0, 18, 20, 6);
    p.fillStroke(suit, kLine, 2);
    double a = std::sin(phase) * 0.8;
    p.capsule(cx, h - 32.0, cx + std::sin(a) * 12, h - 32.0 + std::cos(a) * 10, 5, kSkin, kLine, 1.5);
    p.circle(cx + 1, h - 43.0, 10);
    p.fillStroke(kSkin, kLine, 2);
    p.rect(cx - 9, h - 49.0, 19, 4);
    p.fill(suit);
    p.circle(cx + 5, h - 43.0, 2);
    p.fill(hex(0x1b1b1b));
}

void panel(Painter& p, int w, int h, int n) {
    // Thirty collectible cards: a hue, a shape and the card number.
    const Rgb c = hex(0xffffff);
    // The fraction keeps the hue within one turn: card 8 gives 1.096 and so 0.096. Neighbouring
    // cards lie 0.137 of a turn apart.
    double hue = std::fmod(n * 0.137, 1.0);
    auto hsv = [](double hh, double s, double v) {
        // i is the sixth of the colour circle and f the position within it. For hue 0.096, i = 0
        // and f = 0.576, so the colour is about (0.95, 0.73, 0.43).
        double i = std::floor(hh * 6), f = hh * 6 - i, q = v * (1 - s), t1 = v * (1 - s * f),
               t2 = v * (1 - s * (1 - f));
        switch (static_cast<int>(i) % 6) {
        case 0: return Rgb{v, t2, q, 1};
        case 1: return Rgb{t1, v, q, 1};
        case 2: return Rgb{q, v, t2, 1};
        case 3: return Rgb{q, t1, v, 1};
        case 4: return Rgb{t2, q, v, 1};
        default: return Rgb{v, q, t1, 1};
        }
    };
    const Rgb base = hsv(hue, 0.55, 0.95);
    p.roundRect(2, 2, w - 4, h - 4, 10);
    p.fillVertical(0, lighter(base, 0.3), h, base, true);
    p.stroke(darker(base, 0.55), 3);
    p.roundRect(8, 8, w - 16, h - 36, 6);
    p.fill(c);
    const double cx = w / 2.0, cy = 8 + (h - 36) / 2.0, r = (w - 16) * 0.34;
    const Rgb ink = darker(base, 0.35);
    // The shape repeats every six cards while the hue moves on: cards 2 and 8 are both discs, in
    // different colours.
    switch (n % 6) {
    case 0:
        starPath(p, cx, cy, r, r * 0.45, 5);
        p.fill(ink);
        break;
    case 1: heart(p, cx, cy + 2, r * 2.1, ink); break;
    case 2:
        p.circle(cx, cy, r);
        p.fill(ink);
        break;
    case 3: {
        const double q[] = {cx, cy - r, cx + r, cy + r * 0.8, cx - r, cy + r * 0.8};
        p.polygon(q, 3);
        p.fill(ink);
        break;
    }
    case 4: fistShape(p, cx, cy, r * 0.8, ink); break;
    case 5: coin(p, cx, cy, r); break;
    }
    char num[8];
    std::snprintf(num, sizeof num, "%02d", n);
    lettering(p, num, false, w / 2.0, h - 15.0, w - 20, 22, pal::white, darker(base, 0.6), 3);
}

void howtoImage(Painter& p, int w, int h, const std::string& labels, bool ja) {
    // Left: the pad and what it does. Right: the two keys. Middle: the fighter.
    p.roundRect(2, 2, w - 4, h - 4, 20);
    p.fillStroke(hex(0x263238), hex(0x90a4ae), 3);
    std::string l[6];
    size_t a = 0;
    for (int i = 0; i < 6; ++i) {
        // Splits the labels at "|". For the last one b is npos and substr() stops at the end of
        // the text. The string must hold at least six fields: with fewer, the next turn calls
        // substr(npos), which throws std::out_of_range.
        size_t b = labels.find('|', a);
        l[i] = labels.substr(a, b - a);
        a = b == std::string::npos ? b : b + 1;
    }
    const double px = 160, py = h / 2.0 + 10;
    // Twelve points around the pad's centre: each arm is 50 pixels wide and reaches 80 pixels out.
    const double cross[] = {px - 25, py - 80, px + 25, py - 80, px + 25, py - 25, px + 80, py - 25,
                            px + 80, py + 25, px + 25, py + 25, px + 25, py + 80, px - 25, py + 80,
                            px - 25, py + 25, px - 80, py + 25, px - 80, py - 25, px - 25, py - 25};
    p.polygon(cross, 12);
    p.fillStroke(hex(0x78909c), hex(0x11181c), 3);
    const Rgb txt = pal::white, out = hex(0x000000);
    p.label(l[0], ja, 20, px, py - 100, txt, 150, out, 2); // jump
    p.label(l[1], ja, 20, px, py + 100, txt, 150, out, 2); // crouch
    p.label(l[2], ja, 18, px - 112, py, txt, 76, out, 2);  // guard
    p.label(l[3], ja, 18, px + 112, py, txt, 76, out, 2);  // step
    for (int i = 0; i < 2; ++i) {
        const double kx = w - 200.0 + i * 110, ky = h / 2.0 + 20;
        const Rgb kc = i ? hex(0x1e88e5) : hex(0xe53935);
        p.circle(kx, ky, 42);
        p.fillStroke(kc, pal::white, 4);
        p.label(i ? "A" : "B", false, 40, kx, ky, pal::white, 60, darker(kc, 0.5), 3);
        // The index is reversed because B is on the left: i = 0 takes l[5], the kick, and i = 1
        // takes l[4], the punch.
        p.label(l[4 + (1 - i)], ja, 20, kx, ky - 70, txt, 110, out, 2);
    }
    const std::string both = ja ? "A+B = ずつき" : "A+B = HEAD-BUTT";
    p.label(both, ja, 20, w - 145.0, h - 30.0, hex(0xffeb3b), 230, out, 2);
    cairo_save(p.cr());
    // In the 720 x 300 picture the body's corner lands at (320, 90). The head reaches 43 * 0.85,
    // about 37 pixels, above it and still fits.
    cairo_translate(p.cr(), w / 2.0 - 40, h / 2.0 - 60);
    cairo_scale(p.cr(), 0.85, 0.85);
    wholeActor(p);
    cairo_restore(p.cr());
}

} // namespace

void addClassicArt(ArtSet& art) {
    art.frame("actor_body", P, 80, 155, actorBody);
    art.frame("actor_leg", P, 36, 88, actorLeg);
    art.frame("actor_arm", P, 26, 64, actorArm);
    art.frame("actor_head", P, 64, 64, actorHead);
    art.frame("actor_mini", P, 64, 84, miniFighter);
    art.frame("howto_logo_chara", P, 84, 84, [](Painter& p, int w, int h) { actorHead(p, w, h); });
    // The field order is fixed by the indices in howtoImage(), and both languages must keep it.
    art.lettered("howto_image", P, 720, 300, "JUMP|CROUCH|GUARD|STEP|PUNCH|KICK",
                 "ジャンプ|しゃがむ|ガード|まえへ|パンチ|キック", howtoImage);

    for (int i = 0; i < 4; ++i)
        art.frame("game0_hero" + std::to_string(i), P, 40, 56, [i](Painter& p, int w, int h) { runner(p, w, h, i); });
    art.frame("game0_coin0", P, 30, 30, [](Painter& p, int w, int) { coin(p, w / 2.0, w / 2.0, w / 2.0 - 1.5); });
    for (int n = 0; n < 30; ++n) {
        char name[32];
        // Gives game0_panel_00 to game0_panel_29. The buffer can be local, because frame() stores
        // the name as a std::string.
        std::snprintf(name, sizeof name, "game0_panel_%02d", n);
        art.frame(name, P, 80, 100, [n](Painter& p, int w, int h) { panel(p, w, h, n); });
    }
    art.frame("game0_panel_secret", P, 80, 100, [](Painter& p, int w, int h) {
        p.roundRect(2, 2, w - 4, h - 4, 10);
        p.fillStroke(hex(0xbdbdbd), hex(0x616161), 3);
        lettering(p, "?", false, w / 2.0, h / 2.0, w - 30, h - 40, pal::white, hex(0x616161), 4);
    });
    art.frame("game0_panel_per", P, 22, 25, [](Painter& p, int w, int h) {
        lettering(p, "%", false, w / 2.0, h / 2.0, w, h - 2, hex(0xff7043), hex(0x4e2600), 2);
    });
    // Makes the button callback for one plate colour; the outline of the text is a darker shade of
    // it.
    const auto small = [](Rgb c) {
        return [c](Painter& p, int w, int h, const std::string& t, bool ja) {
            plate(p, 1, 1, w - 2, h - 2, 14, c);
            lettering(p, t, ja, w / 2.0, h / 2.0 - 1, w - 16, h - 24, pal::white, darker(c, 0.6), 3);
        };
    };
    art.lettered("game0_bt_menu", P, 120, 60, "PANELS", "パネル", small(hex(0x8e24aa)));
    art.lettered("game0_bt_back", P, 120, 60, "BACK", "もどる", small(hex(0x546e7a)));
}

} // namespace assetgen
