// The first scene: the maker's logo on white, then the model, the sprite sheets and the title scene.
#pragma once

#include "scene/Layer.h"

namespace eng {
class Scene;
}

// Timeline from creation: white screen; after 0.2 s the black band with the logo; 0.1 s later
// the game model and the sheets are loaded; 1.0 s later the title scene fades in over 0.8 s.
class IntroLayer : public eng::Layer {
public:
    static constexpr int kTagBand = 1;
    static constexpr int kTagLogo = 2;
    static constexpr int kTagNotice = 3;
    static constexpr int kTagWhite = 4;

    // A new scene holding one new intro layer.
    static eng::Scene* scene();
    static IntroLayer* create();

    bool init() override;
    // Shows the band, the logo and the maker's notice.
    void createView();
    // Creates the game model and loads the shared sheets; runs once.
    void initGame();
    // Replaces the intro by the title scene; runs once.
    void showNext();

    bool isGameInitialised() const { return gameInitialised_; }
    bool isNextShown() const { return nextShown_; }

private:
    bool gameInitialised_ = false;
    bool nextShown_ = false;
};

// The title scene of a saved game version: 1 the version-2 world, anything else the
// version-1 title. The one place that knows which scene each title is.
eng::Scene* openTitleForVersion(int version);
