// What the desktop program remembers between runs: volumes, the window, focus behaviour and key bindings.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/InputBindings.h"

// What a physical key can do on the desktop. The first eight are the game's own bound keys;
// the rest are the desktop program's.
enum class DesktopAction {
    Left,
    Right,
    Up,
    Down,
    Punch,
    Kick,
    P2Punch,
    P2Kick,
    Back,
    Press, // presses the button the menu focus is on
    VolumeDown,
    VolumeUp,
    Fullscreen,
    Screenshot
};

// The settings file ($XDG_CONFIG_HOME/pindol/settings.ini): INI sections [sound], [window] and
// [keys], one "name = value" a line, '#' or ';' starting a comment. Keys are SDL key names
// ("Left", "Z", "Keypad +"), several for one action separated by commas. A line that cannot be
// understood is reported once when the file is read and its setting keeps its default; the
// game's own saved values (progress, its sound switch) are never kept here.
class DesktopSettings {
public:
    DesktopSettings(); // the defaults

    int musicVolume = 100;   // percent, 0..100, on top of the game's own music volume
    int effectsVolume = 100; // percent, 0..100, on top of the game's own effects volume
    bool fullscreen = false;
    int windowWidth = 1136, windowHeight = 640; // window pixels when not full screen
    bool pauseWhenUnfocused = true;
    bool muteWhenUnfocused = true;

    // The action of a physical key (an SDL keycode), if any.
    std::optional<DesktopAction> actionFor(int sdlKey) const;
    // The keys of one action, in the order the file gave them.
    std::vector<int> keysFor(DesktopAction action) const;
    // Binds `keys` to `action` in place of its keys; a key taken from another action leaves it.
    void bind(DesktopAction action, const std::vector<int>& keys);

    // Reads `path` over the defaults. A missing file is no problem (false, nothing said);
    // every bad line is one entry of `problems` ("settings.ini:3: ..."). True when read.
    bool load(const std::string& path, std::vector<std::string>* problems);
    // The same for the file's content; `name` is what the problems call the file.
    void parse(const std::string& content, const std::string& name, std::vector<std::string>* problems);
    // Writes every setting to `path` (its folder made when missing) through a temporary file
    // renamed over it, so a crash leaves the old file or the new one. False with `error` set.
    bool save(const std::string& path, std::string* error) const;
    // The whole file as save() writes it.
    std::string text() const;

    // The default place: $XDG_CONFIG_HOME/pindol/settings.ini, else ~/.config/pindol/settings.ini.
    static std::string defaultPath();
    // The file's name for an action ("left", "punch", "volume_up", ...).
    static const char* actionName(DesktopAction action);
    // The game's bound key for the first eight actions.
    static std::optional<eng::BoundKey> boundKeyFor(DesktopAction action);

private:
    std::map<DesktopAction, std::vector<int>> keys_;
};
