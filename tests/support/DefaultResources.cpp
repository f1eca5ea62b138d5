// Points the tests at the build tree's generated resources before any test runs (the game itself finds them from its own place).
#include "platform/FileUtils.h"

namespace {

const bool kResourcesSet = [] {
    eng::FileUtils::shared()->setResourceRoot(PINDOL_RESOURCES);
    return true;
}();

} // namespace
