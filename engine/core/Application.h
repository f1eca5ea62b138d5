// The application object the host calls at launch and when the app leaves or returns.
#pragma once

namespace eng {

// The host creates one instance (through createApplication()) and calls it on the main thread.
class Application {
public:
    virtual ~Application() = default;
    // Sets up and runs the first scene; false stops the host.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The process is about to end (after the director ended or the window closed).
    virtual void applicationWillTerminate() {}
};

} // namespace eng
