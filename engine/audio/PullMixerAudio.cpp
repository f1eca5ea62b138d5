// The sound engine of hosts whose platform pulls the sound (a phone's audio callback): the game's calls onto a PullMixer.
#include "audio/PullMixerAudio.h"

namespace eng {

// Keeps two records of the game's sound calls in step: a recorder that holds the state the game
// asks about, and a shared mixer that produces the samples. A call that changes the sound goes to
// the recorder first and then to the mixer, with file names resolved to paths on the way. Volumes
// and the started list are answered by the recorder alone.
PullMixerAudio::PullMixerAudio() : mixer_(std::make_shared<PullMixer>()) {}

void PullMixerAudio::preloadBackgroundMusic(const std::string& file) {
    recorder_.preloadBackgroundMusic(file);
    mixer_->load(findSoundFile(file));
}

// An empty path never reaches the decoder. Whether the file is missing or cannot be decoded, the
// mixer is stopped, so the previous track does not play on under the new request.
void PullMixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    recorder_.playBackgroundMusic(file, loop);
    const std::string path = findSoundFile(file);
    if (path.empty() || !mixer_->playMusic(path, loop)) mixer_->stopMusic();
}

void PullMixerAudio::stopBackgroundMusic() {
    recorder_.stopBackgroundMusic();
    mixer_->stopMusic();
}

void PullMixerAudio::pauseBackgroundMusic() {
    recorder_.pauseBackgroundMusic();
    mixer_->pauseMusic(true);
}

void PullMixerAudio::resumeBackgroundMusic() {
    recorder_.resumeBackgroundMusic();
    mixer_->pauseMusic(false);
}

// Both must agree: the recorder knows about a stop or pause but not when an unlooped track ends,
// which the mixer does.
bool PullMixerAudio::isBackgroundMusicPlaying() {
    return recorder_.isBackgroundMusicPlaying() && mixer_->musicPlaying();
}

// The mixer gets the value read back from the recorder, so what is heard matches what the getter
// reports.
void PullMixerAudio::setBackgroundMusicVolume(float volume) {
    recorder_.setBackgroundMusicVolume(volume);
    mixer_->setMusicVolume(recorder_.getBackgroundMusicVolume());
}

float PullMixerAudio::getBackgroundMusicVolume() { return recorder_.getBackgroundMusicVolume(); }

void PullMixerAudio::preloadEffect(const std::string& file) {
    recorder_.preloadEffect(file);
    mixer_->load(findSoundFile(file));
}

int PullMixerAudio::playEffect(const std::string& file, bool loop) {
    recorder_.playEffect(file, loop);
    const std::string path = findSoundFile(file);
    return path.empty() ? 0 : mixer_->playEffect(path, loop);
}

void PullMixerAudio::stopEffect(int id) {
    recorder_.stopEffect(id);
    mixer_->stopEffect(id);
}

void PullMixerAudio::pauseAllEffects() {
    recorder_.pauseAllEffects();
    mixer_->pauseEffects(true);
}

void PullMixerAudio::resumeAllEffects() {
    recorder_.resumeAllEffects();
    mixer_->pauseEffects(false);
}

void PullMixerAudio::stopAllEffects() {
    recorder_.stopAllEffects();
    mixer_->stopEffects();
}

void PullMixerAudio::setEffectsVolume(float volume) {
    recorder_.setEffectsVolume(volume);
    mixer_->setEffectsVolume(recorder_.getEffectsVolume());
}

float PullMixerAudio::getEffectsVolume() { return recorder_.getEffectsVolume(); }

void PullMixerAudio::unloadEffect(const std::string& file) {
    recorder_.unloadEffect(file);
    mixer_->unload(findSoundFile(file));
}

std::vector<std::string> PullMixerAudio::takeStarted() { return recorder_.takeStarted(); }

} // namespace eng
