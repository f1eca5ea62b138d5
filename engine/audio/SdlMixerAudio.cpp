// The sound engine on SDL2_mixer.
#include "audio/SdlMixerAudio.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <iterator>

namespace eng {
namespace {

// Plays music and effects through SDL_mixer while an inner recorder keeps the state the game asks
// about. Each call that changes the sound is recorded first and reaches the mixer only once the
// device is open; preloading or playing a file that was found is what opens it. Volumes set before
// that wait in the recorder and are applied on opening. Effects are cached as chunks by path, and
// two tables, id to channel and channel to id, tell whether an effect still owns the channel it
// started on.
constexpr int kChannels = 32;

// Scales a 0 to 1 volume to the mixer's integer range, where MIX_MAX_VOLUME is 128: 0.5 gives 64,
// and 0.7 gives 89.6, rounded to 90.
int mixVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

} // namespace

SdlMixerAudio::SdlMixerAudio() = default;

// Without an open device there is nothing to undo, because a failed open() cleans up after itself.
// Otherwise the order matters: channels halt before their chunks are freed, and music and chunks
// go before the device closes.
SdlMixerAudio::~SdlMixerAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    if (ownsSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Tries only once. triedOpen_ is set before any step can fail, so later calls return the first
// result instead of trying the device again on each sound.
bool SdlMixerAudio::open() {
    if (triedOpen_) return open_;
    triedOpen_ = true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logWarnOnce("audio-open", std::string("audio: no audio device (") + SDL_GetError() + "); sound is off");
            return false;
        }
        // Set only when this object started SDL's audio subsystem; if it was already running,
        // shutting it down is left to whoever started it.
        ownsSdlAudio_ = true;
    }
    // Decoders that are missing only matter for files in that format; those fail to load
    // and are reported one by one.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logWarnOnce("audio-open",
                    std::string("audio: cannot open the audio device (") + Mix_GetError() + "); sound is off");
        Mix_Quit();
        if (ownsSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSdlAudio_ = false;
        return false;
    }
    open_ = true;
    int channels = Mix_AllocateChannels(kChannels);
    // Sized by the count the mixer really allocated, which may be lower than the one asked for. 0
    // means no effect has started on that channel.
    idOnChannel_.assign(static_cast<size_t>(channels), 0);
    Mix_VolumeMusic(mixVolume(recorder_.getBackgroundMusicVolume()));
    Mix_Volume(-1, mixVolume(recorder_.getEffectsVolume()));
    return true;
}

// Returns the cached chunk or loads and caches it. A failed load is not cached, so the next
// request tries the file again, though the warning appears once per path.
Mix_Chunk* SdlMixerAudio::chunkFor(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        logWarnOnce("audio-load:" + path, "audio: cannot load \"" + path + "\" (" + Mix_GetError() + ")");
        return nullptr;
    }
    chunks_.emplace(path, chunk);
    return chunk;
}

// Only one track is held at a time. The new one is loaded before the old one is freed, so a failed
// load leaves the old track and its path in place.
Mix_Music* SdlMixerAudio::musicFor(const std::string& path) {
    if (music_ && musicPath_ == path) return music_;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        logWarnOnce("audio-load:" + path, "audio: cannot load music \"" + path + "\" (" + Mix_GetError() + ")");
        return nullptr;
    }
    freeMusic();
    music_ = music;
    musicPath_ = path;
    return music_;
}

void SdlMixerAudio::freeMusic() {
    if (!music_) return;
    Mix_HaltMusic(); // Mix_FreeMusic would also halt it, but only if it is the one playing
    Mix_FreeMusic(music_);
    music_ = nullptr;
    musicPath_.clear();
}

void SdlMixerAudio::preloadBackgroundMusic(const std::string& file) {
    recorder_.preloadBackgroundMusic(file);
    // The last recorded call is the one just made, and its found flag decides whether to go on. As
    // it is tested first, a missing file does not open the device.
    if (!recorder_.calls().back().found || !open()) return;
    // Loading replaces the current track, so a preload never cuts music that is playing.
    if (!Mix_PlayingMusic()) musicFor(findSoundFile(file));
}

void SdlMixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    recorder_.playBackgroundMusic(file, loop);
    if (!recorder_.calls().back().found || !open()) return;
    // Halting before the load silences the old track even if the new file cannot be loaded, and
    // makes a repeated request for the same file start over.
    Mix_HaltMusic();
    Mix_Music* music = musicFor(findSoundFile(file));
    // Mix_PlayMusic takes a number of plays, so 1 plays the track once; Mix_PlayChannel, used for
    // effects, counts extra repeats, so there 0 means once. In both, -1 loops without end.
    if (music && Mix_PlayMusic(music, loop ? -1 : 1) != 0)
        logWarnOnce("audio-play:" + file, "audio: cannot play music \"" + file + "\" (" + Mix_GetError() + ")");
}

void SdlMixerAudio::stopBackgroundMusic() {
    recorder_.stopBackgroundMusic();
    // Frees the track as well as halting it, so playing the same file again loads it anew.
    if (open_) freeMusic();
}

void SdlMixerAudio::pauseBackgroundMusic() {
    recorder_.pauseBackgroundMusic();
    if (open_) Mix_PauseMusic();
}

void SdlMixerAudio::resumeBackgroundMusic() {
    recorder_.resumeBackgroundMusic();
    if (open_) Mix_ResumeMusic();
}

bool SdlMixerAudio::isBackgroundMusicPlaying() {
    // The mixer knows when a track played once has ended; the recorder does not.
    return recorder_.isBackgroundMusicPlaying() && (!open_ || Mix_PlayingMusic());
}

void SdlMixerAudio::setBackgroundMusicVolume(float volume) {
    recorder_.setBackgroundMusicVolume(volume);
    if (open_) Mix_VolumeMusic(mixVolume(recorder_.getBackgroundMusicVolume()));
}

float SdlMixerAudio::getBackgroundMusicVolume() { return recorder_.getBackgroundMusicVolume(); }

void SdlMixerAudio::preloadEffect(const std::string& file) {
    recorder_.preloadEffect(file);
    if (recorder_.calls().back().found && open()) chunkFor(findSoundFile(file));
}

int SdlMixerAudio::playEffect(const std::string& file, bool loop) {
    int id = recorder_.playEffect(file, loop);
    // With no device the recorder's id is still returned, so the game runs on as if the effect had
    // started.
    if (id == 0 || !open()) return id;
    Mix_Chunk* chunk = chunkFor(findSoundFile(file));
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel is busy: the oldest effect gives way to the new one.
        int oldest = Mix_GroupOldest(-1);
        // Halting frees a channel for the second attempt, which reuses the same chunk.
        if (oldest >= 0) Mix_HaltChannel(oldest);
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0) {
        logWarnOnce("audio-play:" + file, "audio: cannot play \"" + file + "\" (" + Mix_GetError() + ")");
        return 0;
    }
    Mix_Volume(channel, mixVolume(recorder_.getEffectsVolume()));
    if (static_cast<size_t>(channel) >= idOnChannel_.size()) idOnChannel_.resize(static_cast<size_t>(channel) + 1, 0);
    // Both tables must be updated before the sweep below, which compares them. If effect 5 ended
    // on channel 2 and effect 9 now starts there, channel 2 holds 9, so the entry for 5 is dropped
    // and the one for 9 stays.
    idOnChannel_[static_cast<size_t>(channel)] = id;
    channelOfId_[id] = channel;
    // Ids whose channel has since been taken by another effect are stale.
    for (auto it = channelOfId_.begin(); it != channelOfId_.end();)
        it = idOnChannel_[static_cast<size_t>(it->second)] != it->first ? channelOfId_.erase(it) : std::next(it);
    return id;
}

// An id counts as sounding only if its channel still carries that id and is still active. Channel
// entries are not reset when an effect ends, so the id match alone would not be enough. A paused
// channel still counts as playing.
int SdlMixerAudio::channelOf(int id) const {
    auto it = channelOfId_.find(id);
    if (it == channelOfId_.end() || !open_) return -1;
    int channel = it->second;
    if (idOnChannel_[static_cast<size_t>(channel)] != id || !Mix_Playing(channel)) return -1;
    return channel;
}

void SdlMixerAudio::stopEffect(int id) {
    recorder_.stopEffect(id);
    int channel = channelOf(id);
    // channelOf() gives -1 for an effect that has ended or lost its channel, so a late stop cannot
    // cut off a newer effect there.
    if (channel >= 0) Mix_HaltChannel(channel);
    channelOfId_.erase(id);
}

void SdlMixerAudio::pauseAllEffects() {
    recorder_.pauseAllEffects();
    if (open_) Mix_Pause(-1);
}

void SdlMixerAudio::resumeAllEffects() {
    recorder_.resumeAllEffects();
    if (open_) Mix_Resume(-1);
}

void SdlMixerAudio::stopAllEffects() {
    recorder_.stopAllEffects();
    if (open_) Mix_HaltChannel(-1);
    // Clearing this table is enough: idOnChannel_ keeps its old ids, but channelOf() looks here
    // first and finds nothing.
    channelOfId_.clear();
}

void SdlMixerAudio::setEffectsVolume(float volume) {
    recorder_.setEffectsVolume(volume);
    if (open_) Mix_Volume(-1, mixVolume(recorder_.getEffectsVolume()));
}

float SdlMixerAudio::getEffectsVolume() { return recorder_.getEffectsVolume(); }

void SdlMixerAudio::unloadEffect(const std::string& file) {
    recorder_.unloadEffect(file);
    if (!open_) return;
    auto it = chunks_.find(FileUtils::shared()->fullPathForFilename(file));
    if (it == chunks_.end()) return;
    // The mixer reads a chunk while a channel plays it, so those channels stop first.
    for (int channel = 0; channel < static_cast<int>(idOnChannel_.size()); ++channel)
        if (Mix_GetChunk(channel) == it->second) Mix_HaltChannel(channel);
    // The map holds plain pointers, so erasing an entry does not free its chunk; that has to be
    // done here first.
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

std::vector<std::string> SdlMixerAudio::takeStarted() { return recorder_.takeStarted(); }

} // namespace eng
