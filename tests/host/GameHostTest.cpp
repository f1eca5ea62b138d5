// The game host: a failed start, the window's event translator (touch ids, keys, back key, screenshots) and its loop.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "EventTranslator.h"
#include "GameHost.h"
#include "common/HostBridge.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/TouchDispatcher.h"
#include "platform/InputBindings.h"
#include "render/Renderer.h"
#include "render/TexturePages.h"
#include "scene/Layer.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "store/KeyValueStore.h"

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/pindol-gamehost-XXXXXX";
        path = mkdtemp(tmpl);
        path += '/';
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(GameHost, AFailedStartLeavesNothingInstalled) {
    TempDir dir;
    {
        Options o;
        o.headless = true;
        o.saveDir = dir.path;
        o.start = "no-such-screen";
        GameHost game(o);
        EXPECT_FALSE(game.start());
    }
    // The host object is gone: nothing may still point at it or at what it owned.
    EXPECT_EQ(HostBridge::shared(), nullptr);
    EXPECT_EQ(eng::Renderer::current(), nullptr);
    EXPECT_EQ(eng::KeyValueStore::shared(), nullptr);
    eng::Clock::shared().useReal();
}

// The memory readied at launch for the two sprite sheets is what their textures are made in
// once the intro loads them: none is left waiting, whatever the sheets' paths resolve to.
TEST(GameHost, TheSheetsTakeTheMemoryReadiedForThemAtLaunch) {
#if defined(__EMSCRIPTEN__) || defined(_WIN32)
    GTEST_SKIP() << "no memory is readied ahead here";
#endif
    TempDir dir;
    {
        Options o;
        o.headless = true;
        o.saveDir = dir.path;
        GameHost game(o);
        ASSERT_TRUE(game.start());
        EXPECT_EQ(eng::TexturePages::waiting(), 2);
        game.advanceSeconds(0.5); // past the model and the sheets
        EXPECT_EQ(eng::TexturePages::waiting(), 0);
    }
    eng::Clock::shared().useReal();
}

// Sees every touch first without taking it from the game.
struct TouchLog : eng::TargetedTouchDelegate {
    std::vector<std::pair<char, int>> events; // 'b' began, 'e' ended, 'k' back key, with the touch id
    bool touchBegan(eng::Touch* t) override {
        events.push_back({'b', t->getId()});
        return true;
    }
    void touchEnded(eng::Touch* t) override { events.push_back({'e', t->getId()}); }
};

// The window as the tests drive it: each turn hands a batch of events to the translator and then
// runs one frame, as one turn of the window loop does.
struct Window {
    GameHost& game;
    EventTranslator events{game};
    void turn(const std::vector<SDL_Event>& batch = {}) {
        for (const SDL_Event& e : batch) events.handle(e);
        game.advanceFrames(1);
    }
};

SDL_Event keyEvent(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}
SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event clickEvent(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event quitEvent() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

Options windowOptions(const TempDir& dir) {
    Options o;
    o.saveDir = dir.path;
    return o;
}

// A started game in a window (SDL's dummy video driver) on its own save folder, with a touch log
// that sees every touch first and the key bindings cleared afterwards.
class WindowGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.start()) << "the tests run with SDL's dummy video driver";
        eng::TouchDispatcher::shared().addTargetedDelegate(&log, -100000, false);
    }
    void TearDown() override {
        eng::TouchDispatcher::shared().removeDelegate(&log);
        eng::InputBindings::shared().clear();
        game.shutdown();
    }

    TempDir dir;
    GameHost game{windowOptions(dir)};
    TouchLog log;
};

TEST_F(WindowGame, FingersNeverTakeTheTouchIdOfAHeldKey) {
    eng::InputBindings::shared().bind(eng::BoundKey::Left, {100, 100});
    const int keyId = eng::InputBindings::touchIdFor(eng::BoundKey::Left);

    // What the window receives: a held key, then a long session of taps in one batch, then the close.
    {
        Window window{game};
        window.turn({keyEvent(SDL_KEYDOWN, SDLK_LEFT)});
        std::vector<SDL_Event> taps;
        for (int tap = 0; tap < 9100; ++tap) {
            taps.push_back(fingerEvent(SDL_FINGERDOWN, tap, 0.5f, 0.5f));
            taps.push_back(fingerEvent(SDL_FINGERUP, tap, 0.5f, 0.5f));
        }
        window.turn(taps);
        window.turn({quitEvent()});
    }
    EXPECT_TRUE(game.hasEnded());

    int keyBegan = 0, keyEnded = 0, taps = 0;
    for (auto& [what, id] : log.events) {
        if (id == keyId) ++(what == 'b' ? keyBegan : keyEnded);
        else if (what == 'b') ++taps;
    }
    EXPECT_EQ(taps, 9100);
    EXPECT_EQ(keyBegan, 1);
    EXPECT_EQ(keyEnded, 0) << "the key is still held";
}

TEST_F(WindowGame, TwoKeysOnOneControlHoldItUntilBothAreUp) {
    eng::InputBindings::shared().bind(eng::BoundKey::Left, {100, 100});
    const int keyId = eng::InputBindings::touchIdFor(eng::BoundKey::Left);

    // Left arrow down, 'a' down, Left arrow up (still held by 'a'), 'a' up, then the close.
    const std::pair<Uint32, SDL_Keycode> keys[] = {
        {SDL_KEYDOWN, SDLK_LEFT}, {SDL_KEYDOWN, SDLK_a}, {SDL_KEYUP, SDLK_LEFT}, {SDL_KEYUP, SDLK_a}};
    std::vector<size_t> eventsAfter;
    {
        Window window{game};
        for (const auto& [type, key] : keys) {
            window.turn({keyEvent(type, key)});
            eventsAfter.push_back(log.events.size());
        }
        window.turn({quitEvent()});
    }
    EXPECT_TRUE(game.hasEnded());

    std::vector<std::pair<char, int>> expected = {{'b', keyId}, {'e', keyId}};
    EXPECT_EQ(log.events, expected);
    ASSERT_EQ(eventsAfter.size(), 4u);
    EXPECT_EQ(eventsAfter[2], 1u) << "letting go of the arrow while 'a' is down keeps the touch";
}

// The battle's two sides: Z and X are fighter 1's keys, K and L the second player's.
TEST_F(WindowGame, EachBattleSideHasItsOwnTwoKeys) {
    const std::pair<SDL_Keycode, eng::BoundKey> keys[] = {{SDLK_z, eng::BoundKey::A},
                                                          {SDLK_x, eng::BoundKey::B},
                                                          {SDLK_k, eng::BoundKey::P2A},
                                                          {SDLK_l, eng::BoundKey::P2B}};
    for (const auto& k : keys) eng::InputBindings::shared().bind(k.second, {100, 100});
    {
        Window window{game};
        for (const auto& k : keys) {
            window.turn({keyEvent(SDL_KEYDOWN, k.first)});
            window.turn({keyEvent(SDL_KEYUP, k.first)});
        }
        window.turn({quitEvent()});
    }
    std::vector<std::pair<char, int>> expected;
    for (const auto& k : keys) {
        expected.push_back({'b', eng::InputBindings::touchIdFor(k.second)});
        expected.push_back({'e', eng::InputBindings::touchIdFor(k.second)});
    }
    EXPECT_EQ(log.events, expected);
}

// A key bound to an action acts once as it goes down, whichever of its keys or buttons is
// held, and never touches the screen.
TEST_F(WindowGame, AnActionKeyFiresOnceOnItsPressAndMakesNoTouch) {
    int fired = 0;
    eng::InputBindings::shared().bindAction(eng::BoundKey::A, [&fired] { ++fired; });
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    SDL_Event padUp = pad;
    padUp.type = SDL_CONTROLLERBUTTONUP;
    std::vector<int> seen;
    {
        Window window{game};
        window.turn({keyEvent(SDL_KEYDOWN, SDLK_z)});
        seen.push_back(fired); // on the frame it went down
        window.turn();
        window.turn({pad}); // the controller's A while Z is still held
        window.turn({keyEvent(SDL_KEYUP, SDLK_z)});
        window.turn({padUp});
        seen.push_back(fired);
        window.turn({keyEvent(SDL_KEYDOWN, SDLK_z)});
        window.turn({keyEvent(SDL_KEYUP, SDLK_z)});
        seen.push_back(fired);
        window.turn({quitEvent()});
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2}));
    EXPECT_TRUE(log.events.empty()) << "an action key makes no touch";
}

// Takes the back key into the same log as the touches.
struct BackLog : eng::Layer {
    TouchLog* log = nullptr;
    bool endOnBack = false; // the back key then ends the game, as the title's does
    void keyBackClicked() override {
        log->events.push_back({'k', 0});
        if (endOnBack) eng::Director::shared().end();
    }
};

// A running scene whose layer logs the back key into the touch log.
void runBackLogScene(TouchLog& log, bool endOnBack = false) {
    eng::Scene* scene = eng::Scene::create();
    auto* back = eng::createWithInit<BackLog>();
    back->log = &log;
    back->endOnBack = endOnBack;
    back->setKeypadEnabled(true);
    scene->addChild(back);
    eng::Director::shared().replaceScene(scene);
}

TEST_F(WindowGame, TheWindowDeliversTheBackKeyAfterTheTouchesBeforeIt) {
    runBackLogScene(log);

    // A click and then Esc, in one batch of window events.
    {
        Window window{game};
        window.turn();
        window.turn({clickEvent(SDL_MOUSEBUTTONDOWN, 100, 100), clickEvent(SDL_MOUSEBUTTONUP, 100, 100),
                     keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)});
        window.turn();
        window.turn({quitEvent()});
    }
    EXPECT_EQ(log.events, (std::vector<std::pair<char, int>>{{'b', 0}, {'e', 0}, {'k', 0}}));
}

// The loop itself: what is queued in SDL before it runs reaches the game through the translator,
// and the loop returns 0 once the game ends (here the back key ends it).
TEST_F(WindowGame, TheWindowLoopTranslatesQueuedEventsAndEndsWithTheGame) {
    runBackLogScene(log, true);
    game.advanceFrames(1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (SDL_Event e : {clickEvent(SDL_MOUSEBUTTONDOWN, 100, 100), clickEvent(SDL_MOUSEBUTTONUP, 100, 100),
                        keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)})
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    EXPECT_EQ(game.runWindow(), 0);
    EXPECT_TRUE(game.hasEnded());
    EXPECT_EQ(log.events, (std::vector<std::pair<char, int>>{{'b', 0}, {'e', 0}, {'k', 0}}));
}

TEST_F(WindowGame, TheScreenshotKeyNeverOverwritesAnEarlierShot) {
    std::ofstream(dir.path + "screenshot-1.png") << "from an earlier run";
    {
        Window window{game};
        window.turn();
        window.turn({keyEvent(SDL_KEYDOWN, SDLK_F12)});
        window.turn({quitEvent()});
    }
    game.shutdown();
    std::ifstream old(dir.path + "screenshot-1.png");
    std::string kept((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(kept == "from an earlier run") << "the earlier shot was overwritten";
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path + "screenshot-2.png"));
}

TEST_F(WindowGame, AWindowCanTakeAScreenshot) {
    game.advanceFrames(2);
    std::string error;
    EXPECT_TRUE(game.shot(dir.path + "window.png", error)) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path + "window.png"));
    game.shutdown();
}

} // namespace
