// The online battle: matchmaking under the waiting runner, then one round with the peer's fighter mirrored from its reports.
#include "battle/BattleModeVS.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "action/ActionComposite.h"
#include "action/ActionInstant.h"
#include "action/ActionInterval.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "battle/BattleFighter0.h"
#include "battle/BattleWaitGame0.h"
#include "battle/NetworkLogicPvP.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "scene/LabelTTF.h"
#include "scene/Scene.h"
#include "scene/TransitionSplitRows.h"
#include "ui/PopupReview2.h"
#include "ui/TapSprite.h"

namespace {

static ScreenRegistration registration("battle-vs", [] { return BattleModeVS::scene(); });

constexpr float kReviewDelay = 1.2f;

bool isReviewWin(int wins) { return wins == 10 || wins == 50 || wins == 100; }

bool finite(const FighterB2Data& d) {
    return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.angle) && std::isfinite(d.vx) &&
           std::isfinite(d.vy) && std::isfinite(d.angularVelocity);
}

} // namespace

BattleModeVS* BattleModeVS::create() { return eng::createWithInit<BattleModeVS>(); }

eng::Scene* BattleModeVS::scene() { return eng::Scene::createWith(create()); }

BattleModeVS::~BattleModeVS() = default;

bool BattleModeVS::init() {
    if (!BattleLayer::init()) return false;
    link_.reset();
    waitGame_ = nullptr;
    localIndex_ = 0;
    remoteIndex_ = 1;
    localFighter_ = remoteFighter_ = nullptr;
    localBody_ = remoteBody_ = nullptr;
    leaving_ = false;
    waitTextShown_ = false;
    setWinsNeeded(1);
    // Nobody's buttons until the match starts and the sides are known.
    buttonLayer_[0]->setVisible(false);
    buttonLayer_[1]->setVisible(false);

    waitGame_ = BattleWaitGame0::create();
    if (!waitGame_) return false;
    addChild(waitGame_, 100);
    waitGame_->show();
    link_ = std::make_unique<NetworkLogicPvP>(model_->getBattleName());
    return true;
}

void BattleModeVS::onEnter() { BattleLayer::onEnter(); }

void BattleModeVS::process() {
    BattleLayer::process();
    if (!link_) return;
    // A leave asked for outside the room has nobody to tell; inside it, it is asked again
    // until the link takes it (a request made just before the room was joined is dropped).
    if (leaving_) {
        const ::State s = link_->getState();
        if (s <= STATE_JOINING) {
            linkEnded();
            return;
        }
        if (s == STATE_JOINED) link_->setLastInput(NetworkLogic::INPUT_EXIT);
    }
    link_->run();
    const ::State state = link_->getState();
    if (state == STATE_DISCONNECTED) {
        linkEnded();
        return;
    }
    // Matchmaking can be answered within one pump, so being alone in a room counts as looking too.
    if ((state == STATE_JOINING || state == STATE_JOINED) && !waitTextShown_ && waitGame_) {
        waitGame_->setString(LocalizedString("battle_vs_wait"));
        waitTextShown_ = true;
    }
    if (state == STATE_JOINED) {
        bool stop = false;
        takeCommands(stop);
        if (stop) return;
    }
    if (state_ == StateFight || state_ == StateRoundOver) sendState();
    applyNewestState();
}

void BattleModeVS::takeCommands(bool& stop) {
    auto& commands = link_->getCommandQueue();
    while (!commands.empty()) {
        const int code = commands.front();
        commands.pop();
        switch (code) {
        case kEventStart:
            startGame();
            break;
        case kEventPunch:
            if (remoteFighter_) remoteFighter_->punch();
            break;
        case kEventKick:
            if (remoteFighter_) remoteFighter_->kick();
            break;
        case kEventLeave:
            // The peer left: answer, and leave the room; what is queued behind stays untaken.
            sendLeave();
            link_->setLastInput(NetworkLogic::INPUT_EXIT);
            stop = true;
            return;
        default:
            break;
        }
    }
}

void BattleModeVS::sendState() {
    if (!localFighter_ || !localBody_ || !remoteFighter_) return;
    const int code = localFighter_->getEventCode();
    localFighter_->clearEventCode();
    const b2Vec2 p = localBody_->GetPosition();
    const b2Vec2 v = localBody_->GetLinearVelocity();
    net::Table table;
    table.set(1, net::Value(p.x - getStageLeftMeters()));
    table.set(2, net::Value(p.y));
    table.set(3, net::Value(localBody_->GetAngle()));
    table.set(4, net::Value(v.x));
    table.set(5, net::Value(v.y));
    table.set(6, net::Value(localBody_->GetAngularVelocity()));
    table.set(7, net::Value(int32_t(remoteFighter_->getHP())));
    link_->sendEvent(code != BattleFighter0::kEventNone ? code : kEventState, false, table);
}

void BattleModeVS::applyNewestState() {
    auto& states = link_->getStateQueue();
    if (states.empty()) return;
    const FighterB2Data d = states.back();
    while (!states.empty()) states.pop();
    // A report Box2D cannot hold (not a number, infinite) would poison the whole world.
    if (!remoteBody_ || !localFighter_ || !finite(d)) return;
    moveFighter(remoteBody_, b2Vec2(d.x + getStageLeftMeters(), d.y), d.angle, b2Vec2(d.vx, d.vy), d.angularVelocity);
    // The peer decides this fighter's HP; it is kept within the gauge whatever it says. A
    // lower HP is a hit: it sounds as the hits this game decides do (the knock-out itself is
    // the arena's, at its next check).
    const int hp = d.hp < 0 ? 0 : (d.hp > localFighter_->getHPMax() ? localFighter_->getHPMax() : d.hp);
    if (hp < localFighter_->getHP() && localFighter_->isActive()) model_->playSE(hp > 0 ? SE_BREAK : SE_KNOCKOUT);
    localFighter_->setHP(hp);
}

void BattleModeVS::moveFighter(b2Body* torso, const b2Vec2& position, float angle, const b2Vec2& velocity,
                               float angularVelocity) {
    // The torso carries its limbs and ballast with it: every body jointed to it moves by the
    // same turn and shift, and gains the same change of speed. Placing the torso alone would
    // leave the heavier parts behind, and the joints would drag it straight back.
    std::vector<b2Body*> parts{torso};
    for (size_t i = 0; i < parts.size(); ++i)
        for (b2JointEdge* e = parts[i]->GetJointList(); e; e = e->next)
            if (e->other->GetType() != b2_staticBody &&
                std::find(parts.begin(), parts.end(), e->other) == parts.end())
                parts.push_back(e->other);

    const b2Vec2 from = torso->GetPosition();
    const b2Rot turn(angle - torso->GetAngle());
    const b2Vec2 dv = velocity - torso->GetLinearVelocity();
    const float dw = angularVelocity - torso->GetAngularVelocity();
    const bool moving = velocity.LengthSquared() > 0 || angularVelocity * angularVelocity > 0;
    for (b2Body* b : parts) {
        const b2Vec2 at = position + b2Mul(turn, b->GetPosition() - from);
        b->SetTransform(at, b->GetAngle() + turn.GetAngle());
        if (b->GetType() == b2_staticBody) continue;
        b->SetLinearVelocity(b->GetLinearVelocity() + dv + b2Cross(dw, at - position));
        b->SetAngularVelocity(b->GetAngularVelocity() + dw);
        if (moving) b->SetAwake(true);
    }
}

void BattleModeVS::startGame() {
    if (localFighter_) return; // one start per match
    model_->incBattleCount();
    localIndex_ = link_ && link_->is1P() ? 0 : 1;
    remoteIndex_ = 1 - localIndex_;
    nameLabel_[localIndex_]->setString(model_->getBattleName());
    nameLabel_[remoteIndex_]->setString(link_ ? link_->getEnemyName() : "NoName");
    localFighter_ = fighter_[localIndex_];
    remoteFighter_ = fighter_[remoteIndex_];
    // Our fighter's damage is decided on the peer's device: a contact here would knock it out
    // on this screen alone, and the two games could then both lose.
    if (localFighter_) localFighter_->setHurtByContacts(false);
    if (remoteFighter_) remoteFighter_->setHurtByContacts(true);
    localBody_ = localFighter_ ? localFighter_->getB2Body() : nullptr;
    remoteBody_ = remoteFighter_ ? remoteFighter_->getB2Body() : nullptr;
    buttonLayer_[localIndex_]->setVisible(true);
    buttonLayer_[remoteIndex_]->setVisible(false);
    bindKeys();
    if (waitGame_) {
        waitGame_->hide();
        waitGame_->removeFromParent();
        waitGame_ = nullptr;
    }
    countdown();
}

void BattleModeVS::show_guide() { showGuideOver("battle_guide_you", localFighter_ ? localFighter_ : fighter_[0]); }

void BattleModeVS::result_logo() {
    const char* frame = "battle_logo_draw";
    if (lastOutcome_ == localIndex_) {
        frame = "battle_logo_win";
        // A count that fails its check stays as it is: it is not raised and earns no popup.
        if (model_->isCorrectWinCount()) {
            model_->incWinCount();
            if (isReviewWin(model_->getWinCount()))
                runAction(eng::Sequence::create(eng::DelayTime::create(kReviewDelay),
                                                eng::CallFunc::create(this, &BattleModeVS::review_popup)));
        }
    } else if (lastOutcome_ == remoteIndex_) {
        frame = "battle_logo_lose";
        shareButton_->setVisible(false);
    }
    showResultLogo(frame);
}

void BattleModeVS::review_popup() {
    PopupReview2* popup = PopupReview2::create();
    if (!popup) return;
    popup->setCustomText(LocalizedText::print("review_pvp", model_->getWinCount()) + LocalizedString("review_request_2"),
                         eng::TextHAlignment::Center);
    addChild(popup, popup->getZOrder());
    popup->showPopup(nullptr); // the arena keeps no modal stack
}

void BattleModeVS::gameover() {
    BattleLayer::gameover();
    if (!link_) return;
    sendLeave();
    link_->setLastInput(NetworkLogic::INPUT_EXIT);
}

void BattleModeVS::back() {
    if (!link_ || leaving_) {
        if (waitGame_) waitGame_->finish();
        BattleLayer::back();
        return;
    }
    leaving_ = true;
    sendLeave();
    link_->setLastInput(NetworkLogic::INPUT_EXIT);
}

void BattleModeVS::rematch() {
    if (eng::Scene* s = scene()) eng::Director::shared().replaceScene(eng::TransitionSplitRows::create(0.8f, s));
}

void BattleModeVS::sendLeave() {
    if (link_) link_->sendEvent(kEventLeave, true, net::Table());
}

void BattleModeVS::linkEnded() {
    link_.reset();
    if (leaving_) {
        back();
        return;
    }
    // No relay, or the relay went away: say so instead of "connecting" for ever. The give-up
    // button now leaves at once.
    if (waitGame_) waitGame_->setString(LocalizedString("battle_vs_failed"));
}
