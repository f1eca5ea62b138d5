// The narrow interface a platform's audio callback pulls the game's mixed sound through.
#pragma once

#include <cstdint>

namespace eng {

// What a phone's audio output (an AudioTrack write loop, an Oboe or AAudio callback) asks of the
// game: the next stretch of sound, already mixed.
class AudioPull {
public:
    virtual ~AudioPull() = default;
    // Writes `frames` frames of interleaved signed 16-bit stereo (2 x frames values) at
    // `sampleRate` Hz (8000 .. 192000) into `out`: the music and every sounding effect mixed
    // at their volumes, silence where nothing plays, and moves the sounds on by that much.
    // Returns the frames written: `frames`, or 0 for a null buffer, a count below 1 or a rate
    // out of range. Safe on the platform's audio thread while the game plays and stops sounds.
    virtual int fill(int16_t* out, int frames, int sampleRate) = 0;
};

} // namespace eng
