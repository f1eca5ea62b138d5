// The how-to: a miniature stage where a demo player answers each announced attack with the same one, for a counter.
#pragma once

#include "ui/BaseLayer.h"

namespace eng {
class Layer;
class Node;
class Scene;
class Sprite;
class Touch;
} // namespace eng
class FighterBase;

// The demonstration runs for ever: the rival walks up (program 1), announces a punch, a kick
// or a head-butt in turn (program 2), and the demo player answers inside the flash while a
// finger rises under the key to press; then the rival waits (program 0) and walks up again.
// Both demo fighters have 100000 hp and power 1, so nobody is knocked out.
//
// The first time (tutorial not finished) touches are ignored until the head-butt has been
// shown; then a touch leads to the play screen. Opened from help, a touch or the back key
// pops the screen at once. On the desktop the A and B keys are bound to the stage's keys, so
// pressing either is a touch.
class HowToLayer2 : public BaseLayer {
public:
    enum Program { ProgramWait = 0, ProgramApproach = 1, ProgramAttack = 2 };

    // Leads to the play screen.
    static eng::Scene* scene();
    // Opened from the help button: the back button is on and leaving pops the scene.
    static eng::Scene* sceneWithPopScene();
    static HowToLayer2* create();
    bool init() override;

    void update(float dt) override;
    void rival_move();
    void rival_attack();
    void rival_wait();
    // The distance rule of the approach alone (no hit tests, no fighter step).
    void demo_program();
    void next_action();
    void goto_play();
    void goto_back();
    void tutorial_goto_next();
    void back() override { next_action(); }

    void touchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void setFromHelp(bool fromHelp) { fromHelp_ = fromHelp; }
    bool isFromHelp() const { return fromHelp_; }
    int getProgram() const { return program_; }
    int getStep() const { return step_; }
    bool isCycleDone() const { return cycleDone_; }
    FighterBase* getDemoPlayer() const { return player_; }
    FighterBase* getDemoRival() const { return rival_; }
    eng::Sprite* getFingerA() const { return fingerA_; }
    eng::Sprite* getFingerB() const { return fingerB_; }
    eng::Layer* getStage() const { return stage_; }

private:
    // Set-up steps of init, in drawing order: the title and the explanation, the miniature
    // stage with its keys, the two fighters on it (false when one cannot be built), the fingers.
    void createTexts();
    void createStage();
    bool createFighters();
    void createFingers();
    // The approach: step forward while far, attack when in range, step back when too close.
    void approach();
    void raiseFinger(eng::Sprite* finger);

    int program_ = ProgramWait;
    int step_ = 0;
    bool cycleDone_ = false;
    bool fromHelp_ = false;
    eng::Layer* stage_ = nullptr; // child
    eng::Sprite* keyA_ = nullptr; // children of the stage
    eng::Sprite* keyB_ = nullptr;
    FighterBase* player_ = nullptr; // children of the stage
    FighterBase* rival_ = nullptr;
    eng::Sprite* fingerA_ = nullptr; // children
    eng::Sprite* fingerB_ = nullptr;
};
