// The desktop's volume and mute on top of the game's own sound: a sound engine wrapped with two scales.
#include "ScaledAudio.h"

#include <algorithm>

// Keeps the game's volumes apart from the desktop's scales and hands the wrapped engine their
// product, so either side can change without losing the other. The game's volumes start as the
// engine's own, so `inner` must not be null.
ScaledAudio::ScaledAudio(std::unique_ptr<eng::AudioEngine> inner) : inner_(std::move(inner)) {
    gameMusic_ = inner_->getBackgroundMusicVolume();
    gameEffects_ = inner_->getEffectsVolume();
}

void ScaledAudio::setScales(float music, float effects) {
    musicScale_ = std::clamp(music, 0.0f, 1.0f);
    effectsScale_ = std::clamp(effects, 0.0f, 1.0f);
    apply();
}

void ScaledAudio::setMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    apply();
}

void ScaledAudio::setBackgroundMusicVolume(float volume) {
    gameMusic_ = std::clamp(volume, 0.0f, 1.0f);
    applyMusic();
}

void ScaledAudio::setEffectsVolume(float volume) {
    gameEffects_ = std::clamp(volume, 0.0f, 1.0f);
    applyEffects();
}

void ScaledAudio::apply() {
    applyMusic();
    applyEffects();
}

// A game volume of 0.8 under a scale of 0.5 reaches the engine as 0.4. Muting sends 0 but keeps
// both factors, so unmuting restores 0.4.
void ScaledAudio::applyMusic() { inner_->setBackgroundMusicVolume(muted_ ? 0.0f : gameMusic_ * musicScale_); }

void ScaledAudio::applyEffects() { inner_->setEffectsVolume(muted_ ? 0.0f : gameEffects_ * effectsScale_); }
