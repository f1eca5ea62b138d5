// Particle emitters read from standard particle .plist files: gravity and radius modes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/Renderer.h"
#include "scene/Node.h"

namespace eng {

class Texture;

// What a particle .plist describes. Angles in degrees (counter-clockwise from +x for the
// emission angle; particle rotation clockwise), distances in points, times in seconds,
// colours 0..1. A variance v means "plus a uniform random amount in [-v, v]".
struct ParticleConfig {
    enum class Mode { Gravity = 0, Radius = 1 };
    int maxParticles = 0;
    float duration = -1; // -1: emits until stopped
    Mode mode = Mode::Gravity;
    float angle = 0, angleVariance = 0;
    float lifespan = 0, lifespanVariance = 0;
    float startSize = 0, startSizeVariance = 0;
    float finishSize = -1, finishSizeVariance = 0; // finish -1: keeps its start size
    float rotationStart = 0, rotationStartVariance = 0;
    float rotationEnd = 0, rotationEndVariance = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F finishColor{1, 1, 1, 0}, finishColorVariance{0, 0, 0, 0};
    Vec2 sourcePosition, sourcePositionVariance;
    float emissionRate = 0; // particles per second; 0 in a file: maxParticles / lifespan
    bool additive = false;  // blend from blendFuncSource / blendFuncDestination
    std::string textureFileName;
    bool hasTextureImageData = false;
    bool rotationIsDir = false;
    // Gravity mode.
    Vec2 gravity;
    float speed = 0, speedVariance = 0;
    float radialAccel = 0, radialAccelVariance = 0;
    float tangentialAccel = 0, tangentialAccelVariance = 0;
    // Radius mode: particles circle the emitter (counter-clockwise for a positive rate) from
    // maxRadius towards minRadius, starting opposite the emission angle.
    float maxRadius = 0, maxRadiusVariance = 0;
    float minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;
};

// Parses the text of a particle .plist. Never throws; null (with a logged error) for text
// that is not an XML property list holding a dictionary, for a non-numeric or non-finite
// number, for an unknown emitter type or for a particle count outside 1..kMaxParticles.
// Unknown keys are ignored; missing ones keep the defaults above.
std::optional<ParticleConfig> parseParticlePlist(const std::string& xml);
constexpr int kMaxParticles = 10000;

// Where live particles stay when the emitter moves: Free keeps them where they were emitted
// in the world; Relative keeps them where they were emitted in the parent's space (so they
// follow the parent but not the emitter); Grouped moves them with the emitter.
enum class ParticlePositionType { Free, Relative, Grouped };

// An emitter node. It steps itself each frame through scheduleUpdate once it is in the
// running scene (update(dt) may also be called directly). The node's position is the
// emitter; a file's sourcePosition becomes the initial position. Randomness comes from the
// system's own generator, seeded from the global particle seed and the order of creation,
// so a run with a fixed seed repeats exactly.
class ParticleSystem : public Node {
public:
    // `plistName` is a bare name found through the resource resolver. Null (logged) when the
    // file cannot be read or parsed. A texture named by the file but missing, or given only
    // inline (textureImageData), is replaced by a soft round dot.
    static ParticleSystem* create(const std::string& plistName);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);
    bool init(const ParticleConfig& config);
    ~ParticleSystem() override;

    // Seeds the generators of systems created from now on (and restarts their count).
    static void setGlobalSeed(uint32_t seed);

    // Starts emitting again from time 0; live particles are removed.
    void resetSystem();
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Emitting (duration not yet over and not stopped).
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    const ParticleConfig& getConfig() const { return config_; }
    // Removes the system from its parent once it has stopped and its last particle died.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setPositionType(ParticlePositionType t) { positionType_ = t; }
    ParticlePositionType getPositionType() const { return positionType_; }
    void setEmissionRate(float perSecond) { config_.emissionRate = perSecond; }
    float getEmissionRate() const { return config_.emissionRate; }
    void setDuration(float seconds) { config_.duration = seconds; }
    // Retained; null keeps the current texture.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    bool isAdditive() const { return config_.additive; }

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& world) override;

    // A white disc fading out to its rim, used when a file's texture is unavailable.
    static Texture* softDotTexture();

    struct Particle {
        Vec2 pos;    // offset from the emission origin, points
        Vec2 origin; // emission origin: world (Free), parent space (Relative), unused (Grouped)
        Vec2 dir;    // gravity mode: velocity, points / s
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0; // radius mode (radians)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
    };
    const std::vector<Particle>& getParticles() const { return particles_; }

private:
    float random11();
    void emitOne();
    ParticleConfig config_;
    std::vector<Particle> particles_;
    Texture* texture_ = nullptr;
    ParticlePositionType positionType_ = ParticlePositionType::Free;
    uint32_t rng_ = 1;
    bool active_ = true;
    bool autoRemove_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

} // namespace eng
