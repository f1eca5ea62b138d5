// Text entry from the platform: the host's keyboard and input method deliver text to one listener.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"

namespace eng {

// Whoever takes text (an edit box) while it is being edited. All calls come on the main thread.
class TextInputListener {
public:
    virtual ~TextInputListener() = default;
    // Committed text, UTF-8 as the host received it (the listener repairs what is malformed).
    virtual void insertText(const std::string& utf8) = 0;
    // The input method's pre-edit text, replacing the previous one; empty when it is gone
    // (committed through insertText, or cancelled).
    virtual void setCompositionText(const std::string& utf8) = 0;
    // Backspace with no pre-edit text pending: delete the character before the caret.
    virtual void deleteBackward() = 0;
    // The return key.
    virtual void returnPressed() = 0;
    // The source stopped delivering to this listener on its own (another listener took over,
    // or the source went away).
    virtual void inputStopped() {}
};

// The host installs one source (the desktop host: SDL text input with its IME); when none is
// installed a headless source serves, so edit boxes always work. A source serves one listener
// at a time: starting a second one stops the first (which hears inputStopped()).
//
// Hosts implement the three hooks; they deliver what the user types through the deliver...
// calls, which forward to the current listener (and do nothing without one).
class TextInputSource {
public:
    virtual ~TextInputSource();

    // The installed source, or the built-in headless one.
    static TextInputSource& shared();
    // Not owned; the host keeps it alive until it installs null. The old source's listener,
    // if any, is stopped.
    static void setShared(TextInputSource* source);

    // Starts delivering to `listener` (not owned; it must call stop() or stopFor() before it dies).
    void start(TextInputListener* listener);
    // Stops delivering and tells the platform to close its keyboard.
    void stop();
    // stop() only if `listener` is the one being served.
    void stopFor(TextInputListener* listener);
    bool isActive() const { return listener_ != nullptr; }
    TextInputListener* listener() const { return listener_; }
    // Where the text is edited, in design points (the input method puts its candidates near it).
    void setInputRect(const Rect& designRect);
    const Rect& getInputRect() const { return rect_; }

    void deliverText(const std::string& utf8);
    void deliverComposition(const std::string& utf8);
    void deliverBackspace();
    void deliverReturn();

protected:
    // Platform hooks: open the keyboard / start text events, close it, move the IME window.
    virtual void platformStart() = 0;
    virtual void platformStop() = 0;
    virtual void platformSetRect(const Rect& designRect) = 0;

private:
    TextInputListener* listener_ = nullptr;
    Rect rect_;
};

// The source of headless runs and tests: no keyboard; it records what the platform was asked
// to do, and scripts or tests type through the deliver... calls.
class HeadlessTextInput : public TextInputSource {
public:
    // The platform calls in order: "start", "stop", "rect".
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

protected:
    void platformStart() override { calls_.push_back("start"); }
    void platformStop() override { calls_.push_back("stop"); }
    void platformSetRect(const Rect&) override { calls_.push_back("rect"); }

private:
    std::vector<std::string> calls_;
};

} // namespace eng
