// The battle title: the three ways to fight, the player's battle name, the win count, the ranking and the links to both generations.
#include "battle/BattleTitleLayer.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "battle/BattleModeMulti.h"
#include "battle/BattleModeSingle.h"
#include "battle/NetworkLogic.h"
#include "common/AppPlatform.h"
#include "common/LocalizedText.h"
#include "common/ProductSettings.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "scene/LabelTTF.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionFadeTR.h"
#include "scene/TransitionSlideIn.h"
#include "scene/TransitionSplitRows.h"
#include "ui/GameModelButtons.h"
#include "ui/GameUtilityWidgets.h"
#include "ui/InputLayer.h"
#include "ui/PopupMiniLayer.h"
#include "ui/QSControlButton.h"
#include "ui/TapSprite.h"

// Builds the screen on which a player picks a battle and carries out what its buttons ask for.
// init() lays everything out once and gives each button a member function. The handlers play a
// sound, check whether their target can be opened, and then either show a notice over the title or
// hand a new scene to the Director. The three battle buttons meet in openBattle(), which takes a
// null scene as a failed build. The name and the win count live in GameModel; the name label is
// read back from there through renew_name().
const char* const BattleTitleLayer::kLeaderboardId = ProductSettings::kLeaderboardIdBattle;

namespace {
// Ties the name "battle" to this screen while the program's statics are set up. The lambda only
// wraps scene(), so nothing is built until it is called.
static ScreenRegistration registration("battle", [] { return BattleTitleLayer::scene(); });
constexpr float kTransitionSeconds = 0.8f;
constexpr const char* kGameServiceName = "Google Play Game Service";
} // namespace

std::string BattleTitleLayer::fill(const std::string& format, const std::string& value) {
    // Both letters stand for the one value, so a text may use either: "%d wins" with "3" gives "3
    // wins".
    return LocalizedText::fill(format, {{"sd", value}});
}

BattleTitleLayer* BattleTitleLayer::create() { return eng::createWithInit<BattleTitleLayer>(); }

eng::Scene* BattleTitleLayer::scene() { return eng::Scene::createWith(create()); }

bool BattleTitleLayer::init() {
    if (!BattleBaseLayer::init()) return false;
    const int W = GameBaseModel::getGameWidth(), H = GameBaseModel::getGameHeight();
    GameModel* model = GameModel::sharedInstance();
    // A player without a name gets the localized default stored in the model, so the name label
    // and the edit box in buttonName() have something to show.
    if (model->getFirstName().empty()) model->setFirstName(LocalizedString("battle_play_name"));

    eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName("battle_logo");
    logo->setPosition(float(W / 2), float(H / 2 + 60));
    addChild(logo);
    // The frame name itself is a localized text, so a language can choose its own picture. As a
    // child of the logo it is placed in the logo's coordinates: centred, 40 below the lower edge.
    eng::Sprite* sub = eng::Sprite::createWithSpriteFrameName(LocalizedString("battle_logo_sub"));
    sub->setPosition(logo->getContentSize().width / 2, -40);
    logo->addChild(sub);

    struct ModeButton {
        const char* frame;
        const char* caption;
        float x;
        void (BattleTitleLayer::*action)(eng::Ref*);
    };
    // The centres stand 210 apart around the middle of the screen: on a width of 960 they fall at
    // 270, 480 and 690.
    const ModeButton modes[] = {
        {"battle_bt_single", "battle_logo_single", float(W / 2 - 210), &BattleTitleLayer::buttonPlay1P},
        {"battle_bt_multi", "battle_logo_multi", float(W / 2), &BattleTitleLayer::buttonPlay2P},
        {"battle_bt_vs", "battle_logo_vs", float(W / 2 + 210), &BattleTitleLayer::buttonPlayVS},
    };
    for (const ModeButton& m : modes) {
        QSControlButton* b = GameModelButtons::createLogoButton(m.frame, 200, 120, this, m.action);
        b->setPosition(m.x, 70);
        eng::Sprite* caption = eng::Sprite::createWithSpriteFrameName(LocalizedString(m.caption));
        caption->setPosition(b->getContentSize().width / 2, 26);
        b->addChild(caption);
        addChild(b);
    }

    QSControlButton* ranking = GameModelButtons::createMenuButton("icon_ranking", LocalizedString("bt_logo_ranking"),
                                                                  this, &BattleTitleLayer::buttonRanking);
    ranking->setAnchorPoint(eng::Vec2(1, 0));
    ranking->setPosition(float(W - 10), 10);
    addChild(ranking);

    for (int tag = 0; tag < 2; ++tag) {
        TapSprite* link = TapSprite::createWithSpriteFrameName("battle_bt_right");
        // The tag is all that tells the two links apart in buttonNormalMode(): 1 leads to the
        // "title" screen, anything else to the classic one. Tag 0 is also drawn higher, smaller
        // and fainter.
        link->setTag(tag);
        link->setEndedCallback(this, &BattleTitleLayer::buttonNormalMode);
        link->setAnchorPoint(eng::Vec2(1, 0.5f));
        link->setPosition(float(W - 10), float(tag == 0 ? H / 2 + 120 : H / 2));
        link->setScale(tag == 0 ? 0.8f : 1.2f);
        if (tag == 0) link->setOpacity(100);
        eng::LabelTTF* label =
            eng::LabelTTF::create(LocalizedString(tag == 0 ? "battle_bt_back_ver0" : "battle_bt_back_ver1"), "", 28);
        label->setColor(eng::Color3B(0, 0, 0));
        label->setPosition(link->getContentSize().width / 2 - 5, link->getContentSize().height / 2);
        link->addChild(label);
        addChild(link);
    }

    // Read once, so the label shows the wins as they stood when this screen was built.
    const int wins = model->getWinCount();
    // "1 win", "2 wins": the count picks its own text.
    winLabel_ = eng::LabelTTF::create(
        fill(LocalizedString(wins == 1 ? "battle_win_unit_one" : "battle_win_unit"), std::to_string(wins)), "", 24);
    winLabel_->setColor(eng::Color3B(0, 0, 0));
    winLabel_->setAnchorPoint(eng::Vec2(1, 0.5f));
    winLabel_->setPosition(float(W - 10), 130);
    addChild(winLabel_);

    QSControlButton* name = GameModelButtons::createButton(GameModelButtons::createSubButtonSprite(), 240, 90, this,
                                                           &BattleTitleLayer::buttonName);
    name->setAnchorPoint(eng::Vec2(0, 1));
    name->setPosition(10, float(H - 10));
    // Starts empty and is filled by renew_name() at the end of init(), which needs the label to
    // exist by then.
    nameLabel_ = eng::LabelTTF::create("", "", 24);
    nameLabel_->setColor(eng::Color3B(0, 0, 0));
    nameLabel_->setPosition(name->getContentSize().width / 2, name->getContentSize().height / 2);
    name->addChild(nameLabel_);
    addChild(name);

    scorePopup_ = PopupMiniLayer::createWithRecycle();
    scorePopup_->setCustomText("スコア送信中・・・", eng::TextHAlignment::Center);
    addChild(scorePopup_, scorePopup_->getZOrder());
    signInMessage_ = fill(LocalizedString("leaderboard_logging"), kGameServiceName);
    renew_name();
    return true;
}

void BattleTitleLayer::renew_name() {
    nameLabel_->setString(fill(LocalizedString("battle_change_name"), GameModel::sharedInstance()->getFirstName()));
}

void BattleTitleLayer::openBattle(eng::Scene* battle) {
    if (!battle) {
        GameUtilityWidgets::popupAlert(this, LocalizedString("battle_level_broken"));
        return;
    }
    // The title is replaced, not kept underneath, unlike the push in buttonName().
    eng::Director::shared().replaceScene(eng::TransitionSplitRows::create(kTransitionSeconds, battle));
}

void BattleTitleLayer::buttonPlay1P(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    // The whole battle is built before openBattle() runs, so a level that fails to load is noticed
    // while the title is still the running scene.
    openBattle(BattleModeSingle::scene());
}

void BattleTitleLayer::buttonPlay2P(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    openBattle(BattleModeMulti::scene());
}

void BattleTitleLayer::buttonPlayVS(eng::Ref*) {
    model_->playSE(SE_DECIDE);
#ifdef PINDOL_WEB
    // A page reaches the relay over WebSocket, at the address the page names; a page that
    // names none leaves the online battle to the desktop game.
    if (!NetworkLogic::relayNamed()) {
        GameUtilityWidgets::popupAlert(this, LocalizedString("battle_vs_browser"));
        return;
    }
#endif
    // Asked before create(), so an unregistered screen gets its own notice. A registered one that
    // yields null is caught by openBattle() and reported as a broken level.
    if (!ScreenRegistry::has(kOnlineScreen)) {
        GameUtilityWidgets::popupAlert(this, LocalizedString("battle_vs_coming"));
        return;
    }
    openBattle(ScreenRegistry::create(kOnlineScreen));
}

void BattleTitleLayer::buttonRanking(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    // Without a login no score is sent: the press only starts the login, and the player has to
    // press again afterwards.
    if (!AppPlatform::IsLoginedLeaderBoard()) {
        GameUtilityWidgets::popupAlert(this, signInMessage_);
        AppPlatform::LoginLeaderBoard();
        return;
    }
    AppPlatform::SendScore(kLeaderboardId, GameModel::sharedInstance()->getWinCount());
    scorePopup_->setCustomText(LocalizedString("sending_scores"), eng::TextHAlignment::Center);
    scorePopup_->showPopup(this);
    // The steps run on fixed times: the popup is hidden 3.5 seconds after the press and the
    // ranking opens half a second later, 4 seconds in all.
    runAction(eng::Sequence::create(
        eng::DelayTime::create(3.5f), eng::CallFunc::create(this, &BattleTitleLayer::hidePopup),
        eng::DelayTime::create(0.5f), eng::CallFunc::create(this, &BattleTitleLayer::showRanking)));
}

void BattleTitleLayer::hidePopup() { scorePopup_->hidePopup(); }

void BattleTitleLayer::showRanking() { AppPlatform::ShowLeaderBoard(kLeaderboardId); }

void BattleTitleLayer::buttonNormalMode(eng::Node* sender) {
    model_->playSE(SE_DECIDE);
    GameModel* model = GameModel::sharedInstance();
    eng::Scene* next = nullptr;
    if (sender && sender->getTag() == 1) {
        // Set before the screen is created, so that code running during its construction already
        // reads the new version.
        model->setGameVersion(1);
        next = ScreenRegistry::create("title");
    } else {
        // Checked before the version is changed, so a refusal leaves the game version as it was.
        if (!ScreenRegistry::has(kClassicScreen)) {
            GameUtilityWidgets::popupAlert(this, LocalizedString("battle_classic_coming"));
            return;
        }
        model->setGameVersion(0);
        next = ScreenRegistry::create(kClassicScreen);
    }
    if (next) eng::Director::shared().replaceScene(eng::TransitionSlideInR::create(kTransitionSeconds, next));
}

void BattleTitleLayer::buttonName(eng::Ref*) {
    model_->playSE(SE_DECIDE);
    InputLayer* input = InputLayer::create();
    eng::Scene* s = eng::Scene::createWith(input);
    if (!s) return;
    // The input screen calls back into this layer, which is why it is pushed on top below: the
    // title has to stay alive underneath until the name arrives.
    input->setTargetOk(this, &BattleTitleLayer::name_change);
    const std::string current = GameModel::sharedInstance()->getFirstName();
    input->setEditBox(600, 60, 6, current.c_str(), LocalizedString("battle_name_explain"));
    eng::Director::shared().pushScene(eng::TransitionFadeTR::create(kTransitionSeconds, s));
}

void BattleTitleLayer::name_change(eng::Node*, void* data) {
    // Takes ownership of the string, so it is freed on every way out. The sender must pass one
    // allocated with new and not use it afterwards. A null or empty text keeps the old name.
    std::unique_ptr<std::string> text(static_cast<std::string*>(data));
    if (!text || text->empty()) return;
    GameModel::sharedInstance()->setFirstNameAndCheck(*text);
    // Reads the name back from the model instead of showing the typed text, so the label matches
    // what was stored.
    renew_name();
}

void BattleTitleLayer::back() { GameModel::sharedInstance()->terminateApp(); }
