// Creates a level file's bodies, fixtures and joints in a Box2D world, and destroys them again.
#include "level/LevelBodies.h"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

namespace {

// Scales each axis by its own factor, so (3, 2) with ratio (2, 1) becomes (6, 2). Every position,
// anchor and vertex taken from a level goes through here; angles and velocities do not.
b2Vec2 stretch(const b2Vec2& v, const b2Vec2& r) { return {v.x * r.x, v.y * r.y}; }

std::vector<b2Vec2> stretchAll(const std::vector<b2Vec2>& vs, const b2Vec2& r) {
    std::vector<b2Vec2> out;
    out.reserve(vs.size());
    for (const b2Vec2& v : vs) out.push_back(stretch(v, r));
    return out;
}

// A ghost vertex the file does not give continues the chain straight on.
b2Vec2 extend(const b2Vec2& end, const b2Vec2& before) { return end + (end - before); }

// Builds one fixture from data the reader has already checked, so vertex counts and indices are
// not tested again. Density is not rescaled: a ratio of (2, 2) gives a polygon four times the area
// and so four times the mass.
void addFixture(b2Body* body, const LevelFile::Fixture& f, const b2Vec2& r) {
    b2FixtureDef def;
    def.density = f.density;
    def.friction = f.friction;
    def.restitution = f.restitution;
    def.isSensor = f.sensor;
    // The narrowing casts lose nothing for parsed files, because the reader limits these values to
    // 16 bits.
    def.filter.categoryBits = uint16(f.category);
    def.filter.maskBits = uint16(f.mask);
    def.filter.groupIndex = int16(f.group);
    switch (f.shape) {
    case LevelFile::Shape::Circle: {
        b2CircleShape s;
        s.m_p = stretch(f.center, r);
        // A Box2D circle cannot become an ellipse, so the radius takes the mean of both factors:
        // radius 1 with ratio (2, 1) gives 1.5.
        s.m_radius = f.radius * 0.5f * (r.x + r.y);
        // CreateFixture clones the shape, so a local that dies at the end of the case is enough.
        def.shape = &s;
        body->CreateFixture(&def);
        break;
    }
    case LevelFile::Shape::Polygon: {
        const std::vector<b2Vec2> v = stretchAll(f.vertices, r);
        b2PolygonShape s;
        s.Set(v.data(), int32(v.size()));
        def.shape = &s;
        body->CreateFixture(&def);
        break;
    }
    case LevelFile::Shape::Edge: {
        const std::vector<b2Vec2> v = stretchAll(f.vertices, r);
        b2EdgeShape s;
        // One given ghost vertex already makes the edge one-sided, and the other is then
        // extrapolated. For an edge from (0, 0) to (1, 0) a missing previous vertex becomes (-1,
        // 0).
        if (f.hasPrev || f.hasNext) {
            s.SetOneSided(f.hasPrev ? stretch(f.prev, r) : extend(v[0], v[1]), v[0], v[1],
                          f.hasNext ? stretch(f.next, r) : extend(v[1], v[0]));
        } else {
            s.SetTwoSided(v[0], v[1]);
        }
        def.shape = &s;
        body->CreateFixture(&def);
        break;
    }
    case LevelFile::Shape::Chain: {
        const std::vector<b2Vec2> v = stretchAll(f.vertices, r);
        const size_t n = v.size();
        b2ChainShape s;
        if (f.loop) {
            // CreateLoop works out the wrap-around neighbours itself, so the file's ghost vertices
            // are not passed on.
            s.CreateLoop(v.data(), int32(n));
        } else {
            s.CreateChain(v.data(), int32(n), f.hasPrev ? stretch(f.prev, r) : extend(v[0], v[1]),
                          f.hasNext ? stretch(f.next, r) : extend(v[n - 1], v[n - 2]));
        }
        def.shape = &s;
        body->CreateFixture(&def);
        break;
    }
    }
}

} // namespace

// The result is dropped here, so this object must not die during a world step: destroy() would
// refuse and the bodies would stay in the world.
LevelBodies::~LevelBodies() { destroy(); }

b2Body* LevelBodies::make(const LevelFile::Body& b, b2World& world, const b2Vec2& offset, const b2Vec2& r) {
    b2BodyDef def;
    def.type = b2BodyType(b.type);
    // The offset is added after stretching and is not scaled: (3, 2) with ratio (2, 1) and offset
    // (10, 0) lands at (16, 2).
    def.position = stretch(b.position, r) + offset;
    def.angle = b.angle;
    def.linearVelocity = b.linearVelocity;
    def.angularVelocity = b.angularVelocity;
    def.linearDamping = b.linearDamping;
    def.angularDamping = b.angularDamping;
    def.gravityScale = b.gravityScale;
    def.bullet = b.bullet;
    def.fixedRotation = b.fixedRotation;
    def.awake = b.awake;
    def.enabled = b.active;
    def.allowSleep = b.allowSleep;
    b2Body* body = world.CreateBody(&def);
    if (!body) return nullptr;
    for (const LevelFile::Fixture& f : b.fixtures) addFixture(body, f, r);
    return body;
}

bool LevelBodies::create(const LevelFile& level, b2World& world, const b2Vec2& offset, const b2Vec2& ratio) {
    // empty() also counts bodies from createBody(), so a template body made earlier blocks loading
    // a level until destroy() is called.
    if (!empty() || world.IsLocked()) return false;
    world_ = &world;
    bodies_.reserve(level.bodies.size());
    for (const LevelFile::Body& b : level.bodies) bodies_.push_back(make(b, world, offset, ratio));
    for (const LevelFile::Joint& j : level.joints) {
        b2RevoluteJointDef def;
        // Joints name bodies by their index in the file, so all bodies must exist first and
        // bodies_ must keep the file's order.
        def.bodyA = bodies_[size_t(j.bodyA)];
        def.bodyB = bodies_[size_t(j.bodyB)];
        def.localAnchorA = stretch(j.anchorA, ratio);
        def.localAnchorB = stretch(j.anchorB, ratio);
        def.collideConnected = j.collideConnected;
        def.referenceAngle = j.referenceAngle;
        def.enableLimit = j.enableLimit;
        def.lowerAngle = j.lowerLimit;
        def.upperAngle = j.upperLimit;
        def.enableMotor = j.enableMotor;
        def.motorSpeed = j.motorSpeed;
        def.maxMotorTorque = j.maxMotorTorque;
        joints_.push_back(world.CreateJoint(&def));
    }
    return true;
}

b2Body* LevelBodies::createBody(const LevelFile::Body& body, b2World& world, const b2Vec2& ratio) {
    // All objects held here share one world, because destroy() hands them all to world_. The first
    // call may set it.
    if (world.IsLocked() || (world_ && world_ != &world)) return nullptr;
    world_ = &world;
    b2Body* made = make(body, world, b2Vec2(0, 0), ratio);
    if (made) extra_.push_back(made);
    return made;
}

b2Body* LevelBodies::createChainBody(b2World& world, const b2Vec2* points, size_t count, float friction,
                                     float restitution, float density) {
    // A default definition is a static body at the origin, so the points serve as world
    // coordinates.
    b2BodyDef def;
    b2Body* body = world.CreateBody(&def);
    b2ChainShape shape;
    // Chains are one-sided in Box2D, so the order of the points decides which side blocks.
    shape.CreateChain(points, int32(count), extend(points[0], points[1]), extend(points[count - 1], points[count - 2]));
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = friction;
    fixture.restitution = restitution;
    fixture.density = density;
    body->CreateFixture(&fixture);
    return body;
}

bool LevelBodies::destroy() {
    // Tested before anything changes, so after a refusal the lists are intact and the call can be
    // repeated once the step is over.
    if (world_ && world_->IsLocked()) return false;
    if (world_) {
        // Destroying a body takes its joints with it; the level's own joints go first so no
        // pointer here is left to a joint Box2D has already freed.
        for (b2Joint* j : joints_) world_->DestroyJoint(j);
        for (b2Body* b : bodies_) world_->DestroyBody(b);
        for (b2Body* b : extra_) world_->DestroyBody(b);
    }
    joints_.clear();
    bodies_.clear();
    extra_.clear();
    // Forgetting the world lets the next create() or createBody() use a different one.
    world_ = nullptr;
    return true;
}
