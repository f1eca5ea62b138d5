// Fuzzes the sprite-sheet reader: any text, and what an accepted sheet promises about its frames.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "assets/SpriteFrameCache.h"

// Parses the input as a sprite sheet and checks whichever outcome it gets. A refusal must name its
// source in the error and leave neither frames nor a texture name in the sheet. For an accepted
// sheet, each frame's numbers and aliases are checked; a sheet with no frames passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::SpriteFrameCache::Sheet sheet;
    std::string error;
    if (!eng::SpriteFrameCache::parseSheet(text, sheet, error, "fuzz.plist")) {
        FUZZ_CHECK(error.rfind("fuzz.plist: ", 0) == 0, "an error that does not name its source");
        FUZZ_CHECK(sheet.frames.empty() && sheet.textureName.empty(), "a refused sheet left frames behind");
        return 0;
    }
    for (const eng::SpriteFrameCache::SheetFrame& f : sheet.frames) {
        const float values[] = {f.rect.origin.x, f.rect.origin.y, f.rect.size.width, f.rect.size.height,
                                f.offset.x,      f.offset.y,      f.original.width,  f.original.height};
        // Finiteness is tested before the signs, because an infinite width would pass the >= 0
        // checks below.
        for (float v : values) FUZZ_CHECK(std::isfinite(v), "a frame number that is not finite");
        // Zero is allowed, so code using a frame cannot count on a size it can divide by.
        FUZZ_CHECK(f.rect.size.width >= 0 && f.rect.size.height >= 0, "a frame of negative size");
        FUZZ_CHECK(f.original.width >= 0 && f.original.height >= 0, "a frame of negative source size");
        for (const std::string& alias : f.aliases) FUZZ_CHECK(!alias.empty(), "an empty alias");
    }
    return 0;
}
