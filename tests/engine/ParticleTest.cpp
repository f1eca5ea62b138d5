// Particle systems: reading .plist files, emission limits, lifetime, seeding and removal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/Log.h"
#include "base/Ref.h"
#include "core/Scheduler.h"
#include "engine/SoftwareRenderer.h"
#include "render/Texture.h"
#include "scene/ParticleBatchNode.h"
#include "scene/ParticleSystem.h"
#include "text/ResourceResolver.h"

using namespace eng;

namespace {

// The fixed seed makes random spreads repeat from run to run. Teardown drops the path resolver,
// because the one set by the file test refers to a local variable of that test, and then frees the
// pooled nodes.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override { ParticleSystem::setGlobalSeed(1234); }
    void TearDown() override {
        ResourceResolver::setPathResolver(nullptr);
        AutoreleasePool::shared().drain();
    }
};

// Wraps `body` in one top-level dict. The body goes in as it is, unescaped, so tests can pass
// whole elements or deliberately bad ones.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" +
           body + "</dict></plist>";
}

// std::to_string writes six decimals, so 0.8 becomes 0.800000 and digits beyond the sixth are
// lost.
std::string real(const std::string& key, double v) {
    return "<key>" + key + "</key><real>" + std::to_string(v) + "</real>";
}

std::string integer(const std::string& key, int v) {
    return "<key>" + key + "</key><integer>" + std::to_string(v) + "</integer>";
}

// A burst of still particles: no speed or gravity, so positions show only the emitter.
ParticleConfig stillConfig(int maxParticles, float life, float rate) {
    // Fields not set here keep ParticleConfig's defaults. The settled count is about rate times
    // life, capped by maxParticles: 50 a second living 1 s gives 50.
    ParticleConfig c;
    c.maxParticles = maxParticles;
    c.lifespan = life;
    c.emissionRate = rate;
    c.startSize = 4;
    c.startColor = Color4F(1, 1, 1, 1);
    c.finishColor = Color4F(1, 1, 1, 1);
    return c;
}

// Steps the system directly instead of through the Scheduler, so it need not be in a scene. At the
// default step 30 frames are half a second.
void run(ParticleSystem* s, int frames, float dt = 1.0f / 60) {
    for (int i = 0; i < frames; ++i) s->update(dt);
}

} // namespace

TEST_F(ParticleTest, ReadsTheStandardKeys) {
    std::string xml =
        plist(integer("maxParticles", 120) + real("duration", -1) + integer("emitterType", 0) + real("angle", 90) +
              real("angleVariance", 15) + real("speed", 200) + real("speedVariance", 20) + real("gravityx", 1.5) +
              real("gravityy", -300) + real("particleLifespan", 0.8) + real("particleLifespanVariance", 0.1) +
              real("startParticleSize", 30) + real("finishParticleSize", -1) + real("startColorRed", 1) +
              real("startColorGreen", 0.5) + real("startColorAlpha", 0.75) + real("finishColorAlpha", 0) +
              real("sourcePositionx", 160) + real("sourcePositiony", 240) + real("sourcePositionVariancex", 8) +
              integer("blendFuncSource", 770) + integer("blendFuncDestination", 1) + real("radialAcceleration", -10) +
              real("tangentialAccelVariance", 4) + "<key>textureFileName</key><string> spark.png </string>" +
              "<key>unknownKey</key><array><string>x</string></array><key>rotationIsDir</key><true/>");
    std::optional<ParticleConfig> c = parseParticlePlist(xml);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->maxParticles, 120);
    EXPECT_EQ(c->duration, -1);
    EXPECT_EQ(c->mode, ParticleConfig::Mode::Gravity);
    EXPECT_FLOAT_EQ(c->angle, 90);
    EXPECT_FLOAT_EQ(c->angleVariance, 15);
    EXPECT_FLOAT_EQ(c->speed, 200);
    EXPECT_FLOAT_EQ(c->gravity.x, 1.5f);
    EXPECT_FLOAT_EQ(c->gravity.y, -300);
    EXPECT_FLOAT_EQ(c->lifespan, 0.8f);
    EXPECT_FLOAT_EQ(c->startSize, 30);
    EXPECT_FLOAT_EQ(c->finishSize, -1);
    EXPECT_FLOAT_EQ(c->startColor.g, 0.5f);
    EXPECT_FLOAT_EQ(c->startColor.a, 0.75f);
    EXPECT_FLOAT_EQ(c->finishColor.a, 0);
    EXPECT_EQ(c->sourcePosition, Vec2(160, 240));
    EXPECT_FLOAT_EQ(c->sourcePositionVariance.x, 8);
    EXPECT_FLOAT_EQ(c->radialAccel, -10);
    EXPECT_FLOAT_EQ(c->tangentialAccelVariance, 4);
    EXPECT_TRUE(c->additive);
    // This key follows an unknown one whose value is an array, so it is read correctly only if the
    // reader skips that whole value and stays in step with the key and value pairs.
    EXPECT_TRUE(c->rotationIsDir);
    // The file has spaces around the name, and they must be trimmed for the file to be found.
    EXPECT_EQ(c->textureFileName, "spark.png");
    // No rate in the file: enough to keep the pool full over one lifespan.
    EXPECT_FLOAT_EQ(c->emissionRate, 120 / 0.8f);

    // In these rows the destination factor decides: 1 gives additive blending and 771 does not,
    // whichever source factor goes with it.
    struct Blend {
        int src, dst;
        bool additive;
    } blends[] = {{770, 1, true}, {770, 771, false}, {1, 771, false}, {1, 1, true}};
    for (const Blend& b : blends) {
        auto bc = parseParticlePlist(plist(integer("maxParticles", 5) + integer("blendFuncSource", b.src) +
                                           integer("blendFuncDestination", b.dst)));
        ASSERT_TRUE(bc.has_value());
        EXPECT_EQ(bc->additive, b.additive) << b.src << "/" << b.dst;
    }

    auto radius =
        parseParticlePlist(plist(integer("maxParticles", 5) + integer("emitterType", 1) + real("maxRadius", 100) +
                                 real("minRadius", 10) + real("rotatePerSecond", 90) + real("emissionRate", 3)));
    ASSERT_TRUE(radius.has_value());
    EXPECT_EQ(radius->mode, ParticleConfig::Mode::Radius);
    EXPECT_FLOAT_EQ(radius->maxRadius, 100);
    // A rate given in the file wins over the one worked out from the particle count and lifespan.
    EXPECT_FLOAT_EQ(radius->emissionRate, 3);
}

TEST_F(ParticleTest, RejectsMalformedFilesWithoutThrowing) {
    // 20000 nested dicts: a reader that called itself for every level without a limit could run
    // out of stack here instead of returning a refusal.
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += "<dict>";
    for (int i = 0; i < 20000; ++i) deep += "</dict>";
    struct Case {
        const char* what;
        std::string xml;
    } bad[] = {
        {"empty", ""},
        {"not xml", "this is not a plist"},
        {"unclosed", plist(integer("maxParticles", 10)).substr(0, 150)},
        {"no dict", "<plist><array/></plist>"},
        {"no particle count", plist(real("angle", 1))},
        {"zero particles", plist(integer("maxParticles", 0))},
        {"too many particles", plist(integer("maxParticles", 100000000))},
        {"text for a number", plist(integer("maxParticles", 5) + "<key>speed</key><real>fast</real>")},
        {"nan", plist(integer("maxParticles", 5) + "<key>speed</key><real>nan</real>")},
        {"infinity", plist(integer("maxParticles", 5) + "<key>speed</key><real>1e999</real>")},
        {"unknown emitter", plist(integer("maxParticles", 5) + integer("emitterType", 7))},
        {"deeply nested", deep},
    };
    setLogCapture(true);
    for (const Case& c : bad) {
        // Throws away what was logged so far, so the message looked for below comes from this row.
        takeLogCapture();
        // EXPECT rather than ASSERT, so a failing row does not end the test before the capture is
        // switched off.
        EXPECT_FALSE(parseParticlePlist(c.xml).has_value()) << c.what;
        EXPECT_NE(takeLogCapture().find("particle"), std::string::npos) << c.what << " was not logged";
    }
    setLogCapture(false);
    // A deep value under a key that is not read does no harm.
    EXPECT_TRUE(parseParticlePlist(plist(integer("maxParticles", 5) + "<key>junk</key>" + deep)).has_value());
}

// Checks an upper limit on every frame and the expected count at the end. Last row: 200 frames are
// 3.3 s, but a particle lives 0.1 s, so 0.1 * 30 = 3 should be alive, well below the capacity of
// 10.
TEST_F(ParticleTest, CountIsBoundedByEmissionAndCapacity) {
    struct Case {
        int maxParticles;
        float life, rate;
        int frames;
    } cases[] = {
        {50, 1.0f, 50, 30},    // still filling: about 25
        {50, 1.0f, 50, 240},   // steady state: births balance deaths
        {20, 10.0f, 100, 120}, // capacity reached after 0.2 s and held
        {10, 0.1f, 30, 200},
    };
    for (const Case& c : cases) {
        ParticleSystem* s = ParticleSystem::createWithConfig(stillConfig(c.maxParticles, c.life, c.rate));
        ASSERT_NE(s, nullptr);
        size_t peak = 0;
        for (int f = 1; f <= c.frames; ++f) {
            s->update(1.0f / 60);
            const float t = float(f) / 60;
            // Births due so far, rounded down; the extra one allows for float rounding when the
            // product falls close to a whole number.
            const size_t byEmission = size_t(std::floor(t * c.rate)) + 1;
            ASSERT_LE(s->getParticleCount(), std::min<size_t>(c.maxParticles, byEmission)) << "frame " << f;
            peak = std::max(peak, s->getParticleCount());
        }
        const float t = float(c.frames) / 60;
        // Births from the last `life` seconds are still alive, or from the whole run if that is
        // shorter: the first row has run 0.5 s, so 0.5 * 50 = 25. The tolerance of 2 covers births
        // and deaths that fall between frames.
        const float expected = std::min<float>(float(c.maxParticles), std::min(t, c.life) * c.rate);
        EXPECT_NEAR(float(s->getParticleCount()), expected, 2.0f) << c.maxParticles << " " << c.life;
        // The limit checked in the loop would also hold for a system that emits nothing.
        EXPECT_GT(peak, 0u);
    }
}

TEST_F(ParticleTest, StopsAfterItsDurationAndLeavesItsParentWhenAskedTo) {
    // 60 a second living 0.25 s keeps about 15 alive, so the capacity of 30 does not get in the
    // way of the timing.
    ParticleConfig config = stillConfig(30, 0.25f, 60);
    config.duration = 0.5f;
    for (bool autoRemove : {false, true}) {
        Node* parent = Node::create();
        // The parent has to outlast the drain at the end of the loop, which would otherwise free
        // it before its last use.
        parent->retain();
        ParticleSystem* s = ParticleSystem::createWithConfig(config);
        ASSERT_NE(s, nullptr);
        s->setAutoRemoveOnFinish(autoRemove);
        parent->addChild(s);
        run(s, 29); // just short of 0.5 s
        EXPECT_TRUE(s->isActive());
        // Now at 33 frames, 0.55 s: emission has ended, but particles born just before 0.5 s live
        // until about 0.75 s, so the system must stay in its parent for now.
        run(s, 4);
        EXPECT_FALSE(s->isActive());
        EXPECT_GT(s->getParticleCount(), 0u);
        EXPECT_EQ(parent->getChildrenCount(), 1u) << "left while particles were alive";
        // 53 frames are 0.88 s, past the end of the last particle, so the parent may now lose the
        // child.
        run(s, 20); // the last particles die
        EXPECT_EQ(s->getParticleCount(), 0u);
        EXPECT_EQ(parent->getChildrenCount(), autoRemove ? 0u : 1u);
        // A reset system emits again.
        s->resetSystem();
        EXPECT_TRUE(s->isActive());
        run(s, 10);
        EXPECT_GT(s->getParticleCount(), 0u);
        // Drained here and not earlier: once the system has left its parent, the pool's reference
        // is what keeps it usable for the reset above.
        AutoreleasePool::shared().drain();
        parent->release();
    }
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    ParticleConfig config = stillConfig(40, 2, 40);
    // Speed with a full spread of angles, plus a spread of start points, makes the positions
    // depend on random numbers. With still particles any two seeds would give the same result.
    config.speed = 100;
    config.angleVariance = 180;
    config.sourcePositionVariance = Vec2(20, 20);
    auto positions = [&](uint32_t seed) {
        // The seed is set before the system is made, so that two calls with the same seed start
        // from the same random state.
        ParticleSystem::setGlobalSeed(seed);
        ParticleSystem* s = ParticleSystem::createWithConfig(config);
        run(s, 30);
        std::vector<float> out;
        for (const auto& p : s->getParticles()) {
            out.push_back(p.pos.x);
            out.push_back(p.pos.y);
        }
        return out;
    };
    std::vector<float> a = positions(99), b = positions(99), c = positions(100);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleTest, FreeParticlesStayWhereTheyWereEmittedGroupedOnesFollow) {
    for (ParticlePositionType type : {ParticlePositionType::Free, ParticlePositionType::Grouped}) {
        ParticleSystem* s = ParticleSystem::createWithConfig(stillConfig(1, 100, 10));
        s->setPositionType(type);
        s->setPosition(50, 50);
        // Seven frames are 0.117 s, enough for the first birth at 10 a second. With room for one
        // particle and a life of 100 s, that one stays the sole particle, born while the emitter
        // was at x 50.
        run(s, 7);
        ASSERT_EQ(s->getParticleCount(), 1u);
        s->setPosition(150, 50);
        SoftwareRenderer r(200, 100);
        s->visit(r, AffineTransform::identity());
        ASSERT_EQ(r.calls().size(), 1u);
        const auto& v = r.calls()[0].vertices;
        float cx = 0;
        // The mean x of the vertices is the centre of the quad, whether it comes as four corners
        // or as two triangles sharing a diagonal.
        for (const Vertex& q : v) cx += q.position.x / float(v.size());
        // The emitter moved from 50 to 150 after the birth: a free particle is still drawn at 50,
        // a grouped one has moved along to 150.
        EXPECT_NEAR(cx, type == ParticlePositionType::Free ? 50 : 150, 0.01f);
        EXPECT_EQ(r.calls()[0].blend, BlendMode::Normal);
    }
}

TEST_F(ParticleTest, LoadsFromAFileAndSharesTheBatchTexture) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("pindol-particles-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before it is loaded below.
        std::ofstream(dir + "/burst.plist")
            << plist(integer("maxParticles", 8) + real("particleLifespan", 1) + real("sourcePositionx", 12) +
                     real("sourcePositiony", 34) + "<key>textureFileName</key><string>missing.png</string>");
        std::ofstream(dir + "/broken.plist") << "<plist><dict><key>maxParticles";
    }
    // Captures `dir` by reference, so it must not be called after this test returns; TearDown
    // removes it.
    ResourceResolver::setPathResolver([&](const std::string& name) { return dir + "/" + name; });
    ParticleSystem* s = ParticleSystem::create("burst.plist");
    ASSERT_NE(s, nullptr);
    // The source position in the file becomes the position of the node.
    EXPECT_EQ(s->getPosition(), Vec2(12, 34));
    ASSERT_NE(s->getTexture(), nullptr);
    // The image named in the file does not exist, and the system still loads, with the built-in
    // dot as its texture.
    EXPECT_EQ(s->getTexture()->getSourceName(), "particle-dot");
    EXPECT_EQ(ParticleSystem::create("broken.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("absent.plist"), nullptr);

    Texture* shared = Texture::createFromPixels(2, 2, std::vector<uint8_t>(16, 255));
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(shared, 500);
    ASSERT_NE(batch, nullptr);
    batch->addChild(s, 0, 7);
    // Joining the batch replaces the system's own texture with the shared one, here 2 x 2 opaque
    // white pixels (16 bytes of 255).
    EXPECT_EQ(s->getTexture(), shared);
    EXPECT_EQ(batch->getChildByTag(7), s);
    std::filesystem::remove_all(dir);
}

TEST_F(ParticleTest, ParticlesMoveByAngleSpeedGravityAndRadius) {
    struct Case {
        const char* what;
        std::function<void(ParticleConfig&)> set;
        Vec2 expected; // position of the first particle 1 s after its birth
        // Kept tight for steady motion: at speed 100 one lost step would leave the particle 100 /
        // 60, about 1.7, short. Falling gets 1.5, as adding up 60 steps gives a little more or
        // less than the exact 100 / 2 = 50.
        float tolerance;
    } cases[] = {
        {"straight up", [](ParticleConfig& c) { c.angle = 90, c.speed = 100; }, {0, 100}, 0.5f},
        {"to the left", [](ParticleConfig& c) { c.angle = 180, c.speed = 60; }, {-60, 0}, 0.5f},
        {"falling", [](ParticleConfig& c) { c.gravity = Vec2(0, -100); }, {0, -50}, 1.5f},
        {"circling a quarter turn",
         [](ParticleConfig& c) {
             c.mode = ParticleConfig::Mode::Radius;
             // Equal radii keep the distance at 40, so the particle moves along a circle; 90
             // degrees in one second takes it from (-40, 0) to (0, -40).
             c.maxRadius = c.minRadius = 40;
             c.rotatePerSecond = 90;
         },
         {0, -40},
         0.5f}, // starts at (-40, 0), opposite its angle of 0
    };
    for (const Case& c : cases) {
        // At 1000 a second the birth falls at the very start of the first frame, and with room for
        // one particle and a life of 5 s, the one measured after 60 frames is that first one.
        ParticleConfig config = stillConfig(1, 5, 1000);
        c.set(config);
        ParticleSystem* s = ParticleSystem::createWithConfig(config);
        run(s, 60);
        ASSERT_EQ(s->getParticleCount(), 1u) << c.what;
        const Vec2 p = s->getParticles()[0].pos;
        EXPECT_NEAR(p.x, c.expected.x, c.tolerance) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, c.tolerance) << c.what;
    }
}

// Moves time on through the Scheduler alone, without calling update() on the system, so the count
// shows whether the system is registered there before, during and after its time in the scene.
TEST_F(ParticleTest, StepsItselfOnlyWhileInTheRunningScene) {
    Node* scene = Node::create();
    ParticleSystem* s = ParticleSystem::createWithConfig(stillConfig(10, 5, 20));
    scene->addChild(s);
    Scheduler::shared().update(0.5f);
    EXPECT_EQ(s->getParticleCount(), 0u) << "stepped before entering the scene";
    scene->onEnter();
    // Half a second at 20 a second makes 10 births due, so a registered system cannot still be
    // empty after this step.
    Scheduler::shared().update(0.5f);
    EXPECT_GT(s->getParticleCount(), 0u);
    scene->onExit();
    size_t count = s->getParticleCount();
    Scheduler::shared().update(0.5f);
    EXPECT_EQ(s->getParticleCount(), count);
    scene->cleanup();
}
