// Start-up time to the intro's and the title world's first frames, and the frame cost of each screen, logic alone and drawn.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FloorReplay.h"
#include "GameHost.h"
#include "app/IntroLayer.h"
#include "base/Log.h"
#include "battle/BattleFighter0.h"
#include "battle/BattleModeSingle.h"
#include "common/GameUtility.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "hub/ObjectSprite.h"
#include "hub/TitleLayer2.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "model/ObjectList.h"
#include "render/ImageWriter.h"
#include "render/Renderer.h"
#include "render/SdlRenderer.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/SpriteBatchNode.h"
#include "scene/TransitionFade.h"
#include "scene/TransitionScene.h"

namespace {

using Clock = std::chrono::steady_clock;

// Taken while the program is initialised, before main: the nearest this program gets to its
// own start. The loader's share before it is estimated from the kernel's start time.
const Clock::time_point kProgramStart = Clock::now();

double secondsSinceBootNow() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Milliseconds between the kernel starting the process and kProgramStart (10 ms resolution).
const double kBeforeStaticInitMs = [] {
    const double now = secondsSinceBootNow();
    std::ifstream stat("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = all.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    // Fields after the name start at 3 (state); the start time is field 22.
    for (int i = 3; i < 22 && rest >> field; ++i) {}
    unsigned long long ticks = 0;
    if (!(rest >> ticks)) return -1.0;
    return (now - double(ticks) / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}();

constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr long kFrames = 600; // ten seconds of play at 60 frames a second

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// One game for the whole program: the model, the director and the caches are process-wide,
// so the game starts once (timed by the first benchmark) and the screens are opened in turn.
// It is shut down by main, while everything it uses still exists.
struct Game {
    std::string dir;
    std::unique_ptr<GameHost> host;
    bool timedStart = false;
    void end() {
        if (host) host->shutdown();
        host.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        dir.clear();
    }
};

Game& game() {
    static Game g;
    return g;
}

GameHost* createHost() {
    Game& g = game();
    if (g.host) return g.host.get();
    eng::setLogLevel(eng::LogLevel::Error);
    char tmpl[] = "/tmp/pindol-screens-XXXXXX";
    if (!mkdtemp(tmpl)) return nullptr;
    g.dir = tmpl;
    Options o;
    o.headless = true;
    o.saveDir = g.dir;
    o.clock = 1800000000;
    o.seed = 1;
    // PINDOL_BENCH_SIZE=WxH measures the game in a window of that many pixels.
    if (const char* size = std::getenv("PINDOL_BENCH_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            o.frameWidth = w;
            o.frameHeight = h;
        }
    }
    g.host = std::make_unique<GameHost>(o);
    return g.host.get();
}

// Draws the current frame with the headless software renderer, as a device draws every frame.
void drawFrame() {
    if (eng::Renderer* r = eng::Renderer::current()) eng::Director::shared().drawScene(*r);
}

// Whether a layer of type T is on the screen: in the running scene, or (unless `settled`)
// coming in through a transition.
template <class T> bool showing(bool settled = false) {
    eng::Scene* s = eng::Director::shared().getRunningScene();
    if (auto* t = dynamic_cast<eng::TransitionScene*>(s)) s = settled ? nullptr : t->getInScene();
    if (!s) return false;
    for (eng::Node* child : s->getChildren())
        if (dynamic_cast<T*>(child)) return true;
    return false;
}

GameHost* startedGame(benchmark::State& state) {
    GameHost* host = createHost();
    if (!host) {
        state.SkipWithError("cannot make a save directory");
        return nullptr;
    }
    if (!game().timedStart) {
        game().timedStart = true;
        if (!host->start()) {
            state.SkipWithError("the game did not start");
            return nullptr;
        }
        host->advanceSeconds(5); // past the intro
    }
    return host;
}

// Whether the frame just drawn shows the incoming scene: no transition, or a fade past its
// middle whose colour has started to clear.
bool titleWorldVisible() {
    eng::Scene* s = eng::Director::shared().getRunningScene();
    auto* fade = dynamic_cast<eng::TransitionFade*>(s);
    if (!fade) return dynamic_cast<eng::TransitionScene*>(s) == nullptr;
    return fade->getProgress() > 0.5f && fade->getOverlay() && fade->getOverlay()->getOpacity() < 255;
}

// Whether the frame on the screen has any pixel that is not black (read back after the timing).
bool frameHasColour() {
    auto* sdl = dynamic_cast<eng::SdlRenderer*>(eng::Renderer::current());
    int w = 0, h = 0;
    std::string rgba;
    if (!sdl || !sdl->readFrame(w, h, rgba)) return false;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i] || rgba[i + 1] || rgba[i + 2]) return true;
    return false;
}

// From the program's start to the first drawn frame of the intro and of the title world. Every
// frame is stepped and drawn; the intro's own waits pass on the virtual clock, so the real time
// is what start-up and the frames cost, and the virtual time is the waits.
void StartToTitle(benchmark::State& state) {
    if (game().timedStart) {
        state.SkipWithError("the game was started before; run this benchmark first");
        return;
    }
    GameHost* host = createHost();
    if (!host) {
        state.SkipWithError("cannot make a save directory");
        return;
    }
    game().timedStart = true;
    double toIntro = -1, toTitle = -1, toTitlePixels = -1, toTitleShown = -1, startMs = 0, framesMs = 0, heaviestMs = 0;
    long frames = 0, introFrame = -1, titleFrame = -1, pixelsFrame = -1;
    bool pixelsSeen = false;
    // PINDOL_BENCH_TIMELINE=FILE writes what each start-up frame cost, stepped and drawn apart.
    std::FILE* timeline = nullptr;
    if (const char* path = std::getenv("PINDOL_BENCH_TIMELINE")) timeline = std::fopen(path, "w");
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!host->start()) {
            state.SkipWithError("the game did not start");
            return;
        }
        startMs = msSince(t0);
        while (frames < 60 * 10 && toTitleShown < 0) {
            const auto f0 = Clock::now();
            host->advanceFrames(1);
            const double stepMs = msSince(f0);
            drawFrame();
            const double frameMs = msSince(f0);
            ++frames;
            if (timeline) {
                eng::Scene* s = eng::Director::shared().getRunningScene();
                auto* fade = dynamic_cast<eng::TransitionFade*>(s);
                std::fprintf(timeline, "%ld %.3f %.3f %.3f %s %.3f\n", frames, msSince(kProgramStart), stepMs,
                             frameMs - stepMs,
                             fade                     ? "fade"
                             : showing<TitleLayer2>() ? "title"
                                                      : "intro",
                             fade ? double(fade->getProgress()) : 0.0);
            }
            if (toTitle < 0) {
                framesMs += frameMs;
                heaviestMs = std::max(heaviestMs, frameMs);
            }
            if (toIntro < 0 && showing<IntroLayer>()) {
                toIntro = std::chrono::duration<double, std::milli>(Clock::now() - kProgramStart).count();
                introFrame = frames;
            }
            const double since = std::chrono::duration<double, std::milli>(Clock::now() - kProgramStart).count();
            if (toTitle < 0 && showing<TitleLayer2>()) {
                toTitle = since;
                titleFrame = frames;
            }
            // The first frame presented with the title world's pixels in it: past the middle of
            // the fade, with the colour over it no longer opaque (or no fade at all any more).
            if (toTitlePixels < 0 && showing<TitleLayer2>() && titleWorldVisible()) {
                toTitlePixels = since;
                pixelsFrame = frames;
                pixelsSeen = frameHasColour();
            }
            if (showing<TitleLayer2>(true)) toTitleShown = since;
        }
    }
    if (timeline) {
        std::fprintf(timeline, "# start call %.3f ms; columns: frame, ms since start, step ms, draw ms, scene, fade\n",
                     startMs);
        std::fclose(timeline);
    }
    if (toIntro < 0 || toTitleShown < 0) {
        state.SkipWithError("the intro or the title world never showed");
        return;
    }
    state.counters["before_static_init_ms"] = kBeforeStaticInitMs;
    state.counters["to_intro_frame_ms"] = toIntro;
    state.counters["to_title_frame_ms"] = toTitle;
    state.counters["start_call_ms"] = startMs;
    state.counters["frames_ms"] = framesMs;
    state.counters["heaviest_frame_ms"] = heaviestMs; // the one that makes the model and loads the sheets
    state.counters["to_title_shown_ms"] = toTitleShown;
    if (toTitlePixels >= 0) {
        state.counters["to_title_pixels_ms"] = toTitlePixels;
        state.counters["frames_to_pixels"] = double(pixelsFrame);
        state.counters["pixels_checked"] = pixelsSeen ? 1 : 0; // the frame read back was not all black
    }
    state.counters["frames"] = double(titleFrame);
    state.counters["frames_to_shown"] = double(frames);
    state.counters["intro_frames"] = double(introFrame);
    state.counters["virtual_delay_s"] = titleFrame / 60.0;
    state.counters["virtual_delay_to_shown_s"] = frames / 60.0;
}
BENCHMARK(StartToTitle)->Iterations(1)->Unit(benchmark::kMillisecond);

// What each screen needs from the model before it opens, and what goes on while it is measured.
struct ScreenCase {
    const char* screen;
    double settleSeconds;
    void (*prepare)();
    bool (*enter)(GameHost& host); // plays the screen to the state measured; false if it cannot
    void (*eachFrame)(long frame);
    void (*describe)(benchmark::State& state); // counters saying what was on the screen
    const char* row = nullptr;                 // the name in the benchmarks, when not the screen's
};

// --- finding things on the screen the way the `scene` command shows them

bool showsFrame(const nlohmann::json& n, const std::string& frame) {
    if (!n.value("visible", false)) return false;
    if (n.value("frame", std::string()) == frame) return true;
    for (const auto& c : n["children"])
        if (showsFrame(c, frame)) return true;
    return false;
}

// The centre of the first shown button carrying a sprite of that frame.
bool findButton(const nlohmann::json& n, const std::string& frame, eng::Vec2& at) {
    if (!n.value("visible", false)) return false;
    const std::string cls = n.value("class", std::string());
    if ((cls == "QSControlButton" || cls == "TapSprite") && showsFrame(n, frame)) {
        at = eng::Vec2(n["x"].get<float>() + n["w"].get<float>() / 2, n["y"].get<float>() + n["h"].get<float>() / 2);
        return true;
    }
    for (const auto& c : n["children"])
        if (findButton(c, frame, at)) return true;
    return false;
}

bool showsClass(const nlohmann::json& n, const std::string& cls) {
    if (!n.value("visible", false)) return false;
    if (n.value("class", std::string()) == cls) return true;
    for (const auto& c : n["children"])
        if (showsClass(c, cls)) return true;
    return false;
}

void tap(GameHost& host, eng::Vec2 p) {
    host.touchDown(0, p.x, p.y);
    host.advanceFrames(1);
    host.touchUp(0, p.x, p.y);
    host.advanceFrames(1);
}

float winWidth() { return eng::Director::shared().getWinSize().width; }

// The mining site: yes to the roulette, the pickaxe message closed, the field lit for digging.
bool enterDigging(GameHost& host) {
    eng::Vec2 yes;
    if (!findButton(host.sceneJson()["scene"], "logo_yes", yes)) return false;
    tap(host, yes);
    for (int i = 0; i < 80 && !showsClass(host.sceneJson()["scene"], "PopupMiniLayer"); ++i) host.advanceSeconds(0.25);
    host.advanceSeconds(1);
    tap(host, eng::Vec2(winWidth() / 2, 20));
    host.advanceSeconds(4);
    eng::Vec2 back;
    return findButton(host.sceneJson()["scene"], "icon_back", back); // shown only while digging
}

// The digs left, from the counter under the pickaxe.
void countDigs(benchmark::State& state) {
    std::vector<const nlohmann::json*> todo;
    nlohmann::json scene = game().host->sceneJson()["scene"];
    todo.push_back(&scene);
    while (!todo.empty()) {
        const nlohmann::json* n = todo.back();
        todo.pop_back();
        const std::string text = n->value("text", std::string());
        if (n->value("visible", false) && !text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
            state.counters["digs_left"] = std::stod(text);
        for (const auto& c : (*n)["children"]) todo.push_back(&c);
    }
}

// A dig every eight frames, across the field row by row.
void dig(long frame) {
    GameHost& host = *game().host;
    const long k = frame / 8;
    const float x = (winWidth() - 800) / 2 + 20 + 40 * float(k % 20), y = 40 + 20 + 40 * float((k / 20) % 11);
    if (frame % 8 == 0) host.touchDown(0, x, y);
    else if (frame % 8 == 1) host.touchUp(0, x, y);
}

TitleLayer2* titleLayer() {
    eng::Scene* s = eng::Director::shared().getRunningScene();
    if (!s) return nullptr;
    for (eng::Node* child : s->getChildren())
        if (auto* t = dynamic_cast<TitleLayer2*>(child)) return t;
    return nullptr;
}

void finishTutorial() {
    Game2* g2 = GameModel::sharedInstance()->getGame2();
    g2->setTutorialMode(Game2TutorialModeDone);
    g2->getObjectList()->recoveryAllStamina();
}

// Twelve items burst from the field every half second: with the three and a half seconds each
// lies about, some eighty are on the field at once besides the eleven objects.
void splashItems(long frame) {
    if (frame % 30 != 0) return;
    if (TitleLayer2* t = titleLayer()) {
        std::vector<int> items;
        for (int k = 0; k < 12; ++k) items.push_back(int((frame / 30 + k) % 24));
        t->splashItems(eng::Vec2(568.f + float((frame / 30) % 5) * 60.f - 120.f, 200.f), items);
    }
}

// How many objects and loose items the title world's sheet holds right now.
void countField(benchmark::State& state) {
    TitleLayer2* t = titleLayer();
    if (!t) return;
    for (eng::Node* child : t->getChildren())
        if (dynamic_cast<eng::SpriteBatchNode*>(child)) {
            int objects = 0;
            for (eng::Node* n : child->getChildren()) objects += dynamic_cast<ObjectSprite*>(n) != nullptr;
            state.counters["objects"] = objects;
            state.counters["items"] = double(child->getChildren().size()) - objects;
        }
}

void handOverRun() {
    GameModel* m = GameModel::sharedInstance();
    m->setTmpScore(3);
    m->setTmpScore0(914);
}

// A first-generation run of thirty rivals, handed to its result: thirty fighters fall into the pile.
void handOverLongRun() {
    GameModel* m = GameModel::sharedInstance();
    m->setPlayCount(4); // no popup over the pile
    m->setTmpScore(30);
    m->setTmpScore0(9000);
}

// The first-generation fight with a finger tapping key A every twelve frames: swings, hit
// tests and the rival's answers all run.
void tapKeyA(long frame) {
    GameHost& host = *game().host;
    const float x = winWidth() - 40, y = 40;
    if (frame % 12 == 0) host.touchDown(0, x, y);
    else if (frame % 12 == 1) host.touchUp(0, x, y);
}

BattleModeSingle* battleLayer() {
    eng::Scene* s = eng::Director::shared().getRunningScene();
    if (!s) return nullptr;
    for (eng::Node* child : s->getChildren())
        if (auto* b = dynamic_cast<BattleModeSingle*>(child)) return b;
    return nullptr;
}

void seedBattle() { GameUtility::setSeed(7); }

// The battle against the computer, played to the fight itself (past the count-in).
bool enterFight(GameHost& host) {
    for (int i = 0; i < 600; ++i) {
        if (BattleModeSingle* b = battleLayer(); b && b->getState() == BattleLayer::StateFight) return true;
        host.advanceFrames(1);
    }
    return false;
}

// A fight that never ends: fighter 1 attacks by the computer's own rule as fighter 2 does, and
// both are topped up, so the fighters swing, kick, are thrown and stand up all the way through.
void keepFighting(long) {
    BattleModeSingle* b = battleLayer();
    if (!b || b->getState() != BattleLayer::StateFight) return;
    for (int i = 0; i < 2; ++i) b->getFighter(i)->setHP(BattleLayer::kHP);
    BattleModeSingle::computerMove(b->getFighter(0), b->getFighter(1));
}

// Whether the fight was still on when the measuring ended.
void describeFight(benchmark::State& state) {
    BattleModeSingle* b = battleLayer();
    state.counters["fighting"] = b && b->getState() == BattleLayer::StateFight ? 1 : 0;
}

const ScreenCase kScreens[] = {
    {"title", 4.0, finishTutorial, nullptr, splashItems, countField},
    {"workshop", 2.0, nullptr, nullptr, nullptr, nullptr},
    {"play", 3.0, nullptr, nullptr, nullptr, nullptr},
    {"result", 0.5, handOverRun, nullptr, nullptr, nullptr},
    {"mining", 2.5, nullptr, enterDigging, dig, countDigs},
    {"coinrobot", 2.0, nullptr, nullptr, nullptr, nullptr},
    {"classic-play", 3.0, nullptr, nullptr, tapKeyA, nullptr},
    // Measured from 3.9 s: the ten seconds hold the whole fall (4 to 7 s) and the settled pile.
    {"classic-result", 3.9, handOverLongRun, nullptr, nullptr, nullptr},
    {"battle-single", 0.5, seedBattle, enterFight, keepFighting, describeFight, "battle"},
};

enum class Drawing { None, Engine, Floor };

// Opens the screen afresh, lets it settle, then steps kFrames frames: logic alone, or drawn by
// the engine. The floor run draws each frame both ways: by the engine, then (its quads recorded
// untimed) replayed through plain SDL calls, so the two are measured on the very same frames;
// the floor with every copy made in memory is timed on them too.
void ScreenFrame(benchmark::State& state, const ScreenCase& c, Drawing drawing) {
    GameHost* host = startedGame(state);
    if (!host) return;
    if (!ScreenRegistry::has(c.screen)) {
        state.SkipWithError("no such screen in this build");
        return;
    }
    if (c.prepare) c.prepare();
    eng::Director::shared().replaceScene(ScreenRegistry::create(c.screen));
    host->advanceSeconds(c.settleSeconds);
    if (c.enter && !c.enter(*host)) {
        state.SkipWithError("could not play the screen to where it is measured");
        return;
    }
    auto* sdl = dynamic_cast<eng::SdlRenderer*>(eng::Renderer::current());
    if (drawing == Drawing::Floor && !sdl) {
        state.SkipWithError("no software renderer to measure the floor with");
        return;
    }
    std::unique_ptr<FloorReplay> floor;
    if (drawing == Drawing::Floor) floor = std::make_unique<FloorReplay>(*sdl);
    std::vector<double> ms;
    ms.reserve(kFrames);
    long frame = 0;
    double quads = 0, calls = 0, hidden = 0, engineMs = 0, engineHidden = 0, turned = 0, turnedMs = 0;
    double ownMs = 0; // logic and the floor with every copy made in memory (replay(true))
    long differing = 0, checked = 0, ownDiffering = 0;
    int largest = 0, ownLargest = 0;
    std::string engineFrame;
    int frameW = 0, frameH = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (c.eachFrame) c.eachFrame(frame);
        host->advanceFrames(1);
        const double logicMs = msSince(t0);
        double spent = logicMs;
        if (drawing != Drawing::None) {
            const auto t1 = Clock::now();
            drawFrame();
            const double drawMs = msSince(t1);
            engineMs += logicMs + drawMs;
            if (sdl) engineHidden += double(sdl->hiddenDrawCount());
            if (drawing == Drawing::Engine) spent += drawMs;
        }
        if (floor) {
            floor->record([](eng::Renderer& r) { eng::Director::shared().drawScene(r); });
            quads += double(floor->quads());
            calls += double(floor->calls());
            hidden += double(floor->hidden());
            turned += double(floor->turned());
            // Both floors, in turns first, so that neither always finds the caches warm.
            double floorMs = 0;
            for (int k = 0; k < 2; ++k) {
                const bool own = (k == 0) == (frame % 2 == 0);
                const auto t2 = Clock::now();
                floor->replay(own);
                const double took = msSince(t2);
                if (own) {
                    ownMs += logicMs + took;
                    continue;
                }
                floorMs = took;
                turnedMs += floor->turnedMs();
            }
            spent += floorMs;
            // Every half second, the floor's frame against the engine's (untimed).
            if (frame % 30 == 0) {
                drawFrame();
                if (sdl->readFrame(frameW, frameH, engineFrame)) {
                    // PINDOL_BENCH_SHOTS=DIR keeps these frames, to compare two builds' pixels.
                    if (const char* dir = std::getenv("PINDOL_BENCH_SHOTS"))
                        eng::ImageWriter::savePng(std::string(dir) + "/" + c.screen + "-" + std::to_string(frame / 30) +
                                                      ".png",
                                                  frameW, frameH, engineFrame);
                    floor->replay();
                    long pixels = 0;
                    int worst = 0;
                    floor->differentFrom(engineFrame, frameW, frameH, pixels, worst);
                    // Beside a frame the floor does not match, the floor's own (it is on the screen now).
                    std::string floorFrame;
                    const char* dir = std::getenv("PINDOL_BENCH_SHOTS");
                    if (dir && pixels && sdl->readFrame(frameW, frameH, floorFrame))
                        eng::ImageWriter::savePng(std::string(dir) + "/" + c.screen + "-" + std::to_string(frame / 30) +
                                                      "-floor.png",
                                                  frameW, frameH, floorFrame);
                    differing += pixels;
                    largest = std::max(largest, worst);
                    ++checked;
                    floor->replay(true);
                    floor->differentFrom(engineFrame, frameW, frameH, pixels, worst);
                    ownDiffering += pixels;
                    ownLargest = std::max(ownLargest, worst);
                }
            }
        }
        ms.push_back(spent);
        ++frame;
    }
    if (floor && frame > 0) {
        state.counters["quads"] = quads / double(frame);
        state.counters["sdl_calls"] = calls / double(frame);
        state.counters["hidden_calls"] = hidden / double(frame);
        state.counters["turned_sprites"] = turned / double(frame);
        state.counters["turned_floor_ms"] = turnedMs / double(frame); // their share of the floor's time
        state.counters["drawn_ms_per_frame"] = engineMs / double(frame);
        state.counters["drawn_hidden"] = engineHidden / double(frame);
        state.counters["frames_compared"] = double(checked);
        state.counters["differing_pixels_per_frame"] = checked ? double(differing) / double(checked) : 0;
        state.counters["largest_difference"] = largest;
        state.counters["own_copies_floor_ms_per_frame"] = ownMs / double(frame);
        state.counters["own_copies_differing_pixels_per_frame"] = checked ? double(ownDiffering) / double(checked) : 0;
        state.counters["own_copies_largest_difference"] = ownLargest;
    }
    if (c.describe) c.describe(state);
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    const double mean = sum / double(ms.size());
    state.counters["ms_per_frame"] = mean;
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    state.counters["max_ms"] = ms.back();
    state.counters["budget_ratio"] = mean / kBudgetMs;
}

// The physical limit of putting up a frame: one copy of every pixel of it, memory to memory.
void FullFrameCopy(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<uint32_t> from(size_t(w) * size_t(h), 0x11223344u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["width"] = w;
    state.counters["height"] = h;
}
BENCHMARK(FullFrameCopy)->Args({1136, 640})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

const bool kRegistered = [] {
    for (const ScreenCase& c : kScreens) {
        const std::pair<const char*, Drawing> kinds[] = {
            {"logic", Drawing::None}, {"drawn", Drawing::Engine}, {"floor", Drawing::Floor}};
        for (const auto& [name, drawing] : kinds)
            benchmark::RegisterBenchmark((std::string("Frame/") + (c.row ? c.row : c.screen) + "/" + name).c_str(),
                                         [&c, drawing = drawing](benchmark::State& s) { ScreenFrame(s, c, drawing); })
                ->Iterations(kFrames)
                ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    game().end();
    benchmark::Shutdown();
    return 0;
}
