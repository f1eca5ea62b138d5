// Named screens that the desktop host can open directly with --start NAME.
#include "app/ScreenRegistry.h"

#include <map>

namespace {
// Maps names to scene factories, run anew on each create, and keeps the start screen's name, which
// is stored unchecked.
std::string g_start;

// A function-local static is built on first use, so screens registering during static
// initialisation in other source files find the map ready.
std::map<std::string, ScreenRegistry::Factory>& table() {
    static std::map<std::string, ScreenRegistry::Factory> t;
    return t;
}
} // namespace

void ScreenRegistry::add(const std::string& name, Factory factory) { table()[name] = std::move(factory); }

eng::Scene* ScreenRegistry::create(const std::string& name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : it->second();
}

bool ScreenRegistry::has(const std::string& name) { return table().count(name) != 0; }

// Names come out in alphabetical order, as std::map keeps its keys sorted.
std::vector<std::string> ScreenRegistry::names() {
    std::vector<std::string> out;
    for (auto& kv : table()) out.push_back(kv.first);
    return out;
}

void ScreenRegistry::setStartScreen(const std::string& name) { g_start = name; }
const std::string& ScreenRegistry::startScreen() { return g_start; }
