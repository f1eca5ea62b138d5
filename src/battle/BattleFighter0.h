// One jointed physics fighter of the battle: hit points, punch and kick bursts, damage from tagged contacts.
#pragma once

#include <string>
#include <vector>

#include "scene/Node.h"

class b2Body;
class b2RevoluteJoint;
class GameModel;
class LevelLoader;
class LevelSprite;
struct LevelContactInfo;

// The side a fighter faces: multiplies every sideways or turning constant.
enum BattleFighterDirection { BattleFighterRight = 1, BattleFighterLeft = -1 };

// The fighter's parts are bodies of the battle level (the level kit made them); this object
// creates none, owns none and only looks them up by unique name. The model, loader, sprite,
// bodies and joints are not owned: before the level's physics goes, the owner calls
// detach(), which cancels the fighter's contact callbacks and its pending attack ends and
// forgets every part, leaving an inert fighter (a pending attack end holds a reference to
// the fighter, so it may outlive its owner's release by up to 0.1 s).
// Impulses are in N·s and kg·m²/s, heights in metres, speeds in m/s.
//
// A fighter made from a level that lacks one of its names is unusable: isUsable() is false,
// and every command does nothing.
class BattleFighter0 : public eng::Node {
public:
    static constexpr int kEventNone = 0, kEventPunch = 4, kEventKick = 5;
    static constexpr float kAttackSeconds = 0.1f;

    // Autoreleased, like every node; the arena retains it.
    static BattleFighter0* create(GameModel* model, LevelLoader* loader, int hp, BattleFighterDirection direction,
                                  const std::string& bodySprite, const std::string& armJoint,
                                  const std::string& legJoint, float landingHeight, const std::string& weightSprite);
    BattleFighter0(GameModel* model, LevelLoader* loader, int hp, BattleFighterDirection direction,
                   const std::string& bodySprite, const std::string& armJoint, const std::string& legJoint,
                   float landingHeight, const std::string& weightSprite);
    ~BattleFighter0() override;

    // Lets go of the level: see above. Safe to repeat.
    void detach();

    bool isUsable() const { return body_ && armJoint_ && legJoint_ && weightBody_ && bodySprite_; }

    // Registers collision_enemy for the pairs (a, c), (b, c), (a, d), (b, d): contacts of
    // those pairs hurt this fighter.
    void setupCollision(int a, int b, int c, int d);
    // The contact callback (inside the physics step): a begin contact while active deals
    // 2 × the closing speed along the contact normal, truncated, when that is above 1.
    void collision_enemy(LevelContactInfo* info);
    // A damaging contact: where it touched (world metres) and the hit points it cost.
    struct Hit {
        float x, y;
        int amount;
    };
    // The damaging contacts since the last call, oldest first (the arena shows them after each
    // physics step; at most kMaxHits are kept between two calls).
    static constexpr size_t kMaxHits = 16;
    std::vector<Hit> takeHits();
    // Off for a fighter whose damage another device decides (the online battle's own
    // fighter): contacts then still push it but never cost it HP. On by default.
    void setHurtByContacts(bool on) { hurtByContacts_ = on; }
    bool isHurtByContacts() const { return hurtByContacts_; }

    // Getting up: while active, a fighter whose torso leans further than kUprightAngle from
    // upright is turned back by a torque on the torso (up to kGetUpTorque N·m, growing with the
    // lean and damped by the turning speed), so a fighter on its back or side stands again in
    // about a second. The arena calls it before every physics step, in every mode, so both
    // devices of an online match push the same way.
    static constexpr float kUprightAngle = 0.45f; // radians
    static constexpr float kGetUpTorque = 3000;
    void steady();
    // The torso's lean from upright, in radians within [-pi, pi] (positive leans back for
    // fighter 1, forward for fighter 2: counter-clockwise on screen).
    float lean() const;

    void punch();
    void kick();
    void punch_finish();
    void kick_finish();
    void damage(int amount);

    void setHP(int hp) { hp_ = hp; }
    int getHP() const { return hp_; }
    int getHPMax() const { return hpMax_; }
    bool isDead() const { return hp_ < 1; }
    // The ballast's origin at or below the landing height.
    bool isLanding() const;
    b2Body* getB2Body() const { return body_; }
    LevelSprite* getBodySprite() const { return bodySprite_; }
    b2Body* getWeightBody() const { return weightBody_; }
    b2RevoluteJoint* getArmJoint() const { return armJoint_; }
    b2RevoluteJoint* getLegJoint() const { return legJoint_; }
    int getDirection() const { return direction_; }
    bool isActive() const { return active_; }
    bool isPunching() const { return punching_; }
    bool isKicking() const { return kicking_; }

    void reset();
    void start() { active_ = true; }
    void stop() { active_ = false; }
    int getEventCode() const { return eventCode_; }
    void clearEventCode() { eventCode_ = kEventNone; }

private:
    GameModel* model_;
    LevelLoader* loader_;
    bool active_ = false;
    int hp_;
    int hpMax_;
    int direction_;
    LevelSprite* bodySprite_ = nullptr;
    b2Body* body_ = nullptr;
    b2RevoluteJoint* armJoint_ = nullptr;
    b2RevoluteJoint* legJoint_ = nullptr;
    b2Body* weightBody_ = nullptr;
    bool punching_ = false;
    bool kicking_ = false;
    float landingHeight_;
    int eventCode_ = kEventNone;
    bool hurtByContacts_ = true;
    std::vector<Hit> hits_;
};
