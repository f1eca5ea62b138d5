// The desktop settings file (round trip, bad lines, missing file) and what a window does with it: focus, full screen, volume, rebound keys.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "DesktopSettings.h"
#include "EventTranslator.h"
#include "GameHost.h"
#include "ScaledAudio.h"
#include "base/Log.h"
#include "core/TouchDispatcher.h"
#include "platform/InputBindings.h"

namespace {

namespace fs = std::filesystem;

// Checks the settings file by itself first, through save, load and the list of problems, and then
// through a running game. In the second half SettingsWindow starts a GameHost on a settings file
// in a temporary folder, feeds made-up SDL events through an EventTranslator and advances one
// frame so that they take effect. Stopping and starting it again on the same folder shows what was
// remembered. A test that needs particular settings writes the file before the start, since that
// is when it is read. Input bindings, the touch dispatcher and the log capture are shared by the
// process and must be cleaned up.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/pindol-settings-XXXXXX";
        path = mkdtemp(tmpl);
        path += '/';
    }
    ~TempDir() { fs::remove_all(path); }
};

// A file that cannot be opened reads as an empty string, so a search in it fails instead of
// throwing.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DesktopSettings, EverySettingSurvivesTheFile) {
    TempDir dir;
    DesktopSettings s;
    s.musicVolume = 35;
    s.effectsVolume = 0;
    s.fullscreen = true;
    s.windowWidth = 1600;
    s.windowHeight = 900;
    s.pauseWhenUnfocused = false;
    s.muteWhenUnfocused = false;
    // A key belongs to one action at a time, and binding replaces an action's earlier keys. Punch
    // leaves Z for J and Space, kick then takes Z and leaves X, so X ends up with no action.
    s.bind(DesktopAction::Punch, {SDLK_j, SDLK_SPACE});
    s.bind(DesktopAction::Kick, {SDLK_z}); // taken from nobody: punch moved off it
    s.bind(DesktopAction::VolumeUp, {SDLK_KP_PLUS});
    // Neither folder in this path exists yet; saving has to create them.
    const std::string path = dir.path + "config/pindol/settings.ini";
    std::string error;
    ASSERT_TRUE(s.save(path, &error)) << error;

    DesktopSettings back;
    std::vector<std::string> problems;
    ASSERT_TRUE(back.load(path, &problems));
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Comparing the whole text covers the settings that are not checked one by one below.
    EXPECT_EQ(back.text(), s.text());
    EXPECT_EQ(back.musicVolume, 35);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_EQ(back.windowWidth, 1600);
    EXPECT_FALSE(back.pauseWhenUnfocused);
    EXPECT_EQ(back.actionFor(SDLK_SPACE), DesktopAction::Punch);
    EXPECT_EQ(back.actionFor(SDLK_z), DesktopAction::Kick);
    EXPECT_EQ(back.actionFor(SDLK_x), std::nullopt) << "kick's old key is free";
    EXPECT_EQ(back.actionFor(SDLK_EQUALS), std::nullopt);
    // A successful save leaves no temporary file beside the settings.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// Each file holds one bad line beside a good one: the bad one is one problem naming its line,
// its setting keeps the default, and the good one still counts.
TEST(DesktopSettings, ABadLineIsReportedAndItsDefaultKept) {
    struct Case {
        const char* name;
        const char* bad;
        const char* says;
    } cases[] = {
        {"volume out of range", "[sound]\nmusic = 150", "music wants a whole number from 0 to 100"},
        {"volume not a number", "[sound]\nmusic = loud", "music wants a whole number"},
        {"not a boolean", "[window]\nfullscreen = maybe", "fullscreen wants true or false"},
        {"unknown key name", "[keys]\npunch = Nokey", "\"Nokey\" is not a key name"},
        {"unknown action", "[keys]\ndance = Q", "no action is called \"dance\""},
        {"a key for two actions", "[keys]\nkick = Q\npunch = Q", "Q is already kick"},
        {"no equals sign", "[sound]\nmusic 50", "not \"name = value\""},
        {"unknown section", "[colours]\nsky = blue", "unknown section [colours]"},
        {"a setting of another section", "[window]\nmusic = 50", "[window] has no setting \"music\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.path + "settings.ini";
        // The good lines stand on both sides of the bad one: width before it and effects after it,
        // under a new section header. Both must be read, so a bad line may neither stop the
        // reading nor spoil the next section.
        std::ofstream(path) << "# mine\n[window]\nwidth = 800\n" << c.bad << "\n[sound]\neffects = 40\n";
        DesktopSettings s;
        std::vector<std::string> problems;
        // Loading succeeds although a line was refused; failure is for a file that could not be
        // read at all.
        ASSERT_TRUE(s.load(path, &problems));
        // An unknown section counts once: "sky = blue" beneath [colours] adds no second problem.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.says), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("settings.ini:"), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("the default is kept"), std::string::npos) << problems[0];
        EXPECT_EQ(s.musicVolume, 100);
        EXPECT_FALSE(s.fullscreen);
        // Z is punch by default. In the row where kick and punch both ask for Q, kick has it
        // first, so punch is refused and keeps Z.
        EXPECT_EQ(s.actionFor(SDLK_z), DesktopAction::Punch);
        EXPECT_EQ(s.windowWidth, 800);
        EXPECT_EQ(s.effectsVolume, 40);
    }
}

TEST(DesktopSettings, AMissingFileGivesTheDefaultsQuietly) {
    TempDir dir;
    DesktopSettings s;
    std::vector<std::string> problems;
    EXPECT_FALSE(s.load(dir.path + "none/settings.ini", &problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(s.text(), DesktopSettings().text());
    // A folder where the file belongs is said, and the defaults used.
    fs::create_directories(dir.path + "folder/settings.ini");
    // The return value is the same as for a missing file; the one entry in the problem list tells
    // the two apart.
    EXPECT_FALSE(s.load(dir.path + "folder/settings.ini", &problems));
    EXPECT_EQ(problems.size(), 1u);
}

// The event is zeroed first, so fields a test does not set have a known value. The modifier
// matters for Alt+Enter, which is Return with an Alt bit in it.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

// For a size change SDL carries the new width in data1 and the height in data2; the focus events
// leave both at 0.
SDL_Event windowEvent(Uint8 what, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// A game in a window (SDL's dummy video driver) with its settings file in a folder of its own.
struct SettingsWindow {
    TempDir dir;
    std::string settings = dir.path + "config/settings.ini";
    std::unique_ptr<GameHost> game;

    // Returns nothing because gtest's ASSERT macros need a void function. It can be called again
    // after stop() to play the next launch on the same folder.
    void start() {
        Options o;
        o.saveDir = dir.path + "save";
        o.settingsPath = settings;
        game = std::make_unique<GameHost>(o);
        ASSERT_TRUE(game->start());
    }
    void send(const std::vector<SDL_Event>& events) {
        // The translator lives for one batch, so what it remembers itself does not reach the next
        // send; what the game holds does.
        EventTranslator translator(*game);
        for (const SDL_Event& e : events) translator.handle(e);
        game->advanceFrames(1);
    }
    void stop() {
        // The bindings are shared, not owned by the game, so they would otherwise reach the next
        // start or test. The null check lets the destructor call this again after a test has
        // already stopped the game.
        eng::InputBindings::shared().clear();
        if (game) game->shutdown();
        game.reset();
    }
    ~SettingsWindow() { stop(); }
};

TEST(DesktopWindow, LosingTheFocusPausesAndMutesUnlessTheSettingsSayNot) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "defaults" : "both off");
        SettingsWindow w;
        if (!on) {
            // An output stream does not create folders, so this one is made before the file is
            // written. In the other pass there is no file and the defaults apply.
            fs::create_directories(w.dir.path + "config");
            std::ofstream(w.settings)
                << "[sound]\nmute_when_unfocused = false\n[window]\npause_when_unfocused = false\n";
        }
        w.start();
        ScaledAudio* audio = w.game->audio();
        ASSERT_NE(audio, nullptr);
        audio->setEffectsVolume(0.5f); // as the game sets it
        w.send({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
        EXPECT_EQ(w.game->isInBackground(), on);
        EXPECT_EQ(audio->isMuted(), on);
        // The inner player gets what is really heard, the wrapper reports what the game asked for.
        // Muted, they differ: 0 inside and 0.5 outside. Keeping the 0.5 is what lets the focus
        // coming back restore it.
        EXPECT_FLOAT_EQ(audio->inner().getEffectsVolume(), on ? 0.0f : 0.5f);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.5f) << "the game reads back what it set";
        w.send({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
        EXPECT_FALSE(w.game->isInBackground());
        EXPECT_FALSE(audio->isMuted());
        EXPECT_FLOAT_EQ(audio->inner().getEffectsVolume(), 0.5f);
    }
}

// F11 and Alt+Enter toggle full screen; the file keeps it and the next start opens that way.
// The window's own size is kept too, but not the screen's size while full screen.
TEST(DesktopWindow, FullScreenAndTheWindowSizeAreRemembered) {
    SettingsWindow w;
    w.start();
    EXPECT_FALSE(w.game->isFullscreen());
    w.send({windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 720)});
    w.send({keyEvent(SDL_KEYDOWN, SDLK_F11), keyEvent(SDL_KEYUP, SDLK_F11)});
    EXPECT_TRUE(w.game->isFullscreen());
    // Read while the game still runs, so the toggle itself must have written the file.
    EXPECT_NE(readText(w.settings).find("fullscreen = true"), std::string::npos) << readText(w.settings);
    // This arrives while full screen, so it must not replace the 1280 by 720 noted earlier.
    w.send({windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080)});
    w.send({keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT)});
    EXPECT_FALSE(w.game->isFullscreen());
    EXPECT_NE(readText(w.settings).find("fullscreen = false"), std::string::npos);
    // The third toggle leaves full screen on, so the restart below has something to restore.
    w.send({keyEvent(SDL_KEYDOWN, SDLK_F11)});
    w.stop();
    EXPECT_NE(readText(w.settings).find("width = 1280\nheight = 720\n"), std::string::npos) << readText(w.settings);
    w.start();
    EXPECT_TRUE(w.game->isFullscreen());
    // No frame size was given to this start; it comes from the settings file.
    EXPECT_EQ(w.game->options().frameWidth, 1280);
    EXPECT_EQ(w.game->options().frameHeight, 720);
}

// Logs the touches of held keys.
struct KeyTouches : eng::TargetedTouchDelegate {
    std::vector<int> began;
    bool touchBegan(eng::Touch* t) override {
        // One entry per press: ends are not logged, so the list shows which controls were pressed
        // and in what order.
        began.push_back(t->getId());
        return true;
    }
};

// The file moves the punch to Q and the kick to Z; the game still sees its own two keys, and a
// bad line is said once: the file written back no longer holds it.
TEST(DesktopWindow, ReboundKeysDriveTheSameControls) {
    SettingsWindow w;
    fs::create_directories(w.dir.path + "config");
    std::ofstream(w.settings) << "[keys]\npunch = Q\nkick = Z\nvolume_up = Nokey\n";
    // The complaint about the bad line is made during the start, so capture has to be on before
    // it.
    eng::setLogCapture(true);
    w.start();
    std::string said = eng::takeLogCapture();
    EXPECT_NE(said.find("\"Nokey\" is not a key name"), std::string::npos) << said;
    KeyTouches touches;
    eng::TouchDispatcher::shared().addTargetedDelegate(&touches, -100000, false);
    // A bound key acts as a touch at its control's point. Q should arrive as key A and Z as key B,
    // with the touch ids of those two keys, while X, now free, adds nothing.
    eng::InputBindings::shared().bind(eng::BoundKey::A, {100, 100});
    eng::InputBindings::shared().bind(eng::BoundKey::B, {200, 100});
    for (SDL_Keycode k : {SDLK_q, SDLK_z, SDLK_x}) w.send({keyEvent(SDL_KEYDOWN, k), keyEvent(SDL_KEYUP, k)});
    // The dispatcher is shared and was handed a pointer to a local object, so it is taken out
    // while that object still exists.
    eng::TouchDispatcher::shared().removeDelegate(&touches);
    EXPECT_EQ(touches.began, (std::vector<int>{eng::InputBindings::touchIdFor(eng::BoundKey::A),
                                               eng::InputBindings::touchIdFor(eng::BoundKey::B)}))
        << "X no longer kicks";
    // The volume keys: '=' kept its default, '-' lowers both volumes and is remembered.
    w.send({keyEvent(SDL_KEYDOWN, SDLK_MINUS), keyEvent(SDL_KEYDOWN, SDLK_MINUS), keyEvent(SDL_KEYDOWN, SDLK_EQUALS)});
    // Each press moves the volume by 10: from 100 two presses of minus give 80, and one of equals
    // brings it to 90.
    EXPECT_EQ(w.game->settings().musicVolume, 90);
    w.game->audio()->setBackgroundMusicVolume(0.5f);
    // The player's setting scales what the game asks for: 0.5 at 90 percent is 0.45.
    EXPECT_FLOAT_EQ(w.game->audio()->inner().getBackgroundMusicVolume(), 0.45f);
    w.stop();
    // Drops what the first run logged, so that the check below sees the second start alone.
    eng::takeLogCapture();
    w.start();
    said = eng::takeLogCapture();
    eng::setLogCapture(false);
    EXPECT_EQ(said.find("settings:"), std::string::npos) << said;
    EXPECT_EQ(w.game->settings().effectsVolume, 90);
    EXPECT_EQ(w.game->settings().actionFor(SDLK_q), DesktopAction::Punch);
}

} // namespace
