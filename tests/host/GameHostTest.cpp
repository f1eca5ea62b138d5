// The game host: a failed start, and the window's touch ids, back key and screenshots.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "GameHost.h"
#include "app/HostBridge.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/Scheduler.h"
#include "core/TouchDispatcher.h"
#include "platform/InputBindings.h"
#include "render/Renderer.h"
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

// Sees every touch first without taking it from the game.
struct TouchLog : eng::TargetedTouchDelegate {
    std::vector<std::pair<char, int>> events; // 'b' began, 'e' ended, 'k' back key, with the touch id
    bool touchBegan(eng::Touch* t) override {
        events.push_back({'b', t->getId()});
        return true;
    }
    void touchEnded(eng::Touch* t) override { events.push_back({'e', t->getId()}); }
};

// Runs the window's loop, calling `feed(frame)` (1, 2, ...) once a frame to push window events.
int runWindowFeeding(GameHost& game, const std::function<void(int)>& feed) {
    eng::Node* clock = eng::Node::create();
    clock->retain();
    int frame = 0;
    eng::Scheduler::shared().schedule(clock, "events", [&](float) { feed(++frame); }, 0, eng::kRepeatForever, 0,
                                      false);
    int status = game.runWindow();
    eng::Scheduler::shared().unscheduleAllForTarget(clock);
    clock->release();
    return status;
}

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

TEST(GameHost, FingersNeverTakeTheTouchIdOfAHeldKey) {
    TempDir dir;
    Options o;
    o.saveDir = dir.path;
    GameHost game(o);
    ASSERT_TRUE(game.start()) << "the tests run with SDL's dummy video driver";
    TouchLog log;
    eng::TouchDispatcher::shared().addTargetedDelegate(&log, -100000, false);
    eng::InputBindings::shared().bind(eng::BoundKey::Left, {100, 100});
    const int keyId = eng::InputBindings::touchIdFor(eng::BoundKey::Left);

    // Frame by frame, what the window receives: a held key, then a long session of taps, then the close.
    EXPECT_EQ(runWindowFeeding(game, [&](int frame) {
        SDL_Event e{};
        switch (frame) {
        case 1:
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_LEFT;
            push(e);
            break;
        case 2:
            for (int tap = 0; tap < 9100; ++tap) {
                for (Uint32 type : {Uint32(SDL_FINGERDOWN), Uint32(SDL_FINGERUP)}) {
                    e = SDL_Event{};
                    e.type = type;
                    e.tfinger.fingerId = tap;
                    e.tfinger.x = e.tfinger.y = 0.5f;
                    push(e);
                }
            }
            break;
        case 3:
            e.type = SDL_QUIT;
            push(e);
            break;
        }
    }), 0);

    int keyBegan = 0, keyEnded = 0, taps = 0;
    for (auto& [what, id] : log.events) {
        if (id == keyId) ++(what == 'b' ? keyBegan : keyEnded);
        else if (what == 'b') ++taps;
    }
    EXPECT_EQ(taps, 9100);
    EXPECT_EQ(keyBegan, 1);
    EXPECT_EQ(keyEnded, 0) << "the key is still held";
    eng::TouchDispatcher::shared().removeDelegate(&log);
    eng::InputBindings::shared().clear();
    game.shutdown();
}

TEST(GameHost, TwoKeysOnOneControlHoldItUntilBothAreUp) {
    TempDir dir;
    Options o;
    o.saveDir = dir.path;
    GameHost game(o);
    ASSERT_TRUE(game.start()) << "the tests run with SDL's dummy video driver";
    TouchLog log;
    eng::TouchDispatcher::shared().addTargetedDelegate(&log, -100000, false);
    eng::InputBindings::shared().bind(eng::BoundKey::Left, {100, 100});
    const int keyId = eng::InputBindings::touchIdFor(eng::BoundKey::Left);

    // Left arrow down, 'a' down, Left arrow up (still held by 'a'), 'a' up, then the close.
    const std::pair<Uint32, SDL_Keycode> keys[] = {
        {SDL_KEYDOWN, SDLK_LEFT}, {SDL_KEYDOWN, SDLK_a}, {SDL_KEYUP, SDLK_LEFT}, {SDL_KEYUP, SDLK_a}};
    std::vector<size_t> eventsAfter;
    EXPECT_EQ(runWindowFeeding(game, [&](int frame) {
        eventsAfter.push_back(log.events.size());
        SDL_Event e{};
        if (frame <= 4) {
            e.type = keys[frame - 1].first;
            e.key.keysym.sym = keys[frame - 1].second;
        } else {
            e.type = SDL_QUIT;
        }
        SDL_PushEvent(&e);
    }), 0);

    std::vector<std::pair<char, int>> expected = {{'b', keyId}, {'e', keyId}};
    EXPECT_EQ(log.events, expected);
    ASSERT_GE(eventsAfter.size(), 5u);
    EXPECT_EQ(eventsAfter[3], 1u) << "letting go of the arrow while 'a' is down keeps the touch";
    eng::TouchDispatcher::shared().removeDelegate(&log);
    eng::InputBindings::shared().clear();
    game.shutdown();
}

// The battle's two sides: Z and X are fighter 1's keys, K and L the second player's.
TEST(GameHost, EachBattleSideHasItsOwnTwoKeys) {
    TempDir dir;
    Options o;
    o.saveDir = dir.path;
    GameHost game(o);
    ASSERT_TRUE(game.start()) << "the tests run with SDL's dummy video driver";
    TouchLog log;
    eng::TouchDispatcher::shared().addTargetedDelegate(&log, -100000, false);
    const std::pair<SDL_Keycode, eng::BoundKey> keys[] = {
        {SDLK_z, eng::BoundKey::A}, {SDLK_x, eng::BoundKey::B}, {SDLK_k, eng::BoundKey::P2A}, {SDLK_l, eng::BoundKey::P2B}};
    for (const auto& k : keys) eng::InputBindings::shared().bind(k.second, {100, 100});
    EXPECT_EQ(runWindowFeeding(game, [&](int frame) {
        SDL_Event e{};
        if (frame <= 8) {
            e.type = frame % 2 ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.sym = keys[(frame - 1) / 2].first;
        } else {
            e.type = SDL_QUIT;
        }
        SDL_PushEvent(&e);
    }), 0);
    std::vector<std::pair<char, int>> expected;
    for (const auto& k : keys) {
        expected.push_back({'b', eng::InputBindings::touchIdFor(k.second)});
        expected.push_back({'e', eng::InputBindings::touchIdFor(k.second)});
    }
    EXPECT_EQ(log.events, expected);
    eng::TouchDispatcher::shared().removeDelegate(&log);
    eng::InputBindings::shared().clear();
    game.shutdown();
}

// Takes the back key into the same log as the touches.
struct BackLog : eng::Layer {
    TouchLog* log = nullptr;
    void keyBackClicked() override { log->events.push_back({'k', 0}); }
};

TEST(GameHost, TheWindowDeliversTheBackKeyAfterTheTouchesBeforeIt) {
    TempDir dir;
    Options o;
    o.saveDir = dir.path;
    GameHost game(o);
    ASSERT_TRUE(game.start()) << "the tests run with SDL's dummy video driver";
    TouchLog log;
    eng::TouchDispatcher::shared().addTargetedDelegate(&log, -100000, false);
    eng::Scene* scene = eng::Scene::create();
    auto* back = eng::createWithInit<BackLog>();
    back->log = &log;
    back->setKeypadEnabled(true);
    scene->addChild(back);
    eng::Director::shared().replaceScene(scene);

    // A click and then Esc, in one batch of window events.
    EXPECT_EQ(runWindowFeeding(game, [&](int frame) {
        SDL_Event e{};
        switch (frame) {
        case 2:
            for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
                e = SDL_Event{};
                e.type = type;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = e.button.y = 100;
                push(e);
            }
            e = SDL_Event{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_ESCAPE;
            push(e);
            break;
        case 4:
            e.type = SDL_QUIT;
            push(e);
            break;
        }
    }), 0);
    EXPECT_EQ(log.events, (std::vector<std::pair<char, int>>{{'b', 0}, {'e', 0}, {'k', 0}}));
    eng::TouchDispatcher::shared().removeDelegate(&log);
    game.shutdown();
}

TEST(GameHost, TheScreenshotKeyNeverOverwritesAnEarlierShot) {
    TempDir dir;
    std::ofstream(dir.path + "screenshot-1.png") << "from an earlier run";
    Options o;
    o.saveDir = dir.path;
    GameHost game(o);
    ASSERT_TRUE(game.start()) << "the tests run with SDL's dummy video driver";
    EXPECT_EQ(runWindowFeeding(game, [&](int frame) {
        SDL_Event e{};
        if (frame == 2) {
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_F12;
        } else if (frame == 3) {
            e.type = SDL_QUIT;
        } else {
            return;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }), 0);
    game.shutdown();
    std::ifstream old(dir.path + "screenshot-1.png");
    std::string kept((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(kept == "from an earlier run") << "the earlier shot was overwritten";
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path + "screenshot-2.png"));
}

TEST(GameHost, AWindowCanTakeAScreenshot) {
    TempDir dir;
    Options o;
    o.saveDir = dir.path;
    GameHost game(o);
    ASSERT_TRUE(game.start()) << "the tests run with SDL's dummy video driver";
    game.advanceFrames(2);
    std::string error;
    EXPECT_TRUE(game.shot(dir.path + "window.png", error)) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path + "window.png"));
    game.shutdown();
}

} // namespace
