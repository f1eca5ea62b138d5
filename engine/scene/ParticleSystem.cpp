// Particle emitters read from standard particle .plist files: gravity and radius modes.
#include "scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "assets/PlistReader.h"
#include "base/Log.h"
#include "render/Texture.h"
#include "text/ResourceResolver.h"

namespace eng {
namespace {

// GL blend factor the files use for "add the source" as destination factor.
constexpr int kGlOne = 1;

// Shared by all systems. Each new one derives its own random state from this seed and its creation
// number, so after setGlobalSeed the same order of creation gives the same random streams.
uint32_t g_seed = 0x2545F491u;
uint32_t g_created = 0;

// Scrambles the bits so that neighbouring creation numbers give unrelated states. Each step can be
// undone, so different inputs never collide, and zero maps to zero.
uint32_t mix32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

float clamp01(float v) { return std::max(0.0f, std::min(1.0f, v)); }

// Thrown while a file is being parsed and caught in parseParticlePlist, which logs the reason and
// returns no config.
struct Fail {
    std::string why;
};

// The number fields of a config by their keys in the file; the whole-number ones (the count,
// the emitter type and the blend factors) go to doubles that are rounded.
struct ConfigFields {
    // Held as doubles so that their range can be checked before they are narrowed to int.
    std::map<std::string, double*> ints;
    std::map<std::string, float*> floats;
};

// The maps hold pointers into the config and the caller's locals, so all of these must stay in
// place for as long as the result is used.
ConfigFields fieldsOf(ParticleConfig& c, double& maxParticles, double& emitterType, double& blendSrc,
                      double& blendDst) {
    ConfigFields f;
    f.ints = {{"maxParticles", &maxParticles},
              {"emitterType", &emitterType},
              {"blendFuncSource", &blendSrc},
              {"blendFuncDestination", &blendDst}};
    // Some variances have two spellings that lead to the same field. If a file holds both, the
    // entry read last wins.
    f.floats = {
        {"duration", &c.duration},
        {"angle", &c.angle},
        {"angleVariance", &c.angleVariance},
        {"speed", &c.speed},
        {"speedVariance", &c.speedVariance},
        {"gravityx", &c.gravity.x},
        {"gravityy", &c.gravity.y},
        {"radialAcceleration", &c.radialAccel},
        {"radialAccelVariance", &c.radialAccelVariance},
        {"radialAccelerationVariance", &c.radialAccelVariance},
        {"tangentialAcceleration", &c.tangentialAccel},
        {"tangentialAccelVariance", &c.tangentialAccelVariance},
        {"tangentialAccelerationVariance", &c.tangentialAccelVariance},
        {"particleLifespan", &c.lifespan},
        {"particleLifespanVariance", &c.lifespanVariance},
        {"startParticleSize", &c.startSize},
        {"startParticleSizeVariance", &c.startSizeVariance},
        {"finishParticleSize", &c.finishSize},
        {"finishParticleSizeVariance", &c.finishSizeVariance},
        {"rotationStart", &c.rotationStart},
        {"rotationStartVariance", &c.rotationStartVariance},
        {"rotationEnd", &c.rotationEnd},
        {"rotationEndVariance", &c.rotationEndVariance},
        {"startColorRed", &c.startColor.r},
        {"startColorGreen", &c.startColor.g},
        {"startColorBlue", &c.startColor.b},
        {"startColorAlpha", &c.startColor.a},
        {"startColorVarianceRed", &c.startColorVariance.r},
        {"startColorVarianceGreen", &c.startColorVariance.g},
        {"startColorVarianceBlue", &c.startColorVariance.b},
        {"startColorVarianceAlpha", &c.startColorVariance.a},
        {"finishColorRed", &c.finishColor.r},
        {"finishColorGreen", &c.finishColor.g},
        {"finishColorBlue", &c.finishColor.b},
        {"finishColorAlpha", &c.finishColor.a},
        {"finishColorVarianceRed", &c.finishColorVariance.r},
        {"finishColorVarianceGreen", &c.finishColorVariance.g},
        {"finishColorVarianceBlue", &c.finishColorVariance.b},
        {"finishColorVarianceAlpha", &c.finishColorVariance.a},
        {"sourcePositionx", &c.sourcePosition.x},
        {"sourcePositiony", &c.sourcePosition.y},
        {"sourcePositionVariancex", &c.sourcePositionVariance.x},
        {"sourcePositionVariancey", &c.sourcePositionVariance.y},
        {"emissionRate", &c.emissionRate},
        {"maxRadius", &c.maxRadius},
        {"maxRadiusVariance", &c.maxRadiusVariance},
        {"minRadius", &c.minRadius},
        {"minRadiusVariance", &c.minRadiusVariance},
        {"rotatePerSecond", &c.rotatePerSecond},
        {"rotatePerSecondVariance", &c.rotatePerSecondVariance},
    };
    return f;
}

// Reads one top-level entry into the config; throws Fail on a value that cannot be used.
// Returns whether it was the particle count.
bool readEntry(const std::string& key, const PlistValue& v, ParticleConfig& c, const ConfigFields& fields) {
    if (key == "textureFileName") {
        // A value that is not a string is passed over and the name stays as it was, which is not
        // treated as an error.
        if (v.isString()) c.textureFileName = trimmed(v.text());
        return false;
    }
    if (key == "textureImageData") {
        // Only the presence of embedded data is noted here. The flag later keeps create from
        // warning about a missing texture file.
        c.hasTextureImageData = v.type() == PlistValue::Type::Data ? !v.text().empty() : !trimmed(v.text()).empty();
        return false;
    }
    // Numbers come as reals, integers, booleans or strings that are wholly a number. A real or
    // integer that is not a finite number spoils the file whatever its key.
    double number = 0;
    const bool isNumber = v.toNumber(number) && std::isfinite(number);
    if (v.isNumber() && !isNumber) throw Fail{"value of '" + key + "' is not a number: " + v.asString()};
    if (key == "rotationIsDir") {
        if (isNumber) c.rotationIsDir = number != 0;
        return false;
    }
    auto f = fields.floats.find(key);
    auto i = fields.ints.find(key);
    if (f == fields.floats.end() && i == fields.ints.end()) return false; // a key we have no use for
    if (!isNumber) throw Fail{"value of '" + key + "' is not a number"};
    // The bound also keeps the later conversions to int and long within range.
    if (std::fabs(number) > 1e9) throw Fail{"value of '" + key + "' is out of range"};
    if (f != fields.floats.end()) *f->second = float(number);
    // Rounds to the nearest whole number before the checks in parseParticlePlist, so a count of
    // 0.6 becomes 1 and passes, while 0.4 becomes 0 and is refused.
    if (i != fields.ints.end()) *i->second = std::round(number);
    return key == "maxParticles";
}

} // namespace

std::optional<ParticleConfig> parseParticlePlist(const std::string& xml) {
    try {
        // Only the top dictionary is read: a dictionary or array inside it is left out unread,
        // so no input can make the reader recurse.
        PlistValue root;
        std::string error;
        if (!PlistReader::parseText(xml, root, error, "particle", 1, PlistReader::TooDeep::Skip)) throw Fail{error};
        if (!root.isDict()) throw Fail{"no dictionary in the property list"};

        ParticleConfig c;
        // These defaults stand for keys the file leaves out. A missing count stays 0 and fails the
        // range check below.
        double maxParticles = 0, emitterType = 0, blendSrc = 770, blendDst = 771;
        const ConfigFields fields = fieldsOf(c, maxParticles, emitterType, blendSrc, blendDst);
        bool sawMax = false;
        for (const PlistValue::Entry& e : root.entries())
            if (readEntry(trimmed(e.first), e.second, c, fields)) sawMax = true;

        if (!sawMax || maxParticles < 1 || maxParticles > kMaxParticles)
            throw Fail{"maxParticles missing or outside 1.." + std::to_string(kMaxParticles)};
        if (emitterType != 0 && emitterType != 1)
            throw Fail{"unknown emitterType " + std::to_string(long(emitterType))};
        c.maxParticles = int(maxParticles);
        c.mode = emitterType == 1 ? ParticleConfig::Mode::Radius : ParticleConfig::Mode::Gravity;
        // The destination factor alone decides the mode; anything but kGlOne draws with normal
        // blending.
        c.additive = int(blendDst) == kGlOne;
        // Every negative duration is stored as -1. The update compares elapsed time only with
        // durations of 0 or more, so such a system emits until it is stopped.
        if (c.duration < 0) c.duration = -1;
        c.lifespan = std::max(0.0f, c.lifespan);
        // The derived rate keeps the system about full: 100 particles living 2 seconds give 50 per
        // second. A zero lifespan would divide by zero, so the count itself serves as the rate.
        // The lifespan must already be clamped at this point.
        if (c.emissionRate <= 0)
            c.emissionRate = c.lifespan > 0 ? float(c.maxParticles) / c.lifespan : float(c.maxParticles);
        return c;
    } catch (const Fail& f) {
        // Messages that already start with the 9-character prefix are logged as they are, so it
        // does not appear twice.
        logError(f.why.compare(0, 9, "particle:") == 0 ? f.why : "particle: " + f.why);
    } catch (const std::exception& e) {
        logError(std::string("particle: cannot read the property list: ") + e.what());
    }
    return std::nullopt;
}

void ParticleSystem::setGlobalSeed(uint32_t seed) {
    g_seed = seed;
    // Restarting the count is what makes a run repeatable. Systems that already exist keep their
    // own random state.
    g_created = 0;
}

ParticleSystem* ParticleSystem::create(const std::string& plistName) {
    const std::string path = ResourceResolver::resolve(plistName);
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        logError("particle: cannot open '" + plistName + "'");
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<ParticleConfig> config = parseParticlePlist(text.str());
    if (!config) {
        logError("particle: '" + plistName + "' is not a particle file");
        return nullptr;
    }
    ParticleSystem* system = createWithConfig(*config);
    // With no texture named, the system keeps the soft dot that init gave it.
    if (!system || config->textureFileName.empty()) return system;

    // The texture is named like any asset; a file packed next to its plist is found there too.
    std::string texPath = ResourceResolver::resolve(config->textureFileName);
    if (texPath.empty() || !std::ifstream(texPath)) {
        size_t slash = path.find_last_of('/');
        if (slash != std::string::npos) texPath = path.substr(0, slash + 1) + config->textureFileName;
    }
    // The path is tested again because the fallback next to the plist has not been checked yet. A
    // texture that cannot be loaded is not fatal, as the system is returned with its soft dot.
    Texture* tex = (!texPath.empty() && std::ifstream(texPath)) ? Texture::createFromFile(texPath) : nullptr;
    if (tex) system->setTexture(tex);
    else if (!config->hasTextureImageData)
        logWarnOnce("particle-texture:" + config->textureFileName,
                    "particle: texture '" + config->textureFileName + "' not found; drawing soft dots");
    return system;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    return createWithInit<ParticleSystem>(config);
}

bool ParticleSystem::init(const ParticleConfig& config) {
    // The count is checked again because a config can also be built in code, without going through
    // the parser.
    if (!Node::init() || config.maxParticles < 1 || config.maxParticles > kMaxParticles) return false;
    config_ = config;
    rng_ = mix32(g_seed ^ mix32(++g_created));
    // The generator in random11 can never leave zero: every draw would then return -1.
    if (rng_ == 0) rng_ = 1;
    // Room for the full count is taken once, and update never emits beyond it, so the vector does
    // not reallocate while running.
    particles_.reserve(size_t(config_.maxParticles));
    setTexture(softDotTexture());
    // The source position becomes the node's position, which is why emitOne applies only the
    // variance around (0, 0).
    setPosition(config_.sourcePosition);
    // Priority 1 runs after updates at the default 0, so a node moved in its own update is already
    // in place when particles are emitted.
    scheduleUpdate(1);
    return true;
}

ParticleSystem::~ParticleSystem() { safeRelease(texture_); }

void ParticleSystem::setTexture(Texture* texture) {
    // Null keeps the current texture, and the same texture returns early. For a new one the retain
    // comes before the old one is released.
    if (!texture || texture == texture_) return;
    texture->retain();
    safeRelease(texture_);
    texture_ = texture;
}

Texture* ParticleSystem::softDotTexture() {
    constexpr int kSize = 32;
    std::vector<uint8_t> px(kSize * kSize * 4, 255);
    const float r = kSize * 0.5f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Measures from the pixel's centre, scaled so that the edge of the circle lies at
            // distance 1.
            float dx = (float(x) + 0.5f - r) / r, dy = (float(y) + 0.5f - r) / r;
            float falloff = clamp01(1.0f - (dx * dx + dy * dy));
            // Only alpha varies; the colour stays white, so the vertex colour tints the dot. At
            // half the radius the falloff is 0.75, its square 0.5625 and the alpha 143; beyond the
            // circle it is 0.
            px[size_t(y * kSize + x) * 4 + 3] = uint8_t(std::lround(falloff * falloff * 255.0f));
        }
    Texture* t = Texture::createFromPixels(kSize, kSize, std::move(px));
    if (t) t->setSourceName("particle-dot");
    return t;
}

float ParticleSystem::random11() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits, 0 to 16777215, fit a float exactly and are scaled to the range -1 to 1,
    // both ends included. Every call advances the state, so adding or removing a draw changes all
    // later values for a given seed.
    return float(rng_ >> 8) * (2.0f / 16777215.0f) - 1.0f;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    // Live particles vanish at once. The random state is not reset, so a replay differs in detail
    // from the first run.
    particles_.clear();
}

void ParticleSystem::stopSystem() {
    // Only emission ends here; particles already alive play out their remaining time in update.
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

void ParticleSystem::emitOne() {
    const ParticleConfig& c = config_;
    Particle p;
    // A lifespan of 1 with variance 0.5 gives 0.5 to 1.5 seconds, and a negative result becomes 0.
    p.timeToLive = std::max(0.0f, c.lifespan + c.lifespanVariance * random11());
    p.pos = Vec2(c.sourcePositionVariance.x * random11(), c.sourcePositionVariance.y * random11());
    // Free records where the emitter was in the world at birth and Relative records its position
    // within the parent. In any other mode the origin is not set, and draw leaves it out, so
    // particles move with the node.
    if (positionType_ == ParticlePositionType::Free) p.origin = getNodeToWorldTransform().apply(Vec2(0, 0));
    else if (positionType_ == ParticlePositionType::Relative) p.origin = position_;

    // Each channel gets its own random offset. Both ends are clamped before the rates are worked
    // out, so the fade aims at a colour that can be shown.
    auto colour = [&](const Color4F& base, const Color4F& var) {
        return Color4F(clamp01(base.r + var.r * random11()), clamp01(base.g + var.g * random11()),
                       clamp01(base.b + var.b * random11()), clamp01(base.a + var.a * random11()));
    };
    Color4F start = colour(c.startColor, c.startColorVariance);
    Color4F end = colour(c.finishColor, c.finishColorVariance);
    // A particle that dies at once needs no rates of change.
    const float inv = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
    p.color = start;
    // Rates are per second and spread the whole change over the lifetime: red going from 1 to 0 in
    // 2 seconds changes by -0.5 per second.
    p.deltaColor =
        Color4F((end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv, (end.a - start.a) * inv);

    p.size = std::max(0.0f, c.startSize + c.startSizeVariance * random11());
    // A negative finish size leaves deltaSize as constructed and draws no random number for it.
    if (c.finishSize >= 0) {
        float endSize = std::max(0.0f, c.finishSize + c.finishSizeVariance * random11());
        p.deltaSize = (endSize - p.size) * inv;
    }
    p.rotation = c.rotationStart + c.rotationStartVariance * random11();
    float endRotation = c.rotationEnd + c.rotationEndVariance * random11();
    p.deltaRotation = (endRotation - p.rotation) * inv;

    const float angle = degToRad(c.angle + c.angleVariance * random11());
    if (c.mode == ParticleConfig::Mode::Gravity) {
        float speed = c.speed + c.speedVariance * random11();
        // Despite its name, dir is a velocity and not a unit vector: angle 90 and speed 60 give
        // about (0, 60), straight up.
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVariance * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * random11();
        // atan2 measures counterclockwise while rotation is clockwise, hence the minus: a particle
        // heading straight up gets -90. The heading is taken once, at birth.
        if (c.rotationIsDir) p.rotation = -radToDeg(std::atan2(p.dir.y, p.dir.x));
    } else {
        p.radius = c.maxRadius + c.maxRadiusVariance * random11();
        float endRadius = c.minRadius + c.minRadiusVariance * random11();
        // The radius runs from the maximum to the minimum over the lifetime: 100 to 0 in 2 seconds
        // is -50 per second.
        p.deltaRadius = (endRadius - p.radius) * inv;
        p.angle = angle;
        // The field holds radians per second in spite of its name, because update adds it to
        // p.angle, which is in radians.
        p.degreesPerSecond = degToRad(c.rotatePerSecond + c.rotatePerSecondVariance * random11());
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Written as a negation so that NaN is turned away along with negative steps.
    if (!(dt >= 0)) return;
    const ParticleConfig& c = config_;
    const size_t limit = size_t(c.maxParticles);
    if (active_) {
        if (c.emissionRate > 0) {
            const float interval = 1.0f / c.emissionRate;
            // Time is not saved up while the system is full; otherwise a burst would follow as
            // soon as places came free.
            if (particles_.size() < limit) emitCounter_ += dt;
            // At 50 per second the interval is 0.02, so a step of 0.05 emits two particles and
            // carries 0.01 over to the next call. New particles are then aged by the same dt in
            // the loop below.
            while (particles_.size() < limit && emitCounter_ > interval) {
                emitOne();
                emitCounter_ -= interval;
            }
        }
        elapsed_ += dt;
        // Checked after emission, so the step that passes the duration still emits. A duration of
        // 0 therefore gets one step's worth of particles.
        if (c.duration >= 0 && c.duration < elapsed_) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // order. The index stays put so that the moved particle is updated in this pass too.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (c.mode == ParticleConfig::Mode::Gravity) {
            Vec2 radial;
            float len = p.pos.length();
            // A particle exactly on the emitter has no outward direction, so the radial and
            // tangential pulls stay zero there instead of dividing by zero.
            if (len > 0) radial = p.pos * (1.0f / len);
            // The outward direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + c.gravity;
            // The velocity is changed before it moves the particle; swapping these two lines would
            // alter every path.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Files made for this format expect the particle opposite its angle.
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        // Channels are not clamped here and may drift slightly past their range; draw clamps them
        // when converting to bytes.
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Waits for the last particle to die, so a stopped system still finishes its effect before it
    // leaves the tree.
    if (autoRemove_ && !active_ && particles_.empty() && parent_) {
        // Keep this object alive to the end of the frame: the parent may hold the last reference
        // and we are inside our own update.
        retain();
        autorelease();
        // Default cleanup also unschedules this update and stops the system's actions.
        removeFromParent();
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& world) {
    if (particles_.empty()) return;
    // Four vertices and six indices per live particle. The buffers are members, so their memory is
    // reused from frame to frame.
    vertices_.resize(particles_.size() * 4);
    indices_.resize(particles_.size() * 6);
    // Stored origins are brought into node space because each corner is passed through world
    // below. For Free particles the two transforms cancel out, leaving the birth point fixed while
    // the emitter moves.
    const AffineTransform worldToNode = world.inverse();
    const AffineTransform parentToNode = getParentToNodeTransform();
    const unsigned opacity = displayedOpacity_;
    auto byte = [](float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); };
    size_t n = 0;
    for (const Particle& p : particles_) {
        Vec2 centre = p.pos;
        if (positionType_ == ParticlePositionType::Free) centre += worldToNode.apply(p.origin);
        else if (positionType_ == ParticlePositionType::Relative) centre += parentToNode.apply(p.origin);
        const float half = p.size * 0.5f;
        const float r = degToRad(p.rotation);
        const float cs = std::cos(r), sn = std::sin(r);
        // Clockwise rotation of the corner offsets.
        auto corner = [&](float x, float y) { return world.apply(centre + Vec2(x * cs + y * sn, -x * sn + y * cs)); };
        // The node's displayed opacity scales alpha, so fading the node fades its particles: alpha
        // 128 at opacity 128 gives 64. The node's colour plays no part.
        Color4B col(byte(p.color.r), byte(p.color.g), byte(p.color.b), uint8_t(byte(p.color.a) * opacity / 255));
        Vertex* v = &vertices_[n * 4];
        // Corners go bottom-left, bottom-right, top-left, top-right. The texture's v coordinate is
        // 1 at the bottom and 0 at the top, which keeps the image upright.
        v[0] = {corner(-half, -half), {0, 1}, col};
        v[1] = {corner(half, -half), {1, 1}, col};
        v[2] = {corner(-half, half), {0, 0}, col};
        v[3] = {corner(half, half), {1, 0}, col};
        int* idx = &indices_[n * 6];
        const int base = int(n * 4);
        // Two triangles, 0-1-2 and 2-1-3, share the diagonal. The base offset points them at this
        // particle's own four vertices.
        idx[0] = base, idx[1] = base + 1, idx[2] = base + 2, idx[3] = base + 2, idx[4] = base + 1, idx[5] = base + 3;
        ++n;
    }
    // The whole system goes out in one call, so all its particles share one texture and one blend
    // mode.
    renderer.drawTriangles(texture_, vertices_.data(), int(n * 4), indices_.data(), int(n * 6),
                           config_.additive ? BlendMode::Additive : BlendMode::Normal);
}

} // namespace eng
