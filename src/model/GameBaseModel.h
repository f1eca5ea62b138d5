// The model base: display metrics of the adapted canvas, the player's profile, device facts and the music switch.
#pragma once

#include "save/SaveGroup.h"

#include <cstdint>
#include <string>

// How far the canvas may stretch along its long side on screens longer than the design. Any int
// is a valid value: below 0 acts as Fixed, above 2 as SuperLong.
enum ScreenMode : int {
    ScreenModeFixed = 0,     // stays at the design's long side (letterboxed)
    ScreenModeLong = 1,      // follows the screen up to 1.775 times the short side
    ScreenModeSuperLong = 2, // follows the screen without limit
};

// Music state of the model's background track.
enum MusicState {
    MusicStateStopped = 0,
    MusicStatePlaying = 1,
    MusicStatePaused = 2,
};

// True once the game model finished its first initialisation; the app's background and
// foreground handlers only reach the model after that.
extern bool GameModelInitialized;

// Keys "jp.quorbelstane.app.pindol.GameBaseModel." + lastName, firstName, lastplayday,
// dayCount, soundOn, appVer. Only GameModel derives from it; the display metrics are
// process-wide statics, shared by every instance and set once at launch.
class GameBaseModel {
public:
    static constexpr int kPauseOwnerBackground = 999; // the app going to the background
    static const char* const kAppVersion;             // "1.17"

    GameBaseModel();
    virtual ~GameBaseModel();
    GameBaseModel(const GameBaseModel&) = delete;
    GameBaseModel& operator=(const GameBaseModel&) = delete;

    virtual void initGameAfter();
    virtual void pauseBackground();
    virtual void resumeForeground();
    virtual void defaultAllData();
    virtual void saveAllData();
    virtual void loadAllData();

    // --- display metrics (design units; written only by setDisplay)
    // Margins become 50 on a super-long screen, else 0.
    static void setDisplay(int width, int height, bool landscape, bool longScreen, bool superLongScreen, float scale);
    static int getGameWidth();
    static int getGameHeight();
    static bool isLandscape();
    static bool isLongScreen();
    static bool isSuperLongScreen();
    // Device pixels per design unit.
    static float getScaleMaster();
    static int getMarginTop();
    static int getMarginBottom();
    // Back to the values before launch (960 by 640, scale 1); for tests.
    static void resetDisplayForTests();

    // --- profile
    const std::string& getFirstName() const { return firstName_; }
    const std::string& getLastName() const { return lastName_; }
    void setFirstName(const std::string& name);
    void setLastName(const std::string& name);
    // False (and nothing changes) when the name equals the stored one byte for byte.
    bool setFirstNameAndCheck(const std::string& name);
    bool setLastNameAndCheck(const std::string& name);
    // Counts a new play day when the day of the month changed since the last counted one.
    void refreshLastLogin();
    int getDayCount() const { return dayCount_; }
    // Seconds since the epoch of the last counted play day (0: never).
    int64_t getLastPlayDay() const { return lastPlayDay_; }
    const std::string& getAppVersion() const { return appVersion_; }
    bool isInitialized() const { return initialized_; }
    const std::string& getLang() const { return lang_; }
    const std::string& getCarrier() const { return carrier_; }
    const std::string& getModel() const { return model_; }
    const std::string& getOsVersion() const { return osVersion_; }
    bool isHowto() const { return howto_; }
    void doHowto() { howto_ = true; }

    // --- music (through the engine's sound engine)
    bool getSoundOn() const { return soundOn_; }
    // Stores the switch; does not start or stop any music by itself.
    void setSoundOn(bool on);
    // Starts `file` only when sound is on and no music is playing or paused.
    void playBGM(const std::string& file, bool loop);
    // Stops and releases the music when it is playing or paused.
    void stopSound();
    // Pauses the music and every effect when music plays, remembering who paused it.
    void pauseSound(int owner);
    // Resumes when paused by that same owner.
    void resumeSound(int owner);
    void setVolumeBGM(float volume);
    void setVolumeSE(float volume);
    MusicState getMusicState() const { return static_cast<MusicState>(musicState_); }
    int getPauseOwner() const { return pauseOwner_; }

    SaveGroup& getBaseSave() { return baseSave_; }

protected:
    SaveGroup baseSave_;
    bool initialized_ = false;
    std::string lastName_;
    std::string firstName_;
    int lastPlayDay_ = 0; // stored as a 32-bit int
    int dayCount_ = 0;
    bool soundOn_ = true;
    int musicState_ = MusicStateStopped;
    int pauseOwner_ = 0;
    std::string appVersion_;
    std::string lang_;
    std::string carrier_;
    std::string model_;
    std::string osVersion_;
    bool howto_ = false;
};
