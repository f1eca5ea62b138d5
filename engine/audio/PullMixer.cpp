// Mixes decoded music and effects in software into whatever buffer the platform's audio callback hands over.
#include "audio/PullMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "base/Log.h"

namespace eng {

namespace {
// Decodes whole sound files into 16-bit stereo samples and mixes them on demand for a platform
// audio callback. The play calls get samples from decoded, which fills cache_ and opens SDL_mixer
// on first need, then place a Voice in music_ or effects_. fill walks those voices, resamples them
// from kRate to the requested rate and adds them up. lock_ guards the voices, volumes and pause
// flags shared with the audio thread. cache_ is used outside the lock, so loading, unloading and
// playing belong on one thread.
float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
} // namespace

PullMixer::PullMixer() = default;

PullMixer::~PullMixer() {
    // The mixer closes before the audio subsystem it runs on, and the subsystem is shut down only
    // if openDecoder started it.
    if (decoderOpen_) Mix_CloseAudio();
    if (ownsAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool PullMixer::openDecoder() {
    if (decoderTried_) return decoderOpen_;
    // Set before the work, so a failed start is not tried again and later calls just return false.
    decoderTried_ = true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        // Only the decoders are wanted: SDL's own output stays on its silent driver, so the
        // platform's audio callback is the one thing that sounds.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logWarn(std::string("audio: cannot start the decoders: ") + SDL_GetError());
            return false;
        }
        ownsAudioInit_ = true;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        logWarn(std::string("audio: cannot start the decoders: ") + Mix_GetError());
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    // Mix_LoadWAV converts files to the format of the open device, and decoded takes the bytes as
    // 16-bit stereo at kRate. Another format would play as noise or at the wrong pitch.
    if (rate != kRate || format != AUDIO_S16SYS || channels != 2) {
        logWarn("audio: the decoders give another format than 44100 Hz 16-bit stereo; no sound");
        Mix_CloseAudio();
        return false;
    }
    decoderOpen_ = true;
    return true;
}

std::shared_ptr<const PullMixer::Pcm> PullMixer::decoded(const std::string& path) {
    auto it = cache_.find(path);
    if (it != cache_.end()) return it->second;
    std::shared_ptr<Pcm> pcm;
    if (!path.empty() && openDecoder()) {
        if (Mix_Chunk* chunk = Mix_LoadWAV(path.c_str())) {
            pcm = std::make_shared<Pcm>();
            const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
            // The byte count is rounded down to whole stereo pairs: 10 bytes are 5 values, of
            // which 4 are kept.
            pcm->samples.assign(s, s + chunk->alen / sizeof(int16_t) / 2 * 2);
            Mix_FreeChunk(chunk);
        } else {
            logWarnOnce("audio-decode:" + path, "audio: cannot decode " + path + ": " + Mix_GetError());
        }
    }
    // A failure is remembered too, so a broken file is not read again on every play.
    cache_[path] = pcm;
    return pcm;
}

bool PullMixer::load(const std::string& path) { return decoded(path) != nullptr; }

void PullMixer::unload(const std::string& path) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Music from this path plays on, as its voice shares ownership of the samples.
        effects_.erase(std::remove_if(effects_.begin(), effects_.end(), [&](const Voice& v) { return v.path == path; }),
                       effects_.end());
    }
    cache_.erase(path);
}

bool PullMixer::playMusic(const std::string& path, bool loop) {
    // Decoding happens before the lock is taken, so a slow file does not hold up fill.
    std::shared_ptr<const Pcm> pcm = decoded(path);
    auto voice = pcm ? std::make_unique<Voice>() : nullptr;
    if (voice) {
        voice->pcm = pcm;
        voice->path = path;
        voice->loop = loop;
    }
    std::lock_guard<std::mutex> hold(lock_);
    // If decoding failed, `voice` is null and the previous track still stops.
    music_ = std::move(voice);
    musicPaused_ = false;
    return music_ != nullptr;
}

void PullMixer::stopMusic() {
    // Declared before the lock guard because locals are destroyed in reverse order.
    std::unique_ptr<Voice> gone;
    std::lock_guard<std::mutex> hold(lock_);
    gone = std::move(music_); // freed after the lock, not on the audio thread's time
    musicPaused_ = false;
}

void PullMixer::pauseMusic(bool paused) {
    std::lock_guard<std::mutex> hold(lock_);
    musicPaused_ = paused;
}

bool PullMixer::musicPlaying() const {
    std::lock_guard<std::mutex> hold(lock_);
    // fill leaves a finished track in music_, so its end shows only in the position.
    return music_ && !musicPaused_ && (music_->loop || music_->position < double(music_->pcm->frames()));
}

void PullMixer::setMusicVolume(float volume) {
    std::lock_guard<std::mutex> hold(lock_);
    // A NaN or infinite volume becomes 1; others are clamped, so 1.5 gives 1 and -0.2 gives 0.
    musicVolume_ = clampVolume(volume);
}

int PullMixer::playEffect(const std::string& path, bool loop) {
    std::shared_ptr<const Pcm> pcm = decoded(path);
    if (!pcm || pcm->frames() == 0) return 0;
    std::lock_guard<std::mutex> hold(lock_);
    Voice v;
    v.pcm = pcm;
    v.path = path;
    v.loop = loop;
    // Ids must stay above 0: 0 tells the caller nothing was played, and fill marks finished voices
    // with negative ids.
    v.id = nextId_++;
    if (nextId_ <= 0) nextId_ = 1;
    effects_.push_back(std::move(v));
    return effects_.back().id;
}

void PullMixer::stopEffect(int id) {
    std::lock_guard<std::mutex> hold(lock_);
    effects_.erase(std::remove_if(effects_.begin(), effects_.end(), [&](const Voice& v) { return v.id == id; }),
                   effects_.end());
}

void PullMixer::pauseEffects(bool paused) {
    std::lock_guard<std::mutex> hold(lock_);
    // The flag covers effects started later too: they wait at their first sample until it is
    // cleared.
    effectsPaused_ = paused;
}

void PullMixer::stopEffects() {
    std::lock_guard<std::mutex> hold(lock_);
    effects_.clear();
}

void PullMixer::setEffectsVolume(float volume) {
    std::lock_guard<std::mutex> hold(lock_);
    effectsVolume_ = clampVolume(volume);
}

int PullMixer::soundingEffects() const {
    std::lock_guard<std::mutex> hold(lock_);
    // Paused effects count, and finished ones do until fill next removes them.
    return int(effects_.size());
}

int PullMixer::fill(int16_t* out, int frames, int sampleRate) {
    if (!out || frames < 1 || sampleRate < 8000 || sampleRate > 192000) return 0;
    std::lock_guard<std::mutex> hold(lock_);
    // Source frames to advance per output frame: 44100 Hz sound played at 48000 Hz moves 0.91875
    // each time.
    const double step = double(kRate) / double(sampleRate);
    // Adds one voice into the output; false once a voice that does not loop has run out.
    auto add = [&](Voice& v, float volume) {
        const std::vector<int16_t>& s = v.pcm->samples;
        const size_t n = v.pcm->frames();
        bool alive = n > 0;
        for (int i = 0; i < frames; ++i) {
            float l = 0, r = 0;
            if (alive) {
                if (v.position >= double(n)) {
                    // fmod keeps the fraction past the end, so the loop has no timing jump:
                    // position 100.5 of 100 frames becomes 0.5.
                    if (v.loop) v.position = std::fmod(v.position, double(n));
                    else alive = false;
                }
            }
            if (alive) {
                const size_t a = size_t(v.position);
                // The last frame blends into the first when looping, and into itself otherwise,
                // which keeps the index in range.
                const size_t b = a + 1 < n ? a + 1 : (v.loop ? 0 : a);
                // Linear interpolation: at position 10.25, samples of 100 and 200 give 125.
                const float t = float(v.position - double(a));
                l = (float(s[a * 2]) * (1 - t) + float(s[b * 2]) * t) * volume;
                r = (float(s[a * 2 + 1]) * (1 - t) + float(s[b * 2 + 1]) * t) * volume;
                v.position += step;
            }
            // Clamping keeps loud sums from wrapping around: 30000 plus 10000 gives 32767.
            out[i * 2] = int16_t(std::clamp(float(out[i * 2]) + l, -32768.0f, 32767.0f));
            out[i * 2 + 1] = int16_t(std::clamp(float(out[i * 2 + 1]) + r, -32768.0f, 32767.0f));
        }
        return alive;
    };
    // Voices are added to what the buffer holds, so it must start at zero.
    std::fill(out, out + size_t(frames) * 2, int16_t(0));
    if (music_ && !musicPaused_) add(*music_, musicVolume_);
    if (!effectsPaused_) {
        // Negating the id marks a finished voice for the erase below: 7 becomes -7. While effects
        // are paused this is skipped, so their positions hold.
        for (Voice& v : effects_) v.id = add(v, effectsVolume_) ? v.id : -v.id;
        effects_.erase(std::remove_if(effects_.begin(), effects_.end(), [](const Voice& v) { return v.id < 0; }),
                       effects_.end());
    }
    return frames;
}

} // namespace eng
