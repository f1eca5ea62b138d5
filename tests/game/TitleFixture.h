// Test fixture for the title world: the toolkit fixture with the title on stage at a tutorial step.
#pragma once

#include "game/ToolkitFixture.h"
#include "hub/TitleLayer2.h"
#include "model/Game2.h"

class TitleFixture : public ToolkitFixture {
protected:
    // Runs a fresh title scene at that step and lets it enter; its layer, or null.
    TitleLayer2* runTitle(Game2TutorialMode mode = Game2TutorialModeDone) {
        game2()->setTutorialMode(mode);
        eng::Scene* scene = TitleLayer2::scene();
        eng::Director::shared().runWithScene(scene);
        frame();
        for (eng::Node* child : scene->getChildren())
            if (auto* title = dynamic_cast<TitleLayer2*>(child)) return title;
        return nullptr;
    }
    Game2* game2() { return model->getGame2(); }
};
