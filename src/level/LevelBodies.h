// Creates a level file's bodies, fixtures and joints in a Box2D world, and destroys them again.
#pragma once

#include <cstddef>
#include <vector>

#include <box2d/b2_math.h>

#include "level/LevelFile.h"

class b2Body;
class b2Joint;
class b2World;

// The physics half of a loaded level, with no drawing. Units are Box2D's: metres, radians,
// y up. The world is not owned and must outlive this object, or destroy() must be called
// before the world goes. Never call create() or destroy() inside b2World::Step (from a
// contact callback): the world is locked then, and both refuse.
class LevelBodies {
public:
    LevelBodies() = default;
    ~LevelBodies();
    LevelBodies(const LevelBodies&) = delete;
    LevelBodies& operator=(const LevelBodies&) = delete;

    // Creates every body and joint of `level`, moved by `offset` (metres) and with positions
    // and shapes stretched by `ratio` (x and y; circles by their mean). Bodies keep the file's
    // order, so body i of the file is bodies()[i]. False when objects already exist or the
    // world is locked; nothing is created then.
    bool create(const LevelFile& level, b2World& world, const b2Vec2& offset, const b2Vec2& ratio);
    // Creates one body of a file (a sprite-sheet template) at the origin, in the same world;
    // it is destroyed with the rest. Null when the world is locked or no world was given yet.
    b2Body* createBody(const LevelFile::Body& body, b2World& world, const b2Vec2& ratio);
    // A static body at the origin of `world` (which owns it) holding one open chain through
    // `count` >= 2 `points` (metres), its ghost ends continued straight beyond both ends, with
    // the given surface; for the walls and floors a game lays out itself.
    static b2Body* createChainBody(b2World& world, const b2Vec2* points, size_t count, float friction,
                                   float restitution, float density);
    // Destroys every joint and body this object made (joints first); safe to repeat. False,
    // with nothing destroyed, while the world is locked.
    bool destroy();

    bool empty() const { return bodies_.empty() && extra_.empty(); }
    const std::vector<b2Body*>& bodies() const { return bodies_; }
    const std::vector<b2Joint*>& joints() const { return joints_; }
    b2World* world() const { return world_; }

private:
    b2Body* make(const LevelFile::Body& body, b2World& world, const b2Vec2& offset, const b2Vec2& ratio);

    b2World* world_ = nullptr;
    std::vector<b2Body*> bodies_;  // the level's, in file order
    std::vector<b2Body*> extra_;   // made one by one (sprite-sheet templates)
    std::vector<b2Joint*> joints_; // in file order
};
