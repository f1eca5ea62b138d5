// Plays a script against the game headlessly, writing one JSON line per printing command.
#include "ScriptDriver.h"

#include <map>

#include "GameHost.h"
#include "Script.h"
#include "StopSignal.h"
#include "platform/TextInputSource.h"

namespace {

// Runs a script as a loop of read, parse and act: each line becomes a ScriptCommand, and a switch
// turns it into calls on the game host or the shared text input source. Tap and hold advance the
// game themselves, while down, move and up only pass the touch on and leave time to `wait` or
// `frames`. After a command that neither returns nor fails, the loop checks the output stream and
// whether the game has ended.
bool keyByName(const std::string& name, eng::BoundKey& key) {
    static const std::map<std::string, eng::BoundKey> names = {
        {"left", eng::BoundKey::Left}, {"right", eng::BoundKey::Right}, {"up", eng::BoundKey::Up},
        {"down", eng::BoundKey::Down}, {"a", eng::BoundKey::A},         {"b", eng::BoundKey::B},
        {"p2a", eng::BoundKey::P2A},   {"p2b", eng::BoundKey::P2B},
    };
    auto it = names.find(name);
    if (it == names.end()) return false;
    key = it->second;
    return true;
}

void print(std::ostream& out, const nlohmann::json& j) {
    // Invalid UTF-8 in a label must not stop the run.
    out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
}

} // namespace

namespace {

// A stop signal ends the run as `quit` does, after saving what leaving the app would save.
int stopOnSignal(GameHost& game, std::ostream& err, int signo) {
    err << "pindol: stopping on signal " << signo << " after saving\n";
    game.enterBackground();
    // The shell's convention for a run ended by a signal: SIGTERM, number 15, gives 143.
    return 128 + signo;
}

} // namespace

int runScript(GameHost& game, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string line;
    int number = 0;
    // A signal that comes during a command lets it finish; the loop then ends before reading
    // another line.
    while (!pendingStopSignal() && std::getline(in, line)) {
        ++number;
        std::string error;
        auto parsed = parseScriptLine(line, number, error);
        if (!parsed) {
            // Lines from a pipe are not checked ahead, so the commands before a bad one have
            // already run.
            if (!error.empty()) {
                err << "pindol: script " << error << '\n';
                return 2;
            }
            continue;
        }
        const ScriptCommand& c = *parsed;
        switch (c.op) {
        case ScriptOp::Wait: game.advanceSeconds(c.seconds); break;
        case ScriptOp::Frames: game.advanceFrames(c.count); break;
        case ScriptOp::Tap:
            // One frame passes with the finger down and one after it lifts, so press and release
            // fall in separate frames. Touch id 0 is shared with `hold` and with a script's own
            // `down 0`.
            game.touchDown(0, c.x, c.y);
            game.advanceFrames(1);
            game.touchUp(0, c.x, c.y);
            game.advanceFrames(1);
            break;
        case ScriptOp::Down: game.touchDown(c.id, c.x, c.y); break;
        case ScriptOp::Move: game.touchMove(c.id, c.x, c.y); break;
        case ScriptOp::Up: game.touchUp(c.id, c.x, c.y); break;
        case ScriptOp::Hold:
            game.touchDown(0, c.x, c.y);
            game.advanceSeconds(c.seconds);
            game.touchUp(0, c.x, c.y);
            game.advanceFrames(1);
            break;
        case ScriptOp::Key: {
            // keyByName has no entry for `enter`, so it must be taken before the lookup. Only the
            // press acts; the release is accepted and does nothing.
            if (c.text == "enter") {
                if (c.pressed) game.pressFocused();
                break;
            }
            eng::BoundKey key;
            if (!keyByName(c.text, key)) {
                err << "pindol: script line " << number << ": unknown key '" << c.text
                    << "' (left, right, up, down, a, b, p2a, p2b, enter)\n";
                return 2;
            }
            game.key(key, c.pressed);
            break;
        }
        case ScriptOp::Text: eng::TextInputSource::shared().deliverText(c.text); break;
        case ScriptOp::Enter: eng::TextInputSource::shared().deliverReturn(); break;
        case ScriptOp::Erase: eng::TextInputSource::shared().deliverBackspace(); break;
        case ScriptOp::Back: game.backKey(); break;
        case ScriptOp::Background: game.enterBackground(); break;
        case ScriptOp::Foreground: game.enterForeground(); break;
        case ScriptOp::Shot: {
            std::string why;
            if (!game.shot(c.text, why)) {
                err << "pindol: script line " << number << ": shot failed: " << why << '\n';
                return 1;
            }
            break;
        }
        case ScriptOp::Scene: print(out, game.sceneJson()); break;
        case ScriptOp::Store: print(out, game.storeJson()); break;
        case ScriptOp::Sounds: print(out, game.soundsJson()); break;
        case ScriptOp::Host: print(out, game.hostJson()); break;
        // Leaves at once, past the checks below; main shuts the game down afterwards.
        case ScriptOp::Quit: return 0;
        }
        if (!out) {
            // Whoever reads the answers would miss them: a full disk, a closed pipe.
            err << "pindol: script line " << number << ": cannot write the answer\n";
            return 1;
        }
        if (game.hasEnded()) return 0;
    }
    // Tested before the read error, because the signal handler may have closed standard input: a
    // read cut short that way counts as a stop, not as an unreadable script.
    if (int signo = pendingStopSignal()) return stopOnSignal(game, err, signo);
    if (in.bad()) {
        // A read error is not the end of the script: the rest of it never ran.
        err << "pindol: script: cannot read it after line " << number << '\n';
        return 2;
    }
    return 0;
}
