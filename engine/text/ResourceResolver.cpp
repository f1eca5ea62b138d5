// Turns the bare asset names labels and particles use into paths the loaders can open.
#include "text/ResourceResolver.h"

#include <utility>

namespace eng {
namespace {
ResourceResolver::Resolver& hook() {
    static ResourceResolver::Resolver resolver;
    return resolver;
}
} // namespace

void ResourceResolver::setPathResolver(Resolver resolver) { hook() = std::move(resolver); }

std::string ResourceResolver::resolve(const std::string& name) {
    const Resolver& r = hook();
    return r ? r(name) : name;
}

} // namespace eng
