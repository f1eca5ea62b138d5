// The first-generation title: logo, version, best score, the fight, power-up, rankings, awards, other apps, sharing, sound and the battle mode.
#pragma once

#include <string>

#include "base/Types.h"
#include "ui/BaseLayer.h"

namespace eng {
class MenuItemToggle;
class Node;
class Scene;
} // namespace eng
class PopupMiniLayer;
class TapSprite;

// The back button is hidden; the hardware back key ends the app. Every button but the sound
// switch plays the deciding sound first; the button guard filters them all.
class TitleLayer : public BaseLayer {
public:
    static const char* const kVersionText;
    // The platform leaderboard of the best first-generation score.
    static const char* const kLeaderboardId;
    // The game service named in the sign-in notice.
    static const char* const kGameServiceName;
    // Shown when the battle title is not part of this build.
    static const char* const kBattleComingKey;
    // The address the share texts point to.
    static const char* const kDownloadPage;

    static eng::Scene* scene();
    static TitleLayer* create();
    using BaseLayer::init;
    bool init() override;
    void onEnter() override;
    void back() override;

    void buttonStart(eng::Ref* sender);
    void buttonPowerup(eng::Ref* sender);
    void buttonRanking(eng::Ref* sender);
    void buttonAchievement(eng::Ref* sender);
    void buttonMyapp(eng::Ref* sender);
    void buttonTwitter(eng::Ref* sender);
    void buttonSound(eng::Ref* sender);
    void buttonBattleMode(eng::Node* sender);
    void hidePopup();
    void showRanking();
    void showAchievement();

    eng::MenuItemToggle* getSoundToggle() const { return soundToggle_; }
    PopupMiniLayer* getMessagePopup() const { return messagePopup_; }
    TapSprite* getBattleButton() const { return battleButton_; }
    const std::string& getSignInNotice() const { return signInNotice_; }
    const eng::Vec2& getSharePoint() const { return sharePoint_; }

private:
    void renewSound();

    eng::MenuItemToggle* soundToggle_ = nullptr; // in a child menu
    PopupMiniLayer* messagePopup_ = nullptr;     // child, recycled
    TapSprite* battleButton_ = nullptr;          // child
    std::string signInNotice_;
    eng::Vec2 sharePoint_;
};
