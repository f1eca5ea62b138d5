// Holds particle systems that share one texture, drawn together under one node.
#include "scene/ParticleBatchNode.h"

#include "base/Log.h"
#include "render/Texture.h"
#include "scene/ParticleSystem.h"
#include "text/ResourceResolver.h"

namespace eng {

// Builds a node that lends its texture to emitters: create resolves a name and hands the texture,
// or null after a warning, to init, which retains it until the destructor.
ParticleBatchNode* ParticleBatchNode::create(const std::string& textureFile, int capacity) {
    std::string path = ResourceResolver::resolve(textureFile);
    Texture* tex = path.empty() ? nullptr : Texture::createFromFile(path);
    if (!tex) logWarnOnce("particle-batch:" + textureFile, "particle: batch texture '" + textureFile + "' not found");
    return createWithTexture(tex, capacity);
}

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture* texture, int capacity) {
    return createWithInit<ParticleBatchNode>(texture, capacity);
}

bool ParticleBatchNode::init(Texture* texture, int capacity) {
    if (!Node::init()) return false;
    texture_ = texture;
    safeRetain(texture_);
    capacity_ = capacity;
    return true;
}

ParticleBatchNode::~ParticleBatchNode() { safeRelease(texture_); }

void ParticleBatchNode::addChild(Node* child, int zOrder, int tag) {
    // The texture is swapped in once, at the moment of adding, so a later setTexture on the
    // emitter wins. Children of other types are attached unchanged.
    if (auto* system = dynamic_cast<ParticleSystem*>(child))
        if (texture_) system->setTexture(texture_);
    Node::addChild(child, zOrder, tag);
}

} // namespace eng
