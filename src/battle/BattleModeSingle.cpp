// The battle against the computer: fighter 2 attacks on its own whenever it stands on the floor.
#include "battle/BattleModeSingle.h"

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "battle/BattleFighter0.h"
#include "common/GameUtility.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "scene/LabelTTF.h"
#include "scene/Scene.h"
#include "scene/TransitionSplitRows.h"

namespace {
static ScreenRegistration registration("battle-single", [] { return BattleModeSingle::scene(); });
}

BattleModeSingle* BattleModeSingle::create() { return eng::createWithInit<BattleModeSingle>(); }

eng::Scene* BattleModeSingle::scene() { return eng::Scene::createWith(create()); }

bool BattleModeSingle::init() {
    // On failure nothing below may run, since it needs the arena's model and labels.
    if (!BattleLayer::init()) return false;
    // Started straight from the command line, a fresh game has no name yet.
    const std::string name = model_->getFirstName();
    nameLabel_[0]->setString(name.empty() ? LocalizedString("battle_play_name") : name);
    nameLabel_[1]->setString(LocalizedString("battle_cpu_name"));
    runAction(
        eng::Sequence::create(eng::DelayTime::create(0.8f), eng::CallFunc::create(this, &BattleModeSingle::begin)));
    return true;
}

void BattleModeSingle::begin() { countdown(); }

void BattleModeSingle::onEnter() { BattleLayer::onEnter(); }

// Hiding this side also keeps it off the keyboard, as the arena binds keys for visible sides only.
void BattleModeSingle::setup_button() { buttonLayer_[1]->setVisible(false); }

void BattleModeSingle::show_guide() { showGuideOver("battle_guide_you", fighter_[0]); }

void BattleModeSingle::rematch() {
    // The new scene starts with fresh scores; when it comes back null the finished match stays on
    // screen.
    if (eng::Scene* s = scene()) eng::Director::shared().replaceScene(eng::TransitionSplitRows::create(0.8f, s));
}

void BattleModeSingle::process_sub() { computerMove(fighter_[1], fighter_[0]); }

void BattleModeSingle::computerMove(BattleFighter0* cpu, BattleFighter0*) {
    // This check comes before any draw, so a frame in the air uses up no random number; moving it
    // would change how a seeded match plays out.
    if (!cpu || !cpu->isLanding()) return;
    // With even draws at 60 fighting frames a second, a landed fighter attacks about 1.5 times a
    // second (60 / 40).
    if (GameUtility::nextInt(40) != 0) return;
    // The second number is drawn only after a 0 above, so an idle frame takes one draw and an
    // attack two: 49 punches, 50 kicks.
    if (GameUtility::nextInt(100) >= 50) cpu->kick();
    else cpu->punch();
}
