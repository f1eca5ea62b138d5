// One test's world: a virtual clock, an in-memory store, recorded sound and host calls, a fresh model and director.
#include "support/TestSandbox.h"

#include <memory>

#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "base/Ref.h"
#include "common/GameUtility.h"
#include "common/HostBridge.h"
#include "common/LocalizedText.h"
#include "common/ScreenRegistry.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "model/GameBaseModel.h"
#include "model/GameModel.h"
#include "platform/FileUtils.h"
#include "platform/InputBindings.h"
#include "store/KeyValueStore.h"

namespace {

// Installs the process-wide services a test runs on and takes them out again. The constructor sets
// the clock, the store and the texts, then stops there for Records; Game goes on to audio, host
// bridge, model and director. The destructor undoes the Game part first, so scenes and model go
// while store and clock are still the test's own.
void englishTexts() {
    LocalizedText::setLoader(nullptr);
    LocalizedText::setLanguage("en");
    LocalizedText::reset();
}

} // namespace

TestSandbox::TestSandbox(Scope scope, double epoch, std::optional<unsigned> seed) : scope_(scope) {
    eng::Clock::shared().useVirtual(epoch);
    eng::KeyValueStore::setShared(eng::makeMemoryStore());
    if (seed) GameUtility::setSeed(*seed);
    englishTexts();
    if (scope_ == Scope::Records) return;

    // The raw pointer is taken before the move, because afterwards the engine's slot owns the
    // object and this unique_ptr is empty.
    auto audio = std::make_unique<eng::RecordingAudio>();
    audio_ = audio.get();
    eng::AudioEngine::setShared(std::move(audio));
    HostBridge::setShared(&host);
    GameModel::purgeForTests();
    savedSearchPaths_ = eng::FileUtils::shared()->searchPaths();
    eng::Director::shared().reset();
}

TestSandbox::~TestSandbox() {
    if (scope_ == Scope::Game) {
        // The director goes first, while the model, audio and host bridge are still in place.
        eng::Director::shared().reset();
        eng::AutoreleasePool::shared().drain();
        eng::InputBindings::shared().clear();
        ScreenRegistry::setStartScreen("");
        GameModel::purgeForTests();
        GameBaseModel::resetDisplayForTests();
        eng::FileUtils::shared()->setSearchPaths(savedSearchPaths_);
        HostBridge::setShared(nullptr);
        eng::AudioEngine::setShared(nullptr);
    }
    englishTexts();
    eng::KeyValueStore::setShared(nullptr);
    eng::Clock::shared().useReal();
}
