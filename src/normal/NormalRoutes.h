// Where the fight screens lead when they leave: the title world.
#pragma once

namespace eng {
class Scene;
}

class NormalRoutes {
public:
    // A new title-world scene (the screen registered as "title", else the version-2 world of
    // the start-up code); never null.
    static eng::Scene* titleScene();
};
