// The root of a screen's node tree: what the director runs, replaces, pushes and pops.
#include "scene/Scene.h"

#include "core/Director.h"

namespace eng {

Scene* Scene::create() { return createWithInit<Scene>(); }

Scene* Scene::createWith(Node* layer) {
    if (!layer) return nullptr;
    Scene* s = create();
    if (s) s->addChild(layer);
    return s;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::shared().getWinSize());
    return true;
}

} // namespace eng
