// The desktop program's command line.
#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <regex>

#include "common/ScreenRegistry.h"

#ifndef PINDOL_VERSION
// Turns argv into an Options value and decides whether the program goes on at all. CLI11 stores
// plain options straight into Options, while the frame size, seed and clock pass through locals.
// The frame, clock, relay, language and start screen are then checked in that order, and the first
// bad one ends the call with status 2 and a message. Options is filled along the way, so a caller
// that gets a status back should not use it.
#define PINDOL_VERSION "unknown"
#endif

namespace {

// What a user types for a language, as the locale variables spell it too: "ja", "JA",
// "ja_JP.UTF-8", "en-GB". Gives the lower-case language part, or empty when it is not two or
// three letters.
std::string languageCode(const std::string& typed) {
    // Without a separator find_first_of gives npos and the whole text stays: "ja_JP.UTF-8" is cut
    // to "ja", while "english" keeps its seven letters and is refused below.
    std::string code = typed.substr(0, typed.find_first_of("_.@-"));
    if (code.size() < 2 || code.size() > 3) return "";
    for (char& c : code) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return "";
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

} // namespace

std::optional<int> parseCommandLine(int argc, const char* const* argv, Options& o, std::string& message) {
    CLI::App app{"pindol: a fighting game. Plays in a window, or headless on a virtual clock with a script."};
    app.name("pindol");
    // The seed and clock are optionals in Options that must stay empty when not given, and the
    // size has to be split first, hence these locals.
    std::string frame;
    unsigned seed = 0;
    double clock = 0;
    app.add_flag("--headless", o.headless, "Run without a window, on a virtual clock");
    app.add_option("--save-dir", o.saveDir, "Directory of the saved game (default $XDG_DATA_HOME/pindol)");
    app.add_option("--lang", o.lang, "Language, e.g. en, ja or ja_JP.UTF-8 (default from the locale)");
    app.add_option("--frame", frame, "Frame size in device pixels, WxH (default 1136x640)");
    app.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random generator");
    auto* clockOpt = app.add_option("--clock", clock, "Virtual wall-clock start in epoch seconds (headless)");
    app.add_option("--script", o.script, "Script to run headless: a file, or - for standard input");
    app.add_option("--relay", o.relay, "Relay of the online battle, HOST:PORT");
    app.add_option("--start", o.start, "Open this screen after the intro");
    app.add_flag("--draw-every-frame", o.drawEveryFrame,
                 "Headless: draw every frame as a device would (to measure), not only for shots");
    app.set_version_flag("--version", std::string("pindol ") + PINDOL_VERSION);
    // CLI11 reports --help and --version by throwing too, with types derived from ParseError.
    // Their handlers must stay ahead of that one, or asking for help would end with status 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        message = std::string("pindol ") + PINDOL_VERSION;
        return 0;
    } catch (const CLI::ParseError& e) {
        message = std::string("pindol: ") + e.what() + "\nRun with --help for the options.";
        return 2;
    }
    if (!frame.empty()) {
        std::smatch m;
        // regex_match wants the whole text to fit, so "1136x640px" is refused. At most five digits
        // keep std::stoi within an int.
        if (!std::regex_match(frame, m, std::regex(R"((\d{1,5})x(\d{1,5}))"))) {
            message = "pindol: --frame wants WIDTHxHEIGHT in pixels, e.g. 1136x640, not '" + frame + "'";
            return 2;
        }
        o.frameGiven = true;
        o.frameWidth = std::stoi(m[1]);
        o.frameHeight = std::stoi(m[2]);
        if (o.frameWidth < 16 || o.frameHeight < 16 || o.frameWidth > 8192 || o.frameHeight > 8192) {
            message = "pindol: --frame must be between 16x16 and 8192x8192";
            return 2;
        }
    }
    // An option converts to true once it appeared in argv, so --seed 0 gives a seed of 0 while no
    // --seed leaves it empty.
    if (*seedOpt) o.seed = seed;
    if (*clockOpt) {
        if (!(clock >= 0 && clock <= 4e10)) { // NaN fails both
            message = "pindol: --clock wants epoch seconds between 0 and 4e10";
            return 2;
        }
        o.clock = clock;
    }
    if (!o.relay.empty()) {
        std::smatch m;
        if (!std::regex_match(o.relay, m, std::regex(R"([A-Za-z0-9.\-]+:(\d{1,5}))"))) {
            message = "pindol: --relay wants HOST:PORT, not '" + o.relay + "'";
            return 2;
        }
        const int port = std::stoi(m[1]);
        // The pattern lets five digits through, so a port of 70000 gets this far and is refused
        // here.
        if (port < 1 || port > 65535) {
            message = "pindol: --relay wants a port from 1 to 65535, not " + m[1].str();
            return 2;
        }
    }
    if (!o.lang.empty()) {
        const std::string code = languageCode(o.lang);
        if (code.empty()) {
            message = "pindol: --lang wants a language such as en, ja or ja_JP.UTF-8, not '" + o.lang + "'";
            return 2;
        }
        o.lang = code;
    }
    // Checked here, before anything opens the save: a typo must not start (and save) a game.
    if (!o.start.empty() && !ScreenRegistry::has(o.start)) {
        // The screens must be registered before parsing; with an empty registry any --start is
        // refused and the message lists "none".
        std::string known;
        for (const std::string& n : ScreenRegistry::names()) known += (known.empty() ? "" : ", ") + n;
        message = "pindol: --start wants one of the screens (" + (known.empty() ? std::string("none") : known) +
                  "), not '" + o.start + "'";
        return 2;
    }
    // A script alone is enough to run without a window; --headless need not be given as well.
    if (!o.script.empty()) o.headless = true;
    return std::nullopt;
}
