// Fuzzes the localized text files: parsing any content, lookups agreeing with the parse, and formats that pass the check being safe to fill.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "common/LocalizedText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const LocalizedText::Table table = LocalizedText::parse(content);

    size_t lines = 1;
    for (char c : content)
        if (c == '\n') ++lines;
    FUZZ_CHECK(table.size() <= lines, "more entries than lines");
    for (const auto& [key, text] : table) {
        FUZZ_CHECK(key.find('\n') == std::string::npos, "a key spans lines");
        (void)text;
    }

    // The same content as the Japanese and the English file: every parsed key looks up its
    // own (first) text, in either language.
    LocalizedText::setLoader([&content](const std::string&) { return std::optional<std::string>(content); });
    LocalizedText::setLanguage(size % 2 ? "ja" : "en");
    LocalizedText::reset();
    for (const auto& [key, text] : table) {
        const char* found = LocalizedString(key.c_str());
        FUZZ_CHECK(found != nullptr, "lookup gave null");
        // A key with a NUL inside is cut short as a C string; it may then name another entry.
        // (Texts are handed out as C strings, so a NUL inside one ends it there.)
        if (key.find('\0') == std::string::npos)
            FUZZ_CHECK(std::strcmp(text.c_str(), found) == 0, "lookup disagrees with the parse");
    }
    // Whatever a text holds, the checked format for each use is safe to fill with exactly
    // those values (the sanitizers see a bad read or write).
    char out[256];
    for (const auto& [key, text] : table) {
        if (key.find('\0') != std::string::npos) continue;
        std::snprintf(out, sizeof out, LocalizedFormat(key.c_str(), "d"), 12345);
        std::snprintf(out, sizeof out, LocalizedFormat(key.c_str(), "s"), "name");
        std::snprintf(out, sizeof out, LocalizedFormat(key.c_str(), "sd"), "name", 7);
        if (LocalizedText::fitsFormat(text, "sd"))
            FUZZ_CHECK(!LocalizedText::fitsFormat(text, "d"), "one text fits two uses");
    }
    LocalizedText::reset();
    LocalizedText::setLoader(nullptr);
    return 0;
}
