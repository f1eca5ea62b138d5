// Finds the game's resource folder from where the program itself lies, in a build tree or installed.
#include "ResourceRoot.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

#ifndef PINDOL_DATA_FROM_BIN
#define PINDOL_DATA_FROM_BIN "../share/pindol"
#endif

bool ResourceRoot::looksUsable(const std::string& dir) {
    std::error_code ec;
    // The English text and the sheet folder: without either no screen can be shown.
    return fs::is_regular_file(fs::path(dir) / "localize" / "Localized_en", ec) &&
           fs::is_directory(fs::path(dir) / "texture", ec);
}

std::vector<std::string> ResourceRoot::candidates(const std::string& exeDir) {
    const fs::path at(exeDir);
    return {(at / "resources").lexically_normal().string(), (at / ".." / "resources").lexically_normal().string(),
            (at / PINDOL_DATA_FROM_BIN).lexically_normal().string()};
}

std::string ResourceRoot::programDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string ResourceRoot::find(std::string& error) {
    if (const char* env = std::getenv("PINDOL_RESOURCES"); env && *env) {
        if (looksUsable(env)) return env;
        error = "PINDOL_RESOURCES names \"" + std::string(env) +
                "\", which holds no game resources (localize/Localized_en and texture/)";
        return std::string();
    }
    const std::string exeDir = programDir();
    if (exeDir.empty()) {
        error = "cannot tell where the program lies, so its resources cannot be found; set PINDOL_RESOURCES";
        return std::string();
    }
    std::string tried;
    for (const std::string& dir : candidates(exeDir)) {
        if (looksUsable(dir)) return dir;
        tried += (tried.empty() ? "" : ", ") + dir;
    }
    error = "cannot find the game's resources (looked in " + tried + "); set PINDOL_RESOURCES to their folder";
    return std::string();
}
