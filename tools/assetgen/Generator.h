// Writes the whole resource root: sheets, images, particles, animation, sounds, texts, review.
#pragma once

#include <string>

namespace assetgen {

struct GeneratorOptions {
    std::string assetsDir; // hand-written sources (localize/, levels/)
    std::string outDir;    // the resource root to write
};

bool generate(const GeneratorOptions& options, std::string* error);

} // namespace assetgen
