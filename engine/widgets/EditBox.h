// A one-line text field: opens the platform text input on a tap and shows its text or a placeholder.
#pragma once

#include <string>

#include "platform/TextInputSource.h"
#include "widgets/ControlButton.h"

namespace eng {

class ClippingNode;
class EditBoxDelegate;
class LabelTTF;

enum class KeyboardReturnType { Default, Done, Send, Search, Go };

// A control button (9-slice background, anchor (0.5, 0.5), touches as a button's) whose
// touch-up-inside starts editing: the shared TextInputSource delivers to the box until return,
// closeKeyboard(), or another box takes the input. The text is always valid UTF-8 without
// control characters: malformed bytes and control characters of input are dropped. The
// maximum length counts characters (code points), not bytes; input past it is cut off at a
// character boundary. Pre-edit (composition) text is shown after the text while the input
// method composes, and counts towards nothing until it is committed.
//
// The label shows the text in the font colour, or the placeholder in the placeholder colour
// when the text is empty and nothing is being composed. It sits at the left, inset by 8
// points, centred vertically, clipped to the field; text too long for the field is shifted
// left so that its end stays in view. The delegate is not retained.
class EditBox : public ControlButton, public TextInputListener {
public:
    static EditBox* create(const Size& size, Scale9Sprite* background);
    ~EditBox() override;
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background);

    // Sets the text as given (repaired and cut to the maximum length); no delegate call.
    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFontName(const std::string& name);
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setFontColor(const Color3B& color);
    const Color3B& getFontColor() const { return fontColor_; }
    void setPlaceholderFontColor(const Color3B& color);
    const Color3B& getPlaceholderFontColor() const { return placeholderColor_; }
    // Characters; 0 or less means no limit.
    void setMaxLength(int characters);
    int getMaxLength() const { return maxLength_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // Starts or ends editing (what a tap and the return key do).
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return editing_; }
    const std::string& getCompositionText() const { return composition_; }
    // The label that shows the text or the placeholder.
    LabelTTF* getLabel() const { return label_; }

    // Characters (code points) of valid UTF-8.
    static int characterCount(const std::string& utf8);
    // `utf8` without malformed bytes and control characters.
    static std::string sanitized(const std::string& utf8);

    // TextInputListener
    void insertText(const std::string& utf8) override;
    void setCompositionText(const std::string& utf8) override;
    void deleteBackward() override;
    void returnPressed() override;
    void inputStopped() override;

    void onExit() override;

private:
    void refreshLabel();
    void finishEditing(bool tellDelegate);
    std::string limited(const std::string& clean) const;

    ClippingNode* clipper_ = nullptr; // child: keeps the text inside the field
    LabelTTF* label_ = nullptr;       // child of the clipper
    std::string text_, placeholder_, composition_;
    std::string fontName_;
    float fontSize_ = 24;
    Color3B fontColor_ = Color3B::white();
    Color3B placeholderColor_ = Color3B(128, 128, 128);
    int maxLength_ = 0;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    EditBoxDelegate* delegate_ = nullptr;
    bool editing_ = false;
};

} // namespace eng
