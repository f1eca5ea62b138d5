// What the desktop program remembers between runs: volumes, the window, focus behaviour and key bindings.
#include "DesktopSettings.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Keeps the desktop settings in memory, reads them from an INI file and writes them back. The
// constructor sets the defaults; load() passes the file's bytes to parse(), which changes only the
// settings whose lines it accepts and reports the others. save() writes what text() renders to a
// temporary file and renames it into place. This table lists the actions parse() recognises and
// the order text() writes them in, so a new DesktopAction needs an entry here and a name in
// actionName(), or it can be neither read nor saved.
constexpr DesktopAction kActions[] = {DesktopAction::Left,       DesktopAction::Right,      DesktopAction::Up,
                                      DesktopAction::Down,       DesktopAction::Punch,      DesktopAction::Kick,
                                      DesktopAction::P2Punch,    DesktopAction::P2Kick,     DesktopAction::Back,
                                      DesktopAction::Press,      DesktopAction::VolumeDown, DesktopAction::VolumeUp,
                                      DesktopAction::Fullscreen, DesktopAction::Screenshot};

// Narrows the range [a, b) from both ends. The a < b tests stop it on a text of spaces only, which
// gives an empty string.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// No value means the word was not recognised, which lets the caller keep its setting instead of
// taking it for false.
std::optional<bool> parseBool(const std::string& v) {
    const std::string l = lower(v);
    if (l == "true" || l == "yes" || l == "on" || l == "1") return true;
    if (l == "false" || l == "no" || l == "off" || l == "0") return false;
    return std::nullopt;
}

std::optional<int> parseInt(const std::string& v, int lo, int hi) {
    // Six digits at most keep std::stoi from overflowing. Signs and decimal points fail the digit
    // test, so "-1" and "1.5" are refused rather than cut short.
    if (v.empty() || v.size() > 6) return std::nullopt;
    for (char c : v)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int n = std::stoi(v);
    if (n < lo || n > hi) return std::nullopt;
    return n;
}

// A key by the name SDL gives it; a single character also by itself ("z" as "Z").
int keyFromName(const std::string& name) {
    const SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
    // -1 marks an unknown name; parse() tests for it with k < 0.
    return k == SDLK_UNKNOWN ? -1 : int(k);
}

std::string keyName(int key) {
    // SDL may reuse the returned buffer at its next call, so the name is copied into a std::string
    // at once. A key without a name is shown as its number.
    const char* n = SDL_GetKeyName(SDL_Keycode(key));
    return n && *n ? n : std::to_string(key);
}

} // namespace

DesktopSettings::DesktopSettings() {
    // These lists are set directly, without bind(), so nothing here removes a key listed under two
    // actions. Each key must be kept to one action by hand.
    keys_[DesktopAction::Left] = {SDLK_LEFT, SDLK_a};
    keys_[DesktopAction::Right] = {SDLK_RIGHT, SDLK_d};
    keys_[DesktopAction::Up] = {SDLK_UP, SDLK_w};
    keys_[DesktopAction::Down] = {SDLK_DOWN, SDLK_s};
    keys_[DesktopAction::Punch] = {SDLK_z};
    keys_[DesktopAction::Kick] = {SDLK_x};
    keys_[DesktopAction::P2Punch] = {SDLK_k};
    keys_[DesktopAction::P2Kick] = {SDLK_l};
    keys_[DesktopAction::Back] = {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK};
    keys_[DesktopAction::Press] = {SDLK_RETURN, SDLK_KP_ENTER};
    keys_[DesktopAction::VolumeDown] = {SDLK_MINUS, SDLK_KP_MINUS};
    keys_[DesktopAction::VolumeUp] = {SDLK_EQUALS, SDLK_KP_PLUS};
    keys_[DesktopAction::Fullscreen] = {SDLK_F11};
    keys_[DesktopAction::Screenshot] = {SDLK_F12};
}

// These names are part of the file format. parse() compares them with a lower-cased name, so they
// must be lower case, and renaming one makes lines in existing files unknown.
const char* DesktopSettings::actionName(DesktopAction a) {
    switch (a) {
    case DesktopAction::Left: return "left";
    case DesktopAction::Right: return "right";
    case DesktopAction::Up: return "up";
    case DesktopAction::Down: return "down";
    case DesktopAction::Punch: return "punch";
    case DesktopAction::Kick: return "kick";
    case DesktopAction::P2Punch: return "p2_punch";
    case DesktopAction::P2Kick: return "p2_kick";
    case DesktopAction::Back: return "back";
    case DesktopAction::Press: return "press";
    case DesktopAction::VolumeDown: return "volume_down";
    case DesktopAction::VolumeUp: return "volume_up";
    case DesktopAction::Fullscreen: return "fullscreen";
    case DesktopAction::Screenshot: return "screenshot";
    }
    return "?";
}

std::optional<eng::BoundKey> DesktopSettings::boundKeyFor(DesktopAction a) {
    switch (a) {
    case DesktopAction::Left: return eng::BoundKey::Left;
    case DesktopAction::Right: return eng::BoundKey::Right;
    case DesktopAction::Up: return eng::BoundKey::Up;
    case DesktopAction::Down: return eng::BoundKey::Down;
    case DesktopAction::Punch: return eng::BoundKey::A;
    case DesktopAction::Kick: return eng::BoundKey::B;
    case DesktopAction::P2Punch: return eng::BoundKey::P2A;
    case DesktopAction::P2Kick: return eng::BoundKey::P2B;
    // Back and the actions after it have no key in the game; an empty result tells the caller to
    // handle them itself.
    default: return std::nullopt;
    }
}

std::optional<DesktopAction> DesktopSettings::actionFor(int sdlKey) const {
    // bind() takes a key away from other actions, so at most one action matches and the map's
    // order does not matter.
    for (const auto& [action, keys] : keys_)
        if (std::find(keys.begin(), keys.end(), sdlKey) != keys.end()) return action;
    return std::nullopt;
}

std::vector<int> DesktopSettings::keysFor(DesktopAction action) const {
    auto it = keys_.find(action);
    return it == keys_.end() ? std::vector<int>() : it->second;
}

// Keeps a key from belonging to two actions. With the defaults, binding Z to Kick empties Punch's
// list and leaves Kick with Z alone, so X does nothing afterwards. `keys` must not refer to a list
// inside keys_, since the loop erases from those lists while reading it; keysFor() returns a copy
// for that reason's sake.
void DesktopSettings::bind(DesktopAction action, const std::vector<int>& keys) {
    for (auto& [other, list] : keys_) {
        if (other == action) continue;
        for (int k : keys) list.erase(std::remove(list.begin(), list.end(), k), list.end());
    }
    keys_[action] = keys;
}

bool DesktopSettings::load(const std::string& path, std::vector<std::string>* problems) {
    std::error_code ec;
    // Keeps directories, pipes and devices from being opened, where a read could fail or block.
    // The error_code form reports trouble as false instead of throwing.
    if (!fs::is_regular_file(path, ec)) {
        // Absent is the usual first run; anything else there is worth a word.
        if (fs::exists(path, ec) && problems) problems->push_back(path + ": not a regular file; the defaults are used");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string content;
    // A settings file is a few hundred bytes; a huge one is read only as far as that limit.
    constexpr size_t kMaxBytes = 1 << 20;
    if (in) {
        // Makes room for the whole limit, then cuts back to what arrived: a 300-byte file leaves
        // 300 characters.
        content.resize(kMaxBytes);
        in.read(&content[0], std::streamsize(kMaxBytes));
        content.resize(size_t(in.gcount()));
    }
    // A file shorter than the limit ends the read with both the fail and the end-of-file flag set,
    // which is the normal case. Failure without end of file means that opening or reading went
    // wrong.
    if (!in && !in.eof()) {
        if (problems) problems->push_back(path + ": cannot be read; the defaults are used");
        return false;
    }
    parse(content, fs::path(path).filename().string(), problems);
    return true;
}

// Works over the values the object already holds, so they are the defaults only on a freshly
// constructed one. A setting given twice takes the last valid value.
void DesktopSettings::parse(const std::string& content, const std::string& shown, std::vector<std::string>* problems) {
    std::istringstream in(content);
    std::string section, line;
    bool skipping = false;
    int number = 0;
    // Keys rebound by the file, applied together at the end so that an action's keys may move
    // to another action in any order of lines.
    std::vector<std::pair<DesktopAction, std::vector<int>>> rebound;
    // Captures the line counter by reference, so each report carries the number of the line being
    // read at that moment.
    auto bad = [&](const std::string& why) {
        if (problems) problems->push_back(shown + ":" + std::to_string(number) + ": " + why + "; the default is kept");
    };
    while (std::getline(in, line)) {
        ++number;
        if (number > 10000) break; // not a settings file a person wrote
        // Also removes the carriage return that getline leaves on files with Windows line ends.
        line = trim(line);
        // A comment counts only at the start of a line: "music = 50 # loud" has the value "50 #
        // loud" and is reported. In return, ";" can be given as a key.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[') {
            // A lone "[" ends in "[" and stops here, so the substr below has at least two
            // characters to strip.
            if (line.back() != ']') {
                bad("a section name wants a closing ]");
                section.clear();
                // Which section the following lines belong to is unknown now, so they are passed
                // over until the next header, without a report for each.
                skipping = true;
                continue;
            }
            section = lower(trim(line.substr(1, line.size() - 2)));
            // Said once for the section; its lines are then passed over.
            skipping = section != "sound" && section != "window" && section != "keys";
            if (skipping) bad("unknown section [" + section + "]");
            continue;
        }
        if (skipping) continue;
        // Splits at the first "=" only, so the value may contain one: "volume_up = =, Keypad +"
        // gives the keys "=" and "Keypad +", as text() writes the default.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            bad("not \"name = value\"");
            continue;
        }
        const std::string name = lower(trim(line.substr(0, eq))), value = trim(line.substr(eq + 1));
        // Out-of-range numbers are not clamped: "music = 150" leaves the volume as it was and adds
        // a report.
        auto setInt = [&](int* to, int lo, int hi) {
            if (auto n = parseInt(value, lo, hi)) *to = *n;
            else bad(name + " wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        };
        auto setBool = [&](bool* to) {
            if (auto b = parseBool(value)) *to = *b;
            else bad(name + " wants true or false");
        };
        if (section == "sound" && name == "music") setInt(&musicVolume, 0, 100);
        else if (section == "sound" && name == "effects") setInt(&effectsVolume, 0, 100);
        else if (section == "sound" && name == "mute_when_unfocused") setBool(&muteWhenUnfocused);
        else if (section == "window" && name == "fullscreen") setBool(&fullscreen);
        else if (section == "window" && name == "width") setInt(&windowWidth, 160, 16384);
        else if (section == "window" && name == "height") setInt(&windowHeight, 90, 16384);
        else if (section == "window" && name == "pause_when_unfocused") setBool(&pauseWhenUnfocused);
        else if (section == "keys") {
            const DesktopAction* action = nullptr;
            // Goes through references because `action` keeps the address of the entry; the address
            // of a loop copy would dangle after the loop.
            for (const DesktopAction& a : kActions)
                if (name == actionName(a)) action = &a;
            if (!action) {
                bad("no action is called \"" + name + "\"");
                continue;
            }
            // Keeps the order of the list and drops repeats: "Z, z, X" gives Z and X.
            std::vector<int> keys;
            std::string unknown;
            std::stringstream list(value);
            for (std::string item; std::getline(list, item, ',');) {
                item = trim(item);
                const int k = item.empty() ? -1 : keyFromName(item);
                if (k < 0) unknown = item;
                else if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
            }
            // No key at all leaves the action without one (another took its keys, or the player
            // wants it off).
            if (!unknown.empty()) {
                bad("\"" + unknown + "\" is not a key name");
                continue;
            }
            bool taken = false;
            // Compares with earlier lines of this file only. A key that another action has by
            // default may be taken, since bind() moves it. Two lines for the same action do not
            // clash, and the later one wins.
            for (const auto& [other, otherKeys] : rebound)
                for (int k : keys)
                    if (other != *action && std::find(otherKeys.begin(), otherKeys.end(), k) != otherKeys.end()) {
                        bad(keyName(k) + " is already " + actionName(other));
                        taken = true;
                    }
            if (!taken) rebound.emplace_back(*action, keys);
        } else if (section.empty()) {
            bad("\"" + name + "\" stands before any [section]");
        } else {
            bad("[" + section + "] has no setting \"" + name + "\"");
        }
    }
    // With "punch = X" and "kick = Z" the defaults swap: the first bind takes X from Kick and
    // replaces Punch's Z, then the second gives the freed Z to Kick.
    for (const auto& [action, keys] : rebound) bind(action, keys);
}

// Built from the values alone, so comments a user added to the file are lost at the next save.
// Names and sections must match those parse() compares with.
std::string DesktopSettings::text() const {
    std::ostringstream out;
    out << "# pindol's desktop settings (the game's progress is kept in its save folder, not here).\n"
        << "[sound]\n"
        << "# percent of the game's own volume\n"
        << "music = " << musicVolume << "\n"
        << "effects = " << effectsVolume << "\n"
        << "mute_when_unfocused = " << (muteWhenUnfocused ? "true" : "false") << "\n\n"
        << "[window]\n"
        << "fullscreen = " << (fullscreen ? "true" : "false") << "\n"
        << "width = " << windowWidth << "\n"
        << "height = " << windowHeight << "\n"
        << "pause_when_unfocused = " << (pauseWhenUnfocused ? "true" : "false") << "\n\n"
        << "[keys]\n"
        << "# key names as SDL spells them, several separated by commas\n";
    for (DesktopAction a : kActions) {
        // An action without keys is written as "punch =", which parse() reads back as no key, so a
        // switched-off action stays off.
        out << actionName(a) << " =";
        const std::vector<int> keys = keysFor(a);
        for (size_t i = 0; i < keys.size(); ++i) out << (i ? ", " : " ") << keyName(keys[i]);
        out << "\n";
    }
    return out.str();
}

bool DesktopSettings::save(const std::string& path, std::string* error) const {
    std::error_code ec;
    const fs::path target(path);
    // An error here is not examined; if the folder is missing after all, opening the temporary
    // file fails and is reported below.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Placed beside the target because a rename cannot cross file systems.
    const std::string temp = path + ".tmp";
    fs::remove(temp, ec); // a link left there is replaced, never written through
    {
        std::ofstream out(temp, std::ios::trunc);
        out << text();
        // Buffered text may fail only when it is really written, so the flush has to come before
        // the check. The block then closes the file ahead of the rename.
        out.flush();
        if (!out) {
            if (error) *error = "cannot write " + temp;
            fs::remove(temp, ec);
            return false;
        }
    }
    // On POSIX systems this replaces an existing file in one step. If it fails, the old settings
    // stay and the temporary file is removed.
    fs::rename(temp, target, ec);
    if (ec) {
        if (error) *error = "cannot replace " + path + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

std::string DesktopSettings::defaultPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/pindol/settings.ini";
    std::string home;
    // The password database is asked only when HOME is unset or empty.
    if (const char* h = std::getenv("HOME"); h && *h) home = h;
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    return home + "/.config/pindol/settings.ini";
}
