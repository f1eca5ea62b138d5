// A sound engine that plays nothing and records every call.
#include "audio/RecordingAudio.h"

#include <algorithm>

namespace eng {
namespace {

// Simulates a sound engine by logging each command and updating plain state, so queries answer
// from fields without a device. Commands go through record(); those naming a file to load or play
// then fill in whether the lookup found it. Playing a file that was found also appends it to the
// started list, which takeStarted() hands over and empties.
float clampVolume(float v) { return v != v ? 0.0f : std::clamp(v, 0.0f, 1.0f); } // NaN counts as silence

} // namespace

// The returned reference points into calls_, so it holds only until the next record(), whose
// push_back may move the elements. Callers finish with it before recording anything else.
RecordingAudio::Call& RecordingAudio::record(const char* op, const std::string& file, bool loop, float value) {
    Call call;
    call.op = op;
    call.file = file;
    call.loop = loop;
    call.value = value;
    calls_.push_back(std::move(call));
    return calls_.back();
}

void RecordingAudio::preloadBackgroundMusic(const std::string& file) {
    record("preloadBackgroundMusic", file).found = !findSoundFile(file).empty();
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    Call& call = record("playBackgroundMusic", file, loop);
    call.found = !findSoundFile(file).empty();
    // A missing file leaves the earlier music state and file name as they were; only the call
    // itself is logged.
    if (!call.found) return;
    music_ = Music::Playing;
    musicFile_ = file;
    started_.push_back(file);
}

void RecordingAudio::stopBackgroundMusic() {
    record("stopBackgroundMusic");
    music_ = Music::Stopped;
    musicFile_.clear();
}

void RecordingAudio::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    // Only playing music can become paused, so a pause after a stop does not let a later resume
    // start anything.
    if (music_ == Music::Playing) music_ = Music::Paused;
}

void RecordingAudio::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    if (music_ == Music::Paused) music_ = Music::Playing;
}

bool RecordingAudio::isBackgroundMusicPlaying() { return music_ == Music::Playing; }

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    // Clamped before it is logged, so a request for 1.5 is stored and recorded as 1.0.
    musicVolume_ = clampVolume(volume);
    record("setBackgroundMusicVolume", {}, false, musicVolume_);
}

float RecordingAudio::getBackgroundMusicVolume() { return musicVolume_; }

void RecordingAudio::preloadEffect(const std::string& file) {
    record("preloadEffect", file).found = !findSoundFile(file).empty();
}

int RecordingAudio::playEffect(const std::string& file, bool loop) {
    Call& call = record("playEffect", file, loop);
    call.found = !findSoundFile(file).empty();
    if (!call.found) return 0;
    // Ids count up from 1 and are not reused, which leaves 0 free to mean that nothing was played.
    int id = nextEffectId_++;
    activeEffects_.insert(id);
    started_.push_back(file);
    return id;
}

void RecordingAudio::stopEffect(int id) {
    // The id travels in the float value field, which is exact up to 16777216.
    record("stopEffect", {}, false, static_cast<float>(id));
    activeEffects_.erase(id);
}

void RecordingAudio::pauseAllEffects() {
    record("pauseAllEffects");
    effectsPaused_ = true;
}

void RecordingAudio::resumeAllEffects() {
    record("resumeAllEffects");
    effectsPaused_ = false;
}

void RecordingAudio::stopAllEffects() {
    record("stopAllEffects");
    activeEffects_.clear();
}

void RecordingAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    record("setEffectsVolume", {}, false, effectsVolume_);
}

float RecordingAudio::getEffectsVolume() { return effectsVolume_; }

void RecordingAudio::unloadEffect(const std::string& file) { record("unloadEffect", file); }

std::vector<std::string> RecordingAudio::takeStarted() {
    std::vector<std::string> out;
    out.swap(started_);
    return out;
}

} // namespace eng
