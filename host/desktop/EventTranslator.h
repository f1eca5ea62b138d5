// Turns the window's events (mouse, fingers, keys, game controllers, window changes) into the game's input.
#pragma once

#include <SDL.h>

#include <map>

class GameHost;

// The window loop hands every polled event to handle(); tests feed events to it directly and
// step the game themselves. Touches land in the dispatcher's queue and the back key in the
// director's, so they reach the game at the start of the next frame, in the order they came.
// The mouse is touch 0; fingers take the smallest touch id from 1 not held. Keys and controller
// buttons go through the host's key bindings. Controllers opened here are closed with it.
// Holds a reference to the host, which must outlive it.
class EventTranslator {
public:
    explicit EventTranslator(GameHost& game) : game_(game) {}
    ~EventTranslator();
    EventTranslator(const EventTranslator&) = delete;
    EventTranslator& operator=(const EventTranslator&) = delete;

    void handle(const SDL_Event& e);

private:
    void windowChanged(const SDL_WindowEvent& e);
    void mouse(const SDL_Event& e);
    void finger(const SDL_TouchFingerEvent& e);
    void controllerDevice(const SDL_ControllerDeviceEvent& e);
    void controllerButton(const SDL_ControllerButtonEvent& e);
    // The first touch id from 1 that no finger holds.
    int freeFingerId() const;

    GameHost& game_;
    std::map<SDL_FingerID, int> fingers_;
    bool mouseDown_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
};
