// Turns the bare asset names labels and particles use into paths the loaders can open.
#pragma once

#include <functional>
#include <string>

namespace eng {

// The one hook through which text and particle nodes find their files (fonts given as .ttf
// names, character maps, particle plists and their textures). The host installs a resolver
// that walks the resource search paths; until then a name is used as it is.
class ResourceResolver {
public:
    using Resolver = std::function<std::string(const std::string&)>;
    // An empty function restores the default (names unchanged).
    static void setPathResolver(Resolver resolver);
    // The full path for `name`; the resolver may return an empty string for "not found".
    static std::string resolve(const std::string& name);
};

} // namespace eng
