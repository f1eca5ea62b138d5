// pindol: the desktop program. Plays the game in a window, or headless with a script.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "CommandLine.h"
#include "GameHost.h"
#include "ResourceRoot.h"
#include "Script.h"
#include "ScriptDriver.h"
#include "StopSignal.h"
#include "app/GameSession.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "store/KeyValueStore.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // A fixed threshold: buffers of a megabyte or more (decoded sheets, whole-screen images)
    // get pages of their own and give them back when freed. Left to itself, glibc raises the
    // threshold to the largest block freed so far, and after the first sheet is decoded every
    // later screen-sized buffer lands in the heap, whose holes stay resident.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    Options options;
    std::string message;
    if (auto status = parseCommandLine(argc, argv, options, message)) {
        (*status == 0 ? std::cout : std::cerr) << message << std::endl;
        return *status;
    }

    // The command line has checked HOST:PORT already.
    if (const auto colon = options.relay.rfind(':'); colon != std::string::npos)
        GameSession::setRelayAddress(options.relay.substr(0, colon), std::stoi(options.relay.substr(colon + 1)));

    std::istringstream file;
    std::istream* script = nullptr;
    if (!options.script.empty() && options.script != "-") {
        // A script file is read and checked whole before the game starts, so a typo on its
        // last line does not leave a half-played game saved behind it.
        std::ifstream in(options.script);
        std::string text;
        if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.is_open() || in.bad()) {
            std::cerr << "pindol: cannot read the script " << options.script << std::endl;
            return 2;
        }
        std::string error;
        if (!checkScript(text, error)) {
            std::cerr << "pindol: script " << error << std::endl;
            return 2;
        }
        file.str(text);
        script = &file;
    } else if (options.script == "-") {
        script = &std::cin;
    }

    // A window gets its stop requests from SDL as quit events; headless runs from these.
    if (options.headless) installStopSignals(options.script == "-");
    else ignoreBrokenPipe();

    std::string missing;
    options.resources = ResourceRoot::find(missing);
    if (options.resources.empty()) {
        std::cerr << "pindol: " << missing << std::endl;
        return 2;
    }

    // A save folder the game can never work in ends the run before anything starts.
    eng::FileUtils& files = *eng::FileUtils::shared();
    if (!options.saveDir.empty()) files.setWritablePath(options.saveDir);
    std::string unusable;
    if (!files.prepareWritablePath(&unusable, eng::sqliteStoreLongestName(), eng::sqliteStoreMaxPath())) {
        std::cerr << "pindol: " << unusable << std::endl;
        return 2;
    }
    // A folder, a FIFO or a device where the save file belongs is the player's to move away;
    // the game neither opens it (a FIFO would hang the start) nor moves it aside.
    if (const std::string odd = eng::sqliteStoreOddFile(files.getWritablePath() + "store.sqlite3"); !odd.empty()) {
        std::cerr << "pindol: " << odd << std::endl;
        return 2;
    }

    GameHost game(options);
    if (!game.start()) return 1;

    int status = 0;
    if (script) {
        status = runScript(game, *script, std::cout, std::cerr);
    } else if (options.headless) {
        // Headless with no script: show the game for a few seconds of virtual time and stop.
        eng::logInfo("headless without a script: running 5 s of virtual time");
        game.advanceSeconds(5);
    } else {
        status = game.runWindow();
    }
    game.shutdown();
    return status;
}
