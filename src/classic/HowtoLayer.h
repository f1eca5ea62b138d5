// The one-page how-to shown before the first first-generation fight; any touch or the back key starts the fight.
#pragma once

#include "scene/Layer.h"

namespace eng {
class Scene;
class Touch;
} // namespace eng

class HowtoLayer : public eng::Layer {
public:
    static eng::Scene* scene();
    static HowtoLayer* create();
    bool init() override;

    // Guarded by the model's button guard; leaves once.
    void gotoPlay();
    void keyBackClicked() override { gotoPlay(); }
    void touchesBegan(const std::vector<eng::Touch*>& touches) override { gotoPlay(); }
};
