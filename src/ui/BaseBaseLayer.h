// The base of every screen: the model pointer, the stack of overlays shown on it and the back-key route.
#pragma once

#include <vector>

#include "scene/Layer.h"

class GameModel;
class ModalLayer;

// The modal stack holds the overlays shown on this screen, last shown on top; it does not own
// them (the scene graph does). It changes only while the screen's back-key input is on.
//
// The back key (keyBackClicked) is dropped during the model's button guard; otherwise it
// starts the guard and goes to the top overlay's closeByBackkey(), and to back() when there is
// no overlay or the top one cannot be closed that way.
class BaseBaseLayer : public eng::Layer {
public:
    bool init() override;
    void keyBackClicked() override;

    virtual void pushModalLayer(ModalLayer* overlay);
    // Drops the top entry, whichever overlay asks: overlays are hidden in reverse order of
    // showing.
    virtual void popModalLayer();
    // Nothing at this level.
    virtual void setEnableBack(bool enable);
    // The screen's own answer to the back key.
    virtual void back() = 0;

    size_t getModalCount() const { return modals_.size(); }
    ModalLayer* getTopModal() const { return modals_.empty() ? nullptr : modals_.back(); }
    GameModel* getModel() const { return model_; }

protected:
    GameModel* model_ = nullptr;

private:
    std::vector<ModalLayer*> modals_;
};
