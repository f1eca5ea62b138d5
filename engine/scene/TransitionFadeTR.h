// The change of scene in which the old scene vanishes tile by tile towards a corner.
#pragma once

#include "scene/TransitionScene.h"

namespace eng {

// The outgoing scene, cut into a grid of square-ish tiles, lies over the incoming one; its
// tiles vanish in a diagonal wave from the bottom-left corner to the top-right one, showing
// the incoming scene beneath. The outgoing scene is drawn once per band of tile rows through
// the renderer's clip.
class TransitionFadeTR : public TransitionScene {
public:
    static TransitionFadeTR* create(float duration, Scene* scene);
    bool initWithDuration(float duration, Scene* scene);

    int getColumns() const { return cols_; }
    int getRows() const { return rows_; }
    // Whether the tile (column, row), counted from the bottom left, has vanished at progress t.
    bool isTileGone(int column, int row, float t) const;

protected:
    void drawScenes(Renderer& renderer, const AffineTransform& world) override;
    // The wave starts at the bottom-left corner (false: at the top-right one).
    virtual bool startsBottomLeft() const { return true; }

private:
    int cols_ = 1, rows_ = 1;
};

// The same wave the other way: from the top-right corner to the bottom-left one.
class TransitionFadeBL : public TransitionFadeTR {
public:
    static TransitionFadeBL* create(float duration, Scene* scene);

protected:
    bool startsBottomLeft() const override { return false; }
};

} // namespace eng
