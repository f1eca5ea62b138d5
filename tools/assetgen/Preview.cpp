// Review pictures laid out in the game's coordinates (origin bottom left, anchors as fractions).
#include "Preview.h"

#include "FighterTable.h"
#include "Painter.h"

#include <cmath>
#include <cstdio>

namespace assetgen {

namespace {

// A canvas in game coordinates: y grows upwards from the bottom edge.
class Stage {
public:
    // The initialisers run in the order the members are declared, so surface_ already exists when
    // cairo_create reads it. The frame map is kept by reference and has to outlive the stage.
    Stage(const FrameMap& frames, int w, int h)
        : frames_(frames), w_(w), h_(h), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
          cr_(cairo_create(surface_.get())) {}
    // The context holds its own reference to its target surface, so destroying it here works
    // whether or not take() has already moved surface_ out.
    ~Stage() { cairo_destroy(cr_); }
    // The returned painter works in raw cairo coordinates with y downwards, unlike the methods of
    // this class, and it must not be used after the stage is gone.
    Painter painter() { return Painter(cr_); }
    int w() const { return w_; }
    int h() const { return h_; }

    // Draws a frame with its anchor (ax, ay) at (x, y).
    void sprite(const std::string& name, double x, double y, double ax = 0.5, double ay = 0.5, double scale = 1,
                bool flipX = false, double alpha = 1, double rotation = 0) {
        auto it = frames_.find(name);
        if (it == frames_.end()) return;
        const double fw = cairo_image_surface_get_width(it->second), fh = cairo_image_surface_get_height(it->second);
        cairo_save(cr_);
        // Cairo applies these transforms to the image in reverse order of the calls: the anchor
        // shift first, then scale and flip, then rotation, then the move to (x, y). That is why
        // flipping and turning both happen about the anchor.
        cairo_translate(cr_, x, h_ - y);
        // Degrees; a positive angle turns clockwise on screen because cairo's y axis points down.
        cairo_rotate(cr_, rotation * M_PI / 180);
        cairo_scale(cr_, flipX ? -scale : scale, scale);
        // ay counts from the bottom of the image while cairo places images by their top, hence 1 -
        // ay. With ay = 0 a frame 100 high moves up by 100, so its bottom edge rests on y.
        cairo_translate(cr_, -ax * fw, -(1 - ay) * fh);
        cairo_set_source_surface(cr_, it->second, 0, 0);
        cairo_paint_with_alpha(cr_, alpha);
        cairo_restore(cr_);
    }
    // A nine-slice plate (corner caps of `cap` pixels) stretched to w x h, centred on (x, y).
    void plate(const std::string& name, double x, double y, double w, double h, double cap = 20) {
        auto it = frames_.find(name);
        if (it == frames_.end()) return;
        cairo_surface_t* src = it->second;
        const double fw = cairo_image_surface_get_width(src), fh = cairo_image_surface_get_height(src);
        // Slice borders in the source, and below them the matching borders in the target. A frame
        // 100 wide drawn 200 wide with cap 20 has borders 0, 20, 80, 100 and 0, 20, 180, 200: the
        // corners keep their size and the middle stretches from 60 to 160. The frame must be
        // larger than two caps in both directions, or the division for the middle scale breaks
        // down.
        const double sx[4] = {0, cap, fw - cap, fw}, sy[4] = {0, cap, fh - cap, fh};
        const double dx[4] = {0, cap, w - cap, w}, dy[4] = {0, cap, h - cap, h};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                cairo_save(cr_);
                cairo_translate(cr_, x - w / 2 + dx[i], h_ - y - h / 2 + dy[j]);
                // The clip is built before the scale because its size is in target pixels. It
                // keeps the paint call below, which covers the whole frame, inside this one slice.
                cairo_rectangle(cr_, 0, 0, dx[i + 1] - dx[i], dy[j + 1] - dy[j]);
                cairo_clip(cr_);
                cairo_scale(cr_, (dx[i + 1] - dx[i]) / (sx[i + 1] - sx[i]), (dy[j + 1] - dy[j]) / (sy[j + 1] - sy[j]));
                // Runs after the scale, so the offset is in source pixels; it brings the slice's
                // own top-left corner to the origin.
                cairo_set_source_surface(cr_, src, -sx[i], -sy[j]);
                cairo_paint(cr_);
                cairo_restore(cr_);
            }
    }
    // Draws a frame multiplied by a colour, as a tinted sprite.
    void tinted(const std::string& name, double x, double y, double ax, double ay, double scale, const Rgb& c) {
        auto it = frames_.find(name);
        if (it == frames_.end()) return;
        const double fw = cairo_image_surface_get_width(it->second), fh = cairo_image_surface_get_height(it->second);
        cairo_save(cr_);
        cairo_translate(cr_, x, h_ - y);
        cairo_scale(cr_, scale, scale);
        cairo_translate(cr_, -ax * fw, -(1 - ay) * fh);
        // The tint is built in a separate group, so that the multiply sees only the sprite and
        // leaves what is already on the stage alone.
        cairo_push_group(cr_);
        cairo_set_source_surface(cr_, it->second, 0, 0);
        cairo_paint(cr_);
        // White pixels take the colour c exactly and darker ones are scaled down by it; c.a is not
        // used. Where the group is transparent this operator paints plain colour, filling the
        // sprite's whole surroundings.
        cairo_set_operator(cr_, CAIRO_OPERATOR_MULTIPLY);
        cairo_set_source_rgb(cr_, c.r, c.g, c.b);
        cairo_paint(cr_);
        // Keeps the group only where the sprite itself has alpha, which cuts away the colour that
        // the multiply spread around it.
        cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(cr_, it->second, 0, 0);
        cairo_paint(cr_);
        // Popping also restores the state saved by the push, so the operator is back to normal for
        // the paint that puts the result on the stage.
        cairo_pop_group_to_source(cr_);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }
    void text(const std::string& t, double x, double y, double size, const Rgb& c) {
        Painter p(cr_);
        p.text(t, "DejaVu Sans", size, true, x, h_ - y, c);
    }
    void box(double x, double y, double w, double h, const Rgb& c) { // lower-left corner
        Painter p(cr_);
        // The rectangle wants its top edge, so the height is subtracted too: on a stage 640 high,
        // a box at y 40 with height 440 starts at cairo y 160.
        p.rect(x, h_ - y - h, w, h);
        p.fill(c);
    }
    // A roster fighter standing at (x, y); facing -1 is the mirrored rival.
    void fighter(int index, double x, double y, int facing, bool boxes = false) {
        // The index is used directly as a table position without a range check, so it must lie
        // within the roster.
        const FighterSpec& f = fighterTable()[static_cast<size_t>(index)];
        cairo_save(cr_);
        cairo_translate(cr_, x, h_ - y);
        // Mirrors about the fighter's origin, so the parts, the hit boxes and the pivots all flip
        // together.
        if (facing < 0) cairo_scale(cr_, -1, 1);
        for (const PartSpec& part : f.parts) {
            auto it = frames_.find(part.frame);
            if (it == frames_.end()) continue;
            // The pivot (px, py) is relative to the fighter's origin with y upwards, and (ax, ay)
            // is the same point measured from the frame's lower-left corner. With py 50, h 40 and
            // ay 10 the top is at -80, so the part spans 40 to 80 above the origin. part.h has to
            // match the frame's real height, or the part shifts vertically.
            cairo_set_source_surface(cr_, it->second, part.px - part.ax, -part.py - (part.h - part.ay));
            cairo_paint(cr_);
        }
        // A second pass, so that the marks lie above all the parts. It does not look frames up, so
        // a part whose frame is missing still shows its box and pivot.
        if (boxes) {
            Painter p(cr_);
            for (const PartSpec& part : f.parts) {
                const double left = part.px - part.ax, top = -part.py - (part.h - part.ay);
                if (!part.hit.empty()) {
                    // The hit box is also measured from the lower-left corner. Continuing with top
                    // -80 and h 40, a box with y 5 and height 20 starts at -65 and so covers 45 to
                    // 65 above the origin.
                    p.rect(left + part.hit.x, top + part.h - part.hit.y - part.hit.h, part.hit.w, part.hit.h);
                    p.stroke(Rgb{1, 0, 0, 0.8}, 1);
                }
                p.circle(part.px, -part.py, 2);
                p.fill(Rgb{0, 0, 1, 0.8});
            }
        }
        cairo_restore(cr_);
    }
    Surface take() {
        // Flushing finishes pending drawing before others read the pixels. The move leaves
        // surface_ empty, so this is the last call on a stage and can be made only once.
        cairo_surface_flush(surface_.get());
        return std::move(surface_);
    }

private:
    // The surfaces in the map are borrowed; the stage draws from them and does not destroy them.
    const FrameMap& frames_;
    int w_, h_;
    // Must stay declared before cr_, since the constructor creates the context from it.
    Surface surface_;
    cairo_t* cr_;
};

// The standard backdrop of the menu and fight screens.
void standardBackground(Stage& s) {
    s.sprite("bg1_2", s.w() / 2.0, s.h(), 0.5, 1);
    // Drawn after the backdrop, so it covers whatever part of that image reaches into the lowest
    // 267 pixels.
    s.box(0, 0, s.w(), 267, hex(0xd59940));
}

Surface fightScene(const FrameMap& frames) {
    Stage s(frames, 960, 640);
    const int W = 960, H = 640;
    standardBackground(s);
    // Each bar is a red box with a yellow one on top. The left pair shares its right end at 460
    // and the yellow is 280 of 350 long, so red shows from 110 to 180; the right bar is full and
    // hides its red.
    s.box(W / 2.0 - 20 - 350, H - 65, 350, 30, hex(0xff0000));
    s.box(W / 2.0 - 20 - 280, H - 65, 280, 30, hex(0xffff00));
    s.box(W / 2.0 + 20, H - 65, 350, 30, hex(0xff0000));
    s.box(W / 2.0 + 20, H - 65, 350, 30, hex(0xffff00));
    s.fighter(6, W / 2.0 + 180, 340, -1);
    s.fighter(0, W / 2.0 - 180, 340, 1);
    s.sprite("play_key_a", W, 0, 1, 0, 1, false, 160 / 255.0);
    s.sprite("play_key_b", W - 170, 0, 1, 0, 1, false, 160 / 255.0);
    s.sprite("play_cursor", 0, 0, 0, 0, 1.4, false, 160 / 255.0);
    s.sprite("bt_red", 50, H - 50, 0.5, 0.5);
    s.sprite("bt_icon_pause", 50, H - 50, 0.5, 0.5);
    return s.take();
}

Surface titleWorldScene(const FrameMap& frames) {
    Stage s(frames, 1136, 640);
    const int W = 1136, H = 640;
    standardBackground(s);
    const double ox = (W - 550) / 2.0, oy = 5;
    struct Obj {
        const char* frame;
        int x, y;
    };
    // Listed from the back row (y 3) to the front row (y 0), so nearer objects paint over those
    // behind them.
    const Obj objs[] = {{"object_tree1", 0, 3}, {"object_rock4", 2, 3},    {"object_tree2", 4, 3},
                        {"object_rock0", 1, 2}, {"object_fighter0", 3, 2}, {"object_tree0", 5, 2},
                        {"object_rock6", 0, 1}, {"object_tree4", 2, 1},    {"object_rock2", 4, 1},
                        {"object_tree3", 1, 0}, {"object_rock5", 3, 0}};
    // Odd rows are shifted by half a cell, which staggers the grid. With ox 293, the object at (0,
    // 1) stands at x 348 and y 75, anchored at the middle of its bottom edge.
    for (const Obj& o : objs) s.sprite(o.frame, ox + 110 * o.x + (o.y % 2 ? 55 : 0), oy + 70 * o.y, 0.5, 0);
    s.sprite("item_icon12", ox + 300, 200);
    s.sprite("item_icon03", ox + 360, 230);
    s.sprite("title_logo", W / 2.0, H / 2.0 + 50);
    s.sprite("title_logo_sub", W / 2.0, H / 2.0 + 50 - 95 - 40);
    s.sprite("bt_blue", 60, 60, 0.5, 0.5, 1.25);
    s.sprite("icon_ranking", 60, 73);
    s.sprite("bt_logo_ranking", 60, 38);
    s.sprite("bt_blue", W - 60, 60, 0.5, 0.5, 1.25);
    s.sprite("icon_hp", W - 60, 73);
    s.sprite("bt_logo_powerup", W - 60, 38);
    s.sprite("battle_bt_battle", 10, H / 2.0, 0, 0.5);
    s.sprite("battle_logo_battle", 73, H / 2.0);
    s.sprite("coin_robot_icon", W - 60, H / 2.0 + 130);
    s.sprite("mining_icon", W - 60, 170);
    s.sprite("bt_red", 50, H - 50, 0.5, 0.5);
    s.sprite("icon_config", 50, H - 50);
    return s.take();
}

Surface battleScene(const FrameMap& frames) {
    Stage s(frames, 1136, 640);
    const int W = 1136, H = 640;
    s.sprite("battle_bg_1", W / 2.0, H, 0.5, 1);
    s.box(0, 0, W, 170, hex(0xdaa322));
    for (int i = 0; i < 2; ++i) {
        // The sign mirrors the layout about the centre: the bars' inner ends lie at 518 and 618.
        // Boxes are placed by their left edge, so only the left bar has to subtract its length.
        const int sgn = i ? 1 : -1;
        const double cx = W / 2.0 + 50 * sgn;
        s.box(i ? cx : cx - 320, H - 70, 320, 30, hex(0xff0000));
        s.box(i ? cx : cx - 320, H - 70, 320, 30, hex(0xffff00));
        s.sprite(i ? "battle_2p" : "battle_1p", cx + 320 * sgn - sgn * 64, H - 34, i ? 0 : 1, 0);
        s.sprite("battle_win_mark", cx + 12 * sgn, H - 20);
    }
    for (int i = 0; i < 2; ++i) {
        const double x = W / 2.0 + (i ? 150 : -150);
        const std::string p = "fighter" + std::to_string(i) + "_";
        s.sprite(p + "leg", x - 10, 210, 0.5, 0);
        s.sprite(p + "leg", x + 10, 210, 0.5, 0);
        s.sprite(p + "weight", x, 240);
        s.sprite(p + "body", x, 290);
        // Turns about a point near the top of the arm. The lower end swings right for the left
        // fighter and left for the right one, so both arms reach towards the opponent.
        s.sprite(p + "arm", x + (i ? -30 : 30), 300, 0.5, 0.8, 1, false, 1, i ? 60 : -60);
        s.sprite(p + "head", x, 355);
    }
    const double by = 0;
    s.sprite("battle_button_b0", 10, by, 0, 0);
    s.sprite("battle_button_kick", 95, 90);
    s.sprite("battle_button_a0", 180, by, 0, 0);
    s.sprite("battle_button_punch", 265, 90);
    s.sprite("battle_button_b0", W - 180, by, 1, 0);
    // The flip happens about the centred anchor, so the mirrored picture keeps its place on the
    // button.
    s.sprite("battle_button_kick", W - 265, 90, 0.5, 0.5, 1, true);
    s.sprite("battle_button_a1", W - 10, by, 1, 0);
    s.sprite("battle_button_punch", W - 95, 81, 0.5, 0.5, 1, true);
    s.sprite("battle_round1", W / 2.0, H / 2.0);
    s.sprite("bt_red", 50, H - 50, 0.5, 0.5);
    s.sprite("battle_bt_giveup", 50, H - 50);
    return s.take();
}

Surface workshopScene(const FrameMap& frames) {
    Stage s(frames, 960, 640);
    const int W = 960, H = 640;
    {
        Painter p = s.painter();
        p.rect(0, 0, W, H);
        // This goes straight to the painter, so 0 is the top of the screen and the first colour
        // belongs there.
        p.fillVertical(0, hex(0xeaff22), H, hex(0xb4bd1a));
    }
    s.sprite("icon_shop", W / 2.0 - 70, H - 125);
    s.text("1000000", W / 2.0 + 20, H - 125, 28, hex(0x5d3a00));
    const int current = 1;
    for (int i = 0; i < 3; ++i) {
        const FighterSpec& f = fighterTable()[static_cast<size_t>(i)];
        int baseY[3] = {340, 322, 332};
        // The current fighter is centred and its neighbours stand 340 to either side, at 140, 480
        // and 820.
        s.fighter(f.index, W / 2.0 + 340 * (i - current), baseY[i], 1);
        if (i == 2) s.sprite("lock_fighter", W / 2.0 + 340, H / 2.0 + 20);
    }
    // Lower-left corner of a 240 by 280 selection frame centred on (480, 340), which gives (360,
    // 200).
    const double fx = W / 2.0 - 120, fy = H / 2.0 + 20 - 140;
    s.sprite("select_fighter", fx, fy, 0, 0);
    // The same corner picture serves all four corners. Anchored at its own lower-left corner and
    // turned in clockwise steps of 90 degrees, it points inwards from the top left, the top right
    // and then the bottom right.
    s.sprite("select_fighter", fx, fy + 280, 0, 0, 1, false, 1, 90);
    s.sprite("select_fighter", fx + 240, fy + 280, 0, 0, 1, false, 1, 180);
    s.sprite("select_fighter", fx + 240, fy, 0, 0, 1, false, 1, 270);
    s.plate("waku0", W / 2.0, 95, 720, 170);
    s.sprite("icon_hp", W / 2.0 - 320, 135);
    s.box(W / 2.0 - 290, 100, 430, 30, hex(0x7fffff));
    s.box(W / 2.0 - 290, 100, 172, 30, hex(0x0000ff));
    s.sprite("icon_attack", W / 2.0 - 320, 55);
    s.box(W / 2.0 - 290, 20, 430, 30, hex(0x7fffff));
    s.box(W / 2.0 - 290, 20, 107, 30, hex(0x0000ff));
    s.plate("bt_blue", W / 2.0 + 250, 135, 200, 70);
    s.plate("bt_blue", W / 2.0 + 250, 55, 200, 70);
    s.plate("bt_blue", 60, H - 60, 80, 80);
    s.sprite("icon_back", 60, H - 60);
    return s.take();
}

Surface miningScene(const FrameMap& frames) {
    Stage s(frames, 960, 640);
    const int W = 960, H = 640;
    // Steps of 128 give eight columns and five rows; the last column starts at 896, with only 64
    // pixels left before the right edge.
    for (int x = 0; x < W; x += 128)
        for (int y = 0; y < H; y += 128) s.sprite("(mining_bg0.png)", x, y, 0, 0);
    // These four translucent strips frame a window from (80, 40) to (880, 480). They meet without
    // overlapping, because an overlap would show as a darker patch.
    s.box(0, 0, W, 40, Rgb{0, 0, 0, 0.2});
    s.box(0, 480, W, 160, Rgb{0, 0, 0, 0.2});
    s.box(0, 40, 80, 440, Rgb{0, 0, 0, 0.2});
    s.box(880, 40, 80, 440, Rgb{0, 0, 0, 0.2});
    const double rx = W / 2.0 + 270, ry = H / 2.0;
    s.sprite("roulette_disc2", rx, ry, 0.5, 0.5, 0.9);
    const unsigned cols[6] = {0xff7dd9, 0x40ffff, 0xffffff, 0xffb400, 0xb2b2b2, 0xff752a};
    const int digs[6] = {300, 240, 200, 160, 120, 100};
    for (int i = 0; i < 6; ++i) {
        // The first slot is at the top and the others follow counterclockwise, as y grows upwards
        // here. Slot 1 is at 150 degrees, about (641, 383).
        const double a = (90 + 60 * i) * M_PI / 180;
        // The radius of 140 is in the disc's unscaled pixels, so it takes the same factor 0.9 as
        // the disc; change both together.
        const double px = rx + 0.9 * 140 * std::cos(a), py = ry + 0.9 * 140 * std::sin(a);
        s.sprite("pickel_waku", px, py, 0.5, 0.5, 0.72);
        s.tinted("pickel_cutter", px, py, 0.5, 0.5, 0.72, hex(cols[i]));
        s.text(std::to_string(digs[i]), px, py - 45, 24, hex(0xffffff));
    }
    // Comes after the slots so that the cap lies on top of anything reaching the centre.
    s.sprite("roulette_cap", rx, ry, 0.5, 0.5, 0.9);
    s.plate("waku0", W / 2.0 - 210, H / 2.0, 400, 300);
    s.text("Spin the roulette?", W / 2.0 - 210, H / 2.0 + 40, 24, hex(0x000000));
    s.plate("bt_red", W / 2.0 - 210 + 70, H / 2.0 - 100, 180, 70);
    s.sprite("logo_yes", W / 2.0 - 210 + 70, H / 2.0 - 100, 0.5, 0.5, 0.8);
    s.plate("bt_blue", W / 2.0 - 210 - 110, H / 2.0 - 100, 110, 70);
    s.sprite("logo_no", W / 2.0 - 210 - 110, H / 2.0 - 100, 0.5, 0.5, 0.8);
    s.sprite("drill_shadow", 200, 120);
    s.sprite("drill_body", 200, 130, 0.5, 0);
    s.tinted("drill_rader", 200, 120, 0.5, 0.5, 0.6, hex(0xffff00));
    return s.take();
}

Surface waitingScene(const FrameMap& frames) {
    Stage s(frames, 960, 640);
    const int W = 960, H = 640;
    s.box(0, 0, W, H, hex(0xffffff));
    s.text("Looking for an opponent...", W / 2.0, H / 4.0 * 3, 32, hex(0x000000));
    // The top of this line is at 80, the height that the hero's bottom edge and the offsets below
    // build on.
    s.box(0, 75, W, 5, hex(0x000000));
    s.sprite("game0_hero1", 200, 80, 0.5, 0);
    for (int i = 0; i < 3; ++i) s.sprite("game0_coin0", 300 + 60 * i, 80 + 35);
    s.sprite("game0_panel_07", 560, 80 + 195);
    for (int i = 0; i < 3; ++i) s.sprite("game0_coin0", 740 + 60 * i, 80 + 115);
    s.sprite("game0_coin0", W / 2.0 - 20, 35);
    s.sprite("(game0_num_coin.png)", W / 2.0 + 10, 35, 0, 0.5, 0.4);
    s.sprite("game0_bt_menu", W, 0, 1, 0);
    return s.take();
}

Surface classicTitleScene(const FrameMap& frames) {
    Stage s(frames, 960, 640);
    const int W = 960, H = 640;
    standardBackground(s);
    s.sprite("title_logo", W / 2.0, H / 2.0 + 50);
    s.sprite("title_logo_sub_ja", W / 2.0, H / 2.0 + 50 - 95 - 40);
    // Plates are placed by their centre, so half the width of 312 plus 10 leaves a margin of 10 at
    // the right edge.
    s.plate("bt_blue", W - 10 - 156, 70, 312, 120);
    s.sprite("logo_start_ja", W - 10 - 156, 70);
    s.sprite("icon_play", W - 10 - 60, 70);
    const char* icons[4] = {"icon_attack", "icon_ranking", "icon_achievement", "icon_app"};
    const char* logos[4] = {"bt_logo_powerup_ja", "bt_logo_ranking_ja", "bt_logo_achievement_ja", "bt_logo_myapp_ja"};
    for (int i = 0; i < 4; ++i) {
        // Buttons run from right to left. The first is centred at 578 and ends at 628, 10 short of
        // the start plate; steps of 110 keep the same gap between buttons 100 wide.
        const double x = W - 10 - 312 - 10 - 50 - 110 * i;
        s.plate("bt_blue", x, 60, 100, 100);
        s.sprite(icons[i], x, 73);
        s.sprite(logos[i], x, 38);
    }
    s.plate("bt_red", 50, H - 50, 80, 80);
    s.sprite("icon_share", 50, H - 50);
    s.plate("bt_red", 140, H - 50, 80, 80);
    s.sprite("icon_sound_on", 140, H - 50);
    s.sprite("battle_bt_battle", 10, H / 2.0, 0, 0.5);
    s.sprite("battle_logo_battle_ja", 73, H / 2.0);
    s.sprite("actor_mini", W - 40, H / 2.0, 0.5, 0.5);
    return s.take();
}

Surface battleTitleScene(const FrameMap& frames) {
    Stage s(frames, 1136, 640);
    const int W = 1136, H = 640;
    s.sprite("battle_bg_1", W / 2.0, H, 0.5, 1);
    s.box(0, H - 464, 146, 464, hex(0x7f7f7f));
    s.box(W - 146, H - 464, 146, 464, hex(0x7f7f7f));
    s.box(0, 0, W, 170, hex(0xdaa322));
    s.sprite("battle_logo", W / 2.0, H / 2.0 + 60);
    s.sprite("battle_logo_sub", W / 2.0, H / 2.0 + 60 - 90 - 40);
    const char* pics[3] = {"battle_bt_single", "battle_bt_multi", "battle_bt_vs"};
    const char* caps[3] = {"battle_logo_single", "battle_logo_multi", "battle_logo_vs"};
    for (int i = 0; i < 3; ++i) {
        const double x = W / 2.0 + 210 * (i - 1);
        s.plate("bt_blue", x, 70, 200, 120);
        s.sprite(pics[i], x, 70);
        // Sits 26 above the lower edge of the plate, which is centred at 70 and 120 high.
        s.sprite(caps[i], x, 70 - 60 + 26);
    }
    s.sprite("battle_bt_right", W - 10, H / 2.0 + 120, 1, 0.5, 0.8, false, 100 / 255.0);
    // The offset of 150 is in the button's unscaled pixels, so it is multiplied by the button's
    // scale; the larger button below does the same with 1.2.
    s.text("Classic Mode", W - 10 - 0.8 * 150, H / 2.0 + 120, 22, hex(0x000000));
    s.sprite("battle_bt_right", W - 10, H / 2.0, 1, 0.5, 1.2);
    s.text("World Mode", W - 10 - 1.2 * 150, H / 2.0, 28, hex(0x000000));
    s.plate("bt_red", 130, H - 55, 240, 90);
    s.text("Name: Player", 130, H - 55, 24, hex(0x000000));
    return s.take();
}

// The first-generation fighter: a body sprite with leg, arm and head as children placed in
// the body's own pixels.
Surface firstFighter(const FrameMap& frames) {
    Stage s(frames, 300, 300);
    auto it = frames.find("actor_body");
    // The other parts are placed from the body's size, so without the body the result is an empty
    // picture.
    if (it == frames.end()) return s.take();
    const double bw = cairo_image_surface_get_width(it->second), bh = cairo_image_surface_get_height(it->second);
    // Puts the point 27% across and 69% up the body at (150, 114). A body of 100 by 100 would get
    // its corner at (123, 45).
    const double x0 = 150 - 0.27 * bw, y0 = 300 * 0.38 - 0.69 * bh; // the body's lower-left corner
    s.sprite("actor_body", x0, y0, 0, 0);
    // Each child is given by its joint in body pixels from that corner and by the matching anchor
    // in its own frame. Later children cover earlier ones.
    s.sprite("actor_leg", x0 + 13, y0 + 79, 0.82, 0.86);
    s.sprite("actor_arm", x0 + 10, y0 + 128, 0.81, 0.88);
    s.sprite("actor_head", x0 + 23, y0 + 166);
    return s.take();
}

} // namespace

std::vector<ReviewPicture> reviewPictures(const FrameMap& frames) {
    std::vector<ReviewPicture> out;
    out.push_back({"(fight screen)", fightScene(frames), true});
    out.push_back({"(title world)", titleWorldScene(frames), true});
    out.push_back({"(battle arena)", battleScene(frames), true});
    out.push_back({"(workshop)", workshopScene(frames), true});
    out.push_back({"(mining)", miningScene(frames), true});
    out.push_back({"(first-generation title, Japanese)", classicTitleScene(frames), true});
    out.push_back({"(waiting game)", waitingScene(frames), true});
    out.push_back({"(battle title)", battleTitleScene(frames), true});
    // Each roster fighter with its hit boxes in red, its pivots in blue and the ground line
    // (about 105 below the fighter's origin) in grey.
    for (const FighterSpec& f : fighterTable()) {
        Stage s(frames, 300, 300);
        // fighter() takes a table position, so this relies on each entry's index being equal to
        // its place in the table.
        s.fighter(f.index, 150, 300 * 0.38, 1, true);
        // The origin is at 114, so the line lies at 9; drawn last, it stays visible across the
        // feet.
        s.box(0, 300 * 0.38 - 105, 300, 1, Rgb{0.3, 0.3, 0.3, 0.8});
        char name[32];
        std::snprintf(name, sizeof name, "(fighter %02d)", f.index);
        // The name is copied into a string, so the local buffer can be reused, and the surface
        // passes from the stage to the picture.
        out.push_back({name, s.take(), false});
    }
    out.push_back({"(first fighter)", firstFighter(frames), false});
    return out;
}

} // namespace assetgen
