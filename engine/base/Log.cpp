// Logging for the engine and the game: one line per message on standard error.
#include "base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace eng {
namespace {

LogLevel initialLevel() {
    const char* env = std::getenv("PINDOL_LOG");
    if (!env) return LogLevel::Info;
    if (!std::strcmp(env, "debug")) return LogLevel::Debug;
    if (!std::strcmp(env, "warn")) return LogLevel::Warn;
    if (!std::strcmp(env, "error")) return LogLevel::Error;
    return LogLevel::Info;
}

LogLevel g_level = initialLevel();
bool g_capturing = false;
std::string g_capture;
std::set<std::string> g_onceKeys;

const char* levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

// Messages often quote text from files; line breaks and other control bytes in it are shown
// escaped so that one message stays one line.
std::string oneLine(const std::string& message) {
    std::string out;
    out.reserve(message.size());
    for (char ch : message) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (ch == '\n') out += "\\n";
        else if (ch == '\r') out += "\\r";
        else if (c < 0x20 && ch != '\t') {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else out += ch;
    }
    return out;
}

} // namespace

void log(LogLevel level, const std::string& message) {
    const std::string line = oneLine(message);
    if (g_capturing) {
        g_capture += levelName(level);
        g_capture += ": ";
        g_capture += line;
        g_capture += '\n';
    }
    if (level < g_level) return;
    std::fprintf(stderr, "pindol: %s: %s\n", levelName(level), line.c_str());
}

void logWarnOnce(const std::string& key, const std::string& message) {
    if (!g_onceKeys.insert(key).second) return;
    log(LogLevel::Warn, message);
}

void setLogLevel(LogLevel level) { g_level = level; }
void setLogCapture(bool on) {
    g_capturing = on;
    g_capture.clear();
}
std::string takeLogCapture() {
    std::string out;
    out.swap(g_capture);
    return out;
}

} // namespace eng
