// Plays a script against the game headlessly, writing one JSON line per printing command.
#pragma once

#include <istream>
#include <ostream>
#include <string>

class GameHost;

// Reads `in` line by line as lines arrive (so another program can drive the game through a
// pipe), runs each command, and flushes every answer at once. End of input acts as `quit`.
// Returns the exit status: 0 at quit, 2 for a malformed or unknown line (reported on `err`
// with its line number) or a script that cannot be read, 1 when a command fails (a shot or an
// answer that cannot be written).
int runScript(GameHost& game, std::istream& in, std::ostream& out, std::ostream& err);
