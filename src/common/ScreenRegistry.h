// Named screens: the ones the desktop host can open directly with --start NAME, and the ones screens open by name.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {
class Scene;
}

// Each screen registers a factory under a short name ("title", "play", ...). The host opens
// the named screen once the intro has set the game up. Screens of different folders open each
// other through here rather than by including each other's headers.
class ScreenRegistry {
public:
    using Factory = std::function<eng::Scene*()>;
    // Start: a screen --start may open. Inner: only other screens open it (it expects to be
    // pushed over another one, for example), so has() and names() leave it out.
    enum class Use { Start, Inner };
    static void add(const std::string& name, Factory factory, Use use = Use::Start);
    // Null when no screen has that name (of either use), or when its factory fails.
    static eng::Scene* create(const std::string& name);
    // Whether --start can open that name.
    static bool has(const std::string& name);
    // The names --start can open, sorted.
    static std::vector<std::string> names();

    // The screen the host asked to open after the intro (--start), empty for the usual title.
    static void setStartScreen(const std::string& name);
    static const std::string& startScreen();
};

// Registers a screen at static-initialisation time: `static ScreenRegistration r("play", ...);`.
struct ScreenRegistration {
    ScreenRegistration(const std::string& name, ScreenRegistry::Factory factory,
                       ScreenRegistry::Use use = ScreenRegistry::Use::Start) {
        ScreenRegistry::add(name, std::move(factory), use);
    }
};
