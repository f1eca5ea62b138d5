// What every host does to run the game: its storage, the application object's launch, background, foreground and end, notices and the relay address.
#pragma once

#include <memory>
#include <string>

namespace eng {
class Application;
class Renderer;
} // namespace eng

// One per process, used on the main thread. A host calls openStorage, installs its sound
// engine, its HostBridge, the director's frame size and renderer, then launch; close undoes
// all of it (the renderer stays the host's).
class GameSession {
public:
    GameSession();
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Points the file system at the assets in `resourceRoot` and the saves in `saveDir` (empty:
    // the default writable directory) and opens the store there. Returns the writable
    // directory, ending with '/'; empty (and logged) when another copy of the game holds that
    // store, since both would write the same file and one side's progress would vanish.
    std::string openStorage(const std::string& resourceRoot, const std::string& saveDir);
    // Creates and launches the game's application object. False (logged) when it did not start;
    // the host then calls close.
    bool launch();
    bool isLaunched() const { return app_ != nullptr; }

    // The app leaving and returning; a repeated call in the same direction is ignored.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return background_; }

    // Draws the running scene with `renderer` and writes the frame to `path` as a PNG. False with
    // `error` set when the frame cannot be read back or the file cannot be written.
    static bool saveFrame(eng::Renderer& renderer, const std::string& path, std::string& error);

    // Shows `text` in the game's notice popup on the running screen, above everything it draws.
    // False when no game screen is running yet (before the first scene, or none of the game's
    // layers in it): the host tries again later.
    static bool showNotice(const std::string& text);
    // Where the online battle finds the relay (the desktop's --relay); unset, the product's own.
    static void setRelayAddress(const std::string& host, int port);
    // The same from "HOST:PORT" (a name or numeric IPv4 address); false, changing nothing, when malformed.
    static bool setRelayAddress(const std::string& hostPort);

    // Tells the application it ends, clears the director, flushes and closes the store and
    // unsets the sound engine and the HostBridge. Does nothing when nothing is open.
    void close();

private:
    std::unique_ptr<eng::Application> app_;
    bool open_ = false;
    bool background_ = false;
};
