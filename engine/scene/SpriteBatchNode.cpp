// A parent for many sprites of one texture (a sprite sheet), drawn together.
#include "scene/SpriteBatchNode.h"

#include "assets/TextureCache.h"
#include "base/Log.h"
#include "render/Texture.h"
#include "scene/Sprite.h"

namespace eng {

// Ties a parent node to one texture: both factories lead to initWithTexture, which takes the
// reference that the destructor gives back, and addChild compares each sprite's texture with it,
// logging a mismatch without refusing the child.
SpriteBatchNode* SpriteBatchNode::create(const std::string& imageName) {
    Texture* t = TextureCache::shared().addImage(imageName);
    return t ? createWithTexture(t) : nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    auto* b = new SpriteBatchNode();
    if (!b->initWithTexture(texture)) {
        delete b;
        return nullptr;
    }
    // Handed to the pool only after init succeeds; the failure path deletes the batch directly, so
    // the pool must not hold it by then.
    b->autorelease();
    return b;
}

bool SpriteBatchNode::initWithTexture(Texture* texture) {
    if (!Node::init() || !texture) return false;
    // Retain comes before release so that passing the texture already held cannot drop its last
    // reference.
    safeRetain(texture);
    safeRelease(texture_);
    texture_ = texture;
    return true;
}

SpriteBatchNode::~SpriteBatchNode() { safeRelease(texture_); }

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    if (!child) return;
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) logError("sprite batch: a child that is not a sprite was added (drawn anyway)");
    else if (sprite->getTexture() && sprite->getTexture() != texture_)
        logError("sprite batch of " + texture_->getSourceName() + ": a sprite of another texture (" +
                 sprite->getTexture()->getSourceName() + ") was added (drawn anyway)");
    Node::addChild(child, zOrder, tag);
}

} // namespace eng
