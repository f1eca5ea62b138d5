// Tests for the sound engines: the recording log and music state, missing files, and SDL_mixer on the dummy driver.
#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "audio/SdlMixerAudio.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using eng::RecordingAudio;

namespace {

// A mono 16-bit PCM WAV of a square wave, `samples` long at 22050 Hz.
std::string squareWav(int samples) {
    // Appends the low bytes of `v` lowest first, the byte order WAV headers and samples use. For
    // the rate 22050 (0x5622) with four bytes, it writes 22 56 00 00 in hex.
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    const uint32_t rate = 22050, dataBytes = static_cast<uint32_t>(samples) * 2;
    std::string w = "RIFF";
    // The RIFF size leaves out the eight bytes of the tag and the size itself: 36 header bytes
    // plus the data. For 4410 samples, `dataBytes` is 8820 and this field is 8856.
    le(w, 36 + dataBytes, 4);
    w += "WAVEfmt ";
    le(w, 16, 4);
    le(w, 1, 2); // PCM
    le(w, 1, 2); // mono
    le(w, rate, 4);
    // Bytes per second: each mono frame is one 2-byte sample, so 44100. The next two fields, frame
    // size and bits per sample, must agree with it.
    le(w, rate * 2, 4);
    le(w, 2, 2);
    le(w, 16, 2);
    w += "data";
    le(w, dataBytes, 4);
    // The level flips every 50 samples, starting low, so one period is 100 samples, or about 220
    // Hz. The cast wraps -6000 to 59536 (0xE890), which is its 16-bit two's complement form,
    // written as 90 E8.
    for (int i = 0; i < samples; ++i) le(w, static_cast<uint16_t>((i / 50) % 2 ? 6000 : -6000), 2);
    return w;
}

// The search resumes one character past each hit, so overlapping matches count: "aa" occurs twice
// in "aaa". `what` must not be empty, since that would match at every position.
size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Puts a small resource root with se/beep.wav and bgm/tune.wav in place of the shared one.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in the buffer it is given, so the pattern has to be a writable
        // string, and afterwards it holds the real directory name.
        std::string pattern = (fs::temp_directory_path() / "pindol-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "se");
        fs::create_directories(dir_ / "bgm");
        // Each temporary stream closes at the end of its statement, so the files are complete
        // before a test opens them. The beep lasts 0.2 seconds and the tune one second.
        std::ofstream(dir_ / "se/beep.wav", std::ios::binary) << squareWav(4410);
        std::ofstream(dir_ / "bgm/tune.wav", std::ios::binary) << squareWav(22050);
        // Present on disk but not decodable, so it gets past the file lookup and fails in loading
        // instead.
        std::ofstream(dir_ / "se/broken.wav", std::ios::binary) << "RIFF not really";
        eng::FileUtils* files = eng::FileUtils::shared();
        // FileUtils is shared by the whole process, so the old root and search paths are read
        // before they are replaced, for TearDown to restore.
        savedRoot_ = files->resourceRoot();
        savedPaths_ = files->searchPaths();
        files->setResourceRoot(dir_.string());
        files->setSearchPaths({"bgm", "se"});
    }
    void TearDown() override {
        eng::FileUtils::shared()->setResourceRoot(savedRoot_);
        eng::FileUtils::shared()->setSearchPaths(savedPaths_);
        // Some tests end with log capture still on, and a failed ASSERT can leave a test early, so
        // it is switched off here for all of them.
        eng::setLogCapture(false);
        // With an error code, a failed removal is ignored rather than thrown out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

TEST_F(AudioTest, RecordingLogsCallsAndTracksMusic) {
    RecordingAudio audio;
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Neither call changes the state, yet both are logged: they are the first two rows of
    // `expected` below.
    audio.pauseBackgroundMusic(); // nothing to pause
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    audio.playBackgroundMusic("tune.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    int a = audio.playEffect("beep.wav");
    int b = audio.playEffect("beep.wav", true);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(audio.isBackgroundMusicPaused());
    EXPECT_EQ(audio.currentMusic(), "tune.wav");
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    EXPECT_EQ(audio.takeStarted(), (std::vector<std::string>{"tune.wav", "beep.wav", "beep.wav"}));
    // Taking the list also empties it, so each later check sees only what started since the
    // previous one.
    EXPECT_TRUE(audio.takeStarted().empty());
    audio.stopEffect(b);
    // The effect that does not loop is still listed as active: in this engine it stays until
    // something stops it.
    EXPECT_EQ(audio.activeEffects(), std::set<int>{a});
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic(); // a stopped track does not come back
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.currentMusic(), "");
    audio.playEffect("beep.wav");
    EXPECT_EQ(audio.takeStarted(), std::vector<std::string>{"beep.wav"});

    struct Expected {
        const char* op;
        const char* file;
        bool loop;
    } expected[] = {
        {"pauseBackgroundMusic", "", false},       {"resumeBackgroundMusic", "", false},
        {"playBackgroundMusic", "tune.wav", true}, {"playEffect", "beep.wav", false},
        {"playEffect", "beep.wav", true},          {"pauseBackgroundMusic", "", false},
        {"resumeBackgroundMusic", "", false},      {"stopEffect", "", false},
        {"stopBackgroundMusic", "", false},        {"resumeBackgroundMusic", "", false},
        {"playEffect", "beep.wav", false},
    };
    // An ASSERT rather than an EXPECT, because the loop below indexes both lists by the same `i`.
    ASSERT_EQ(audio.calls().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(audio.calls()[i].op, expected[i].op) << i;
        EXPECT_EQ(audio.calls()[i].file, expected[i].file) << i;
        EXPECT_EQ(audio.calls()[i].loop, expected[i].loop) << i;
    }
    // Entry 7 is the stopEffect call, which carries the effect id in its float `value`.
    EXPECT_EQ(audio.calls()[7].value, static_cast<float>(b));
}

TEST_F(AudioTest, VolumesAreClampedAndEffectsPauseTogether) {
    RecordingAudio audio;
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    struct Case {
        float in, out;
    } cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.5f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        audio.setBackgroundMusicVolume(c.in);
        // Feeds the complement so both setters meet both limits: an input of 1.5 gives -0.5,
        // clamped to 0, and -0.5 gives 1.5, clamped to 1. The case values are exact in binary, so
        // plain equality works.
        audio.setEffectsVolume(1.0f - c.in);
        EXPECT_EQ(audio.getBackgroundMusicVolume(), c.out) << c.in;
        EXPECT_EQ(audio.getEffectsVolume(), std::clamp(1.0f - c.in, 0.0f, 1.0f)) << c.in;
    }
    audio.pauseAllEffects();
    EXPECT_TRUE(audio.areEffectsPaused());
    audio.resumeAllEffects();
    EXPECT_FALSE(audio.areEffectsPaused());
    audio.playEffect("beep.wav");
    audio.playEffect("beep.wav", true);
    audio.stopAllEffects();
    EXPECT_TRUE(audio.activeEffects().empty());
}

TEST_F(AudioTest, SharedEngineDefaultsToRecording) {
    // Clears any engine left by earlier code, so the next shared() call has to supply the default
    // one.
    eng::AudioEngine::setShared(nullptr);
    auto* first = dynamic_cast<RecordingAudio*>(eng::AudioEngine::shared());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(eng::AudioEngine::shared(), first);
    auto mine = std::make_unique<RecordingAudio>();
    // The pointer is taken before ownership moves to the shared slot. It is used only until the
    // slot is reset at the end of the test.
    RecordingAudio* raw = mine.get();
    eng::AudioEngine::setShared(std::move(mine));
    EXPECT_EQ(eng::AudioEngine::shared(), raw);
    eng::AudioEngine::shared()->playEffect("beep.wav");
    EXPECT_EQ(raw->takeStarted(), std::vector<std::string>{"beep.wav"});
    eng::AudioEngine::setShared(nullptr);
}

// Both engines: a missing file warns once per name, plays nothing and is not reported started.
void expectMissingFilesWarnOnce(eng::AudioEngine& audio, const std::string& tag) {
    // The tag gives each engine its own file names, so a warning already given for one cannot hide
    // the warning expected from the other.
    const std::string effect = "missing-" + tag + ".mp3", music = "missing-music-" + tag + ".mp3";
    eng::setLogCapture(true);
    EXPECT_EQ(audio.playEffect(effect), 0);
    EXPECT_EQ(audio.playEffect(effect, true), 0);
    audio.preloadEffect(effect);
    audio.playBackgroundMusic(music, true);
    audio.preloadBackgroundMusic(music);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.unloadEffect(effect);
    std::string log = eng::takeLogCapture();
    eng::setLogCapture(false);
    // Four calls above name the effect and two name the music, but each name may be reported only
    // once. The opening quote in the search text ties the match to the whole name.
    EXPECT_EQ(occurrences(log, "\"" + effect + "\" not found"), 1u) << log;
    EXPECT_EQ(occurrences(log, "\"" + music + "\" not found"), 1u) << log;
    EXPECT_TRUE(audio.takeStarted().empty());
}

TEST_F(AudioTest, MissingFilesWarnOncePlayNothing) {
    RecordingAudio recording;
    expectMissingFilesWarnOnce(recording, "recording");
    eng::SdlMixerAudio mixer;
    expectMissingFilesWarnOnce(mixer, "mixer");
}

// Selects an SDL audio driver for one test and puts the old choice back.
class ScopedAudioDriver {
public:
    explicit ScopedAudioDriver(const char* name) {
        // Copied into a string because setenv may invalidate the pointer getenv returned. An empty
        // optional means the variable was unset, so the destructor removes it instead of setting
        // it to "".
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~ScopedAudioDriver() { old_ ? setenv("SDL_AUDIODRIVER", old_->c_str(), 1) : unsetenv("SDL_AUDIODRIVER"); }

private:
    std::optional<std::string> old_;
};

TEST_F(AudioTest, MixerPlaysOnTheDummyDevice) {
    // Declared before the engine, so it is destroyed after it and the driver choice holds for the
    // engine's whole life.
    ScopedAudioDriver driver("dummy");
    eng::SdlMixerAudio audio;
    audio.setEffectsVolume(0.5f); // before the device opens: applied when it does
    ASSERT_TRUE(audio.open());
    // SDL_mixer marks a paused channel with the tick count, and a pause stamped in SDL's first
    // millisecond (tick 0) reads back as not paused: let the clock leave 0 first.
    while (SDL_GetTicks() == 0) SDL_Delay(1);

    int once = audio.playEffect("beep.wav");
    EXPECT_GT(once, 0);
    // These two loop so that they are still playing when their channels are checked; a single beep
    // could end by itself after 0.2 seconds.
    int a = audio.playEffect("beep.wav", true);
    int b = audio.playEffect("beep.wav", true);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const int channelA = audio.channelOf(a), channelB = audio.channelOf(b);
    ASSERT_GE(channelA, 0);
    ASSERT_GE(channelB, 0);
    EXPECT_NE(channelA, channelB);
    // A volume of -1 only queries. Half of MIX_MAX_VOLUME (128) is 64, which shows that the
    // setting made before open() reached the channel.
    EXPECT_EQ(Mix_Volume(channelA, -1), MIX_MAX_VOLUME / 2);

    audio.stopEffect(a);
    EXPECT_EQ(audio.channelOf(a), -1);
    EXPECT_FALSE(Mix_Playing(channelA));
    EXPECT_EQ(audio.channelOf(b), channelB);
    audio.stopEffect(a); // a stale id touches nothing
    EXPECT_TRUE(Mix_Playing(channelB));

    audio.pauseAllEffects();
    EXPECT_TRUE(Mix_Paused(channelB));
    audio.resumeAllEffects();
    EXPECT_FALSE(Mix_Paused(channelB));
    audio.unloadEffect("beep.wav"); // stops what plays it before freeing it
    EXPECT_EQ(audio.channelOf(b), -1);
    EXPECT_GT(audio.playEffect("beep.wav", true), 0); // loads again on demand

    audio.preloadBackgroundMusic("tune.wav");
    audio.playBackgroundMusic("tune.wav", true);
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // SDL_mixer still counts paused music as playing, so the engine's own answer has to take the
    // pause into account.
    audio.pauseBackgroundMusic();
    EXPECT_TRUE(Mix_PausedMusic());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.setBackgroundMusicVolume(0.5f);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    audio.stopBackgroundMusic();
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    // Four beeps: one single, two looped and one after the unload. Preloading and resuming the
    // tune add no entries.
    EXPECT_EQ(audio.takeStarted(),
              (std::vector<std::string>{"beep.wav", "beep.wav", "beep.wav", "beep.wav", "tune.wav"}));
    EXPECT_EQ(audio.recorder().calls().front().op, "setEffectsVolume");

    eng::setLogCapture(true);
    EXPECT_EQ(audio.playEffect("broken.wav"), 0);
    EXPECT_NE(eng::takeLogCapture().find("cannot load"), std::string::npos);
    audio.stopAllEffects();
    // Channel -1 asks for the number of channels playing, so this covers every effect at once.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioTest, MixerWithoutDeviceStaysSilentButTracksState) {
    // No SDL driver has this name, so opening the device fails.
    ScopedAudioDriver driver("pindol-no-such-driver");
    eng::SdlMixerAudio audio;
    // Capture starts before open() so that the single "sound is off" line is counted across the
    // failed open and both play calls.
    eng::setLogCapture(true);
    EXPECT_FALSE(audio.open());
    int id = audio.playEffect("beep.wav");
    audio.playBackgroundMusic("tune.wav");
    std::string log = eng::takeLogCapture();
    EXPECT_EQ(occurrences(log, "sound is off"), 1u) << log;
    // Unlike a missing file, which gives 0, a missing device still yields a valid id; it just has
    // no channel. Music state and the started list also behave as if sound were on.
    EXPECT_GT(id, 0);
    EXPECT_EQ(audio.channelOf(id), -1);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.takeStarted(), (std::vector<std::string>{"beep.wav", "tune.wav"}));
}

} // namespace
