// Fuzzes the particle .plist reader, then runs and draws whatever emitter it accepts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "render/Renderer.h"
#include "scene/ParticleSystem.h"

namespace {

// Takes the triangles and checks they index only the vertices given.
class CheckingRenderer : public eng::Renderer {
public:
    // Nothing is drawn and the vertices are not read; only the index list is tested. With 4
    // vertices the valid indices are 0 to 3, and 6 indices make two whole triangles.
    void drawTriangles(eng::Texture*, const eng::Vertex*, int vertexCount, const int* indices, int indexCount,
                       eng::BlendMode) override {
        FUZZ_CHECK(indexCount % 3 == 0, "a partial triangle");
        for (int i = 0; i < indexCount; ++i)
            FUZZ_CHECK(indices[i] >= 0 && indices[i] < vertexCount, "an index past the vertices");
    }
    void pushClip(const eng::Rect&, bool) override {}
    void popClip() override {}
    void beginTarget(eng::Texture*, const eng::Color4B&) override {}
    void endTarget() override {}
    void beginFrame(const eng::Color4B&) override {}
    void endFrame() override {}
    bool readFrame(int&, int&, std::string&) override { return false; }
};

} // namespace

// libFuzzer calls this once before the first input, so the capture is already on when the first
// parse logs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogCapture(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Inputs share one process, so leftover log text is dropped first; what is taken after the
    // parse then comes from the parse alone.
    eng::takeLogCapture();
    std::optional<eng::ParticleConfig> config = eng::parseParticlePlist(text);
    const std::string log = eng::takeLogCapture();
    if (!config) {
        FUZZ_CHECK(log.rfind("error: particle: ", 0) == 0, "a refused file without its error");
        // The first newline must also be the last character, which means exactly one line. An
        // empty log would pass here, since npos equals 0 - 1 in size_t, but it fails the prefix
        // check above.
        FUZZ_CHECK(log.find('\n') == log.size() - 1, "a refused file logged more than one line");
        return 0;
    }
    FUZZ_CHECK(log.empty(), "an accepted file logged something");
    const eng::ParticleConfig& c = *config;
    FUZZ_CHECK(c.maxParticles >= 1 && c.maxParticles <= eng::kMaxParticles, "a particle count out of range");
    // The comparison with 0 already refuses NaN; isfinite is needed for infinity.
    FUZZ_CHECK(c.emissionRate > 0 && std::isfinite(c.emissionRate), "no emission rate");
    // -1 is the one negative duration let through; -0.5 fails.
    FUZZ_CHECK(c.lifespan >= 0 && (c.duration == -1 || c.duration >= 0), "a negative lifespan or duration");

    // Seeding from the input's size makes a saved input replay the same run.
    eng::ParticleSystem::setGlobalSeed(uint32_t(size));
    eng::ParticleSystem* system = eng::ParticleSystem::createWithConfig(c);
    FUZZ_CHECK(system != nullptr, "an accepted config that makes no emitter");
    CheckingRenderer renderer;
    // No time at all, one frame at 60 per second, then two long stalls; the emitter has run about
    // 3.5 seconds by the end.
    const float steps[] = {0, 1.0f / 60, 0.5f, 3.0f};
    for (float dt : steps) {
        system->update(dt);
        FUZZ_CHECK(system->getParticleCount() <= size_t(c.maxParticles), "more particles than allowed");
        system->draw(renderer, eng::AffineTransform::identity());
    }
    // The emitter is not deleted here. Draining waits until the loop has finished with it, and
    // keeps autoreleased objects from piling up from one input to the next.
    eng::AutoreleasePool::shared().drain();
    eng::takeLogCapture();
    return 0;
}
