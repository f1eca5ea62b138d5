// The first-generation fighter: a body with arm, leg and head, three attacks, steps, crouch, jump, guard, hits and the knock-out flight.
#pragma once

#include "model/GameModel.h"
#include "scene/Sprite.h"

// The body is this sprite ("actor_body", anchor (0.27, 0.69)); the arm, leg and head are its
// children. Positions are design points in the parent's space, which must be the screen's
// (the play layer sits at the origin): the hit test compares world rectangles with the other
// fighter's bounding box. Direction +1 faces right; -1 faces left and is drawn mirrored.
//
// HP runs from 0 to 10000. An attack starts only when the same attack is not already running;
// its part can hit while its active flag is set, once per swing. process() runs the jump and
// ends the guard, once per frame; moveBack() guards for the rest of that frame.
class Fighter : public eng::Sprite {
public:
    static constexpr int kHPMax = 10000;
    static constexpr int kStep = 6;
    static constexpr int kEdge = 50;
    // How close two fighters' positions come: their bodies touch, their arms and legs reach
    // (the rival itself backs off when nearer than this).
    static constexpr int kContactDistance = 90;
    static constexpr int kCrouchDepth = 100;
    static constexpr float kJumpSpeed = 30;
    static constexpr float kJumpPull = 2;

    static Fighter* create();
    bool init() override;

    // Strength from the two levels: each formula divides by levelMax, a maximum of 0 giving 0.
    void setting(int direction, int attackLevel, int defenceLevel, int levelMax);
    void settingSe(SE_ID se) { knockOutSE_ = se; }
    // Full HP and nothing running; resetSoft() keeps the HP.
    void reset();
    void resetSoft();
    void process();

    void punch();
    void kick();
    void heading();
    void jump();
    void crouchDown();
    void crouchUp();
    // Walking forward stops at kContactDistance from the opponent (when one is set),
    // so the two never pass through each other and stay face to face.
    void moveFoward();
    void moveBack();
    // The fighter it faces; not owned (both belong to the same fight screen), null for none.
    void setOpponent(const Fighter* opponent) { opponent_ = opponent; }

    void punchEnable() { punchActive_ = true; }
    void punchFinish() { punching_ = punchActive_ = false; }
    void kickEnable() { kickActive_ = true; }
    void kickFinish() { kicking_ = kickActive_ = false; }
    void headingFinish() { heading_ = headingActive_ = false; }

    // True when a hit landed in this call (the other fighter took the summed power).
    bool collisionFighter(Fighter* other);
    // Guarding halves the loss, defence takes its percentage off; HP stays in 0..10000.
    void damage(int amount);

    int getHP() const { return hp_; }
    int getHPMax() const { return kHPMax; }
    bool isKnockOut() const { return hp_ <= 0; }
    bool isPunch() const { return punching_; }
    bool isKick() const { return kicking_; }
    bool isHeading() const { return heading_; }
    bool isJumping() const { return jumping_; }
    bool isCrouching() const { return crouching_; }
    bool isGuarding() const { return guarding_; }
    int getAttackNum() const { return attackNum_; }
    int getDirection() const { return direction_; }
    int getPunchPower() const { return punchPower_; }
    int getKickPower() const { return kickPower_; }
    int getHeadingPower() const { return headingPower_; }
    int getDefence() const { return defence_; }
    float getJumpSpeed() const { return jumpSpeed_; }
    eng::Sprite* getArm() const { return arm_; }
    eng::Sprite* getLeg() const { return leg_; }
    eng::Sprite* getHead() const { return head_; }

    // The part's hit rectangle in world points (mirrored parts reach to the left).
    eng::Rect partRect(eng::Sprite* part) const;

private:
    const Fighter* opponent_ = nullptr;
    void clearFlags();

    GameModel* model_ = nullptr;
    eng::Sprite* leg_ = nullptr; // children
    eng::Sprite* arm_ = nullptr;
    eng::Sprite* head_ = nullptr;
    int hp_ = kHPMax;
    int punchPower_ = 10, kickPower_ = 10, headingPower_ = 10, defence_ = 10;
    int direction_ = 1;
    bool punching_ = false, kicking_ = false, heading_ = false;
    bool jumping_ = false, crouching_ = false, guarding_ = false;
    bool punchActive_ = false, kickActive_ = false, headingActive_ = false;
    float jumpSpeed_ = 0;
    int attackNum_ = 0;
    SE_ID knockOutSE_ = SE_KNOCKOUT;
};
