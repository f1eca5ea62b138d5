// The game as a phone activity runs it: created on its directories and surface, stepped frame by frame, fed touches and the app's comings and goings.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/GameSession.h"

class HostBridge;
class PhoneTextInput;
namespace eng {
class AudioPull;
class GlesRenderer;
class SdlRenderer;
} // namespace eng

// One per process, called on the activity's game thread only. Touch points are surface pixels
// with the origin at the top left, as the phone reports them; the game works in design points.
// Until the host's GL surface exists, frames are drawn off screen only when saveFrame asks for
// one; once surfaceCreated has been called, every step draws its frame with GLES2 into the
// context current on the game thread, and the host presents it after the step returns.
class PhoneGame {
public:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };

    // Takes the host services the game is to use (installed as HostBridge while it runs).
    // `keyboard` shows (true) or hides the host's soft keyboard when an edit box starts or ends
    // editing; it may be empty.
    explicit PhoneGame(std::unique_ptr<HostBridge> bridge, std::function<void(bool shown)> keyboard = nullptr);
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
    // The host's GL surface of width x height pixels has been made (again, after its context
    // was lost) and its GLES2 context is current on the game thread: the game draws every
    // frame into it from now on. Textures go up again on first use. False (logged, frames drawn
    // off screen as before) when no GLES2 renderer can be made in that context.
    bool surfaceCreated(int width, int height);
    // The surface went away with its context (the GL objects are gone with it): frames are
    // drawn off screen again until the next surfaceCreated.
    void surfaceLost();
    bool drawsToSurface() const { return surface_ != nullptr; }
    // The game's mixed sound for the host's audio callback, from create() on (null before). It
    // may be pulled on any thread, and stays valid (silent) after destroy() while held.
    std::shared_ptr<eng::AudioPull> audioOutput() const { return audio_; }
    // Text from the host's keyboard for the edit box being edited (nothing without one): text
    // committed (UTF-8), the input method's pending text, the character before the caret
    // deleted, the return key.
    void textInserted(const std::string& utf8);
    void textComposing(const std::string& utf8);
    void textDeleteBackward();
    void textReturn();
    // One frame of `seconds` (clamped to 0 .. 0.25; a virtual clock advances by as much). False once the game has ended (the title's
    // quit), when the activity should finish.
    bool step(float seconds);
    void touch(TouchPhase phase, int id, float x, float y);
    void backKey();
    // The app leaving (frames stop, the model saves and schedules its reminders) and returning.
    void pause();
    void resume();
    // Draws the current frame (into the surface when there is one) and writes it as PNG; false
    // with `error` set on failure.
    bool saveFrame(const std::string& path, std::string& error);
    bool hasEnded() const;
    void destroy();

private:
    std::unique_ptr<HostBridge> bridge_;
    // Makes `r` the renderer frames and captures are drawn with.
    void useRenderer(eng::Renderer* r);

    std::unique_ptr<eng::SdlRenderer> renderer_; // off screen, until the surface exists
    std::unique_ptr<eng::GlesRenderer> surface_;
    std::unique_ptr<PhoneTextInput> text_;
    std::shared_ptr<eng::AudioPull> audio_;
    GameSession session_;
    bool created_ = false;
};
