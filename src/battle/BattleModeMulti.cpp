// The battle for two players on one device: each plays the buttons on their own side of the screen.
#include "battle/BattleModeMulti.h"

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "model/GameBaseModel.h"
#include "model/GameModel.h"
#include "scene/LabelTTF.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionSplitRows.h"

namespace {
// The lambda puts off building the scene until the screen is asked for; at static initialization
// only the name is registered.
static ScreenRegistration registration("battle-multi", [] { return BattleModeMulti::scene(); });
}

BattleModeMulti* BattleModeMulti::create() { return eng::createWithInit<BattleModeMulti>(); }

eng::Scene* BattleModeMulti::scene() { return eng::Scene::createWith(create()); }

bool BattleModeMulti::init() {
    // The arena's init has to succeed first, because the name labels and the model used below come
    // from it.
    if (!BattleLayer::init()) return false;
    // Started straight from the command line, a fresh game has no name yet.
    const std::string name = model_->getFirstName();
    nameLabel_[0]->setString(name.empty() ? LocalizedString("battle_play_name") : name);
    nameLabel_[1]->setString(LocalizedString("battle_2p_name"));
    // The countdown waits 0.8 s, as long as the transition that rematch() uses to bring in a new
    // arena.
    runAction(
        eng::Sequence::create(eng::DelayTime::create(0.8f), eng::CallFunc::create(this, &BattleModeMulti::begin)));
    return true;
}

void BattleModeMulti::begin() { countdown(); }

void BattleModeMulti::onEnter() { BattleLayer::onEnter(); }

void BattleModeMulti::show_guide() {
    showGuideOver("battle_guide_1p", fighter_[0]);
    showGuideOver("battle_guide_2p", fighter_[1]);
}

void BattleModeMulti::result_logo() {
    // The outcome is a side, not a win or loss for one player, so the logo names the winning side
    // to both players sharing the screen.
    const char* frame = lastOutcome_ == OutcomeFighter1   ? "battle_logo_1p_win"
                        : lastOutcome_ == OutcomeFighter2 ? "battle_logo_2p_win"
                                                          : "battle_logo_draw";
    showResultLogo(frame);
}

std::string BattleModeMulti::shareText() const {
    // The draw must be handled first: the index below turns every outcome but fighter 1's win into
    // 1, so a draw would name fighter 2 as the winner.
    if (lastOutcome_ == OutcomeDraw) return LocalizedString("battle_tw_text_draw");
    const std::string winner = nameLabel_[lastOutcome_ == OutcomeFighter1 ? 0 : 1]->getString();
    // Filled, never printed: a player's name is not a format.
    return LocalizedText::fill(LocalizedString("battle_tw_text_2p"), {{"s", winner}});
}

void BattleModeMulti::rematch() {
    // A rematch is a whole new scene, so wins and rounds start from zero; if it cannot be built,
    // the current result stays up.
    if (eng::Scene* s = scene()) eng::Director::shared().replaceScene(eng::TransitionSplitRows::create(0.8f, s));
}
