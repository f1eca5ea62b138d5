// The sound engine the game talks to: one background music track and any number of effects.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {

// File names are bare names found through FileUtils::fullPathForFilename. A file that cannot
// be found logs one warning (per name, per process) and plays nothing; nothing here crashes
// on a missing or broken sound. Volumes are 0..1 (clamped). Main thread only.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    // Replaces whatever music was playing. Without `loop` the track plays once.
    virtual void playBackgroundMusic(const std::string& file, bool loop = false) = 0;
    // Stops the music and releases it.
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    // True while music is audible: started, not stopped, not paused (and not finished, where
    // the back end can tell).
    virtual bool isBackgroundMusicPlaying() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() = 0;

    virtual void preloadEffect(const std::string& file) = 0;
    // Starts an effect and returns its id (> 0), or 0 when nothing was played.
    virtual int playEffect(const std::string& file, bool loop = false) = 0;
    // Stops that effect if it is still sounding; ids of finished effects are ignored.
    virtual void stopEffect(int id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() = 0;
    // Frees a preloaded effect, stopping it first where it still plays.
    virtual void unloadEffect(const std::string& file) = 0;

    // The files of the effects and music started since the last call, in order (the script
    // driver's `sounds`).
    virtual std::vector<std::string> takeStarted() = 0;

    // The process-wide engine; a RecordingAudio is made when none has been installed.
    static AudioEngine* shared();
    // Installs the process-wide engine (takes ownership; the previous one is destroyed).
    static void setShared(std::unique_ptr<AudioEngine> engine);

protected:
    // The full path of a sound file, or empty (with a one-time warning) when it is missing.
    static std::string findSoundFile(const std::string& file);
};

} // namespace eng
