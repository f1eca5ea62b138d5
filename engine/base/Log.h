// Logging for the engine and the game: one line per message on standard error.
#pragma once

#include <string>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

// Writes "pindol: <level>: <message>" to standard error (and to the test capture, if any).
void log(LogLevel level, const std::string& message);
inline void logInfo(const std::string& m) { log(LogLevel::Info, m); }
inline void logWarn(const std::string& m) { log(LogLevel::Warn, m); }
inline void logError(const std::string& m) { log(LogLevel::Error, m); }
// Logs a warning only the first time `key` is seen in this process (missing assets and the like).
void logWarnOnce(const std::string& key, const std::string& message);

// Messages at or above this level are written; Info by default, PINDOL_LOG=debug|warn|error changes it.
void setLogLevel(LogLevel level);
// For tests: every message logged since the last call, oldest first (kept only while capturing).
void setLogCapture(bool on);
std::string takeLogCapture();

} // namespace eng
