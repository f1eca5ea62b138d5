// Where the fight screens lead when they leave: the title world.
#include "normal/NormalRoutes.h"

#include "app/IntroLayer.h"
#include "app/ScreenRegistry.h"
#include "scene/Scene.h"

eng::Scene* NormalRoutes::titleScene() {
    eng::Scene* scene = ScreenRegistry::create("title");
    if (!scene) scene = openTitleForVersion(1);
    if (!scene) scene = eng::Scene::create();
    return scene;
}
