// The sound engine on SDL2_mixer: music as a streamed track, effects as cached chunks on channels.
#pragma once

#include "audio/RecordingAudio.h"

#include <map>
#include <unordered_map>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

// The audio device opens on first use. When it cannot open, one warning is logged and the
// engine carries on silently, still tracking state and the started list. Every call is also
// kept by an inner RecordingAudio, so `sounds` works in a window as it does headless.
class SdlMixerAudio : public AudioEngine {
public:
    SdlMixerAudio();
    ~SdlMixerAudio() override; // stops everything, frees every chunk and closes the device

    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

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

    // Opens the device now if it is not open; false when there is no audio.
    bool open();
    bool isOpen() const { return open_; }
    // The mixer channel effect `id` plays on, or -1 when it is not sounding any more.
    int channelOf(int id) const;
    const RecordingAudio& recorder() const { return recorder_; }

private:
    Mix_Chunk* chunkFor(const std::string& path);
    Mix_Music* musicFor(const std::string& path);
    void freeMusic();

    RecordingAudio recorder_;
    bool triedOpen_ = false;
    bool open_ = false;
    bool ownsSdlAudio_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_; // by full path
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::map<int, int> channelOfId_; // effect id -> channel it was started on
    std::vector<int> idOnChannel_;   // channel -> the id that last started there
};

} // namespace eng
