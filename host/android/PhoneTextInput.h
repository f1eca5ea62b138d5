// Text typed on the phone's soft keyboard, delivered to the edit box being edited.
#pragma once

#include <functional>

#include "platform/TextInputSource.h"

// The Java side shows its keyboard when an edit box starts editing and hides it when editing
// ends (through `keyboard`, called on the game thread), and passes what the user types to the
// deliver... calls of the base class, on the game thread too.
class PhoneTextInput : public eng::TextInputSource {
public:
    explicit PhoneTextInput(std::function<void(bool shown)> keyboard) : keyboard_(std::move(keyboard)) {}

protected:
    void platformStart() override {
        if (keyboard_) keyboard_(true);
    }
    void platformStop() override {
        if (keyboard_) keyboard_(false);
    }
    // A phone's keyboard takes the bottom of the screen whatever the box's place.
    void platformSetRect(const eng::Rect&) override {}

private:
    std::function<void(bool)> keyboard_;
};
