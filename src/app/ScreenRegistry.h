// Named screens that the desktop host can open directly with --start NAME.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {
class Scene;
}

// Each screen registers a factory under a short name ("title", "play", ...). The host opens
// the named screen once the intro has set the game up.
class ScreenRegistry {
public:
    using Factory = std::function<eng::Scene*()>;
    static void add(const std::string& name, Factory factory);
    // Null when no screen has that name.
    static eng::Scene* create(const std::string& name);
    static bool has(const std::string& name);
    static std::vector<std::string> names();

    // The screen the host asked to open after the intro (--start), empty for the usual title.
    static void setStartScreen(const std::string& name);
    static const std::string& startScreen();
};

// Registers a screen at static-initialisation time: `static ScreenRegistration r("play", ...);`.
struct ScreenRegistration {
    ScreenRegistration(const std::string& name, ScreenRegistry::Factory factory) {
        ScreenRegistry::add(name, std::move(factory));
    }
};
