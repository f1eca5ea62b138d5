// The sound engine of hosts whose platform pulls the sound (a phone's audio callback): the game's calls onto a PullMixer.
#pragma once

#include <memory>

#include "audio/PullMixer.h"
#include "audio/RecordingAudio.h"

namespace eng {

// Plays through a PullMixer that the host's audio callback drains (output()). The game's state
// answers (music playing, volumes) and the started list are kept as RecordingAudio keeps them,
// except that music which has played to its end counts as stopped. Game thread only; the
// mixer itself may be pulled from any thread and outlives this engine while the host holds it.
class PullMixerAudio : public AudioEngine {
public:
    PullMixerAudio();
    // What the host's audio callback pulls; shared, so the callback may run on after the game's
    // engine has gone (it then pulls silence).
    std::shared_ptr<PullMixer> output() const { return mixer_; }

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop = false) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() override;

    void preloadEffect(const std::string& file) override;
    int playEffect(const std::string& file, bool loop = false) override;
    void stopEffect(int id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() override;
    void unloadEffect(const std::string& file) override;

    std::vector<std::string> takeStarted() override;

private:
    std::shared_ptr<PullMixer> mixer_;
    RecordingAudio recorder_;
};

} // namespace eng
