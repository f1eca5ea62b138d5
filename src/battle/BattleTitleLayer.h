// The battle title: the three ways to fight, the player's battle name, the win count, the ranking and the links to both generations.
#pragma once

#include <string>

#include "battle/BattleBaseLayer.h"

namespace eng {
class LabelTTF;
class Node;
class Scene;
} // namespace eng
class PopupMiniLayer;

// The online battle ("battle-vs") and the version-1 title ("classic-title") are screens of
// their own, opened through ScreenRegistry; while a build carries none under that name the
// button shows a notice instead. A battle that cannot be built (its level is unusable) also
// leaves the title on screen with a notice.
class BattleTitleLayer : public BattleBaseLayer {
public:
    static const char* const kLeaderboardId;
    static constexpr const char* kOnlineScreen = "battle-vs";
    static constexpr const char* kClassicScreen = "classic-title";

    static BattleTitleLayer* create();
    static eng::Scene* scene();
    bool init() override;

    void buttonPlay1P(eng::Ref* sender);
    void buttonPlay2P(eng::Ref* sender);
    void buttonPlayVS(eng::Ref* sender);
    void buttonRanking(eng::Ref* sender);
    void buttonNormalMode(eng::Node* sender);
    void buttonName(eng::Ref* sender);
    void name_change(eng::Node* node, void* text);
    void renew_name();
    void hidePopup();
    void showRanking();
    // The back key: the battle title is a top-level screen, so the app ends.
    void back() override;

    eng::LabelTTF* getNameLabel() const { return nameLabel_; }
    eng::LabelTTF* getWinLabel() const { return winLabel_; }
    PopupMiniLayer* getScorePopup() const { return scorePopup_; }
    const std::string& getSignInMessage() const { return signInMessage_; }

    // `format` with its first %s or %d replaced by `value`, "%%" read as "%"; nothing else of
    // the text is taken as a format (the texts come from files).
    static std::string fill(const std::string& format, const std::string& value);

private:
    void openBattle(eng::Scene* battle);

    eng::LabelTTF* nameLabel_ = nullptr;
    eng::LabelTTF* winLabel_ = nullptr;
    PopupMiniLayer* scorePopup_ = nullptr;
    std::string signInMessage_;
};
