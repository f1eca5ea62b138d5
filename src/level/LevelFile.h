// Reads a level file (the b2dJson scene layout of the R.U.B.E. Box2D editor) into plain, checked data.
#pragma once

#include <string>
#include <vector>

#include <box2d/b2_math.h>

// What a level file describes, before anything is created. Everything here is in the file's
// own units: metres and radians, y up, exactly as Box2D takes them.
//
// The layout is the editor's JSON export: a root object with "body", "joint" and "image"
// arrays. Missing booleans are false, missing numbers 0 (with the editor's exceptions: a
// missing "gravityScale" or "aspectScale" is 1, a missing "active" is true, a missing image
// "body" is -1 and missing filter bits are category 1, mask 0xFFFF). A number may also be
// written as the eight hex digits of an IEEE single, and a vector that is all zero as 0.
// Custom properties carry what the editor has no field for:
//   body  "uniqueName" (string; else the body's "name") and "tag" (int, 0 = none);
//   image "frame" (string: the sprite-frame name; else the "file" name without folder and
//         extension), and "uniqueName"/"tag" for a picture bound to no body;
//   joint "uniqueName" (string; else the joint's "name");
//   root  "pointsPerMeter" (float, default 32) and, in sprite-sheet files, "sheet" (string)
//         naming the sheet that the file's bodies belong to.
// A body's mass always comes from its fixtures' densities ("massData-*" fields are ignored).
class LevelFile {
public:
    enum class Shape { Circle, Polygon, Edge, Chain };

    struct Fixture {
        std::string name;
        Shape shape = Shape::Circle;
        float density = 0, friction = 0, restitution = 0;
        bool sensor = false;
        int category = 1, mask = 0xFFFF, group = 0;
        b2Vec2 center{0, 0};                   // circle
        float radius = 0;                      // circle
        std::vector<b2Vec2> vertices;          // polygon (convex, 3 to 8), edge (2), chain (2 or more)
        bool loop = false;                     // chain: closed
        bool hasPrev = false, hasNext = false; // chain and edge ghost vertices
        b2Vec2 prev{0, 0}, next{0, 0};
    };

    struct Body {
        std::string name, uniqueName;
        int tag = 0;
        int type = 0; // 0 static, 1 kinematic, 2 dynamic (Box2D's b2BodyType values)
        b2Vec2 position{0, 0};
        float angle = 0;
        b2Vec2 linearVelocity{0, 0};
        float angularVelocity = 0, linearDamping = 0, angularDamping = 0, gravityScale = 1;
        bool bullet = false, fixedRotation = false, awake = false, active = true, allowSleep = false;
        std::vector<Fixture> fixtures;
    };

    // Only revolute joints: the levels of this game hinge limbs on them.
    struct Joint {
        std::string name, uniqueName;
        int bodyA = 0, bodyB = 0;            // indexes into bodies
        b2Vec2 anchorA{0, 0}, anchorB{0, 0}; // in each body's own frame
        bool collideConnected = false;
        float referenceAngle = 0;
        bool enableLimit = false;
        float lowerLimit = 0, upperLimit = 0;
        bool enableMotor = false;
        float motorSpeed = 0, maxMotorTorque = 0; // rad/s, N·m
    };

    struct Image {
        std::string name, uniqueName, frame;
        int tag = 0;
        int body = -1;         // index into bodies, -1 for a picture on its own
        b2Vec2 center{0, 0};   // metres: in the body's frame, else in the world
        float angle = 0;       // radians, relative to the body
        float height = 0;      // metres the picture is tall ("scale"); 0 keeps the frame's own size
        float aspectScale = 1; // width stretch on top of the height's scale
        bool flip = false;
        float opacity = 1; // 0 to 1
        int renderOrder = 0;
    };

    // The largest values a level may hold; anything beyond is refused as absurd.
    static constexpr float kMaxCoordinate = 10000; // metres
    static constexpr float kMaxSpeed = 10000;      // m/s and rad/s
    static constexpr float kMaxMaterial = 100000;  // density, friction, restitution, damping
    static constexpr float kMaxTorque = 1e9f;      // N·m
    static constexpr size_t kMaxBodies = 2048;
    static constexpr size_t kMaxFixturesPerBody = 64;
    static constexpr size_t kMaxChainVertices = 4096;
    static constexpr size_t kMaxFileBytes = 8 * 1024 * 1024;

    // Reads `text`. False when it is not a usable level, with `error` saying what is wrong,
    // prefixed by "level <sourceName>: ". Any input is safe; a refused level leaves `out` empty.
    static bool parse(const std::string& text, LevelFile& out, std::string& error,
                      const std::string& sourceName = "level");

    float pointsPerMeter = 32;
    std::string sheet;
    std::vector<Body> bodies;
    std::vector<Joint> joints;
    std::vector<Image> images;
};
