// The overlay that covers the online arena while an opponent is sought: white, with a blinking status line.
#pragma once

#include <string>

#include "scene/LayerColor.h"

namespace eng {
class LabelTTF;
}

// Full screen, opaque white. The online screen shows it while matchmaking runs, changes its
// text as the link moves on, and hides it when the match starts. Subclasses put a side game
// on it; `finish` is where such a game stores what the player won.
class BattleWaitLayer : public eng::LayerColor {
public:
    static BattleWaitLayer* create();
    bool init() override;

    virtual void show();
    virtual void hide();
    // Ends whatever runs on the overlay; the plain overlay has nothing to end.
    virtual void finish() {}
    virtual void setString(const std::string& text);

    eng::LabelTTF* getStatusLabel() const { return label_; }

protected:
    eng::LabelTTF* label_ = nullptr;
};
