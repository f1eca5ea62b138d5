// Review pictures. Scenes use the game's coordinates (origin at the bottom left, anchors as
// fractions of a frame) so that sizes and placements can be judged together.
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
    Stage(const FrameMap& frames, int w, int h)
        : frames_(frames), w_(w), h_(h), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
          cr_(cairo_create(surface_.get())) {}
    ~Stage() { cairo_destroy(cr_); }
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
        cairo_translate(cr_, x, h_ - y);
        cairo_rotate(cr_, rotation * M_PI / 180);
        cairo_scale(cr_, flipX ? -scale : scale, scale);
        cairo_translate(cr_, -ax * fw, -(1 - ay) * fh);
        cairo_set_source_surface(cr_, it->second, 0, 0);
        cairo_paint_with_alpha(cr_, alpha);
        cairo_restore(cr_);
    }
    void box(double x, double y, double w, double h, const Rgb& c) {  // lower-left corner
        Painter p(cr_);
        p.rect(x, h_ - y - h, w, h);
        p.fill(c);
    }
    // A roster fighter standing at (x, y); facing -1 is the mirrored rival.
    void fighter(int index, double x, double y, int facing, bool boxes = false) {
        const FighterSpec& f = fighterTable()[static_cast<size_t>(index)];
        cairo_save(cr_);
        cairo_translate(cr_, x, h_ - y);
        if (facing < 0) cairo_scale(cr_, -1, 1);
        for (const PartSpec& part : f.parts) {
            auto it = frames_.find(part.frame);
            if (it == frames_.end()) continue;
            cairo_set_source_surface(cr_, it->second, part.px - part.ax, -part.py - (part.h - part.ay));
            cairo_paint(cr_);
        }
        if (boxes) {
            Painter p(cr_);
            for (const PartSpec& part : f.parts) {
                const double left = part.px - part.ax, top = -part.py - (part.h - part.ay);
                if (!part.hit.empty()) {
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
        cairo_surface_flush(surface_.get());
        return std::move(surface_);
    }

private:
    const FrameMap& frames_;
    int w_, h_;
    Surface surface_;
    cairo_t* cr_;
};

// The standard backdrop of the menu and fight screens.
void standardBackground(Stage& s) {
    s.sprite("bg1_2", s.w() / 2.0, s.h(), 0.5, 1);
    s.box(0, 0, s.w(), 267, hex(0xd59940));
}

Surface fightScene(const FrameMap& frames) {
    Stage s(frames, 960, 640);
    const int W = 960, H = 640;
    standardBackground(s);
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
    struct Obj { const char* frame; int x, y; };
    const Obj objs[] = {{"object_tree1", 0, 3}, {"object_rock4", 2, 3}, {"object_tree2", 4, 3}, {"object_rock0", 1, 2},
                        {"object_fighter0", 3, 2}, {"object_tree0", 5, 2}, {"object_rock6", 0, 1}, {"object_tree4", 2, 1},
                        {"object_rock2", 4, 1}, {"object_tree3", 1, 0}, {"object_rock5", 3, 0}};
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
        const int sgn = i ? 1 : -1;
        const double cx = W / 2.0 + 50 * sgn;
        s.box(i ? cx : cx - 320, H - 70, 320, 30, hex(0xff0000));
        s.box(i ? cx : cx - 320, H - 70, 320, 30, hex(0xffff00));
        s.sprite(i ? "battle_2p" : "battle_1p", cx + 320 * sgn - sgn * 64, H - 34, i ? 0 : 1, 0);
        s.sprite("battle_win_mark", cx + 12 * sgn, H - 20);
    }
    const char* part = "fighter0_";
    for (int i = 0; i < 2; ++i) {
        const double x = W / 2.0 + (i ? 150 : -150);
        std::string p = part;
        p[7] = static_cast<char>('0' + i);
        s.sprite(p + "leg", x - 10, 210, 0.5, 0);
        s.sprite(p + "leg", x + 10, 210, 0.5, 0);
        s.sprite(p + "weight", x, 240);
        s.sprite(p + "body", x, 290);
        s.sprite(p + "arm", x + (i ? -30 : 30), 300, 0.5, 0.8, 1, false, 1, i ? 60 : -60);
        s.sprite(p + "head", x, 355);
    }
    const double by = 0;
    s.sprite("battle_button_b0", 10, by, 0, 0);
    s.sprite("battle_button_kick", 95, 90);
    s.sprite("battle_button_a0", 180, by, 0, 0);
    s.sprite("battle_button_punch", 265, 90);
    s.sprite("battle_button_b0", W - 180, by, 1, 0);
    s.sprite("battle_button_kick", W - 265, 90, 0.5, 0.5, 1, true);
    s.sprite("battle_button_a1", W - 10, by, 1, 0);
    s.sprite("battle_button_punch", W - 95, 81, 0.5, 0.5, 1, true);
    s.sprite("battle_round1", W / 2.0, H / 2.0);
    s.sprite("bt_red", 50, H - 50, 0.5, 0.5);
    s.sprite("battle_bt_giveup", 50, H - 50);
    return s.take();
}

// The first-generation fighter: a body sprite with leg, arm and head as children placed in
// the body's own pixels.
Surface firstFighter(const FrameMap& frames) {
    Stage s(frames, 300, 300);
    auto it = frames.find("actor_body");
    if (it == frames.end()) return s.take();
    const double bw = cairo_image_surface_get_width(it->second), bh = cairo_image_surface_get_height(it->second);
    const double x0 = 150 - 0.27 * bw, y0 = 300 * 0.38 - 0.69 * bh;  // the body's lower-left corner
    s.sprite("actor_body", x0, y0, 0, 0);
    s.sprite("actor_leg", x0 + 13, y0 + 79, 0.82, 0.86);
    s.sprite("actor_arm", x0 + 10, y0 + 128, 0.81, 0.88);
    s.sprite("actor_head", x0 + 23, y0 + 166);
    return s.take();
}

}  // namespace

std::vector<ReviewPicture> reviewPictures(const FrameMap& frames) {
    std::vector<ReviewPicture> out;
    out.push_back({"(fight screen)", fightScene(frames), true});
    out.push_back({"(title world)", titleWorldScene(frames), true});
    out.push_back({"(battle arena)", battleScene(frames), true});
    // Each roster fighter with its hit boxes in red, its pivots in blue and the ground line
    // (about 105 below the fighter's origin) in grey.
    for (const FighterSpec& f : fighterTable()) {
        Stage s(frames, 300, 300);
        s.fighter(f.index, 150, 300 * 0.38, 1, true);
        s.box(0, 300 * 0.38 - 105, 300, 1, Rgb{0.3, 0.3, 0.3, 0.8});
        char name[32];
        std::snprintf(name, sizeof name, "(fighter %02d)", f.index);
        out.push_back({name, s.take(), false});
    }
    out.push_back({"(first fighter)", firstFighter(frames), false});
    return out;
}

}  // namespace assetgen
