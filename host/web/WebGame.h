// The game in a browser page: one frame per animation frame, the page's input, its canvas and its saved files.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "platform/HeldKeys.h"
#include "platform/InputBindings.h"

namespace eng {
class SdlRenderer;
}
class WebHost;
class WebTextInput;

// One per page, on the browser's main thread. The canvas is SDL's window (resizable, so it
// follows the page's size); its coordinates are CSS pixels, which the director turns into
// design points with the game's letterboxing. The page's script owns the save's durability:
// every frame ends with a request to sync the saved files to IndexedDB when any changed.
class WebGame {
public:
    WebGame();
    ~WebGame();
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // Reads the resources under `resourceRoot`, saves under `saveDir` and launches the game in a
    // canvas of `width` by `height` CSS pixels. False (logged, everything undone) when it cannot.
    bool start(const std::string& resourceRoot, const std::string& saveDir, int width, int height);
    // One animation frame: the events since the last one, then the game's step of the real time
    // gone by (at most 0.25 s, so a stall does not jump the game ahead).
    void frame();
    // The page hidden (tab switched, phone locked) and shown again.
    void setVisible(bool visible);
    bool hasEnded() const;
    void shutdown();

    // The time each frame since the last call took in the game (events, step, draw), in ms.
    std::vector<float> takeFrameWork();

    // Where design point (x, y) is on the canvas, in CSS pixels from its top left.
    void designToCanvas(float x, float y, float& cx, float& cy) const;

private:
    void handle(const SDL_Event& e);
    void resized(int width, int height);
    void finger(const SDL_TouchFingerEvent& e);
    void keyboard(SDL_Keycode key, bool pressed);
    // A physical key (`source`) going down or up for a bound key; the touch is held while any is.
    void holdKey(eng::BoundKey key, int source, bool pressed);
    void key(eng::BoundKey key, bool pressed);
    void showStoreNotice();

    GameSession session_;
    std::unique_ptr<WebHost> host_;
    std::unique_ptr<eng::SdlRenderer> renderer_;
    std::unique_ptr<WebTextInput> textInput_;
    SDL_Window* window_ = nullptr;
    bool started_ = false;
    bool visible_ = true;
    double lastFrame_ = 0; // ms, emscripten_get_now
    unsigned long frames_ = 0;
    std::string shownNotice_;
    std::map<SDL_FingerID, int> fingers_;
    bool mouseDown_ = false;
    eng::HeldKeys heldKeys_;
    std::vector<float> frameWork_; // kept to the last kFrameWorkKept frames
    static constexpr size_t kFrameWorkKept = 36000;
};
