// Sound design and MP3 encoding of the effects and the music loops.

// Each effect is a few enveloped oscillators and filtered noise; each loop is a short pattern
// on bass, lead and drums whose length is a whole number of beats in samples, so that it
// repeats without a click.
#include "Audio.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace assetgen {

namespace {

// Synthesises the effects and music as mono float samples and encodes them to MP3. An effect
// starts from blank(), mixes voices in with glide() and noise(), and ends with normalise(), which
// has to come last because voices are added on top of each other with no limit on the sum.
// renderSong() does the same for a song laid out on a grid of sixteenths. soundCatalogue() ties
// file names to the rendering functions, and encodeMp3() works on whatever samples it is given.
constexpr double kTwoPi = 6.283185307179586;

// A fixed-seed generator so that noise is the same on every run.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed) {}
    // The state wraps at 32 bits. The low 8 bits are dropped because they repeat soonest in this
    // kind of generator, and the remaining 24 are mapped so that 0 gives -1 and 0xffffff gives 1.
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>((s >> 8) & 0xffffff) / 8388607.5f - 1.0f;
    }
};

int samplesFor(double seconds) { return static_cast<int>(std::lround(seconds * kSampleRate)); }

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Phase counts cycles, not radians, and must not be negative, as fmod would keep the sign. A duty
// of 0.25 holds the wave high for the first quarter of each cycle.
double square(double phase, double duty = 0.5) { return std::fmod(phase, 1.0) < duty ? 1.0 : -1.0; }
// Starts at a zero crossing, rising, like sin.
double triangle(double phase) {
    double f = std::fmod(phase + 0.25, 1.0);
    return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
}

// Attack then exponential decay; zero outside [0, length].
double env(double t, double attack, double decay, double length) {
    if (t < 0 || t > length) return 0;
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    // decay is a time constant counted from the end of the attack: every decay seconds the level
    // falls to about 37 percent of what it was.
    double d = std::exp(-std::max(0.0, t - attack) / decay);
    // A short release so every voice ends at exactly zero.
    double release = std::min(1.0, (length - t) / 0.004);
    return a * d * release;
}

// One-pole low-pass for noise colouring.
struct LowPass {
    double y = 0;
    double step(double x, double cutoffHz) {
        // The weight stays below 1 for a positive cutoff, so the filter cannot run away. At 22050
        // samples per second a cutoff of 600 Hz gives about 0.16.
        double a = 1.0 - std::exp(-kTwoPi * cutoffHz / kSampleRate);
        y += a * (x - y);
        return y;
    }
};

void normalise(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : s) v = v * peak / m;
    // Begin and end on silence.
    if (!s.empty()) {
        s.front() = 0;
        s.back() = 0;
    }
}

// A tone whose frequency glides from f0 to f1 (exponentially) over its length.
void glide(Samples& s, double start, double length, double f0, double f1, double amp, int wave, double attack,
           double decay) {
    const int n0 = samplesFor(start), n = samplesFor(length);
    double phase = 0;
    for (int i = 0; i < n && n0 + i < static_cast<int>(s.size()); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // The pitch moves by equal ratios: from 140 to 55 Hz it passes about 88 Hz halfway. Both
        // frequencies must be above zero.
        double f = f0 * std::pow(f1 / f0, t / length);
        // Adding up the phase step by step keeps the wave continuous while the frequency changes;
        // computing it as f times t would give a different pitch.
        phase += f / kSampleRate;
        double v = wave == 0 ? std::sin(kTwoPi * phase) : wave == 1 ? square(phase) : triangle(phase);
        s[static_cast<size_t>(n0 + i)] += static_cast<float>(amp * v * env(t, attack, decay, length));
    }
}

void noise(Samples& s, double start, double length, double amp, double cutoff0, double cutoff1, double attack,
           double decay, uint32_t seed) {
    Noise rnd(seed);
    LowPass lp, lp2;
    const int n0 = samplesFor(start), n = samplesFor(length);
    for (int i = 0; i < n && n0 + i < static_cast<int>(s.size()); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double c = cutoff0 * std::pow(cutoff1 / cutoff0, t / length);
        double v = lp2.step(lp.step(rnd.next(), c), c);
        s[static_cast<size_t>(n0 + i)] += static_cast<float>(amp * 3 * v * env(t, attack, decay, length));
    }
}

Samples blank(double seconds) { return Samples(static_cast<size_t>(samplesFor(seconds)), 0.0f); }

// --- effects -----------------------------------------------------------------------------

Samples seSparkle() { // glittering run upwards
    Samples s = blank(0.7);
    const double notes[] = {84, 88, 91, 96, 100, 103};
    for (int i = 0; i < 6; ++i) {
        double f = midiHz(notes[i]);
        glide(s, 0.06 * i, 0.35, f, f, 0.5, 0, 0.003, 0.08);
        // Slightly off the octave: for the first note, near 1047 Hz, the overtone is about 10 Hz
        // above an exact double, so the two tones drift against each other.
        glide(s, 0.06 * i + 0.01, 0.3, f * 2.01, f * 2.01, 0.15, 0, 0.002, 0.05);
    }
    normalise(s, 0.7f);
    return s;
}

Samples seBreak() { // crunch with a low thud
    Samples s = blank(0.45);
    // Different seeds keep the three bursts from being copies of one noise.
    noise(s, 0, 0.4, 0.9, 5000, 600, 0.001, 0.09, 11);
    glide(s, 0, 0.25, 140, 55, 0.8, 0, 0.002, 0.08);
    noise(s, 0.05, 0.12, 0.5, 8000, 3000, 0.001, 0.03, 12);
    noise(s, 0.12, 0.1, 0.4, 7000, 2500, 0.001, 0.025, 13);
    normalise(s, 0.85f);
    return s;
}

Samples seSwing() { // whoosh
    Samples s = blank(0.28);
    noise(s, 0, 0.28, 1.0, 400, 3500, 0.08, 0.09, 21);
    normalise(s, 0.6f);
    return s;
}

Samples seHeading() { // hollow bonk
    Samples s = blank(0.35);
    glide(s, 0, 0.3, 420, 160, 0.9, 0, 0.001, 0.07);
    glide(s, 0, 0.2, 840, 330, 0.3, 2, 0.001, 0.04);
    noise(s, 0, 0.05, 0.5, 6000, 2000, 0.0005, 0.01, 31);
    normalise(s, 0.8f);
    return s;
}

Samples seChip() { // short tick of stone on stone
    Samples s = blank(0.12);
    noise(s, 0, 0.1, 1.0, 9000, 4000, 0.0005, 0.015, 41);
    glide(s, 0, 0.08, 1800, 1200, 0.4, 0, 0.0005, 0.02);
    normalise(s, 0.6f);
    return s;
}

Samples seKnockout() { // heavy boom with a falling crash
    Samples s = blank(1.1);
    glide(s, 0, 1.0, 110, 32, 1.0, 0, 0.002, 0.35);
    glide(s, 0, 0.6, 220, 60, 0.4, 1, 0.002, 0.12);
    noise(s, 0, 0.9, 0.9, 3000, 200, 0.002, 0.25, 51);
    normalise(s, 0.9f);
    return s;
}

Samples sePowerup() { // rising square arpeggio
    Samples s = blank(0.8);
    const double notes[] = {60, 64, 67, 72, 76, 79, 84};
    for (int i = 0; i < 7; ++i) {
        double f = midiHz(notes[i]);
        glide(s, 0.07 * i, 0.25, f, f * 1.01, 0.35, 1, 0.003, 0.12);
    }
    normalise(s, 0.6f);
    return s;
}

Samples seDecide() { // bright two-note confirmation
    Samples s = blank(0.22);
    glide(s, 0, 0.09, midiHz(76), midiHz(76), 0.5, 1, 0.002, 0.05);
    // Starts 0.02 s before the first note ends, so the two overlap instead of leaving a gap.
    glide(s, 0.07, 0.15, midiHz(83), midiHz(83), 0.5, 1, 0.002, 0.06);
    glide(s, 0, 0.2, midiHz(52), midiHz(52), 0.4, 2, 0.002, 0.06);
    normalise(s, 0.55f);
    return s;
}

Samples seCancel() { // descending let-down
    Samples s = blank(0.35);
    glide(s, 0, 0.16, midiHz(72), midiHz(70), 0.5, 2, 0.002, 0.08);
    glide(s, 0.12, 0.22, midiHz(65), midiHz(62), 0.5, 2, 0.002, 0.1);
    normalise(s, 0.55f);
    return s;
}

Samples seFinish() { // bell chord that rings out
    Samples s = blank(1.6);
    const double notes[] = {57, 64, 69, 73};
    for (double n : notes) {
        double f = midiHz(n);
        glide(s, 0, 1.55, f, f, 0.35, 0, 0.003, 0.5);
        // 2.76 is not a whole multiple, and such partials sound metallic, like a bell. They also
        // die away sooner than the note itself.
        glide(s, 0, 1.0, f * 2.76, f * 2.76, 0.1, 0, 0.002, 0.15);
    }
    glide(s, 0, 0.4, 90, 45, 0.6, 0, 0.002, 0.15);
    normalise(s, 0.8f);
    return s;
}

Samples seCoin() { // the classic bright coin
    Samples s = blank(0.45);
    glide(s, 0, 0.07, midiHz(83), midiHz(83), 0.5, 1, 0.001, 0.2);
    glide(s, 0.07, 0.38, midiHz(88), midiHz(88), 0.5, 1, 0.001, 0.12);
    normalise(s, 0.5f);
    return s;
}

Samples seCount() { // snappy click
    Samples s = blank(0.09);
    glide(s, 0, 0.06, 2400, 900, 0.6, 1, 0.0005, 0.012);
    noise(s, 0, 0.04, 0.4, 9000, 5000, 0.0005, 0.008, 61);
    normalise(s, 0.5f);
    return s;
}

Samples seSelect() { // punchy slap
    Samples s = blank(0.25);
    noise(s, 0, 0.2, 0.9, 4000, 900, 0.001, 0.04, 71);
    glide(s, 0, 0.15, 300, 120, 0.7, 0, 0.001, 0.05);
    normalise(s, 0.75f);
    return s;
}

Samples seAppear() { // pop that rises
    Samples s = blank(0.3);
    glide(s, 0, 0.25, 300, 1200, 0.7, 0, 0.004, 0.09);
    glide(s, 0.02, 0.2, 600, 2400, 0.2, 2, 0.004, 0.06);
    normalise(s, 0.6f);
    return s;
}

// --- music -------------------------------------------------------------------------------

struct Song {
    int bpm;
    int bars;
    int root;          // MIDI note of the key's tonic
    const int* chords; // scale degree offsets (semitones) per bar
    // Needs 16 * leadBars entries; besides -1 for a rest, a -2 extends the note before it.
    const int* lead;   // 16 steps per bar, -1 rest, else semitones above root + 12
    int leadBars;      // the lead pattern repeats every leadBars bars
    double leadDuty;
};

// Writes each part straight into a buffer of the exact loop length; whatever runs past the end is
// dropped, not wrapped to the start.
Samples renderSong(const Song& song) {
    // Beats land on whole samples: 22050 * 60 is divisible by each tempo used.
    const int beat = kSampleRate * 60 / song.bpm;
    // At 150 bpm a beat is 8820 samples, and 8 bars make 282240 samples or 12.8 s.
    const int total = beat * 4 * song.bars;
    Samples s(static_cast<size_t>(total), 0.0f);
    const double stepSec = static_cast<double>(beat) / 4 / kSampleRate;
    // Counts sixteenths from the start of the song, so rounding does not add up: at 140 bpm a
    // sixteenth is 2362.5 samples, and each position is rounded on its own.
    auto at = [&](int sixteenth) { return sixteenth * stepSec; };

    for (int bar = 0; bar < song.bars; ++bar) {
        const int chord = song.chords[bar];
        const int base = bar * 16;
        // Bass: eighth notes on the chord root, octave jump on the off-beats.
        for (int e = 0; e < 8; ++e) {
            double note = song.root - 12 + chord + ((e % 2) ? 12 : 0);
            double f = midiHz(note);
            glide(s, at(base + 2 * e), stepSec * 1.9, f, f, 0.32, 2, 0.003, 0.12);
            glide(s, at(base + 2 * e), stepSec * 1.6, f, f, 0.08, 1, 0.003, 0.06);
        }
        // Drums: kick on 1 and 3, snare on 2 and 4, hats on eighths.
        for (int q = 0; q < 4; ++q) {
            if (q % 2 == 0) glide(s, at(base + 4 * q), 0.16, 150, 45, 0.9, 0, 0.003, 0.05);
            if (q % 2 == 1) {
                // The seed changes with bar and beat, so each snare hit has its own noise; over 8
                // bars these seeds stop at 131, below the hats, which begin at 500.
                noise(s, at(base + 4 * q), 0.16, 0.45, 6000, 2500, 0.001, 0.05, 100u + bar * 4 + q);
                glide(s, at(base + 4 * q), 0.08, 220, 180, 0.25, 2, 0.001, 0.03);
            }
        }
        for (int e = 0; e < 8; ++e)
            noise(s, at(base + 2 * e), 0.04, e % 2 ? 0.16 : 0.1, 12000, 9000, 0.002, 0.01, 500u + bar * 8 + e);
        // Pad: the chord's third and fifth, soft.
        for (int iv : {4, 7}) {
            // Chords 0, 5 and 7 are minor and take 3 semitones, the others keep 4; the fifth
            // passes through unchanged. With root 57, chord 0 gives notes 60 and 64, and chord 8
            // gives 69 and 72.
            int third = (iv == 4 && (chord == 0 || chord == 5 || chord == 7)) ? 3 : iv;
            double f = midiHz(song.root + chord + third);
            glide(s, at(base), stepSec * 15.5, f, f, 0.05, 2, 0.05, 1.2);
        }
        // Lead.
        const int* pattern = song.lead + (bar % song.leadBars) * 16;
        for (int st = 0; st < 16; ++st) {
            // Skips rests and also holds, whose steps the note before them has already counted.
            if (pattern[st] < 0) continue;
            // Holds lengthen the note up to the end of the bar at most: 10, -2, -2 makes 3 steps,
            // or 0.276 s at 150 bpm after the factor 0.92.
            int len = 1;
            while (st + len < 16 && pattern[st + len] == -2) ++len;
            double f = midiHz(song.root + 12 + pattern[st]);
            const int n0 = samplesFor(at(base + st)), n = samplesFor(stepSec * len * 0.92);
            double phase = 0;
            for (int i = 0; i < n && n0 + i < total; ++i) {
                double t = static_cast<double>(i) / kSampleRate;
                double vib = 1.0 + 0.004 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.15);
                phase += f * vib / kSampleRate;
                double v = 0.7 * square(phase, song.leadDuty) + 0.3 * triangle(phase);
                s[static_cast<size_t>(n0 + i)] +=
                    static_cast<float>(0.16 * v * env(t, 0.005, 0.35, stepSec * len * 0.92));
            }
        }
    }
    normalise(s, 0.8f);
    return s;
}

// -2 holds the previous note.
const int kPlayChords[8] = {0, 0, 8, 8, 5, 5, 7, 7};
const int kPlayLead[32] = {0, -1, 3, -1, 7, -2, 5, -1, 3, -1, 0, -1, 3,  5,  7,  -1,
                           8, -2, 7, -1, 5, -1, 3, -1, 5, -2, 7, -1, 10, -2, -2, -1};
const int kBattle1Chords[8] = {0, 3, 5, 3, 0, 3, 7, 7};
const int kBattle1Lead[32] = {12, -1, 10, 12, -1, 7,  -1, 10, -2, -1, 7,  -1, 5,  -1, 3,  5,
                              7,  -2, -2, -1, 3,  -1, 5,  -1, 7,  -1, 10, -1, 12, -2, -2, -1};
const int kBattle2Chords[8] = {0, 0, 10, 10, 8, 8, 7, 7};
const int kBattle2Lead[32] = {7, 7, -1, 7, 8, -1, 7, -1, 5, -1, 3, -1, 5, -2, -2, -1,
                              3, 3, -1, 3, 5, -1, 3, -1, 2, -1, 0, -1, 2, -2, 7,  -1};

Samples bgmPlay() { return renderSong(Song{150, 8, 57, kPlayChords, kPlayLead, 2, 0.25}); }
Samples bgmBattle1() { return renderSong(Song{140, 8, 52, kBattle1Chords, kBattle1Lead, 2, 0.5}); }
Samples bgmBattle2() { return renderSong(Song{126, 8, 50, kBattle2Chords, kBattle2Lead, 2, 0.125}); }

} // namespace

// Holds functions, not samples, so fetching the list renders nothing. The file names agree with
// the Effect and Music names in AssetTable.cpp.
const std::vector<SoundArt>& soundCatalogue() {
    static const std::vector<SoundArt> list = {
        {"se", "OMT001_03S008.mp3", seSparkle},   {"se", "OMT004_03S002.mp3", seBreak},
        {"se", "OMT004_15S004.mp3", seSwing},     {"se", "OMT004_06S001.mp3", seHeading},
        {"se", "OMT004_03S004.mp3", seChip},      {"se", "OMT001_13S011.mp3", seKnockout},
        {"se", "OMT004_20S005.mp3", sePowerup},   {"se", "Bass High Lite.mp3", seDecide},
        {"se", "Let Down Synth.mp3", seCancel},   {"se", "OMT004_13S018.mp3", seFinish},
        {"se", "OMT004_14S044.mp3", seCoin},      {"se", "Snap Attack.mp3", seCount},
        {"se", "OMT004_03S001.mp3", seSelect},    {"se", "OMT001_18S010.mp3", seAppear},
        {"bgm", "ZARA_141215_BGM.mp3", bgmPlay},  {"bgm", "OMT002_14B006.mp3", bgmBattle1},
        {"bgm", "OMT004_29B008.mp3", bgmBattle2},
    };
    return list;
}

// out and error must not be null. After a failure midway out may hold part of the stream, so use
// it only when true is returned.
bool encodeMp3(const Samples& samples, int kbps, std::vector<unsigned char>* out, std::string* error) {
    lame_global_flags* gf = lame_init();
    if (!gf) {
        *error = "lame_init failed";
        return false;
    }
    lame_set_in_samplerate(gf, kSampleRate);
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, kbps);
    lame_set_VBR(gf, vbr_off);
    lame_set_quality(gf, 5);
    lame_set_bWriteVbrTag(gf, 1);
    // Without automatic ID3 tags the stream begins with the reserved info frame, which the copy at
    // the end relies on.
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        *error = "lame_init_params failed";
        return false;
    }
    std::vector<short> pcm(samples.size());
    // The clamp keeps the value within a short: 1 becomes 32767 and -1 becomes -32767, and
    // anything beyond would not fit.
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::max(-1.0f, std::min(1.0f, samples[i])) * 32767.0f));

    out->clear();
    // LAME's stated worst case is 1.25 times the samples plus 7200 bytes; this covers the whole
    // clip, though at most 8192 samples go in at a time.
    std::vector<unsigned char> buf(pcm.size() * 5 / 4 + 7200 + 16384);
    const int chunk = 8192;
    for (size_t off = 0; off < pcm.size(); off += chunk) {
        int n = static_cast<int>(std::min<size_t>(chunk, pcm.size() - off));
        int w = lame_encode_buffer(gf, pcm.data() + off, pcm.data() + off, n, buf.data(), static_cast<int>(buf.size()));
        // Only a negative result is a failure; 0 is normal while the encoder is still collecting
        // samples for a full frame.
        if (w < 0) {
            lame_close(gf);
            *error = "lame_encode_buffer failed";
            return false;
        }
        out->insert(out->end(), buf.begin(), buf.begin() + w);
    }
    // Pushes out the samples still held inside the encoder; without it the end of the sound would
    // be missing.
    int w = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (w > 0) out->insert(out->end(), buf.begin(), buf.begin() + w);
    // The first frame is a placeholder for the info frame that carries delay and padding.
    size_t tag = lame_get_lametag_frame(gf, buf.data(), buf.size());
    // Overwrites the reserved frame in place, so the stream keeps its length. A size of 0 means
    // there is no tag to write.
    if (tag > 0 && tag <= out->size()) std::copy(buf.begin(), buf.begin() + static_cast<long>(tag), out->begin());
    lame_close(gf);
    return true;
}

} // namespace assetgen
