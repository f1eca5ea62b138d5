// The process-wide sound engine slot and sound file lookup.
#include "audio/AudioEngine.h"

#include "audio/RecordingAudio.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace eng {
namespace {

// Holds the process-wide engine in a function-local static reached by both the getter and the
// installer, so they share one pointer. Installing an engine destroys the previous one, so raw
// pointers taken earlier end there.
std::unique_ptr<AudioEngine>& sharedSlot() {
    static std::unique_ptr<AudioEngine> slot;
    return slot;
}

} // namespace

AudioEngine* AudioEngine::shared() {
    std::unique_ptr<AudioEngine>& slot = sharedSlot();
    if (!slot) slot = std::make_unique<RecordingAudio>();
    return slot.get();
}

// Installing null empties the slot, and the next shared() builds a fresh recorder.
void AudioEngine::setShared(std::unique_ptr<AudioEngine> engine) { sharedSlot() = std::move(engine); }

std::string AudioEngine::findSoundFile(const std::string& file) {
    std::string path = FileUtils::shared()->fullPathForFilename(file);
    if (path.empty()) logWarnOnce("audio-missing:" + file, "audio: sound file \"" + file + "\" not found; not played");
    return path;
}

} // namespace eng
