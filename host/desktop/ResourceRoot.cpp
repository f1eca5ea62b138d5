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
    // The text and sheet folders: a root that lacks single files still plays (each missing one
    // is said when it is needed), but one without these is not the game's at all.
    return fs::is_directory(fs::path(dir) / "localize", ec) && fs::is_directory(fs::path(dir) / "texture", ec);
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
                "\", which holds no game resources (no localize/ and texture/ folders)";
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
