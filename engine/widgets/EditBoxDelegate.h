// What an edit box tells its owner while text is being entered.
#pragma once

#include <string>

namespace eng {

class EditBox;

// Every operation has an empty default. Calls come from the text input (the host's keyboard
// events) or from a tap, on the main thread.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* editBox) {}
    virtual void editBoxEditingDidEnd(EditBox* editBox) {}
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {}
    virtual void editBoxReturn(EditBox* editBox) {}
};

} // namespace eng
