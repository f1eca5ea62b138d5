// Runs the game on the desktop: in a window on the real clock, or headless on a virtual clock.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

#include "CommandLine.h"
#include "DesktopSettings.h"
#include "app/GameSession.h"
#include "platform/HeldKeys.h"
#include "platform/InputBindings.h"

namespace eng {
class Application;
class SdlRenderer;
class Node;
} // namespace eng
class DesktopHost;
class ScaledAudio;
class SdlTextInput;
struct SDL_Window;

// Owns the process-wide pieces the game runs on (store, sound, renderer, host services) and the
// application object. The headless calls below are also the tests' API for playing the game.
class GameHost {
public:
    explicit GameHost(const Options& options);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Sets everything up and launches the game; false (with a logged reason) when it cannot.
    bool start();
    // The window's event loop, until the window closes or the game ends. Returns the exit status.
    // Each event goes through an EventTranslator.
    int runWindow();
    void shutdown();

    // --- headless control (virtual clock, exactly 1/60 s a frame)
    void advanceFrames(long frames);
    void advanceSeconds(double seconds);
    void touchDown(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchUp(int id, float x, float y);
    void key(eng::BoundKey key, bool pressed);
    void backKey();
    // Enter: presses the button the menu focus is on (screens without keys of their own).
    void pressFocused();
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return background_; }
    bool hasEnded() const;
    // Draws the current frame and writes it as PNG; false with `error` set on failure.
    bool shot(const std::string& path, std::string& error);

    // --- what the printing script commands show
    nlohmann::json sceneJson() const;
    nlohmann::json storeJson() const;
    nlohmann::json soundsJson();
    nlohmann::json hostJson();

    DesktopHost& desktopHost() { return *host_; }
    const Options& options() const { return options_; }

    // --- the desktop's own settings (kept in the settings file; see DesktopSettings)
    const DesktopSettings& settings() const { return settings_; }
    // The settings file in use, empty when none (headless runs without Options::settingsPath).
    const std::string& settingsPath() const { return settingsPath_; }
    // Full screen on or off (F11, Alt+Enter), remembered in the settings.
    void toggleFullscreen();
    bool isFullscreen() const { return fullscreen_; }
    // Moves the music and effects volumes by `percent` points (the - and = keys), remembered.
    void changeVolume(int percent);
    // The window losing or regaining the keyboard focus: pauses and mutes as the settings say.
    void focusChanged(bool focused);
    // The window's size changed to `width` x `height` window pixels (kept unless full screen).
    void windowResized(int width, int height);
    ScaledAudio* audio() { return audio_; }

private:
    // Reaches the keyboard handling, the window and the text input.
    friend class EventTranslator;

    // Tells the player once (a window: the game's notice) while progress is not being saved.
    void showStoreNotice();
    void stepOneFrame(float dt);
    bool setUpRendering();
    void handleKeyboard(int sdlKey, bool pressed);
    // A physical key or button (`source`) going down or up for a bound key.
    void holdKey(eng::BoundKey key, int source, bool pressed);

    Options options_;
    std::string resources_; // the resource root the game was started from
    std::unique_ptr<DesktopHost> host_;
    GameSession session_;
    std::unique_ptr<eng::SdlRenderer> renderer_;
    std::unique_ptr<SdlTextInput> textInput_;
    SDL_Window* window_ = nullptr;
    bool started_ = false;
    bool background_ = false;
    bool sdlVideo_ = false;
    unsigned long frames_ = 0;
    std::string shownNotice_; // the store notice last shown, empty when none
    int shotCounter_ = 0;
    void saveSettings();

    DesktopSettings settings_;
    std::string settingsPath_;
    bool settingsDirty_ = false; // the window size changed since the file was written
    bool fullscreen_ = false;
    bool focusPaused_ = false;     // the game went to the background because the focus left
    ScaledAudio* audio_ = nullptr; // the shared sound engine, owned by AudioEngine
    // Physical keys held per bound key (arrows and WASD share one), so letting go of one of
    // them does not lift a touch the other still holds.
    eng::HeldKeys heldKeys_;
};
