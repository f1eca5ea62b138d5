// What a level's contact callback is told about a contact between two tagged bodies.
#pragma once

class b2Body;
class b2Contact;
class LevelSprite;

// Valid only during the callback, which runs inside b2World::Step: read it, record what
// happened, adjust velocities or flags; never create or destroy bodies or joints there.
struct LevelContactInfo {
    enum { End = 0, Begin = 1 };
    int contactType = Begin;      // 1 begin, 0 end
    b2Contact* contact = nullptr; // Box2D's contact, its fixtures in Box2D's own order
    b2Body* bodyA = nullptr;      // the body carrying the registration's first tag
    b2Body* bodyB = nullptr;      // the body carrying its second tag
    LevelSprite* spriteA = nullptr;
    LevelSprite* spriteB = nullptr;
    int tagA = 0, tagB = 0;
};
