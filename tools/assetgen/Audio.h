// Synthesised sound effects and music loops, written as MP3.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 22050;

// Mono samples in -1..1.
using Samples = std::vector<float>;

struct SoundArt {
    std::string folder; // "se" or "bgm"
    std::string file;   // e.g. "OMT004_14S044.mp3"
    Samples (*make)();
};

// Every effect and loop the game plays, in a fixed order.
const std::vector<SoundArt>& soundCatalogue();

// Encodes mono samples at kSampleRate as a constant-bit-rate MP3 with a gapless info frame,
// so that a decoder that honours it trims the encoder's delay and loops without a gap.
bool encodeMp3(const Samples& samples, int kbps, std::vector<unsigned char>* out, std::string* error);

} // namespace assetgen
