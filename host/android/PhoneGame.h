// The game as a phone activity runs it: created on its directories and surface, stepped frame by frame, fed touches and the app's comings and goings.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/GameSession.h"

class HostBridge;
namespace eng {
class SdlRenderer;
}

// One per process, called on the activity's game thread only. Touch points are surface pixels
// with the origin at the top left, as the phone reports them; the game works in design points.
// Frames are drawn into an off-screen surface only when saveFrame asks for one.
class PhoneGame {
public:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };

    // Takes the host services the game is to use (installed as HostBridge while it runs).
    explicit PhoneGame(std::unique_ptr<HostBridge> bridge);
    ~PhoneGame();
    PhoneGame(const PhoneGame&) = delete;
    PhoneGame& operator=(const PhoneGame&) = delete;

    // Saves under `writableDir`, reads the assets under `assetRoot` and launches the game on a
    // surface of width by height pixels. False (logged, everything undone) when it cannot.
    // With `virtualEpoch` set, the game's clock starts at that wall time (seconds since the
    // epoch) and moves only by the stepped seconds, so that a run repeats exactly (tests,
    // replays); otherwise it is the real clock, as on a phone.
    bool create(const std::string& writableDir, const std::string& assetRoot, int width, int height,
                std::optional<double> virtualEpoch = std::nullopt);
    // The canvas keeps the size chosen at launch; only its place and scale on the surface change.
    void setSurfaceSize(int width, int height);
    // One frame of `seconds` (clamped to 0 .. 0.25; a virtual clock advances by as much). False once the game has ended (the title's
    // quit), when the activity should finish.
    bool step(float seconds);
    void touch(TouchPhase phase, int id, float x, float y);
    void backKey();
    // The app leaving (frames stop, the model saves and schedules its reminders) and returning.
    void pause();
    void resume();
    // Draws the current frame and writes it as PNG; false with `error` set on failure.
    bool saveFrame(const std::string& path, std::string& error);
    bool hasEnded() const;
    void destroy();

private:
    std::unique_ptr<HostBridge> bridge_;
    std::unique_ptr<eng::SdlRenderer> renderer_;
    GameSession session_;
    bool created_ = false;
};
