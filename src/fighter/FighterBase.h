// The version-2 fighter: body parts, the three attacks and their announcements, hits, damage,
// knock-back, knock-out and movement. The roster variants only build the body and animate.
#pragma once

#include <vector>

#include "base/RefPtr.h"
#include "model/GameModel.h"
#include "scene/Node.h"

class FighterOwner;
class FighterParts;

// The kind of an attack or of its announcement (its "motion").
enum FighterAttackType {
    FighterAttackNone = 0,
    FighterAttackPunch = 1,   // the arm part; announced in blue
    FighterAttackKick = 2,    // the leg part; announced in red
    FighterAttackHeading = 3, // the head part; announced in green
};

// A plain node standing at (x, base y) on the screen; its parts are its children and draw in
// the order they were added. The player's fighter faces right (direction 1); the rival faces
// left (direction -1) and is mirrored as a whole about the vertical axis, so every offset and
// angle of its animations is given in its own, unmirrored coordinates.
//
// A fight screen drives it once per frame: hit tests (collisionFighter) both ways, then
// process(), then movement and attack requests. Attack and announcement sequences run as
// engine actions on the parts and call back actionFinish() and motionFinish(); those actions
// retain the fighter while they run. Everything happens on the main thread.
class FighterBase : public eng::Node {
public:
    // The member functions a motion calls when its flash is over (punch, kick, heading).
    using Callback = void (FighterBase::*)();

    ~FighterBase() override;
    bool init() override;

    // Readies the fighter for a fight. `owner` (not owned; may be null outside a fight) gets the
    // gauge shakes and sparks. `direction` 1 is the player's side: it may stand in
    // [50, game width - 150] and its knock-out sound is the finish sound. -1 is the rival's:
    // [150, game width - 50], mirrored. Any other direction leaves limits and mirroring alone.
    // hp and hp max become `hp`; the powers are the damage of the three attacks (truncated to
    // whole points when they land; a power below 1 never hits); `motionWait`
    // is the seconds an announcement holds its colour before the attack fires.
    virtual void setting(FighterOwner* owner, int direction, double hp, double punch, double kick, double heading,
                         float motionWait);
    // Appends the part (null is ignored) to the parts list and adds it as a child.
    virtual void addParts(FighterParts* part);
    // Sets the opacity of every part.
    void setOpacity(uint8_t opacity) override;
    // Back to idle: no attack or motion, not jumping, crouching or guarding, every part reset,
    // attack count 0. Position and hp are left for the owner.
    virtual void reset();
    // The per-frame step: the jump arc, then the guard flag is cleared.
    virtual void process();
    // Holds every part's actions, then the fighter's own; resume() releases them in reverse.
    virtual void pause();
    virtual void resume();

    // Each is ignored while any attack or announcement is in progress. punch(), kick() and
    // heading() start the attack at once and count it. The ...WithMotion() forms announce it
    // first: the attack part flashes its colour three times (0.5 s), holds it for the motion
    // wait, turns white and then the attack starts (and is counted). A counter hit during the
    // announcement cancels it.
    virtual void punch();
    virtual void punchWithMotion();
    virtual void kick();
    virtual void kickWithMotion();
    virtual void heading();
    virtual void headingWithMotion();

    // Takes off at the jump power (points per frame); process() flies the arc. Ignored while
    // jumping or crouching.
    virtual void jump();
    // Drops 100 points; ignored while crouching or jumping. crouchUp() rises back.
    virtual void crouchDown();
    virtual void crouchUp();
    // One step along x, if the fighter is not yet at (or past) that limit: the limit is tested
    // before the step, so a step may end up to one step beyond it.
    virtual void moveRight();
    virtual void moveLeft();
    // Towards the other fighter: right for direction 1, left for -1.
    virtual void moveFoward();
    // Away from the other fighter, guarding: normal hits taken before the next process() are
    // halved. The guard holds even when the wall blocks the step.
    virtual void moveBack();

    // A normal hit of `x` hp. Guarding: halved, the chip sound, no gauge shake. Otherwise the
    // owner shakes this side's gauge and the hit sound plays. Unless it knocks out, the fighter
    // hops 30 points backwards (within its limits) in 0.1 s.
    virtual void damage(double x);
    // A counter hit of `x` hp (a guard does not help): the owner's big gauge shake, the
    // announcement in progress ends without its attack, and unless it knocks out, the counter
    // sound and a 150-point hop backwards in 0.08 s.
    virtual void damageCounter(double x);
    // The knock-out (hp reached 0): the knock-out sound, then the fighter flies 550 points up and
    // backwards in 0.5 s, spinning twice. It stays in the scene; the owner decides what follows.
    virtual void dead();

    // --- state
    int getBasePosY() const { return basePosY_; }
    unsigned int getAttackNum() const { return attackNum_; }
    double getHP() const { return hp_; }
    double getHPMax() const { return hpMax_; }
    int getDirection() const { return direction_; }
    bool isPunch() const { return attackState_ == FighterAttackPunch; }
    bool isKick() const { return attackState_ == FighterAttackKick; }
    bool isHeading() const { return attackState_ == FighterAttackHeading; }
    bool isMotionPunch() const { return motionState_ == FighterAttackPunch; }
    bool isMotionKick() const { return motionState_ == FighterAttackKick; }
    bool isMotionHeading() const { return motionState_ == FighterAttackHeading; }
    bool isCollisionPunch() const;
    bool isCollisionKick() const;
    bool isCollisionHeading() const;
    bool isKnockOut() const { return hp_ <= 0; }
    bool isJumping() const { return jumping_; }
    bool isCrouching() const { return crouching_; }
    bool isGuarding() const { return guarding_; }

    // World rectangles of the parts' hit boxes (mirroring already accounted for); the zero
    // rectangle when the part is missing.
    eng::Rect getCollisionBody() const;
    eng::Rect getCollisionHead() const;
    eng::Rect getCollisionArm() const;
    eng::Rect getCollisionLeg() const;

    // hp += x, kept within [0, hp max].
    void addHP(double x);
    // x kept within the fighter's limits.
    int validationX(int x) const;

    // Announces an attack on `node` by flashing (r, g, b) three times, holding it for the
    // motion wait, then calls `callback`. Ignored for a null node or while attacking.
    void motionStart(FighterAttackType type, eng::Node* node, int r, int g, int b, Callback callback);
    // Tests this fighter's live attack part against `target`'s body and applies the hit.
    // True on a hit.
    bool collisionFighter(FighterBase* target);

    // The ends of attack and motion sequences.
    void actionFinish();
    void motionFinish();

protected:
    FighterBase() = default;

    // The attack animations each variant supplies; called by punch(), kick() and heading()
    // after the attack state is set. Each plays its sound and runs one sequence on its attack
    // part that turns collision on, later off, and ends with actionFinish().
    virtual void punchAction() = 0;
    virtual void kickAction() = 0;
    virtual void headingAction() = 0;

    // The standard swings. Punch and kick turn the part to `angle` degrees in t1 seconds
    // (harmless), then back to 0 in t2 (live). The heading moves the head by `offset` in t1
    // (live) and back in t2 (harmless).
    void normalPunch(float t1, float angle, float t2);
    // Every attack starts here: plays its sound and says whether `part` is there to
    // swing; without it the attack ends at once so the fighter can attack again.
    bool beginAttack(SE_ID se, FighterParts* part);
    void normalKick(float t1, float angle, float t2);
    void normalHeading(float t1, const eng::Vec2& offset, float t2);

    // Builds roster body `index` (0 to 9) from FighterGeometry.h: each part in drawing order,
    // pinned at its pivot pixel, placed, given its hit box when it has one, added, and put in
    // its body, head, arm or leg slot. A part whose frame is missing is left out and its slot
    // stays null.
    void createBody(int index);
    // The part showing `frame`, or null.
    FighterParts* findParts(const char* frame) const;
    // The rectangle of `part` with the mirror correction of this fighter's direction.
    eng::Rect collisionRectOf(const FighterParts* part) const;
    // Applies a hit's hp loss; true when it knocked the fighter out (dead() has run).
    bool loseHP(double x);
    // The knock-back: hops `distance` backwards (within the limits) in `duration` seconds.
    void knockBack(int distance, float duration);

    GameModel* model_ = nullptr;
    FighterOwner* owner_ = nullptr;
    std::vector<eng::RefPtr<FighterParts>> parts_; // drawing order
    FighterParts* bodyParts_ = nullptr;
    FighterParts* headParts_ = nullptr;
    FighterParts* armParts_ = nullptr;
    FighterParts* legParts_ = nullptr;
    int attackState_ = FighterAttackNone;
    int motionState_ = FighterAttackNone;
    double punchPower_ = 1.0, kickPower_ = 1.0, headingPower_ = 1.0;
    unsigned int attackNum_ = 0;
    double hp_ = 10.0, hpMax_ = 10.0;
    int basePosY_ = 0;
    int moveStep_ = 0; // points per step
    int rightLimit_ = 0, leftLimit_ = 0;
    int direction_ = 1;
    float motionWait_ = 1.0f; // seconds
    bool jumping_ = false;
    float vy_ = 0;      // points per frame, while jumping
    int jumpPower_ = 0; // points per frame at take-off
    bool crouching_ = false;
    bool guarding_ = false;
    SE_ID deadSE_ = SE_KNOCKOUT;
};
