// A one-line text field: opens the platform text input on a tap and shows its text or a placeholder.
#include "widgets/EditBox.h"

#include "scene/ClippingNode.h"
#include "scene/LabelTTF.h"
#include "text/Utf8.h"
#include "widgets/EditBoxDelegate.h"

namespace eng {

namespace {
// Turns raw platform input into clean, length-limited text and keeps a clipped label in step with
// it. A tap reaches openKeyboard(), which registers the box with the shared TextInputSource; the
// source then calls insertText(), setCompositionText() and deleteBackward(), which do nothing
// unless editing_ is set. The text setters and these calls end in refreshLabel(), the one place
// that decides what is shown and where. Return, closeKeyboard(), inputStopped() and onExit() all
// end through finishEditing(), whose guard makes a second ending harmless.
constexpr float kTextInset = 8;

// Covers the ranges below space, DEL and 0x80 to 0x9F. Newline and tab are among them, so pasted
// "a\nb" becomes "ab" and the field stays on one line.
bool isControl(char32_t cp) { return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0); }
} // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
    auto* box = new EditBox();
    if (box->initWithSizeAndBackgroundSprite(size, background)) return autoreleased(box);
    delete box;
    return nullptr;
}

// The source holds this box as its listener, so it must let go before the memory does.
EditBox::~EditBox() { TextInputSource::shared().stopFor(this); }

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background) {
    if (!ControlButton::initWithLabelAndBackgroundSprite(nullptr, background)) return false;
    setPreferredSize(size);
    clipper_ = ClippingNode::create();
    addChild(clipper_, 1);
    label_ = LabelTTF::create("", fontName_, fontSize_);
    // Anchored at the middle of its left edge, so refreshLabel() can treat the label's x as the
    // start of the text.
    label_->setAnchorPoint(Vec2(0, 0.5f));
    clipper_->addChild(label_);
    addHandlerForControlEvents([this](Ref*, ControlEvent) { openKeyboard(); }, kControlEventTouchUpInside);
    refreshLabel();
    return true;
}

int EditBox::characterCount(const std::string& utf8) {
    int n = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        utf8::next(utf8, pos);
        ++n;
    }
    return n;
}

std::string EditBox::sanitized(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        size_t start = pos;
        char32_t cp = utf8::next(utf8, pos);
        // A malformed byte decodes as U+FFFD one byte long; a real U+FFFD takes three.
        if (cp == 0xFFFD && pos - start == 1) continue;
        if (isControl(cp)) continue;
        // Copies the original bytes instead of encoding cp again.
        out.append(utf8, start, pos - start);
    }
    return out;
}

// Expects sanitized input. With a limit of 2, "héllo" moves pos to 1 and then 3, so the three
// bytes of "hé" are returned and the two-byte é stays whole.
std::string EditBox::limited(const std::string& clean) const {
    if (maxLength_ <= 0) return clean;
    size_t pos = 0;
    for (int n = 0; n < maxLength_ && pos < clean.size(); ++n) utf8::next(clean, pos);
    return clean.substr(0, pos);
}

void EditBox::setText(const std::string& text) {
    // Cleaned before it is cut, so dropped characters do not use up the limit.
    text_ = limited(sanitized(text));
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = utf8::repaired(text);
    refreshLabel();
}

void EditBox::setFontName(const std::string& name) {
    fontName_ = name;
    label_->setFontName(name);
    refreshLabel();
}

void EditBox::setFontSize(float size) {
    fontSize_ = size;
    label_->setFontSize(size);
    refreshLabel();
}

void EditBox::setFontColor(const Color3B& color) {
    fontColor_ = color;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    placeholderColor_ = color;
    refreshLabel();
}

void EditBox::setMaxLength(int characters) {
    maxLength_ = characters;
    // text_ is already clean and only needs cutting. What is cut here does not come back when the
    // limit is raised later.
    text_ = limited(text_);
    refreshLabel();
}

void EditBox::refreshLabel() {
    if (!label_) return;
    bool showPlaceholder = text_.empty() && composition_.empty();
    label_->setString(showPlaceholder ? placeholder_ : text_ + composition_);
    label_->setColor(showPlaceholder ? placeholderColor_ : fontColor_);
    const Size& s = getContentSize();
    clipper_->setClipRect(Rect(0, 0, s.width, s.height));
    // Text wider than the field keeps its end (where typing goes on) in view.
    float x = kTextInset;
    float room = s.width - 2 * kTextInset;
    float w = label_->getContentSize().width;
    // In a field 200 wide, room is 184. A label 300 wide gets x = 8 + 184 - 300 = -108, so its
    // right end lies at 192, one inset from the edge.
    if (w > room) x = kTextInset + room - w;
    label_->setPosition(x, s.height / 2);
}

void EditBox::openKeyboard() {
    if (editing_ || !isEnabled()) return;
    editing_ = true;
    TextInputSource& source = TextInputSource::shared();
    source.start(this);
    source.setInputRect(worldBoundingBox());
    // The delegate may drop the last other reference to the box during the call.
    retain();
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
    release();
}

void EditBox::closeKeyboard() { finishEditing(true); }

void EditBox::finishEditing(bool tellDelegate) {
    if (!editing_) return;
    // Cleared before the source is stopped, so a call back into inputStopped() from there would
    // return at the guard above.
    editing_ = false;
    composition_.clear();
    TextInputSource::shared().stopFor(this);
    refreshLabel();
    if (tellDelegate && delegate_) {
        retain();
        delegate_->editBoxEditingDidEnd(this);
        release();
    }
}

void EditBox::insertText(const std::string& utf8) {
    if (!editing_) return;
    composition_.clear();
    std::string before = text_;
    // The limit applies to the joined text, so what is inserted keeps its beginning. In a full
    // field nothing changes and the delegate is not called.
    text_ = limited(text_ + sanitized(utf8));
    refreshLabel();
    if (text_ != before && delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::setCompositionText(const std::string& utf8) {
    if (!editing_) return;
    composition_ = sanitized(utf8);
    refreshLabel();
}

// Removes one code point: "hé" is the bytes 68 C3 A9, end steps from A9 back to C3, and "h" is
// left. A letter followed by a separate combining mark takes two presses.
void EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    // Step back over continuation bytes to the start of the last character.
    size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
    text_.erase(end);
    refreshLabel();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::returnPressed() {
    if (!editing_) return;
    retain();
    if (delegate_) delegate_->editBoxReturn(this);
    // If the delegate has already closed the keyboard in editBoxReturn(), this returns at once and
    // the end is reported only once.
    finishEditing(true);
    release();
}

void EditBox::inputStopped() { finishEditing(true); }

void EditBox::onExit() {
    // The owner may be going away with the box: end quietly.
    finishEditing(false);
    ControlButton::onExit();
}

} // namespace eng
