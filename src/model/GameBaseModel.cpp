// The model base: display metrics of the adapted canvas, the player's profile, device facts and the music switch.
#include "model/GameBaseModel.h"
#include "store/KeyValueStore.h"

#include "audio/AudioEngine.h"
#include "common/AppPlatform.h"
#include "common/GameUtility.h"
#include "core/Clock.h"
#include "core/Director.h"

#include <ctime>

// Holds the state shared by the whole game: canvas metrics, the saved player profile, device facts
// and the background music state. The metrics are one process-wide record behind static getters,
// while the profile belongs to the model object and is registered with baseSave_ by address, so a
// setter changes the member and then saves it by pointer. Music moves between stopped, playing and
// paused, and a call that does not fit the current state is ignored.
bool GameModelInitialized = false;

const char* const GameBaseModel::kAppVersion = "1.17";

namespace {

struct DisplayMetrics {
    int gameWidth = 960;
    int gameHeight = 640;
    bool landscape = true;
    bool longScreen = false;
    bool superLongScreen = false;
    float scaleMaster = 1.0f;
    int marginTop = 0;
    int marginBottom = 0;
};

DisplayMetrics& display() {
    // Built on first use, so the metrics have their defaults even if they are read before
    // setDisplay() runs.
    static DisplayMetrics metrics;
    return metrics;
}

// Returns 1 to 31 in the device's local time zone, so the day changes at local midnight rather
// than at UTC midnight.
int dayOfMonth(int64_t epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    // The _r form fills the caller's tm instead of a buffer shared across the process.
    localtime_r(&t, &tm);
    return tm.tm_mday;
}

} // namespace

// --- display metrics

void GameBaseModel::setDisplay(int width, int height, bool landscape, bool longScreen, bool superLongScreen,
                               float scale) {
    DisplayMetrics& d = display();
    d.gameWidth = width;
    d.gameHeight = height;
    d.landscape = landscape;
    d.longScreen = longScreen;
    d.superLongScreen = superLongScreen;
    d.scaleMaster = scale;
    // Super-long phones round their corners and notch the edges; keep controls clear of them.
    d.marginTop = d.marginBottom = superLongScreen ? 50 : 0;
}

int GameBaseModel::getGameWidth() { return display().gameWidth; }
int GameBaseModel::getGameHeight() { return display().gameHeight; }
bool GameBaseModel::isLandscape() { return display().landscape; }
bool GameBaseModel::isLongScreen() { return display().longScreen; }
bool GameBaseModel::isSuperLongScreen() { return display().superLongScreen; }
float GameBaseModel::getScaleMaster() { return display().scaleMaster; }
int GameBaseModel::getMarginTop() { return display().marginTop; }
int GameBaseModel::getMarginBottom() { return display().marginBottom; }
void GameBaseModel::resetDisplayForTests() { display() = DisplayMetrics(); }

// --- life

GameBaseModel::GameBaseModel() {
    // A seed given from outside (a scripted run) wins over the clock.
    if (!GameUtility::isSeeded()) GameUtility::seedFromClock();

    // The addresses registered here are the ones the setters pass to saveDataByPointer(), so a new
    // saved member needs an entry here before it can be stored that way.
    const std::string base = std::string(SaveGroup::kKeyPrefix) + "GameBaseModel.";
    baseSave_.addString(base + "lastName", &lastName_, "");
    baseSave_.addString(base + "firstName", &firstName_, "");
    baseSave_.addInt(base + "lastplayday", &lastPlayDay_, 0);
    baseSave_.addInt(base + "dayCount", &dayCount_, 0);
    baseSave_.addBoolean(base + "soundOn", &soundOn_, true);
    baseSave_.addString(base + "appVer", &appVersion_, kAppVersion);

    // Replaces the scale an earlier setDisplay() stored; the other metrics keep their values.
    display().scaleMaster = eng::Director::shared().getScale();

    lang_ = AppPlatform::GetLanguage();
    carrier_ = AppPlatform::GetCarrier();
    model_ = AppPlatform::GetModelName();
    osVersion_ = AppPlatform::GetOSVersion();
}

GameBaseModel::~GameBaseModel() = default;

void GameBaseModel::initGameAfter() {}
void GameBaseModel::pauseBackground() {}
void GameBaseModel::resumeForeground() {}

// The reset sets the last play time to 0, which refreshLastLogin() takes as a new day, so a fresh
// profile ends with a day count of 1 rather than 0.
void GameBaseModel::defaultAllData() {
    eng::StoreTransaction saving; // one commit for the whole action
    baseSave_.defaultData();
    refreshLastLogin();
}

void GameBaseModel::saveAllData() { baseSave_.saveData(); }

void GameBaseModel::loadAllData() {
    eng::StoreTransaction saving; // one commit for the whole action
    baseSave_.loadData();
    // The load may bring in the version string of an earlier run; it is replaced and written only
    // when it differs from the running one.
    if (appVersion_ != kAppVersion) {
        appVersion_ = kAppVersion;
        baseSave_.saveDataByPointer(&appVersion_);
    }
}

// --- profile

void GameBaseModel::setFirstName(const std::string& name) {
    firstName_ = name;
    baseSave_.saveDataByPointer(&firstName_);
}

void GameBaseModel::setLastName(const std::string& name) {
    lastName_ = name;
    baseSave_.saveDataByPointer(&lastName_);
}

// Returns true only when the name differs and was stored, so a caller can tell an edit from a
// repeat.
bool GameBaseModel::setFirstNameAndCheck(const std::string& name) {
    if (name == firstName_) return false;
    setFirstName(name);
    return true;
}

bool GameBaseModel::setLastNameAndCheck(const std::string& name) {
    if (name == lastName_) return false;
    setLastName(name);
    return true;
}

void GameBaseModel::refreshLastLogin() {
    const int64_t now = eng::Clock::shared().epochSecondsInt();
    eng::StoreTransaction saving; // one commit for the whole action
    // Never played counts as a new day too: otherwise a first start on the day of the month
    // that the epoch falls on would not be counted.
    if (lastPlayDay_ == 0 || dayOfMonth(now) != dayOfMonth(lastPlayDay_)) {
        ++dayCount_;
        baseSave_.saveDataByPointer(&dayCount_);
    }
    // Must follow the comparison above, which needs the previous play time. It is stored on every
    // call, even when the day is not counted.
    lastPlayDay_ = static_cast<int>(now);
    baseSave_.saveDataByPointer(&lastPlayDay_);
}

// --- music

void GameBaseModel::setSoundOn(bool on) {
    soundOn_ = on;
    baseSave_.saveDataByPointer(&soundOn_);
}

void GameBaseModel::playBGM(const std::string& file, bool loop) {
    // Paused music blocks a new track just as playing music does, so changing tracks takes a
    // stopSound() first.
    if (!soundOn_ || musicState_ != MusicStateStopped) return;
    eng::AudioEngine::shared()->playBackgroundMusic(file, loop);
    musicState_ = MusicStatePlaying;
}

void GameBaseModel::stopSound() {
    if (musicState_ != MusicStatePlaying && musicState_ != MusicStatePaused) return;
    eng::AudioEngine::shared()->stopBackgroundMusic();
    musicState_ = MusicStateStopped;
    // Forgets who paused, since a stop ends the pause whoever owns it.
    pauseOwner_ = 0;
}

// The first pauser owns the pause: if owner 1 pauses and owner 2 then pauses too, the second call
// returns early and owner 1 stays recorded. Sound effects are paused along with the music.
void GameBaseModel::pauseSound(int owner) {
    if (musicState_ != MusicStatePlaying) return;
    eng::AudioEngine* audio = eng::AudioEngine::shared();
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
    musicState_ = MusicStatePaused;
    pauseOwner_ = owner;
}

// Only the owner that paused can resume. After a pause by owner 1, resumeSound(2) does nothing and
// resumeSound(1) restarts both music and effects.
void GameBaseModel::resumeSound(int owner) {
    if (musicState_ != MusicStatePaused || pauseOwner_ != owner) return;
    eng::AudioEngine* audio = eng::AudioEngine::shared();
    audio->resumeBackgroundMusic();
    audio->resumeAllEffects();
    musicState_ = MusicStatePlaying;
    pauseOwner_ = 0;
}

// Goes straight to the audio engine; the volume is not stored with the profile.
void GameBaseModel::setVolumeBGM(float volume) { eng::AudioEngine::shared()->setBackgroundMusicVolume(volume); }

void GameBaseModel::setVolumeSE(float volume) { eng::AudioEngine::shared()->setEffectsVolume(volume); }
