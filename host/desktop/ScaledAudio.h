// The desktop's volume and mute on top of the game's own sound: a sound engine wrapped with two scales.
#pragma once

#include <memory>

#include "audio/AudioEngine.h"

// Forwards every call to the engine it owns, with the game's volumes multiplied by the
// desktop's music and effects scales (0..1) and by nothing while muted. The game reads back
// exactly the volumes it set, so its own sound switch works as before.
class ScaledAudio : public eng::AudioEngine {
public:
    explicit ScaledAudio(std::unique_ptr<eng::AudioEngine> inner);

    void setScales(float music, float effects);
    void setMuted(bool muted);
    bool isMuted() const { return muted_; }
    eng::AudioEngine& inner() { return *inner_; }

    void preloadBackgroundMusic(const std::string& file) override { inner_->preloadBackgroundMusic(file); }
    void playBackgroundMusic(const std::string& file, bool loop) override { inner_->playBackgroundMusic(file, loop); }
    void stopBackgroundMusic() override { inner_->stopBackgroundMusic(); }
    void pauseBackgroundMusic() override { inner_->pauseBackgroundMusic(); }
    void resumeBackgroundMusic() override { inner_->resumeBackgroundMusic(); }
    bool isBackgroundMusicPlaying() override { return inner_->isBackgroundMusicPlaying(); }
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() override { return gameMusic_; }
    void preloadEffect(const std::string& file) override { inner_->preloadEffect(file); }
    int playEffect(const std::string& file, bool loop) override { return inner_->playEffect(file, loop); }
    void stopEffect(int id) override { inner_->stopEffect(id); }
    void pauseAllEffects() override { inner_->pauseAllEffects(); }
    void resumeAllEffects() override { inner_->resumeAllEffects(); }
    void stopAllEffects() override { inner_->stopAllEffects(); }
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() override { return gameEffects_; }
    void unloadEffect(const std::string& file) override { inner_->unloadEffect(file); }
    std::vector<std::string> takeStarted() override { return inner_->takeStarted(); }

private:
    void apply();
    void applyMusic();
    void applyEffects();

    std::unique_ptr<eng::AudioEngine> inner_;
    float gameMusic_ = 1.0f, gameEffects_ = 1.0f; // as the game set them
    float musicScale_ = 1.0f, effectsScale_ = 1.0f;
    bool muted_ = false;
};
