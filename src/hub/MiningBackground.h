// The mining site's ground: one image repeated across a rectangle, as a wrapping texture would tile it.
#pragma once

#include <string>

#include "scene/Node.h"

// Content size is the covered rectangle; anchor (0.5, 0.5), so it is placed by its centre.
// Tiles start at the top left corner and repeat right and down; the tiles of the right column
// and the bottom row are cut to fit. A missing image leaves the node empty (one warning).
class MiningBackground : public eng::Node {
public:
    static MiningBackground* create(const std::string& image, const eng::Size& size);
    using eng::Node::init;
    bool init(const std::string& image, const eng::Size& size);
};
