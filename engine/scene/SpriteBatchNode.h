// A parent for many sprites of one texture (a sprite sheet), drawn together.
#pragma once

#include <string>

#include "scene/Node.h"

namespace eng {

class Texture;

// Children are drawn in z order like any node's. A child that is not a sprite, or shows
// another texture, is a programming error: it is logged and still drawn, with its own texture.
// Empty sprites (missing frames) are accepted silently.
class SpriteBatchNode : public Node {
public:
    // Through the texture cache; null when the image is missing.
    static SpriteBatchNode* create(const std::string& imageName);
    static SpriteBatchNode* createWithTexture(Texture* texture);
    ~SpriteBatchNode() override;
    bool initWithTexture(Texture* texture);

    Texture* getTexture() const { return texture_; }
    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;

private:
    Texture* texture_ = nullptr;
};

} // namespace eng
