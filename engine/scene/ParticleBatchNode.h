// Holds particle systems that share one texture, drawn together under one node.
#pragma once

#include <string>

#include "scene/Node.h"

namespace eng {

class Texture;

// Systems added here draw with the batch's texture (when it has one). The batch itself draws
// nothing; its children draw in z-order. Capacity is the particle budget the caller planned
// for; it is kept for reference and not enforced.
class ParticleBatchNode : public Node {
public:
    // `textureFile` is a bare name found through the resource resolver; a missing image logs
    // one warning and the systems keep their own textures.
    static ParticleBatchNode* create(const std::string& textureFile, int capacity = 500);
    static ParticleBatchNode* createWithTexture(Texture* texture, int capacity = 500);
    bool init(Texture* texture, int capacity);
    ~ParticleBatchNode() override;

    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;

    Texture* getTexture() const { return texture_; }
    int getCapacity() const { return capacity_; }

private:
    Texture* texture_ = nullptr;
    int capacity_ = 0;
};

} // namespace eng
