// A level's picture node: unique name, tag and the Box2D body it shows (if any).
#pragma once

#include <string>

#include "scene/Node.h"

class b2Body;

// Made by the level loader, one per body of a level (shown with the body's pictures as
// children, none when the body has no picture) and one per picture bound to no body. The
// node's position is in points and its rotation in degrees clockwise; the body's are metres
// and radians counter-clockwise, converted with the loader's points per metre. The body is
// not owned: the loader destroys it (removeAllPhysics) before it lets go of this node, and
// clears the pointer then. Opacity and colour cascade to the pictures.
class LevelSprite : public eng::Node {
public:
    static LevelSprite* create(const std::string& uniqueName, int tag, float pointsPerMeter);
    bool init() override;

    const std::string& getUniqueName() const { return uniqueName_; }
    int getTag() const { return levelTag_; }
    b2Body* getBody() const { return body_; }
    void setBody(b2Body* body) { body_ = body; }
    float getPointsPerMeter() const { return pointsPerMeter_; }

    // Moves the node and, through its transform, its body (points). Wakes the body.
    void transformPosition(const eng::Vec2& points);
    // Turns the node and its body (degrees, clockwise like the node's own rotation).
    void transformRotation(float degrees);

    // The sprite a body of a level shows, from the body's user data; null for a body the
    // level kit did not make (the kit is the only user of body user data in this game).
    static LevelSprite* fromBody(const b2Body* body);

private:
    std::string uniqueName_;
    int levelTag_ = 0;
    float pointsPerMeter_ = 32;
    b2Body* body_ = nullptr;
};
