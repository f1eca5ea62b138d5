// Every screen the game opens, drawn by the GLES2 renderer and by the software one: the same pictures.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameHost.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "render/GlesRenderer.h"
#include "render/ImageWriter.h"
#include "render/SdlRenderer.h"
#include "render/Texture.h"
#include "scene/Sprite.h"
#include "support/EglContext.h"
#include "support/FrameDiff.h"
#include "ui/GameUtilityWidgets.h"

namespace {

// As the engine's comparison: per channel, a pixel matching when the other frame has that
// colour at its place or one pixel around it.
constexpr int kThreshold = 32;
constexpr double kMaxOffShare = 0.005;

struct Shot {
    int w = 0, h = 0;
    std::string rgba;
    // The screen captured into a texture the way the fight's photo for the result is taken.
    int captureW = 0, captureH = 0;
    std::string capture;
};

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/pindol-gles-screens-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// Plays `screen` from a fresh save for `seconds` and draws it with `renderer`, which is also
// the one every capture the screen makes (a photo of the bout) is drawn with.
bool play(const std::string& screen, double seconds, eng::Renderer& renderer, Shot& s) {
    TempDir dir;
    Options o;
    o.headless = true;
    o.saveDir = dir.path;
    o.seed = 7;
    o.lang = "ja";
    o.start = screen;
    GameHost game(o);
    if (!game.start()) return false;
    const eng::Size design = eng::Director::shared().getWinSize();
    if (auto* soft = dynamic_cast<eng::SdlRenderer*>(&renderer)) soft->setDesignSize(design);
    if (auto* gles = dynamic_cast<eng::GlesRenderer*>(&renderer)) gles->setDesignSize(design);
    eng::Renderer::setCurrent(&renderer);
    game.advanceSeconds(seconds);
    eng::Director::shared().drawScene(renderer);
    const bool read = renderer.readFrame(s.w, s.h, s.rgba);
    if (eng::Sprite* photo = GameUtilityWidgets::createCapture()) {
        eng::Texture* t = photo->getTexture();
        s.captureW = t->getPixelWidth();
        s.captureH = t->getPixelHeight();
        const std::vector<uint8_t>& px = t->pixels();
        s.capture.assign(px.begin(), px.end());
    }
    eng::Renderer::setCurrent(nullptr);
    game.shutdown();
    return read;
}

constexpr int kNoEgl = 77;

// Runs one screen in a child process, a fresh copy of this one: the game's state starts the
// same way for both renderers only in a process that has run no game yet.
bool playInChild(const std::string& screen, double seconds, bool gles, Shot& out, bool& noEgl) {
    const std::string file = ::testing::TempDir() + "gles-screen-" + std::to_string(getpid()) + ".rgba";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        int status = 1;
        {
            std::unique_ptr<EglContext> egl;
            std::unique_ptr<eng::Renderer> renderer;
            if (gles) {
                egl = EglContext::create(1136, 640, nullptr);
                if (!egl) _exit(kNoEgl);
                renderer = eng::GlesRenderer::create(1136, 640, eng::Size(1136, 640));
            } else {
                renderer = eng::SdlRenderer::createHeadless(1136, 640, eng::Size(1136, 640));
            }
            Shot s;
            if (renderer && play(screen, seconds, *renderer, s)) {
                std::ofstream f(file, std::ios::binary);
                f << s.w << ' ' << s.h << ' ' << s.captureW << ' ' << s.captureH << '\n' << s.rgba << s.capture;
                status = f.good() ? 0 : 1;
            }
        }
        _exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    noEgl = WIFEXITED(status) && WEXITSTATUS(status) == kNoEgl;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::ifstream f(file, std::ios::binary);
    f >> out.w >> out.h >> out.captureW >> out.captureH;
    f.get();
    std::string all(std::istreambuf_iterator<char>(f), {});
    std::remove(file.c_str());
    const size_t frame = size_t(out.w) * size_t(out.h) * 4;
    if (all.size() != frame + size_t(out.captureW) * size_t(out.captureH) * 4) return false;
    out.rgba = all.substr(0, frame);
    out.capture = all.substr(frame);
    return true;
}

void expectSame(const std::string& screen, double seconds) {
    SCOPED_TRACE(screen);
    Shot a, b;
    bool noEgl = false;
    ASSERT_TRUE(playInChild(screen, seconds, false, a, noEgl)) << "the software run failed";
    if (!playInChild(screen, seconds, true, b, noEgl)) {
        if (noEgl) GTEST_SKIP() << "no EGL device to draw with";
        FAIL() << "the GLES2 run failed";
    }
    ASSERT_EQ(a.w, 1136);
    ASSERT_EQ(b.w, a.w);
    ASSERT_EQ(b.h, a.h);
    FrameDiff d = FrameDiff::of(a.rgba, b.rgba, a.w, a.h, kThreshold);
    EXPECT_LE(d.offShare(), kMaxOffShare) << d.describe();
    if (d.offShare() > kMaxOffShare) {
        const std::string base = ::testing::TempDir() + "gles-screen-" + screen;
        eng::ImageWriter::savePng(base + "-software.png", a.w, a.h, a.rgba);
        eng::ImageWriter::savePng(base + "-gles.png", b.w, b.h, b.rgba);
        ADD_FAILURE() << "frames written to " << base << "-{software,gles}.png";
    }
    std::printf("%-16s %s\n", screen.c_str(), d.describe().c_str());

    ASSERT_GT(a.captureW, 0) << "no capture";
    ASSERT_EQ(a.captureW, b.captureW);
    ASSERT_EQ(a.captureH, b.captureH);
    FrameDiff c = FrameDiff::of(a.capture, b.capture, a.captureW, a.captureH, kThreshold);
    EXPECT_LE(c.offShare(), kMaxOffShare) << "capture: " << c.describe();
    if (c.offShare() > kMaxOffShare) {
        const std::string base = ::testing::TempDir() + "gles-capture-" + screen;
        eng::ImageWriter::savePng(base + "-software.png", a.captureW, a.captureH, a.capture);
        eng::ImageWriter::savePng(base + "-gles.png", b.captureW, b.captureH, b.capture);
        ADD_FAILURE() << "captures written to " << base << "-{software,gles}.png";
    }
    std::printf("%-16s capture %s\n", "", c.describe().c_str());
}

} // namespace

TEST(GlesScreensTest, EveryScreenLooksTheSame) {
    const auto names = ScreenRegistry::names();
    ASSERT_GE(names.size(), 5u);
    for (const std::string& screen : names) {
        expectSame(screen, 3);
        if (::testing::Test::IsSkipped()) return;
    }
}
