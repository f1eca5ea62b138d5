// Finds the game's resource folder from where the program itself lies, in a build tree or installed.
#pragma once

#include <string>
#include <vector>

class ResourceRoot {
public:
    // The folder that holds the generated resources, or empty with `error` set to one sentence
    // naming what was tried. PINDOL_RESOURCES, when set, is the only place looked at; otherwise
    // the program's own folder decides: "resources" beside it or one folder up (a build tree:
    // the game at its top, tests and benchmarks one below) and the installed data folder
    // relative to it ("../share/pindol" for a standard prefix), so an installed copy can move.
    static std::string find(std::string& error);
    // Whether `dir` holds a resource root the game can start from.
    static bool looksUsable(const std::string& dir);
    // The folders find() tries for a program at `exeDir`, in order.
    static std::vector<std::string> candidates(const std::string& exeDir);
    // The running program's folder (from /proc/self/exe), empty when it cannot be known.
    static std::string programDir();
};
