// Mixes decoded music and effects in software into whatever buffer the platform's audio callback hands over.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/AudioPull.h"

namespace eng {

// Sounds are decoded once, whole, to 44100 Hz 16-bit stereo (SDL_mixer's decoders; the audio
// subsystem is opened on SDL's "dummy" driver just to fix that format, nothing is played
// through SDL) and mixed on pull, resampled linearly to the rate asked for. The game thread
// calls the play/stop/volume methods; the audio thread calls fill(); one mutex keeps them apart
// and fill() does no decoding, file access or allocation beyond its voices. Kept alive by
// whoever shares it (the engine front and the host's audio callback) until both let go.
class PullMixer : public AudioPull {
public:
    static constexpr int kRate = 44100;
    PullMixer();
    ~PullMixer() override;
    PullMixer(const PullMixer&) = delete;
    PullMixer& operator=(const PullMixer&) = delete;

    // Decodes `path` (a full path) now unless already decoded; false when it cannot be read.
    bool load(const std::string& path);
    void unload(const std::string& path);

    // Replaces the music. False (nothing plays) when the file cannot be decoded.
    bool playMusic(const std::string& path, bool loop);
    void stopMusic();
    void pauseMusic(bool paused);
    // Started, not stopped or paused, and not past its end.
    bool musicPlaying() const;
    void setMusicVolume(float volume);

    // Starts an effect; its id (> 0), or 0 when it cannot be decoded.
    int playEffect(const std::string& path, bool loop);
    void stopEffect(int id);
    void pauseEffects(bool paused);
    void stopEffects();
    void setEffectsVolume(float volume);
    // Effects still sounding.
    int soundingEffects() const;

    int fill(int16_t* out, int frames, int sampleRate) override;

private:
    struct Pcm {
        std::vector<int16_t> samples; // interleaved stereo at kRate
        size_t frames() const { return samples.size() / 2; }
    };
    struct Voice {
        std::shared_ptr<const Pcm> pcm;
        std::string path;
        double position = 0; // in source frames
        bool loop = false;
        int id = 0;
    };
    std::shared_ptr<const Pcm> decoded(const std::string& path);
    bool openDecoder();

    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<const Pcm>> cache_; // game thread only
    bool decoderTried_ = false, decoderOpen_ = false, ownsAudioInit_ = false;
    // Under lock_:
    std::unique_ptr<Voice> music_;
    bool musicPaused_ = false;
    std::vector<Voice> effects_;
    bool effectsPaused_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
    int nextId_ = 1;
};

} // namespace eng
