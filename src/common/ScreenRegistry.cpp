// Named screens: the ones the desktop host can open directly with --start NAME, and the ones screens open by name.
#include "common/ScreenRegistry.h"

#include <map>

namespace {
// Screen factories sit in one map keyed by name: add() fills it, create() searches it for either
// use, and has() and names() answer for Start entries alone. The start screen's name is held apart
// and stored without checking it against the map.
std::string g_start;

struct Entry {
    ScreenRegistry::Factory factory;
    ScreenRegistry::Use use;
};

// A function-local static is built on the first call, so registrations made during static
// initialisation in other source files find a constructed map.
std::map<std::string, Entry>& table() {
    static std::map<std::string, Entry> t;
    return t;
}
} // namespace

void ScreenRegistry::add(const std::string& name, Factory factory, Use use) {
    table()[name] = Entry{std::move(factory), use};
}

eng::Scene* ScreenRegistry::create(const std::string& name) {
    auto it = table().find(name);
    return it == table().end() || !it->second.factory ? nullptr : it->second.factory();
}

bool ScreenRegistry::has(const std::string& name) {
    auto it = table().find(name);
    return it != table().end() && it->second.use == Use::Start;
}

std::vector<std::string> ScreenRegistry::names() {
    std::vector<std::string> out;
    for (auto& kv : table())
        if (kv.second.use == Use::Start) out.push_back(kv.first);
    return out;
}

void ScreenRegistry::setStartScreen(const std::string& name) { g_start = name; }
const std::string& ScreenRegistry::startScreen() { return g_start; }
