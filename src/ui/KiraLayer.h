// A full-screen reveal on black with a star burst: shows one item after another, a tap moving on.
#pragma once

#include "scene/Layer.h"

class GameModel;
namespace eng {
class ParticleSystem;
}

// The first nextItem() comes 0.8 s after creation. Subclasses create the item in nextItem(),
// reveal it in openItem() (calling showParticle() on the way) and end with openFinish(),
// which turns touches on so that the next tap calls nextItem() again.
class KiraLayer : public eng::Layer {
public:
    static KiraLayer* create();
    bool init() override;

    virtual void setZoomRate(float rate) { zoomRate_ = rate; }
    // The reveal of the current item; nothing at this level.
    virtual void openItem() {}
    // Touches on: the next tap moves on.
    virtual void openFinish();
    // Touches off and the stars hidden; subclasses make the next item and open it.
    virtual void nextItem();
    // The sparkle sound, and the star burst started again and shown.
    void showParticle();

    void touchesEnded(const std::vector<eng::Touch*>& touches) override;

    float getZoomRate() const { return zoomRate_; }
    eng::Node* getItem() const { return item_; }
    eng::ParticleSystem* getParticle() const { return particle_; }

protected:
    GameModel* model_ = nullptr;
    eng::ParticleSystem* particle_ = nullptr; // child (null when the file is missing)
    eng::Node* item_ = nullptr;               // supplied by subclasses
    float zoomRate_ = 1.0f;
};
