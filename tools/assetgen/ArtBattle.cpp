// Battle pictures: arena, head-up marks, attack buttons, round and result logos, title buttons.
#include "Art.h"
#include "ArtKit.h"

#include <cairo.h>

#include <cmath>
#include <string>

namespace assetgen {

namespace {

// Registers the battle's pictures in an ArtSet, each as a name, a pixel size and a function that
// paints it later; all go to the one sheet named here. addBattleArt at the end calls one function
// per group. Looks that several pictures share come from small factories, which copy their colours
// into the painting functions because those outlive the call that made them. Words with a Japanese
// form go through lettered, the rest through frame. Painting runs back to front, so the order of
// calls inside a function decides what covers what.
const Sheet P = Sheet::Pindol;

// Paints the backdrop in layers: side bands, wall, screens, beam, sign, floor, front strip. The
// side width, floor height and screen spacing are fixed pixels, so it suits only the size it is
// registered with, 1136 x 470; there the stage runs from x = 146 to 990.
void arena(Painter& p, int w, int h) {
    // 146-pixel grey bands cover both sides; the 844-pixel stage in the middle is a dojo.
    p.rect(0, 0, w, h);
    p.fillVertical(0, hex(0x263238), h, hex(0x546e7a));
    const double x0 = 146, x1 = w - 146.0;
    p.rect(x0, 0, x1 - x0, h);
    // The gradient ends at h * 0.8 = 376, just above the floor's top at 380, so the wall has
    // reached its full colour where the two meet.
    p.fillVertical(0, hex(0xffe0b2), h * 0.8, hex(0xffb74d));
    for (int i = 0; i < 6; ++i) { // paper screens
        // Screens are 116 wide and step by 136, leaving gaps of 20: the first starts at 166 and
        // the sixth at 846, ending at 962, inside the stage's right edge at 990.
        double x = x0 + 20 + i * 136;
        p.rect(x, 40, 116, 220);
        p.fillStroke(hex(0xfffaf0), hex(0x6d4c41), 5);
        // The path is emptied first so that the stroke below draws only the two bars of the cross
        // and not an earlier shape again.
        cairo_new_path(p.cr());
        cairo_move_to(p.cr(), x + 58, 40);
        cairo_line_to(p.cr(), x + 58, 260);
        cairo_move_to(p.cr(), x, 150);
        cairo_line_to(p.cr(), x + 116, 150);
        p.stroke(hex(0x6d4c41), 3);
    }
    p.rect(x0, 0, x1 - x0, 26);
    p.fill(hex(0x5d4037));
    // Drawn after the screens at a quarter opacity, so they show through it. Its centre, x = 568,
    // lies in the gap between the third screen, which ends at 554, and the fourth, which starts at
    // 574.
    p.text("闘", "IPAGothic", 60, true, w / 2.0, 150, Rgb{0.55, 0.1, 0.05, 0.25});
    // Wooden floor; the fighters stand on its front edge, 464 below the top of the picture.
    const double floorTop = 380, floorLine = 464;
    p.rect(x0, floorTop, x1 - x0, floorLine - floorTop);
    p.fillVertical(floorTop, hex(0xb5773a), floorLine, hex(0xd9a05b));
    for (int i = 0; i <= 14; ++i) {
        const double fx = x0 + i * (x1 - x0) / 14;
        cairo_new_path(p.cr());
        // The upper end of each board line is pulled a fifth of the way to the centre, which gives
        // the floor depth. The leftmost line runs from 230.4 at the top to 146 at the front, and
        // the middle one (i = 7) stays upright at 568.
        cairo_move_to(p.cr(), w / 2.0 + (fx - w / 2.0) * 0.8, floorTop);
        cairo_line_to(p.cr(), fx, floorLine);
        p.stroke(hex(0x8d5a2b), 2);
    }
    // Only a 6 pixel strip is left here, from 464 to 470. Moving the floor line means changing the
    // picture's height with it, or this strip grows or vanishes.
    p.rect(x0, floorLine, x1 - x0, h - floorLine);
    p.fill(hex(0x4e342e));
}

// Registers one state of a round button. Raised, it has a dark rim 8 pixels below the face, a
// bright gradient and a shine; pressed, the face sits 6 pixels lower and rim and shine are left
// out, so it seems pushed in.
void attackButton(ArtSet& art, const char* name, Rgb c, bool pressed) {
    art.frame(name, P, 165, 165, [c, pressed](Painter& p, int w, int h) {
        // For 165 pixels the radius is 74.5 and the raised centre 82.5, so the rim's lowest point
        // is 82.5 + 8 + 74.5 = 165, exactly the frame's edge. A larger radius or rim offset would
        // be cut off.
        const double cx = w / 2.0, cy = h / 2.0 + (pressed ? 6 : 0), r = w / 2.0 - 8;
        if (!pressed) {
            p.circle(cx, cy + 8, r);
            p.fill(darker(c, 0.55));
        }
        p.circle(cx, cy, r);
        // The gradient's centre is up and to the left of the face, so the light seems to come from
        // there.
        p.fillRadial(cx - r * 0.3, cy - r * 0.4, r * 1.5, lighter(c, pressed ? 0.1 : 0.45),
                     pressed ? darker(c, 0.2) : c, true);
        p.stroke(darker(c, 0.6), 5);
        if (!pressed) p.shine(cx - r * 0.2, cy - r * 0.5, r * 0.5, r * 0.25, 0.55);
    });
}

// Registers the five part pictures of fighter n, named like "fighter0_body". The side's colour c
// goes into the body, the headband and the leg; arm and weight do not use it, so these two look
// the same in both sets.
void battleFighterParts(ArtSet& art, int n, Rgb c) {
    const std::string base = "fighter" + std::to_string(n) + "_";
    const Rgb line = hex(0x2b2118), skin = hex(0xf6c79a);
    art.frame(base + "body", P, 50, 80, [c, line](Painter& p, int w, int h) {
        p.roundRect(2, 2, w - 4, h - 4, 14);
        p.fillVertical(0, lighter(c, 0.25), h, darker(c, 0.25), true);
        p.stroke(line, 3);
        p.rect(3, h * 0.62, w - 6, 7);
        p.fill(hex(0x212121));
    });
    art.frame(base + "head", P, 54, 54, [skin, line, c](Painter& p, int w, int h) {
        p.circle(w / 2.0, h / 2.0, w / 2.0 - 2);
        p.fillStroke(skin, line, 3);
        // The band is painted over the finished head, then the eyes below it: the band covers
        // about y = 15 to 22 and the eyes are centred at y = 28.
        p.rect(4, h * 0.28, w - 8, 7);
        p.fill(c);
        // The step of 2 skips zero, giving one eye on each side of the middle, at x = 18 and 36.
        for (int i = -1; i <= 1; i += 2) {
            p.circle(w / 2.0 + i * 9, h * 0.52, 3.5);
            p.fill(hex(0x1b1b1b));
        }
    });
    art.frame(base + "arm", P, 22, 66, [skin, line](Painter& p, int w, int h) {
        p.capsule(w / 2.0, 10, w / 2.0, h - 14.0, 14, skin, line, 2);
        // Painted after the arm so that the fist covers its lower end; the boot on the leg below
        // works the same way.
        fistShape(p, w / 2.0, h - 11.0, 9, hex(0xef5350));
    });
    art.frame(base + "leg", P, 26, 74, [c, line](Painter& p, int w, int h) {
        p.capsule(w / 2.0, 10, w / 2.0, h - 16.0, 16, darker(c, 0.2), line, 2);
        bootShape(p, 1, h - 16.0, w - 2, 15, hex(0x3b2a20));
    });
    art.frame(base + "weight", P, 44, 22, [line](Painter& p, int w, int h) {
        p.roundRect(2, 2, w - 4, h - 4, 6);
        p.fillStroke(hex(0x616161), line, 2);
    });
}

// The arena and the head-up marks.
void addArenaAndMarks(ArtSet& art) {
    art.frame("battle_bg_1", P, 1136, 470, arena);
    art.frame("battle_1p", P, 64, 34, [](Painter& p, int w, int h) {
        plate(p, 1, 1, w - 2, h - 2, 10, hex(0x1e88e5), 2);
        lettering(p, "1P", false, w / 2.0, h / 2.0, w - 10, h - 8, pal::white, hex(0x0d47a1), 2);
    });
    art.frame("battle_2p", P, 64, 34, [](Painter& p, int w, int h) {
        plate(p, 1, 1, w - 2, h - 2, 10, hex(0xe53935), 2);
        lettering(p, "2P", false, w / 2.0, h / 2.0, w - 10, h - 8, pal::white, hex(0xb71c1c), 2);
    });
    art.frame("battle_win_mark", P, 30, 30, [](Painter& p, int w, int h) {
        starPath(p, w / 2.0, h / 2.0 + 1, w / 2.0 - 1, w * 0.22, 5);
        p.fillRadial(w / 2.0, h / 2.0, w / 2.0, hex(0xfffde7), hex(0xffb300), true);
        p.stroke(hex(0x8d5a00), 2);
    });
    art.frame("battle_bt_giveup", P, 56, 56, [](Painter& p, int w, int) { glyph(p, Glyph::Flag, 2, 2, w - 4); });
    // A hit: a ragged orange burst with a white-hot core, drawn full size for the hardest blows
    // (smaller hits show it scaled down).
    art.frame("battle_hit_spark", P, 96, 96, [](Painter& p, int w, int h) {
        // Three layers from the outside in: the burst with an outer radius of 47, the core with
        // 28.8 and a white dot with 8.6. In another order the burst would hide the rest.
        const double cx = w / 2.0, cy = h / 2.0;
        starPath(p, cx, cy, w / 2.0 - 1, w * 0.2, 9);
        p.fillRadial(cx, cy, w / 2.0, hex(0xfff59d), hex(0xff6d00, 0.85), true);
        p.stroke(hex(0xbf360c), 2);
        starPath(p, cx, cy, w * 0.3, w * 0.12, 7, 0.3);
        p.fillRadial(cx, cy, w * 0.3, pal::white, hex(0xffeb3b), false);
        p.circle(cx, cy, h * 0.09);
        p.fill(pal::white);
    });
}

// The attack buttons and their captions, and the rematch button.
void addAttackButtons(ArtSet& art) {
    // In the names, 0 is the raised picture and 1 the pressed one. Both have the same frame size,
    // so one can replace the other in place and only the face moves.
    attackButton(art, "battle_button_a0", hex(0x1e88e5), false);
    attackButton(art, "battle_button_a1", hex(0x1e88e5), true);
    attackButton(art, "battle_button_b0", hex(0xe53935), false);
    attackButton(art, "battle_button_b1", hex(0xe53935), true);
    // Captions are pictures, because the second player's buttons show them mirrored.
    art.frame("battle_button_punch", P, 100, 76,
              [](Painter& p, int w, int h) { fistShape(p, w / 2.0, h / 2.0, h * 0.34, hex(0xffe0b2)); });
    art.frame("battle_button_kick", P, 100, 76,
              [](Painter& p, int w, int h) { bootShape(p, w * 0.18, h * 0.22, w * 0.64, h * 0.56, hex(0xfff3e0)); });
    art.lettered("battle_bt_rematch", P, 184, 100, "REMATCH", "もう一回",
                 [](Painter& p, int w, int h, const std::string& t, bool ja) {
                     // The symbol takes y = 4 to 52 and the caption's box is 34 high around y =
                     // 78, from 61 to 95, so the two do not overlap.
                     glyph(p, Glyph::Retry, w / 2.0 - 24, 4, 48);
                     lettering(p, t, ja, w / 2.0, h - 22.0, w - 8, 34, pal::white, hex(0x123a6b), 4);
                 });
}

// Round, fight and result logos.
void addRoundLogos(ArtSet& art) {
    const Rgb gold = hex(0xffd54f), brown = hex(0x6d2c00);
    for (int n = 1; n <= 3; ++n) {
        // Built anew on each pass and copied into the painting function, which may run long after
        // the loop has ended.
        std::string text = "ROUND " + std::to_string(n);
        art.frame("battle_round" + std::to_string(n), P, 440, 110, [text, gold, brown](Painter& p, int w, int h) {
            // The same word in half-transparent black, 4 right and 5 down, is the shadow. It must
            // come before the gold one, which then covers all but its edge.
            lettering(p, text, false, w / 2.0 + 4, h / 2.0 + 5, w - 20, h - 20, hex(0x000000, 0.5), hex(0x000000, 0.5),
                      7);
            lettering(p, text, false, w / 2.0, h / 2.0, w - 20, h - 20, gold, brown, 7);
        });
    }
    art.frame("battle_fight", P, 460, 140, [](Painter& p, int w, int h) {
        // The spikes reach 0.72 * 140 = 100.8 from the centre, more than the frame's half height
        // of 70, so the burst runs out of the picture above and below.
        starPath(p, w / 2.0, h / 2.0, h * 0.72, h * 0.45, 16);
        p.fill(hex(0xff5722, 0.85));
        lettering(p, "FIGHT!", false, w / 2.0, h / 2.0, w - 30, h - 24, hex(0xffee58), hex(0xb71c1c), 8);
    });
    // Makes the painter for one result logo from its two colours; the text and the language flag
    // arrive when it is called, so one painter serves both languages.
    auto result = [](Rgb fill, Rgb outline) {
        return [fill, outline](Painter& p, int w, int h, const std::string& t, bool ja) {
            lettering(p, t, ja, w / 2.0 + 5, h / 2.0 + 6, w - 24, h - 24, hex(0x000000, 0.45), hex(0x000000, 0.45), 8);
            lettering(p, t, ja, w / 2.0, h / 2.0, w - 24, h - 24, fill, outline, 8);
        };
    };
    art.lettered("battle_logo_win", P, 560, 140, "YOU WIN!", "かち！", result(hex(0xffeb3b), hex(0xd84315)));
    art.lettered("battle_logo_lose", P, 560, 140, "YOU LOSE", "まけ…", result(hex(0x90caf9), hex(0x0d47a1)));
    art.lettered("battle_logo_draw", P, 560, 140, "DRAW", "ひきわけ", result(hex(0xe0e0e0), hex(0x424242)));
    // Uses the same blues as the YOU LOSE logo, written out separately, so a change to one does
    // not reach the other.
    art.lettered("battle_logo_1p_win", P, 560, 140, "1P WINS!", "1Pのかち！", result(hex(0x90caf9), hex(0x0d47a1)));
    art.lettered("battle_logo_2p_win", P, 560, 140, "2P WINS!", "2Pのかち！", result(hex(0xff8a80), hex(0xb71c1c)));
}

// Balloons that say whose fighter is whose.
void addGuides(ArtSet& art) {
    auto guide = [](Rgb c) {
        return [c](Painter& p, int w, int h, const std::string& t, bool ja) {
            p.roundRect(3, 3, w - 6, h - 26, 14);
            p.fillStroke(c, pal::white, 3);
            // The tail's top edge is at h - 24 = 56, one pixel inside the balloon, which ends at 3
            // + 54 = 57, so no gap opens between them. The array holds x, y pairs, and polygon is
            // given the number of points, 3.
            const double q[] = {w / 2.0 - 12, h - 24.0, w / 2.0 + 12, h - 24.0, w / 2.0, h - 3.0};
            p.polygon(q, 3);
            p.fillStroke(c, pal::white, 3);
            // The text is centred on the balloon without its tail: (80 - 20) / 2 = 30, halfway
            // between its edges at 3 and 57.
            lettering(p, t, ja, w / 2.0, (h - 20) / 2.0, w - 16, h - 36, pal::white, darker(c, 0.5), 3);
        };
    };
    art.lettered("battle_guide_you", P, 110, 80, "YOU", "あなた", guide(hex(0xff9800)));
    art.lettered("battle_guide_1p", P, 110, 80, "1P", "1P", guide(hex(0x1e88e5)));
    art.lettered("battle_guide_2p", P, 110, 80, "2P", "2P", guide(hex(0xe53935)));
}

// Battle title.
void addBattleTitle(ArtSet& art) {
    art.frame("battle_logo", P, 620, 180, [](Painter& p, int w, int h) {
        for (int i = 0; i < 2; ++i) { // two crossed gloves behind the word
            // The gloves are centred at x = 85 (blue) and 535 (red). The word's box is 370 wide,
            // from 125 to 495, and is painted later, so the word lies on top where they meet.
            double cx = w / 2.0 + (i ? 225 : -225);
            fistShape(p, cx, h / 2.0, 58, i ? hex(0xe53935) : hex(0x1e88e5), i == 0);
        }
        lettering(p, "BATTLE", false, w / 2.0 + 5, h / 2.0 + 7, w - 250, h - 30, hex(0x1a0a00), hex(0x1a0a00), 9);
        lettering(p, "BATTLE", false, w / 2.0, h / 2.0, w - 250, h - 30, hex(0xffca28), hex(0xbf360c), 9);
    });
    art.lettered("battle_logo_sub", P, 440, 52, "Wobbly physics brawl", "ぐらぐら物理バトル",
                 [](Painter& p, int w, int h, const std::string& t, bool ja) {
                     lettering(p, t, ja, w / 2.0, h / 2.0, w - 8, h - 8, pal::white, hex(0x4e342e), 4);
                 });
}

// The battle modes' buttons and captions. Mode pictures sit in the upper part of their frame:
// the button's caption covers the rest.
void addModeButtons(ArtSet& art) {
    // Makes the painter for one mode: kind 0 sets the blue figure against a robot, 1 against a red
    // figure, and any other value against a globe.
    auto mode = [](int kind) {
        return [kind](Painter& p, int w, int fh) {
            // For the 76 pixel frame this leaves h = 60, and every height below is a share of it,
            // so the bottom 16 pixels stay empty for the caption.
            const int h = fh - 16;
            // Little figures: one against a robot, two side by side, one against a globe.
            auto figure = [&](double cx, Rgb c) {
                // The head ends at 0.3 + 0.18 = 0.48 of h, just where the body begins. The robot
                // spans the same 0.12 to 0.92 as head and body together, so the opponents stand
                // equally tall.
                p.circle(cx, h * 0.3, h * 0.18);
                p.fillStroke(hex(0xf6c79a), hex(0x2b2118), 2);
                p.roundRect(cx - h * 0.16, h * 0.48, h * 0.32, h * 0.44, 6);
                p.fillStroke(c, hex(0x2b2118), 2);
            };
            figure(w * 0.28, hex(0x1e88e5));
            if (kind == 0) {
                p.roundRect(w * 0.72 - h * 0.2, h * 0.12, h * 0.4, h * 0.8, 6);
                p.fillStroke(hex(0x90a4ae), hex(0x263238), 2);
                p.rect(w * 0.72 - h * 0.12, h * 0.26, h * 0.24, h * 0.1);
                p.fill(hex(0xff1744));
            } else if (kind == 1) {
                figure(w * 0.72, hex(0xe53935));
            } else {
                p.circle(w * 0.72, h / 2.0, h * 0.38);
                p.fillStroke(hex(0x4fc3f7), hex(0x01579b), 2);
                // A narrow ellipse as high as the globe makes its meridians, and the line below
                // its equator.
                p.ellipse(w * 0.72, h / 2.0, h * 0.16, h * 0.38);
                p.stroke(hex(0x01579b), 2);
                cairo_new_path(p.cr());
                cairo_move_to(p.cr(), w * 0.72 - h * 0.38, h / 2.0);
                cairo_line_to(p.cr(), w * 0.72 + h * 0.38, h / 2.0);
                p.stroke(hex(0x01579b), 2);
            }
            // Comes last because its box, x = 55 to 95, reaches over the globe's left edge at
            // about 85.
            lettering(p, "VS", false, w / 2.0, h / 2.0, 40, h * 0.5, hex(0xffeb3b), hex(0xb71c1c), 3);
        };
    };
    art.frame("battle_bt_single", P, 150, 76, mode(0));
    art.frame("battle_bt_multi", P, 150, 76, mode(1));
    art.frame("battle_bt_vs", P, 150, 76, mode(2));
    const auto cap = [](Painter& p, int w, int h, const std::string& t, bool ja) {
        lettering(p, t, ja, w / 2.0, h / 2.0, w - 6, h - 4, pal::white, hex(0x123a6b), 3);
    };
    art.lettered("battle_logo_single", P, 180, 32, "VS CPU", "ひとりで", cap);
    art.lettered("battle_logo_multi", P, 180, 32, "2 PLAYERS", "ふたりで", cap);
    art.lettered("battle_logo_vs", P, 180, 32, "ONLINE", "オンライン", cap);
}

// The title world's battle buttons: the signpost arrow and the badge with its caption.
void addBattleButtons(ArtSet& art) {
    art.frame("battle_bt_right", P, 290, 92, [](Painter& p, int w, int h) {
        // A signpost arrow; the screen writes its caption on it.
        const double q[] = {4, 6, w - 46.0, 6, w - 4.0, h / 2.0, w - 46.0, h - 6.0, 4, h - 6.0};
        p.polygon(q, 5);
        p.fillVertical(0, hex(0xfff8e1), h, hex(0xffcc80), true);
        p.stroke(hex(0x8d5a2b), 4);
    });
    art.frame("battle_bt_battle", P, 126, 170, [](Painter& p, int w, int h) {
        // A badge: crossed fists on top, the caption band across the middle, stars below.
        p.roundRect(4, 4, w - 8, h - 8, 24);
        p.fillVertical(0, hex(0xff7043), h, hex(0xbf360c), true);
        p.stroke(hex(0x3e1000), 4);
        fistShape(p, w * 0.34, 42, 18, hex(0x1e88e5), true);
        fistShape(p, w * 0.66, 42, 18, hex(0xe53935), false);
        // The band covers y = 65 to 105 and is left without words, since the caption is a picture
        // of its own in two languages. That picture's text box, 114 x 32, fits the band's 114 x
        // 40.
        p.rect(6, h / 2.0 - 20, w - 12, 40);
        p.fill(Rgb{0, 0, 0, 0.35});
        for (int i = 0; i < 3; ++i) {
            starPath(p, w * (0.25 + 0.25 * i), h - 38.0, 11, 5, 5);
            p.fill(hex(0xffeb3b));
        }
    });
    art.lettered("battle_logo_battle", P, 120, 36, "BATTLE", "バトル",
                 [](Painter& p, int w, int h, const std::string& t, bool ja) {
                     lettering(p, t, ja, w / 2.0, h / 2.0, w - 6, h - 4, hex(0xffeb3b), hex(0x3e1000), 3);
                 });
}

// The battle fighters' part pictures, one set per side.
void addBattleFighters(ArtSet& art) {
    // The numbers become part of the frame names. The colours are the blue and red of the 1P and
    // 2P marks and must be changed together with them.
    battleFighterParts(art, 0, hex(0x1e88e5));
    battleFighterParts(art, 1, hex(0xe53935));
}

} // namespace

// Adds each group once; a new group of battle pictures has to be called from here to reach the
// catalogue.
void addBattleArt(ArtSet& art) {
    addArenaAndMarks(art);
    addAttackButtons(art);
    addRoundLogos(art);
    addGuides(art);
    addBattleTitle(art);
    addModeButtons(art);
    addBattleButtons(art);
    addBattleFighters(art);
}

} // namespace assetgen
