// A sound engine that plays nothing and records every call: tests and the headless game.
#pragma once

#include "audio/AudioEngine.h"

#include <set>

namespace eng {

// Keeps the music state (stopped, playing, paused) and the volumes as a real engine would,
// so the game sees truthful answers. It cannot know how long a file lasts: music started
// without loop counts as playing until it is stopped.
class RecordingAudio : public AudioEngine {
public:
    // One call as it was made. `value` is the volume for the volume setters and the id for
    // stopEffect; `found` says whether the file was there (calls with a file only).
    struct Call {
        std::string op;
        std::string file;
        bool loop = false;
        float value = 0;
        bool found = false;
    };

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

    // Every call since construction, oldest first.
    const std::vector<Call>& calls() const { return calls_; }
    bool isBackgroundMusicPaused() const { return music_ == Music::Paused; }
    // The file of the current (playing or paused) music, empty when stopped.
    const std::string& currentMusic() const { return musicFile_; }
    bool areEffectsPaused() const { return effectsPaused_; }
    // Ids handed out by playEffect that have not been stopped.
    const std::set<int>& activeEffects() const { return activeEffects_; }

private:
    enum class Music { Stopped, Playing, Paused };

    Call& record(const char* op, const std::string& file = {}, bool loop = false, float value = 0);

    std::vector<Call> calls_;
    std::vector<std::string> started_;
    Music music_ = Music::Stopped;
    std::string musicFile_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    bool effectsPaused_ = false;
    int nextEffectId_ = 1;
    std::set<int> activeEffects_;
};

} // namespace eng
