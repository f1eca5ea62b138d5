// The software mixer a phone's audio callback pulls: length, silence, ends of sounds, rates, volumes, pulls from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/PullMixer.h"

using namespace eng;

namespace {

const std::string kMusic = std::string(PINDOL_RESOURCES) + "/bgm/ZARA_141215_BGM.mp3";
const std::string kEffect = std::string(PINDOL_RESOURCES) + "/se/OMT001_03S008.mp3";

long loud(const std::vector<int16_t>& s) {
    long n = 0;
    for (int16_t v : s) n += std::abs(int(v)) > 256;
    return n;
}

// Pulls `seconds` at `rate` in callback-sized pieces; the samples, all of them.
std::vector<int16_t> pull(PullMixer& m, double seconds, int rate, int piece = 480) {
    std::vector<int16_t> all;
    std::vector<int16_t> buf(size_t(piece) * 2);
    for (long left = long(seconds * rate); left > 0; left -= piece) {
        const int n = int(std::min<long>(piece, left));
        EXPECT_EQ(m.fill(buf.data(), n, rate), n);
        all.insert(all.end(), buf.begin(), buf.begin() + n * 2);
    }
    return all;
}

// Seconds of pulling at `rate` until music played once has ended.
double musicLength(int rate) {
    PullMixer m;
    EXPECT_TRUE(m.playMusic(kMusic, false));
    double seconds = 0;
    while (m.musicPlaying() && seconds < 600) {
        pull(m, 0.05, rate);
        seconds += 0.05;
    }
    return seconds;
}

} // namespace

TEST(PullMixer, MusicAndEffectsFillTheBufferAndEndOnTime) {
    PullMixer m;
    ASSERT_TRUE(m.playMusic(kMusic, true));
    std::vector<int16_t> second = pull(m, 1, 48000);
    EXPECT_EQ(second.size(), 2u * 48000);
    EXPECT_GT(loud(second), 48000 / 2) << "music pulled as silence";

    m.stopMusic();
    EXPECT_EQ(loud(pull(m, 0.2, 48000)), 0);

    const int id = m.playEffect(kEffect, false);
    ASSERT_GT(id, 0);
    EXPECT_GT(loud(pull(m, 0.2, 48000)), 1000);
    // The effect is short: after ten seconds it has ended and left the mix.
    pull(m, 10, 48000, 4800);
    EXPECT_EQ(m.soundingEffects(), 0);
    EXPECT_EQ(loud(pull(m, 0.2, 48000)), 0);

    // A looping effect goes on until stopped; a volume of 0 and a pause are silent.
    const int looping = m.playEffect(kEffect, true);
    pull(m, 10, 48000, 4800);
    EXPECT_EQ(m.soundingEffects(), 1);
    m.setEffectsVolume(0);
    EXPECT_EQ(loud(pull(m, 0.2, 48000)), 0);
    m.setEffectsVolume(1);
    m.pauseEffects(true);
    EXPECT_EQ(loud(pull(m, 0.2, 48000)), 0);
    m.pauseEffects(false);
    m.stopEffect(looping);
    EXPECT_EQ(m.soundingEffects(), 0);

    // Out of range: nothing written.
    int16_t untouched[4] = {7, 7, 7, 7};
    for (auto [frames, rate] : {std::pair{0, 48000}, {2, 100}, {2, 500000}, {-1, 48000}})
        EXPECT_EQ(m.fill(untouched, frames, rate), 0) << frames << " at " << rate;
    EXPECT_EQ(m.fill(nullptr, 2, 48000), 0);
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(m.playEffect(std::string(PINDOL_TEST_DATA) + "/no-such.mp3", false), 0);
}

TEST(PullMixer, MusicLastsAsLongAtAnyRate) {
    const double at48 = musicLength(48000), at22 = musicLength(22050);
    EXPECT_GT(at48, 1.0);
    EXPECT_NEAR(at22, at48, 0.1);
}

TEST(PullMixer, PullsFromAnotherThreadWhileTheGameChangesTheSounds) {
    PullMixer m;
    ASSERT_TRUE(m.load(kEffect));
    std::atomic<bool> done{false};
    std::atomic<long> pulled{0};
    std::thread audio([&] {
        std::vector<int16_t> buf(2 * 256);
        while (!done) pulled += m.fill(buf.data(), 256, 44100);
    });
    for (int i = 0; i < 300; ++i) {
        const int id = m.playEffect(kEffect, i % 3 == 0);
        if (i % 2) m.stopEffect(id);
        if (i % 50 == 0) m.playMusic(kMusic, true);
        if (i % 70 == 0) m.stopMusic();
        if (i % 40 == 0) m.stopEffects();
    }
    done = true;
    audio.join();
    EXPECT_GT(pulled.load(), 0);
}
