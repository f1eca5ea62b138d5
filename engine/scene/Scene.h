// The root of a screen's node tree: what the director runs, replaces, pushes and pops.
#pragma once

#include "scene/Node.h"

namespace eng {

// Covers the design canvas: content size is the design size at creation, anchor (0.5, 0.5)
// so it scales and turns about the centre, but placed by its bottom-left corner.
class Scene : public Node {
public:
    static Scene* create();
    // A new scene holding the layer, the usual body of a screen's scene(); null (and the layer
    // left to its pool) when the layer is null, so a failed create() passes straight through.
    static Scene* createWith(Node* layer);
    bool init() override;
};

} // namespace eng
