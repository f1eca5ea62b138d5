// Fuzzes the desktop host's state files (game service and notifications) read at start-up.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "DesktopHost.h"
#include "FuzzCheck.h"
#include "base/Log.h"
#include "core/Clock.h"

namespace {

std::string g_dir;

void removeDir() {
    std::remove((g_dir + "gameservice.json").c_str());
    std::remove((g_dir + "notifications.json").c_str());
    rmdir(g_dir.c_str());
}

void write(const std::string& name, const std::string& content) {
    std::ofstream(g_dir + name, std::ios::binary | std::ios::trunc) << content;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/pindol-fuzz-host-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    FUZZ_CHECK(dir != nullptr, "no temporary directory");
    g_dir = std::string(dir) + "/";
    std::atexit(removeDir);
    eng::Clock::shared().useVirtual(1000);
    eng::setLogCapture(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    write("gameservice.json", in.ConsumeRandomLengthString());
    write("notifications.json", in.ConsumeRemainingBytesAsString());
    {
        // Whatever the files hold, start-up goes on (an escaping exception aborts the run).
        DesktopHost host(g_dir, "en");
        (void)host.IsLoginedAchievement();
        (void)host.bestScore("board");
        (void)host.achievementPercent("ach");
        (void)host.notifications().size();
        host.deliverDueNotifications();
    }
    eng::takeLogCapture();
    return 0;
}
