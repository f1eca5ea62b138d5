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
#include "base/Log.h"
#include "battle/BattleFighter0.h"
#include "battle/BattleWaitGame0.h"
#include "battle/NetworkLogicPvP.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "platform/InputBindings.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/TransitionSplitRows.h"
#include "ui/PopupReview2.h"
#include "ui/TapSprite.h"

namespace {

static ScreenRegistration registration("battle-vs", [] { return BattleModeVS::scene(); });

constexpr float kReviewDelay = 1.2f;
// No fighter turns this far in a match (it would spin at the solver's limit for minutes).
constexpr float kMaxAngle = 10000.0f;

bool isReviewWin(int wins) { return wins == 10 || wins == 50 || wins == 100; }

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
    notice_ = nullptr;
    noticePanel_ = nullptr;
    retryIn_ = -1;
    retryDelay_ = kRetryFirst;
    handshakeFor_ = 0;
    ended_ = battleCounted_ = sentRoundOver_ = false;
    haveHit_ = false;
    setWinsNeeded(1);
    // Nobody's buttons until the match starts and the sides are known.
    buttonLayer_[0]->setVisible(false);
    buttonLayer_[1]->setVisible(false);

    waitGame_ = BattleWaitGame0::create();
    if (!waitGame_) return false;
    addChild(waitGame_, 100);
    waitGame_->show();
    newLink();
    return true;
}

void BattleModeVS::newLink() {
    link_ = std::make_unique<NetworkLogicPvP>(model_->getBattleName());
    link_->setReportLimits(reportLimits());
}

FighterB2Limits BattleModeVS::reportLimits() const {
    FighterB2Limits l;
    const float ppm = pixelsPerMeter_ > 0 ? pixelsPerMeter_ : 1;
    l.width = kStageWidth / ppm;
    l.height = float(std::max(kStageHeight, GameBaseModel::getGameHeight())) / ppm;
    // A fighter kicked hard flies well over the top; half the arena again covers it.
    l.margin = l.height / 2;
    // Box2D moves a body at most b2_maxTranslation and turns it at most b2_maxRotation per
    // step: at the arena's step these are the fastest a fighter can go.
    l.maxSpeed = b2_maxTranslation / kStep;
    l.maxTurnRate = b2_maxRotation / kStep;
    l.maxAngle = kMaxAngle;
    // A fighter's limbs reach well under a third of the arena's height from its torso.
    l.maxHitOffset = l.height / 3;
    l.maxHP = kHP;
    for (BattleFighter0* f : fighter_)
        if (f) l.maxHP = std::max<int32_t>(l.maxHP, f->getHPMax());
    return l;
}

void BattleModeVS::onEnter() { BattleLayer::onEnter(); }

void BattleModeVS::onEnterTransitionDidFinish() {
    BattleLayer::onEnterTransitionDidFinish();
    bindOwnKeys();
}

bool BattleModeVS::underWay() const {
    return localFighter_ && !ended_ && (state_ == StateCountdown || state_ == StateFight);
}

void BattleModeVS::process() {
    BattleLayer::process();
    const float dt = eng::Director::shared().getDeltaTime();
    if (!link_) {
        // Waiting for the next try at the relay.
        if (retryIn_ >= 0 && !leaving_ && !localFighter_) {
            retryIn_ -= dt;
            if (retryIn_ < 0) newLink();
        }
        return;
    }
    // A leave asked for outside the room has nobody to tell; inside it, it is asked again
    // until the link takes it (a request made just before the room was joined is dropped).
    if (leaving_) {
        const ::State s = link_->getState();
        if (s <= STATE_JOINING) {
            linkEnded(false);
            return;
        }
        if (s == STATE_JOINED) link_->setLastInput(NetworkLogic::INPUT_EXIT);
    }
    link_->run();
    const ::State state = link_->getState();
    if (state == STATE_DISCONNECTED) {
        linkEnded(link_->hasFailed(), link_->wasTurnedAway());
        return;
    }
    // Matchmaking can be answered within one pump, so being alone in a room counts as looking too.
    if ((state == STATE_JOINING || state == STATE_JOINED) && !waitTextShown_ && waitGame_) {
        waitGame_->setString(LocalizedString("battle_vs_wait"));
        waitTextShown_ = true;
    }
    if (state == STATE_CONNECTED && !localFighter_ && !leaving_) {
        // The room request failed or went unanswered: ask again after a growing pause.
        if (retryIn_ < 0) {
            retryIn_ = retryDelay_;
            retryDelay_ = std::min(retryDelay_ * 2, kRetryMost);
        }
        retryIn_ -= dt;
        if (retryIn_ < 0) link_->matchmakeAgain();
    }
    if (state == STATE_JOINED) {
        retryDelay_ = kRetryFirst;
        // A peer that joined but never finishes the handshake must not hold this player.
        if (!localFighter_ && link_->isRoomFull()) {
            handshakeFor_ += dt;
            if (handshakeFor_ >= kHandshakeSeconds) {
                eng::logInfo("online: the other player never answered; looking for another");
                handshakeFor_ = 0;
                link_->restartMatchmaking();
            }
        } else {
            handshakeFor_ = 0;
        }
        bool stop = false;
        takeCommands(stop);
        if (stop) return;
    }
    applyNewestState();
}

void BattleModeVS::update(float dt) {
    BattleLayer::update(dt); // process(), then the world's step
    if (!link_) return;
    // Our fighter as this frame's step left it, sent now rather than with the next pump.
    if (state_ == StateFight || state_ == StateRoundOver) sendState();
    link_->flush();
}

void BattleModeVS::takeCommands(bool& stop) {
    auto& commands = link_->getCommandQueue();
    while (!commands.empty()) {
        const int code = commands.front();
        commands.pop();
        switch (code) {
        case kEventStart: startGame(); break;
        case kEventPunch:
            if (remoteFighter_) remoteFighter_->punch();
            break;
        case kEventKick:
            if (remoteFighter_) remoteFighter_->kick();
            break;
        case kEventRoundOver: {
            auto& finals = link_->getRoundOverQueue();
            if (finals.empty()) break;
            const RoundOverData r = finals.front();
            finals.pop();
            roundOverArrived(r);
            break;
        }
        case kNoticePeerGone:
            if (underWay()) {
                opponentLeft();
            } else if (!localFighter_) {
                // Gone before the match began: find someone else.
                link_->restartMatchmaking();
            } else {
                break; // the round was decided: its result stands
            }
            stop = true;
            return;
        case kEventLeave:
            // The peer left: answer, and leave the room; what is queued behind stays untaken.
            // During the countdown or the fight that is a forfeit.
            if (underWay()) {
                opponentLeft();
            } else {
                sendLeave();
                link_->setLastInput(NetworkLogic::INPUT_EXIT);
            }
            stop = true;
            return;
        default: break;
        }
    }
}

void BattleModeVS::sendState() {
    if (!localFighter_ || !localBody_ || !remoteFighter_) return;
    const int code = localFighter_->getEventCode();
    localFighter_->clearEventCode();
    const b2Vec2 p = localBody_->GetPosition();
    const b2Vec2 v = localBody_->GetLinearVelocity();
    FighterB2Data d;
    d.x = p.x - getStageLeftMeters();
    d.y = p.y;
    d.angle = localBody_->GetAngle();
    d.vx = v.x;
    d.vy = v.y;
    d.angularVelocity = localBody_->GetAngularVelocity();
    d.hp = remoteFighter_->getHP();
    d.hasHit = haveHit_;
    d.hitX = hitX_;
    d.hitY = hitY_;
    link_->sendState(code != BattleFighter0::kEventNone ? code : kEventState, d);
}

void BattleModeVS::applyNewestState() {
    auto& states = link_->getStateQueue();
    if (states.empty()) return;
    const FighterB2Data d = states.back();
    while (!states.empty()) states.pop();
    if (!remoteBody_ || !localFighter_) return;
    // Box2D keeps turning a body's angle past 2 pi: take the peer's angle as the nearest turn
    // from where the mirrored torso stands, so a fighter that spun many times does not spin
    // all its parts back.
    const float here = remoteBody_->GetAngle();
    const float angle = here + std::remainder(d.angle - here, 2 * b2_pi);
    moveFighter(remoteBody_, b2Vec2(d.x + getStageLeftMeters(), d.y), angle, b2Vec2(d.vx, d.vy), d.angularVelocity);
    // Our fighter's HP is the peer's to decide, but only while this round runs: once it has
    // ended here, its final HP are the ones both games agreed on.
    if (state_ != StateFight) return;
    // A lower HP is a hit: it sounds as the hits this game decides do (the knock-out itself is
    // the arena's, at its next check).
    const int before = localFighter_->getHP();
    if (d.hp < before && localFighter_->isActive()) {
        model_->playSE(d.hp > 0 ? SE_BREAK : SE_KNOCKOUT);
        // Shown where the peer saw it land on our fighter, or on the torso when the peer's
        // game does not say.
        showOwnHit(before - d.hp, d.hasHit ? b2Vec2(d.hitX, d.hitY) : b2Vec2(0, 0));
    }
    localFighter_->setHP(d.hp);
}

void BattleModeVS::showOwnHit(int amount, const b2Vec2& offset) {
    if (!localBody_ || amount <= 0) return;
    const b2Vec2 at = localBody_->GetWorldPoint(offset);
    showHit(localIndex_, BattleFighter0::Hit{at.x, at.y, amount});
}

void BattleModeVS::showHit(int index, const BattleFighter0::Hit& hit) {
    BattleLayer::showHit(index, hit);
    if (!remoteFighter_ || index != remoteIndex_ || !remoteBody_) return;
    const b2Vec2 local = remoteBody_->GetLocalPoint(b2Vec2(hit.x, hit.y));
    haveHit_ = true;
    hitX_ = local.x;
    hitY_ = local.y;
}

void BattleModeVS::moveFighter(b2Body* torso, const b2Vec2& position, float angle, const b2Vec2& velocity,
                               float angularVelocity) {
    // The torso carries its limbs and ballast with it: every body jointed to it moves by the
    // same turn and shift, and gains the same change of speed. Placing the torso alone would
    // leave the heavier parts behind, and the joints would drag it straight back.
    std::vector<b2Body*> parts{torso};
    for (size_t i = 0; i < parts.size(); ++i)
        for (b2JointEdge* e = parts[i]->GetJointList(); e; e = e->next)
            if (e->other->GetType() != b2_staticBody && std::find(parts.begin(), parts.end(), e->other) == parts.end())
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
    bindOwnKeys();
    if (waitGame_) {
        waitGame_->hide();
        waitGame_->removeFromParent();
        waitGame_ = nullptr;
    }
    countdown();
}

void BattleModeVS::bindOwnKeys() {
    // Whichever side the room gave this player, its fighter is on the first player's keys
    // (Z/X, the first controller's A/B).
    auto& bindings = eng::InputBindings::shared();
    bindings.clear();
    if (!localFighter_ || ended_ || state_ == StateMatchOver) return;
    bindings.bind(eng::BoundKey::A, getButtonCentre(localIndex_ == 0 ? TagPunch1 : TagPunch2));
    bindings.bind(eng::BoundKey::B, getButtonCentre(localIndex_ == 0 ? TagKick1 : TagKick2));
}

void BattleModeVS::start() {
    // A match that ended during its countdown does not begin when the countdown runs out.
    if (ended_) return;
    BattleLayer::start();
}

void BattleModeVS::result() {
    const bool fighting = state_ == StateFight;
    BattleLayer::result();
    if (!fighting || state_ != StateRoundOver || !localFighter_) return;
    countBattle();
    finalHP_[0] = fighter_[0] ? fighter_[0]->getHP() : 0;
    finalHP_[1] = fighter_[1] ? fighter_[1]->getHP() : 0;
    // The gauges freeze on exactly the HP the round ended with (a hit in the step before the
    // timer ran out has not been drawn yet).
    renewGauge(0);
    renewGauge(1);
    if (link_ && !adopting_) {
        link_->sendRoundOver(finalHP_[0], finalHP_[1]);
        sentRoundOver_ = true;
    }
}

void BattleModeVS::roundOverArrived(const RoundOverData& r) {
    if (!localFighter_ || ended_) return;
    if (state_ == StateFight) {
        // The peer's round ended first: ours ends on its final state, and nothing is sent back.
        // A last blow on our fighter that no report brought shows on its torso.
        showOwnHit(localFighter_->getHP() - r.hp[localIndex_], b2Vec2(0, 0));
        for (int i = 0; i < 2; ++i)
            if (fighter_[i]) fighter_[i]->setHP(r.hp[i]);
        adopting_ = true;
        result();
        adopting_ = false;
        return;
    }
    // Both rounds ended before either heard of the other: player 1's final state stands.
    if ((state_ == StateRoundOver || state_ == StateAfterSlow) && sentRoundOver_ && link_ && !link_->is1P())
        settleRound(r.hp);
}

void BattleModeVS::settleRound(const int32_t hp[2]) {
    for (int i = 0; i < 2; ++i) {
        finalHP_[i] = hp[i];
        if (fighter_[i]) fighter_[i]->setHP(hp[i]);
        renewGauge(i);
    }
    const int outcome = hp[0] == hp[1] ? OutcomeDraw : (hp[0] > hp[1] ? OutcomeFighter1 : OutcomeFighter2);
    if (outcome == lastOutcome_) return;
    lastOutcome_ = outcome;
    // The round's win marks follow the settled outcome (one round decides, so each side has
    // at most its first mark).
    for (int i = 0; i < 2; ++i) {
        const bool won = outcome == OutcomeDraw || outcome == i;
        wins_[i] = won ? 1 : 0;
        eng::Sprite* mark = winMark_[i * 2];
        mark->stopAllActions();
        mark->setVisible(false);
        if (!won) continue;
        mark->setScale(10);
        mark->runAction(
            eng::Sequence::create(eng::DelayTime::create(3), eng::Show::create(), eng::ScaleTo::create(0.4f, 1)));
    }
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

std::string BattleModeVS::shareText() const {
    if (lastOutcome_ == localIndex_) return LocalizedString("battle_tw_text");
    if (lastOutcome_ == remoteIndex_) return LocalizedString("battle_tw_text_lose");
    return LocalizedString("battle_tw_text_draw");
}

void BattleModeVS::review_popup() {
    PopupReview2* popup = PopupReview2::create();
    if (!popup) return;
    popup->setCustomText(LocalizedText::print("review_pvp", model_->getWinCount()) +
                             LocalizedString("review_request_2"),
                         eng::TextHAlignment::Center);
    addChild(popup, popup->getZOrder());
    popup->showPopup(nullptr); // the arena keeps no modal stack
}

void BattleModeVS::gameover() {
    BattleLayer::gameover();
    eng::InputBindings::shared().clear();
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
    // Giving up a match under way is a battle played (and lost).
    if (underWay()) countBattle();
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

void BattleModeVS::countBattle() {
    if (battleCounted_) return;
    battleCounted_ = true;
    model_->incBattleCount();
}

void BattleModeVS::linkEnded(bool failed, bool turnedAway) {
    link_.reset();
    if (leaving_) {
        back();
        return;
    }
    if (!localFighter_) {
        waitAgain(failed, turnedAway);
        return;
    }
    // After the round's end the link was finished with anyway.
    if (failed && underWay()) connectionLost();
}

void BattleModeVS::waitAgain(bool failed, bool turnedAway) {
    // No relay, or the relay went away: say so instead of "looking" for ever, and try again
    // after a pause that grows with each failure. The give-up button leaves at once meanwhile.
    waitTextShown_ = false;
    handshakeFor_ = 0;
    if (!failed) {
        retryIn_ = 0; // the room was left for another: straight back to matchmaking
        return;
    }
    if (waitGame_) waitGame_->setString(LocalizedString(turnedAway ? "battle_vs_busy" : "battle_vs_failed"));
    retryIn_ = retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2, kRetryMost);
}

void BattleModeVS::showNotice(const char* key) {
    if (notice_) return;
    const int W = GameBaseModel::getGameWidth(), H = GameBaseModel::getGameHeight();
    // A panel across the stage, high on the wall, clear of the fighters and the result logo;
    // nearly opaque, because the wall's own lettering stands right behind it. A long text
    // wraps inside the stage and the panel grows with it (at this size both texts of either
    // language fit one line).
    notice_ = eng::LabelTTF::create(LocalizedString(key), "", 26, eng::Size(float(kStageWidth - 64), 0),
                                    eng::TextHAlignment::Center);
    notice_->setColor(eng::Color3B(255, 255, 255));
    notice_->setPosition(float(W / 2), float(H * 3 / 4));
    noticePanel_ = eng::LayerColor::create(eng::Color4B(20, 12, 10, 220), float(kStageWidth),
                                           notice_->getContentSize().height + 48);
    noticePanel_->setPosition(float(stageLeft_), notice_->getPositionY() - noticePanel_->getContentSize().height / 2);
    addChild(noticePanel_, 29);
    addChild(notice_, 30);
}

void BattleModeVS::opponentLeft() {
    // The opponent forfeits: this player wins, counted once as every win is.
    eng::logInfo("online: the opponent left the match");
    showNotice("battle_vs_left");
    ended_ = true;
    model_->stopSound();
    stop();
    timeStep_ = kStep;
    lastOutcome_ = localIndex_;
    countBattle();
    gameover(); // the win logo and count, the result buttons, and our own leave
}

void BattleModeVS::connectionLost() {
    // Neither side can know what the other saw: no result, and nothing counted.
    eng::logInfo("online: the connection was lost during the match");
    showNotice("battle_vs_lost");
    ended_ = true;
    model_->stopSound();
    stop();
    timeStep_ = kStep;
    state_ = StateMatchOver;
    eng::InputBindings::shared().clear();
    headUp_->setVisible(false);
    buttonLayer_[0]->setVisible(false);
    buttonLayer_[1]->setVisible(false);
    shareButton_->setVisible(false);
    resultLayer_->runAction(eng::Sequence::create(eng::DelayTime::create(1), eng::Show::create(),
                                                  eng::MoveTo::create(0.5f, eng::Vec2(0, 0))));
}
