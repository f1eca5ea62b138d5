// Fuzzes the level reader: any bytes; a level it accepts must build in a world, step and come apart cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include <box2d/box2d.h>

#include "FuzzCheck.h"
#include "level/LevelBodies.h"
#include "level/LevelFile.h"

// Hands the bytes to LevelFile::parse as text and follows one of two paths. A refused level must
// give an error that starts with its source name, and must leave no bodies, joints or images. An
// accepted level has its body indices checked before it is built in a local b2World, stepped and
// taken apart, with the world's own counts compared at both ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LevelFile level;
    std::string error;
    if (!LevelFile::parse(text, level, error, "fuzz.plhs")) {
        FUZZ_CHECK(error.rfind("level fuzz.plhs: ", 0) == 0, "an error that does not name its file");
        FUZZ_CHECK(level.bodies.empty() && level.joints.empty() && level.images.empty(),
                   "a refused level left data behind");
        return 0;
    }
    FUZZ_CHECK(level.pointsPerMeter > 0, "a level without a scale");
    for (const LevelFile::Joint& j : level.joints)
        FUZZ_CHECK(j.bodyA >= 0 && j.bodyB >= 0 && size_t(j.bodyA) < level.bodies.size() &&
                       size_t(j.bodyB) < level.bodies.size() && j.bodyA != j.bodyB,
                   "a joint to a body that is not there");
    // The count is cast to int so that -1, a picture with no body, passes; compared with a size_t
    // it would become a huge value and fail.
    for (const LevelFile::Image& m : level.images)
        FUZZ_CHECK(m.body >= -1 && m.body < int(level.bodies.size()) && !m.frame.empty(),
                   "a picture on a missing body");

    b2World world(b2Vec2(0, -10));
    // Declared after the world, so it is destroyed first, while the world still exists.
    LevelBodies bodies;
    FUZZ_CHECK(bodies.create(level, world, b2Vec2(1, 0), b2Vec2(1, 1)), "an accepted level did not build");
    FUZZ_CHECK(world.GetBodyCount() == int(level.bodies.size()), "bodies lost");
    FUZZ_CHECK(world.GetJointCount() == int(level.joints.size()), "joints lost");
    for (int i = 0; i < 3; ++i) world.Step(1 / 60.0f, 8, 3);
    // Runs once Step has returned: Box2D locks the world during a step and destroys nothing then.
    FUZZ_CHECK(bodies.destroy(), "destroy refused outside a step");
    FUZZ_CHECK(world.GetBodyCount() == 0 && world.GetJointCount() == 0, "objects left in the world");
    return 0;
}
