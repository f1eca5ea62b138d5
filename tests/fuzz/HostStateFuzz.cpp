// Fuzzes the desktop host's state files (game service and notifications) read at start-up.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "DesktopHost.h"
#include "FuzzCheck.h"
#include "base/Log.h"
#include "core/Clock.h"

namespace {

std::string g_dir;

// Every file of the folder goes after each input: the files moved aside included, so each
// input starts from an empty folder and a bad file is always moved aside as "damaged-1" (a
// folder filling up with moved files would soon stop reaching that path at all).
void emptyDir() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(g_dir, ec)) std::filesystem::remove_all(e.path(), ec);
}

void removeDir() {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

void write(const std::string& name, const std::string& content) {
    std::ofstream(g_dir + name, std::ios::binary | std::ios::trunc) << content;
}

bool read(const std::string& name, std::string* content) {
    std::ifstream in(g_dir + name, std::ios::binary);
    if (!in) return false;
    content->assign(std::istreambuf_iterator<char>(in), {});
    return true;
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
    const std::string service = in.ConsumeRandomLengthString();
    const std::string notifications = in.ConsumeRemainingBytesAsString();
    write("gameservice.json", service);
    write("notifications.json", notifications);
    {
        // Whatever the files hold, start-up goes on (an escaping exception aborts the run).
        DesktopHost host(g_dir, "en");
        (void)host.IsLoginedAchievement();
        (void)host.bestScore("board");
        (void)host.achievementPercent("ach");
        (void)host.notifications().size();
        host.deliverDueNotifications();
    }
    // A file that was not used is kept, moved aside exactly as it was.
    std::string aside;
    if (read("gameservice.json.damaged-1", &aside))
        FUZZ_CHECK(aside == service, "game service file changed when moved aside");
    if (read("notifications.json.damaged-1", &aside))
        FUZZ_CHECK(aside == notifications, "notifications file changed when moved aside");
    eng::takeLogCapture();
    emptyDir();
    return 0;
}
