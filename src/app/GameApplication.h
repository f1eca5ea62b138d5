// The game's application object: launch, background and foreground, and fitting the canvas to the screen.
#pragma once

#include "core/Application.h"
#include "model/GameBaseModel.h"

// The host creates one through createGameApplication() and calls it on the main thread.
class GameApplication : public eng::Application {
public:
    // Search paths, asset and text hooks, screen fitting, then the intro scene.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop; the model (once it exists) pauses its music and schedules reminders.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop; the model (once it exists) resumes and cancels the reminders.
    void applicationWillEnterForeground() override;
    // Closing the window ends the app without the title's quit: schedule the reminders too.
    void applicationWillTerminate() override;

    // Chooses the canvas for a design of designWidth by designHeight on the director's frame
    // size, sets it as the director's design size (shown whole, centred) and publishes the
    // display metrics through GameBaseModel::setDisplay.
    static void changeDisplay(int designWidth, int designHeight, ScreenMode mode, bool fitShortSide);
};
