// The table of asset names, screen by screen. A name may appear under several screens.
#include "AssetTable.h"

#include "FighterTable.h"

#include <cstdio>

namespace assetgen {

// Builds one flat list of asset names, each tagged with a kind and the screens that use it, and
// turns kinds into printable words. build() walks the screens in order, setting an area first and
// then adding that area's names through TableBuilder, which stamps the current area on each entry.
// Fighter parts come from fighterTable(), and the long item and panel series come from loops.
// assetNames() runs build() on its first call and hands out the same read-only table afterwards.
// Entries are appended as they come, so a caller that needs each name once has to drop repeats
// itself.
const char* kindName(AssetKind k) {
    switch (k) {
    case AssetKind::Frame: return "frame";
    case AssetKind::Sheet: return "sheet";
    case AssetKind::Texture: return "texture";
    case AssetKind::Animation: return "animation";
    case AssetKind::AnimFile: return "animation-file";
    case AssetKind::Image: return "image";
    case AssetKind::Particle: return "particle";
    case AssetKind::Effect: return "effect";
    case AssetKind::Music: return "music";
    case AssetKind::Text: return "text";
    case AssetKind::FrameText: return "frame-text";
    case AssetKind::ImageText: return "image-text";
    case AssetKind::Level: return "level";
    }
    // The switch has no default, so a compiler that warns about missing cases will point here when
    // AssetKind grows; this line serves a value outside the enumerators.
    return "?";
}

namespace {

// Pads to at least two digits, as the numbered names need: 7 gives "07" and 23 gives "23". Larger
// numbers are not cut to two digits, so 123 gives "123".
std::string two(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// Appends to a vector owned by the caller and keeps only a reference to it, so the vector must
// outlive the builder.
class TableBuilder {
public:
    explicit TableBuilder(std::vector<AssetName>& out) : out_(out) {}
    // The area stays in force until the next call. Names added before the first call would carry
    // an empty area.
    void area(const char* a) { area_ = a; }
    // A braced list of literals lands here even when it holds one or two names: reaching const
    // char* is a standard conversion, while building a std::string is a user-defined one and ranks
    // lower. Without this overload, two literals in braces would be taken for a pair of iterators.
    void add(AssetKind k, std::initializer_list<const char*> names) {
        for (const char* n : names) out_.push_back(AssetName{k, n, area_});
    }
    void add(AssetKind k, const std::string& name) { out_.push_back(AssetName{k, name, area_}); }
    void frames(std::initializer_list<const char*> n) { add(AssetKind::Frame, n); }
    void texts(std::initializer_list<const char*> n) { add(AssetKind::Text, n); }
    void frameTexts(std::initializer_list<const char*> n) { add(AssetKind::FrameText, n); }

private:
    std::vector<AssetName>& out_;
    std::string area_;
};

// The order of the calls is the order of the table. Each block must open with area(), otherwise
// its names would be filed under the screens of the block before.
std::vector<AssetName> build() {
    std::vector<AssetName> t;
    TableBuilder b(t);
    using K = AssetKind;

    b.area("start-up");
    b.add(K::Sheet, {"pindol_UntitledSheet.plist", "tex_ver2_UntitledSheet.plist"});
    b.add(K::AnimFile, {"pindol_anime.plist"});
    // intro_logo is a text key, not a file: its localized text plus ".png" names the image, so
    // each language can point to its own picture.
    b.add(K::ImageText, {"intro_logo"});

    b.area("model");
    // These names match the "se" entries of soundCatalogue() in Audio.cpp letter for letter,
    // spaces included, so a rename has to be made in both places.
    b.add(K::Effect,
          {"OMT001_03S008.mp3", "OMT004_03S002.mp3", "OMT004_15S004.mp3", "OMT004_06S001.mp3", "OMT004_03S004.mp3",
           "OMT001_13S011.mp3", "OMT004_20S005.mp3", "Bass High Lite.mp3", "Let Down Synth.mp3", "OMT004_13S018.mp3",
           "OMT004_14S044.mp3", "Snap Attack.mp3", "OMT004_03S001.mp3", "OMT001_18S010.mp3"});
    b.texts({"push_mine_finish", "push_mine_12hour", "push_coin_day1", "push_coin_day2", "push_coin_day3",
             "push_normal_week1", "push_normal_month1", "battle_fighter_info", "mine_rank"});
    // Adds a text key and an icon for each of 24 items, from item2_name_00 and item_icon00 to
    // item2_name_23 and item_icon23.
    for (int i = 0; i < 24; ++i) {
        b.add(K::Text, "item2_name_" + two(i));
        b.add(K::Frame, "item_icon" + two(i));
    }
    b.frames({"object_fighter0", "object_rock0", "object_rock1", "object_rock2", "object_rock3", "object_rock4",
              "object_rock5", "object_rock6", "object_tree0", "object_tree1", "object_tree2", "object_tree3",
              "object_tree4", "object_tree5", "tutorial_arrow"});

    b.area("screen toolkit");
    b.frames({"bg1_2", "icon_back", "bt_blue", "bt_red", "waku0", "bt_close", "icon_shop", "num_coin_get", "num_max",
              "dummy_white", "logo_ok", "logo_yes", "logo_no"});
    b.add(K::Image, {"num_coin.png"});
    b.add(K::Particle, {"particleStarYellow.plist"});

    b.area("normal mode");
    // Part frames come from the fighter table, so a new fighter or part there shows up here with
    // no edit. A frame shared by several parts is added once per part.
    for (const FighterSpec& f : fighterTable())
        for (const PartSpec& p : f.parts) b.add(K::Frame, p.frame);
    b.frames({"play_key_a", "play_key_b", "play_cursor", "bt_icon_pause", "bt_pause_giveup", "bt_pause_resume",
              "play_countdown3", "icon_back", "bt_share2", "howto2_finger", "tutorial_arrow"});
    b.add(K::Particle, {"particle_hit.plist", "particle_big_hit.plist"});
    b.add(K::Image, {"particle_hit.png", "result_num_score.png"});
    b.add(K::Music, {"ZARA_141215_BGM.mp3"});
    b.texts({"play_score_unit", "result2_tw_text", "review_win", "review_request_2", "howto2_explain"});
    b.frameTexts({"bt_logo_title", "logo_result", "score_unit", "howto_logo", "howto2_punch", "howto2_kick"});

    b.area("title world");
    // The picture of the sheet whose .plist is listed under start-up; it has its own entry because
    // it is also named directly.
    b.add(K::Texture, {"tex_ver2_UntitledSheet.png"});
    b.frames({"title_logo", "dummy", "mining_tresure", "tw_balloon", "mining_icon", "icon_config", "icon_ranking",
              "icon_hp", "battle_bt_battle", "coin_robot_icon", "icon_help", "icon_sound_on", "icon_sound_off",
              "icon_notify_on", "icon_notify_off", "tutorial_arrow"});
    b.frameTexts({"title_logo_sub", "bt_logo_ranking", "bt_logo_powerup", "battle_logo_battle"});
    b.texts(
        {"title_score", "review_label", "leaderboard_logging", "sending_scores", "review_tresure", "review_request_2"});

    b.area("workshop");
    b.frames({"select_fighter", "lock_fighter", "icon_hp", "icon_attack", "icon_app", "icon_item2", "icon_make",
              "make_arrow", "item_icon01"});
    b.frameTexts({"bt_logo_myapp", "bt_logo_item", "bt_make"});

    b.area("mining");
    b.add(K::Image, {"mining_bg0.png", "particle_hit.png"});
    b.add(K::Particle, {"particle_hit.plist"});
    b.frames({"roulette_disc2", "roulette_cap", "pickel_waku", "pickel_cutter", "logo_ok", "drill_rader",
              "drill_shadow", "drill_body"});
    b.texts({"mine_intro", "mine_get_pickel", "mine_pickel_name_0", "mine_pickel_name_1", "mine_pickel_name_2",
             "mine_pickel_name_3", "mine_pickel_name_4", "mine_pickel_name_5", "mine_drill_intro",
             "mine_drill_decide"});

    b.area("coin robot");
    b.frames({"bg1_2", "coin_get_effect", "icon_shop", "coin_robot_cart", "coin_robot_tire", "bt_next",
              "coin_robot_logo_get", "logo_levelup"});

    b.area("item list and reveal");
    b.frames({"dummy", "item_select", "logo_ok", "icon_share"});
    b.frameTexts({"fighter_completed"});
    b.texts({"new_fighter_tw_text"});

    b.area("battle");
    b.frames({"battle_bg_1",         "battle_1p",          "battle_2p",        "battle_win_mark",  "battle_bt_giveup",
              "battle_button_a0",    "battle_button_a1",   "battle_button_b0", "battle_button_b1", "battle_button_kick",
              "battle_button_punch", "battle_bt_rematch",  "bt_share2",        "battle_round1",    "battle_round2",
              "battle_round3",       "battle_fight",       "battle_logo_win",  "battle_logo_lose", "battle_logo_draw",
              "battle_logo_1p_win",  "battle_logo_2p_win", "battle_guide_you", "battle_guide_1p",  "battle_guide_2p",
              "battle_logo",         "battle_bt_single",   "battle_bt_multi",  "battle_bt_vs",     "icon_ranking",
              "battle_bt_right",     "battle_hit_spark"});
    b.frameTexts({"battle_logo_sub", "battle_logo_single", "battle_logo_multi", "battle_logo_vs", "bt_logo_ranking"});
    b.texts({"battle_tw_text", "battle_play_name", "battle_bt_back_ver0", "battle_bt_back_ver1", "battle_win_unit",
             "battle_change_name", "battle_name_explain", "sending_scores", "leaderboard_logging", "battle_vs_connect",
             "battle_vs_wait", "review_pvp", "review_request_2", "battle_tw_text_lose", "battle_tw_text_draw",
             "battle_tw_text_2p", "battle_win_unit_one"});
    b.add(K::Image, {"battle_num_sec.png"});
    b.add(K::Music, {"OMT002_14B006.mp3", "OMT004_29B008.mp3"});
    b.add(K::Level, {"pindol_battle.plhs"});

    b.area("waiting game");
    b.add(K::Texture, {"pindol_UntitledSheet.png"});
    b.frames({"game0_bt_menu", "game0_hero0", "game0_coin0", "game0_panel_secret", "game0_panel_per", "game0_bt_back"});
    // Thirty panels, game0_panel_00 to game0_panel_29; the two panels with word endings are listed
    // by hand above.
    for (int i = 0; i < 30; ++i) b.add(K::Frame, "game0_panel_" + two(i));
    b.add(K::Animation, {"game0_hero_anime"});
    b.add(K::Image, {"game0_num_coin.png", "game0_num_panel.png"});

    b.area("first generation");
    b.frames({"actor_body",    "actor_leg",      "actor_arm",        "actor_head",       "actor_mini",  "play_key_a",
              "play_key_b",    "play_cursor",    "play_countdown3",  "howto_logo_chara", "howto_image", "title_logo",
              "icon_play",     "icon_attack",    "icon_ranking",     "icon_achievement", "icon_app",    "icon_share",
              "icon_sound_on", "icon_sound_off", "battle_bt_battle", "icon_defense",     "logo_attack", "logo_defense",
              "logo_levelup",  "icon_help",      "icon_back",        "icon_retry"});
    b.frameTexts({"logo_start", "bt_logo_powerup", "bt_logo_ranking", "bt_logo_achievement", "bt_logo_myapp",
                  "title_logo_sub", "battle_logo_battle", "howto_logo", "logo_result", "score_unit", "bt_logo_title",
                  "bt_logo_retry"});
    b.texts({"title_tw_text", "sending_achievements", "sending_scores", "leaderboard_logging", "powerup_help",
             "result_advice0", "result_advice1", "result_advice2", "result_advice3", "result_advice4", "result_advice5",
             "result_goto_powerup", "result_review", "result_review_title", "result_tw_text", "play_score_unit"});
    b.add(K::Image, {"result_num_score.png"});
    b.add(K::Music, {"ZARA_141215_BGM.mp3"});
    b.add(K::Level, {"pindol_result.plhs", "pindol.pshs"});
    return t;
}

} // namespace

const std::vector<AssetName>& assetNames() {
    // Built on the first call, once even if several threads arrive together, and not changed
    // afterwards. References to the table and its entries stay valid until the program's static
    // objects are destroyed.
    static const std::vector<AssetName> table = build();
    return table;
}

} // namespace assetgen
