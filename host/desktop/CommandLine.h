// The desktop program's command line.
#pragma once

#include <optional>
#include <string>

struct Options {
    bool headless = false;
    std::string saveDir; // empty: the default writable directory
    std::string lang;    // empty: from the locale
    int frameWidth = 1136, frameHeight = 640;
    bool frameGiven = false; // --frame was given: it wins over the remembered window size
    bool fullscreen = false;
    std::optional<unsigned> seed;
    std::optional<double> clock; // virtual wall-clock start, epoch seconds
    std::string script;          // file, or "-" for standard input
    std::string relay;           // HOST:PORT
    std::string start;           // screen to open after the intro
    bool drawEveryFrame = false; // headless: draw each frame as a device would, not only for shots
    std::string resources;       // the resource root; empty: found from the program's place
    std::string settingsPath;    // desktop settings; empty: the default file in a window, none headless
};

// Parses argv. Returns the exit status to leave with (0 after --help, 2 on a bad option, with
// the message in `message`), or nothing to go on and run.
std::optional<int> parseCommandLine(int argc, const char* const* argv, Options& options, std::string& message);
