// Fuzzes the desktop settings file: any content reads into settings in range, and what they write reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DesktopSettings.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DesktopSettings s;
    std::vector<std::string> problems;
    s.parse(std::string(reinterpret_cast<const char*>(data), size), "settings.ini", &problems);
    FUZZ_CHECK(s.musicVolume >= 0 && s.musicVolume <= 100 && s.effectsVolume >= 0 && s.effectsVolume <= 100,
               "a volume out of range");
    FUZZ_CHECK(s.windowWidth >= 160 && s.windowHeight >= 90, "a window too small to play in");
    for (const std::string& p : problems) FUZZ_CHECK(p.rfind("settings.ini:", 0) == 0, "a problem without its line");
    // What the settings write is a file they read without a word, to the same settings.
    DesktopSettings again;
    std::vector<std::string> none;
    again.parse(s.text(), "settings.ini", &none);
    FUZZ_CHECK(none.empty(), "the written file does not read back cleanly");
    FUZZ_CHECK(again.text() == s.text(), "the written file reads back to other settings");
    return 0;
}
