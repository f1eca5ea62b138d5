// The online battle: one round against a remote player, with the waiting runner until an opponent is found.
#pragma once

#include <memory>

#include "battle/BattleLayer.h"

namespace eng {
class Scene;
}
class BattleWaitGame0;
class NetworkLogicPvP;
class b2Body;
struct b2Vec2;

// Owns one match link for the life of the match (destroyed when it ends, or with the
// screen). Each game moves its own fighter, mirrors the other one from the peer's newest
// report, and takes its own fighter's HP from the peer: the damage a fighter suffers is
// decided on the opponent's device.
class BattleModeVS : public BattleLayer {
public:
    static BattleModeVS* create();
    // Null when the arena cannot be built (the battle level is unusable).
    static eng::Scene* scene();
    ~BattleModeVS() override;
    bool init() override;
    void onEnter() override;

    void process() override;
    void gameover() override;
    void back() override;
    void show_guide() override;
    void result_logo() override;
    void rematch() override;

    void startGame();
    void review_popup();
    void review_yes() {}

    NetworkLogicPvP* getLink() const { return link_.get(); }
    BattleWaitGame0* getWaitGame() const { return waitGame_; }
    int getLocalIndex() const { return localIndex_; }
    int getRemoteIndex() const { return remoteIndex_; }
    bool isLeaving() const { return leaving_; }

private:
    void takeCommands(bool& stop);
    void sendState();
    void applyNewestState();
    static void moveFighter(b2Body* torso, const b2Vec2& position, float angle, const b2Vec2& velocity,
                            float angularVelocity);
    void sendLeave();
    void linkEnded();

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
};
