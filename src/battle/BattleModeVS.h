// The online battle: one round against a remote player, with the waiting runner until an opponent is found.
#pragma once

#include <memory>

#include "battle/BattleLayer.h"
#include "battle/FighterB2Data.h"

namespace eng {
class LabelTTF;
class LayerColor;
class Scene;
} // namespace eng
class BattleWaitGame0;
class NetworkLogicPvP;
struct RoundOverData;
class b2Body;
struct b2Vec2;

// Owns one match link at a time (destroyed when it ends, or with the screen). Each game moves
// its own fighter, mirrors the other one from the peer's newest report, and takes its own
// fighter's HP from the peer: the damage a fighter suffers is decided on the opponent's device.
//
// While waiting, a failed connection or room request is tried again after a growing pause
// (kRetryFirst doubling up to kRetryMost seconds), and a room whose peer does not finish the
// handshake within kHandshakeSeconds is left for another.
//
// The round ends by agreement: the first game whose timer runs out or that sees a knock-out
// sends both fighters' final HP (event 8), and a game still fighting ends its round on them.
// When both ended before hearing of the other, player 1's final state stands on both screens.
//
// An opponent that leaves or vanishes during the countdown or the fight forfeits: this game
// says so and wins. A link that fails then ends the match with no result at all (no win, no
// loss, no battle counted). Battles are counted when a round ends, on a forfeit, and when
// this player gives up a match under way.
class BattleModeVS : public BattleLayer {
public:
    static constexpr float kRetryFirst = 0.5f, kRetryMost = 5.0f; // seconds
    static constexpr float kHandshakeSeconds = 5.0f;

    static BattleModeVS* create();
    // Null when the arena cannot be built (the battle level is unusable).
    static eng::Scene* scene();
    ~BattleModeVS() override;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    void process() override;
    // Sends this frame's state of our fighter after the world's step.
    void update(float dt) override;
    void start() override;
    void result() override;
    void gameover() override;
    void back() override;
    void show_guide() override;
    void result_logo() override;
    void rematch() override;
    // The outcome as this player saw it, whichever side the room gave its fighter.
    std::string shareText() const override;
    // Shows the hit, and keeps where one on the opponent's fighter landed for our reports.
    void showHit(int index, const BattleFighter0::Hit& hit) override;

    void startGame();
    void review_popup();
    void review_yes() {}

    NetworkLogicPvP* getLink() const { return link_.get(); }
    BattleWaitGame0* getWaitGame() const { return waitGame_; }
    int getLocalIndex() const { return localIndex_; }
    int getRemoteIndex() const { return remoteIndex_; }
    bool isLeaving() const { return leaving_; }
    // The words that end a match early (the opponent left, the connection was lost), or null.
    eng::LabelTTF* getNoticeLabel() const { return notice_; }
    // The panel behind those words, or null.
    eng::LayerColor* getNoticePanel() const { return noticePanel_; }
    // What a report of a fighter on this arena can hold.
    FighterB2Limits reportLimits() const;

private:
    void newLink();
    void takeCommands(bool& stop);
    void sendState();
    void applyNewestState();
    void roundOverArrived(const RoundOverData& r);
    void settleRound(const int32_t hp[2]);
    // A hit of `amount` on our own fighter that the peer reported, at `offset` in its torso frame.
    void showOwnHit(int amount, const b2Vec2& offset);
    static void moveFighter(b2Body* torso, const b2Vec2& position, float angle, const b2Vec2& velocity,
                            float angularVelocity);
    void sendLeave();
    // `turnedAway`: the relay refused the player (it is busy or stopping), said as such.
    void linkEnded(bool failed, bool turnedAway = false);
    void waitAgain(bool failed, bool turnedAway);
    void opponentLeft();
    void connectionLost();
    void showNotice(const char* key);
    void countBattle();
    void bindOwnKeys();
    bool underWay() const;

    std::unique_ptr<NetworkLogicPvP> link_;
    BattleWaitGame0* waitGame_ = nullptr;
    int localIndex_ = 0;
    int remoteIndex_ = 1;
    BattleFighter0* localFighter_ = nullptr;
    BattleFighter0* remoteFighter_ = nullptr;
    b2Body* localBody_ = nullptr;
    b2Body* remoteBody_ = nullptr;
    bool leaving_ = false;
    bool waitTextShown_ = false;
    eng::LabelTTF* notice_ = nullptr;
    eng::LayerColor* noticePanel_ = nullptr;
    // Waiting: seconds until a new link (none while the link exists) or a new room request.
    float retryIn_ = -1;
    float retryDelay_ = kRetryFirst;
    float handshakeFor_ = 0; // seconds in a full room without the start
    bool ended_ = false;     // the match ended early (forfeit or lost connection)
    bool battleCounted_ = false;
    bool sentRoundOver_ = false; // this game told the peer its round's end
    bool adopting_ = false;      // ending the round on the peer's final state
    int32_t finalHP_[2] = {0, 0};
    // The latest hit on the opponent's fighter, in its torso frame (metres), sent with every
    // report from then on: a lost report does not lose it.
    bool haveHit_ = false;
    float hitX_ = 0, hitY_ = 0;
};
