// A push button: a 9-slice background per state, an optional title, and touch events by mask.
#include "widgets/ControlButton.h"

#include <algorithm>

#include "core/Touch.h"
#include "scene/LabelTTF.h"
#include "widgets/Scale9Sprite.h"

namespace eng {

namespace {
// Turns flags, titles, colours and touches into one visible button. Setters store a value and call
// needsLayout(), which derives the current state with getState() and rewrites the label, the size
// and the backgrounds from scratch. Touch methods move pushed_ and highlighted_ first and then
// send events, so listeners see the new state. The maps hold per-state overrides, with Normal as
// the fallback for a missing entry.
constexpr Color3B kHighlightTint(190, 190, 190);
constexpr Color3B kDisabledTint(128, 128, 128);

// Scales channel by channel with 255 as one, rounding down: 190 by 128 gives 24320 / 255 = 95.
// White leaves the other colour unchanged.
Color3B multiply(const Color3B& a, const Color3B& b) {
    return Color3B(uint8_t(a.r * b.r / 255), uint8_t(a.g * b.g / 255), uint8_t(a.b * b.b / 255));
}
} // namespace

ControlButton::ControlButton() = default;

ControlButton::~ControlButton() {
    // Gives back the reference that setBackgroundSpriteForState() took for each entry, which is
    // separate from the child list's own.
    for (auto& kv : backgrounds_) kv.second->release();
}

ControlButton* ControlButton::create(Scale9Sprite* background) { return create(nullptr, background); }

ControlButton* ControlButton::create(LabelTTF* title, Scale9Sprite* background) {
    auto* b = new ControlButton();
    if (b->initWithLabelAndBackgroundSprite(title, background)) return autoreleased(b);
    delete b;
    return nullptr;
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    return create(LabelTTF::create(title, fontName, fontSize), nullptr);
}

bool ControlButton::initWithLabelAndBackgroundSprite(LabelTTF* title, Scale9Sprite* background) {
    if (!Layer::init()) return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    titleColors_[ControlState::Normal] = Color3B::white();
    titleColors_[ControlState::Highlighted] = Color3B::white();
    // Selected gets no entry, so its title takes the Normal colour.
    titleColors_[ControlState::Disabled] = kDisabledTint;
    if (title) {
        title_ = title;
        title_->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(title_, 1);
        // Records the label's own text as the Normal title; otherwise needsLayout() would find no
        // title and blank the label.
        titles_[ControlState::Normal] = title_->getString();
    }
    if (background) setBackgroundSpriteForState(background, ControlState::Normal);
    needsLayout();
    return true;
}

// --- events

void ControlButton::addHandlerForControlEvents(Handler handler, unsigned events) {
    // An empty handler is dropped here because calling an empty std::function throws.
    if (handler && events) handlers_.push_back({events, std::move(handler)});
}

void ControlButton::sendActionsForControlEvents(unsigned events) {
    // A listener may add listeners or drop the last other reference to the button.
    retain();
    // Iterating over a copy keeps the loop valid when a listener changes handlers_. Listeners
    // added during the send wait for the next one, and those removed are still called in this one.
    std::vector<Listener> listeners = handlers_;
    // Goes from the lowest event bit up, so a mask of 0x21 calls the touch-down listeners before
    // the up-inside ones. The test for 0 ends the loop if the top bit is shifted out.
    for (unsigned bit = 1; bit != 0 && bit <= events; bit <<= 1) {
        if (!(events & bit)) continue;
        for (const Listener& l : listeners)
            if (l.mask & bit) l.handler(this, ControlEvent(bit));
    }
    release();
}

// --- state

void ControlButton::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Drops the press in progress, so later moves of that touch send no drag events.
    if (!enabled) pushed_ = false;
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    needsLayout();
}

void ControlButton::setSelected(bool selected) {
    selected_ = selected;
    needsLayout();
}

// The order sets the precedence: a disabled button looks disabled even when highlighted, and a
// highlight hides the selection until it ends.
ControlState ControlButton::getState() const {
    if (!enabled_) return ControlState::Disabled;
    if (highlighted_) return ControlState::Highlighted;
    if (selected_) return ControlState::Selected;
    return ControlState::Normal;
}

// --- look

void ControlButton::setPreferredSize(const Size& size) {
    preferredSize_ = size;
    needsLayout();
}

void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, ControlState state) {
    auto it = backgrounds_.find(state);
    if (it != backgrounds_.end()) {
        // Setting the same sprite again must stop here, as going on would remove and release the
        // sprite about to be added.
        if (it->second == sprite) return;
        removeChild(it->second, true);
        it->second->release();
        backgrounds_.erase(it);
    }
    if (sprite) {
        // The map's own reference keeps the pointer valid even if the sprite leaves the child
        // list. A null sprite skips this block and just clears the state.
        sprite->retain();
        backgrounds_[state] = sprite;
        addChild(sprite, -1);
    }
    needsLayout();
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(ControlState state) const {
    auto it = backgrounds_.find(state);
    return it == backgrounds_.end() ? nullptr : it->second;
}

void ControlButton::setTitleForState(const std::string& title, ControlState state) {
    titles_[state] = title;
    if (!title_) {
        // The first title creates the label, whatever state it is for. needsLayout() then swaps in
        // the current state's text, which is empty if only another state has a title.
        title_ = LabelTTF::create(title, "", 24);
        title_->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(title_, 1);
    }
    needsLayout();
}

std::string ControlButton::getTitleForState(ControlState state) const {
    auto it = titles_.find(state);
    if (it != titles_.end()) return it->second;
    it = titles_.find(ControlState::Normal);
    return it == titles_.end() ? std::string() : it->second;
}

void ControlButton::setTitleColorForState(const Color3B& color, ControlState state) {
    titleColors_[state] = color;
    needsLayout();
}

Color3B ControlButton::getTitleColorForState(ControlState state) const {
    auto it = titleColors_.find(state);
    if (it != titleColors_.end()) return it->second;
    return titleColors_.at(ControlState::Normal);
}

void ControlButton::setMargins(float horizontal, float vertical) {
    marginH_ = horizontal;
    marginV_ = vertical;
    needsLayout();
}

void ControlButton::setColor(const Color3B& c) {
    Layer::setColor(c);
    // Backgrounds and title get their colour by multiplication in needsLayout(), so a new button
    // colour reaches them only through it.
    needsLayout();
}

void ControlButton::setOpacity(uint8_t o) {
    Layer::setOpacity(o);
    needsLayout();
}

// The text goes first because the label's size feeds the natural size below.
void ControlButton::needsLayout() {
    ControlState state = getState();
    if (title_) {
        std::string text = getTitleForState(state);
        if (title_->getString() != text) title_->setString(text);
    }

    Size size = preferredSize_;
    // Each axis falls back by itself. With the default margins a 100 x 30 title needs 148 x 54;
    // over a 120 x 60 background the button becomes 148 x 60, and a preferred size of (200, 0)
    // gives 200 x 60.
    if (size.width <= 0 || size.height <= 0) {
        Size natural;
        if (Scale9Sprite* bg = getBackgroundSprite()) natural = bg->getOriginalSize();
        if (title_) {
            const Size& t = title_->getContentSize();
            natural.width = std::max(natural.width, t.width + marginH_ * 2);
            natural.height = std::max(natural.height, t.height + marginV_ * 2);
        }
        if (size.width <= 0) size.width = natural.width;
        if (size.height <= 0) size.height = natural.height;
    }
    setContentSize(size);

    Scale9Sprite* own = getBackgroundSpriteForState(state);
    Scale9Sprite* shown = own ? own : getBackgroundSprite();
    Color3B tint = Color3B::white();
    // Tints stand in for a missing background only; a state with its own sprite shows it untinted,
    // and Selected falls back to the plain normal one.
    if (!own && state == ControlState::Highlighted) tint = kHighlightTint;
    if (!own && state == ControlState::Disabled) tint = kDisabledTint;
    // Hidden backgrounds are sized and placed too, and exactly those other than the chosen one are
    // hidden. With neither an own nor a Normal background, none shows.
    for (auto& kv : backgrounds_) {
        Scale9Sprite* bg = kv.second;
        bg->setPreferredSize(size);
        bg->setPosition(size.width / 2, size.height / 2);
        bg->setVisible(bg == shown);
        bg->setColor(multiply(color_, bg == shown ? tint : Color3B::white()));
        bg->setOpacity(opacity_);
    }
    if (title_) {
        title_->setPosition(size.width / 2, size.height / 2);
        title_->setColor(multiply(color_, getTitleColorForState(state)));
        title_->setOpacity(opacity_);
    }
}

// --- touches

bool ControlButton::isShownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool ControlButton::isTouchInside(Touch* touch) const {
    Vec2 local = convertTouchToNodeSpace(touch);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

TargetedTouchDelegate::Claim ControlButton::wouldClaim(const Vec2& point) {
    // Tests the same conditions as touchBegan() but changes nothing, so the two must be kept in
    // step or the answer will not match what a real touch does.
    if (!enabled_ || pushed_ || !isRunning() || !isShownOnScreen()) return Claim::No;
    const Vec2 local = convertToNodeSpace(point);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local) ? Claim::Yes : Claim::No;
}

bool ControlButton::touchBegan(Touch* touch) {
    // While pushed_ is set a second finger is refused, so one touch at a time drives the button.
    if (!enabled_ || pushed_ || !isRunning() || !isShownOnScreen() || !isTouchInside(touch)) return false;
    pushed_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(kControlEventTouchDown);
    return true;
}

void ControlButton::touchMoved(Touch* touch) {
    // Reached when the button was disabled during the touch: the highlight is removed and no event
    // is sent.
    if (!enabled_ || !pushed_) {
        if (highlighted_) setHighlighted(false);
        return;
    }
    bool inside = isTouchInside(touch);
    // highlighted_ doubles as the memory of whether the last position was inside. Crossing the
    // edge sends enter or exit alone; the inside and outside events come from moves that stay on
    // one side.
    if (inside && !highlighted_) {
        setHighlighted(true);
        sendActionsForControlEvents(kControlEventTouchDragEnter);
    } else if (inside) {
        sendActionsForControlEvents(kControlEventTouchDragInside);
    } else if (highlighted_) {
        setHighlighted(false);
        sendActionsForControlEvents(kControlEventTouchDragExit);
    } else {
        sendActionsForControlEvents(kControlEventTouchDragOutside);
    }
}

void ControlButton::touchEnded(Touch* touch) {
    // Both flags are cleared before the event goes out, so a listener finds the button released
    // and ready for a new touch.
    setPushed(false);
    setHighlighted(false);
    // Disabled while the finger was down: the press is void.
    if (!enabled_) return;
    sendActionsForControlEvents(isTouchInside(touch) ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void ControlButton::touchCancelled(Touch* touch) {
    setPushed(false);
    setHighlighted(false);
    sendActionsForControlEvents(kControlEventTouchCancel);
}

void ControlButton::onExit() {
    // Leaving the scene ends a press without an event; a pushed_ left set would make the button
    // refuse touches after it returns.
    pushed_ = false;
    if (highlighted_) setHighlighted(false);
    Layer::onExit();
}

} // namespace eng
