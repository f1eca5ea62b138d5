// The name-entry screen: a caption, one framed text field and an OK button; it pops its scene when done.
#include "ui/InputLayer.h"

#include "action/ActionInstant.h"
#include "base/RefPtr.h"
#include "core/Director.h"
#include "model/GameModel.h"
#include "render/Renderer.h"
#include "scene/LabelTTF.h"
#include "scene/Sprite.h"
#include "ui/GameModelButtons.h"
#include "ui/QSControlButton.h"
#include "widgets/EditBox.h"
#include "widgets/Scale9Sprite.h"

// Collects one line of text and hands it to a single callback. init() places the OK button,
// setEditBox() adds the caption and field and moves the button below them, and draw() paints the
// frame around the field. A press on OK copies the text, queues deliverOk() as an action and
// leaves the screen. That action and onExit() both lead to deliverOk(), and pending_ lets just the
// first of them deliver.
InputLayer* InputLayer::create() { return eng::createWithInit<InputLayer>(); }

// Frees a text that was queued but not handed over; after a delivery the pointer is null and this
// does nothing.
InputLayer::~InputLayer() { delete pendingText_; }

bool InputLayer::init() {
    if (!BaseLayer::init(true)) return false;
    editBox_ = nullptr;
    frameWidth_ = frameHeight_ = 0;
    frameLineWidth_ = GameBaseModel::getScaleMaster() * 6;
    ok_ = nullptr;
    const int gw = GameBaseModel::getGameWidth(), gh = GameBaseModel::getGameHeight();
    okButton_ = GameModelButtons::createButton(GameModelButtons::createMainButtonSprite(), 300, 100, this,
                                               &InputLayer::buttonOk);
    if (!okButton_) return false;
    // The anchor is the middle of the top edge, so the y position is where the button's top lies,
    // which setEditBox() relies on.
    okButton_->setAnchorPoint(eng::Vec2(0.5f, 1));
    okButton_->setPosition(float(gw / 2), float(gh / 2));
    eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName("logo_ok");
    logo->setPosition(150, 50);
    okButton_->addChild(logo, 2);
    addChild(okButton_);
    return true;
}

void InputLayer::setEditBox(int width, int height, int maxLength, const char* placeholder, const char* caption) {
    const int gw = GameBaseModel::getGameWidth(), gh = GameBaseModel::getGameHeight();
    frameWidth_ = width;
    frameHeight_ = height;

    eng::LabelTTF* label =
        eng::LabelTTF::create(caption ? caption : "", "", 28, eng::Size(600, 0), eng::TextHAlignment::Center);
    label->setColor(eng::Color3B::black());
    label->setAnchorPoint(eng::Vec2(0.5f, 0));
    // The caption is anchored at its bottom edge, 40 above the field: with a screen height of 960
    // and a field 80 high, at 480 + 40 + 40 = 560.
    label->setPosition(float(gw / 2), float(gh / 2 + height / 2 + 40));
    addChild(label);

    if (editBox_) editBox_->removeFromParent();
    editBox_ = eng::EditBox::create(eng::Size(float(width), float(height)),
                                    eng::Scale9Sprite::createWithSpriteFrameName("dummy_white"));
    editBox_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    editBox_->setPosition(float(gw / 2), float(gh / 2));
    editBox_->setFontColor(eng::Color3B::black());
    editBox_->setPlaceHolder(placeholder ? placeholder : "");
    editBox_->setMaxLength(maxLength);
    editBox_->setReturnType(eng::KeyboardReturnType::Done);
    editBox_->setDelegate(this);
    addChild(editBox_);

    // With the same numbers the button's top goes from 480 to 400, 40 below the field's lower edge
    // at 440.
    okButton_->setPositionY(okButton_->getPositionY() - float(height / 2 + 40));
}

void InputLayer::buttonOk(eng::Ref* sender) {
    std::string text = editBox_ ? editBox_->getText() : std::string();
    // Without a callback no string is allocated, and while one is pending a further press must not
    // overwrite pendingText_, which would leak the first string.
    if (ok_ && !pending_) {
        pendingText_ = new std::string(text);
        pending_ = true;
        runAction(eng::CallFunc::create(this, &InputLayer::deliverOk));
    }
    buttonBack(sender);
}

void InputLayer::deliverOk() {
    if (!pending_) return;
    pending_ = false;
    std::string* text = pendingText_;
    // Cleared before the call because the receiver now owns the string; otherwise the destructor
    // would delete it a second time.
    pendingText_ = nullptr;
    // The callback may have been reset between the press and the delivery; then nobody takes the
    // string and it is deleted here.
    if (ok_) ok_(this, text);
    else delete text;
}

void InputLayer::onExit() {
    // Popping the scene without a transition tears it down before its actions step again.
    eng::RefPtr<InputLayer> keep(this);
    deliverOk();
    BaseLayer::onExit();
}

void InputLayer::back() {
    GameModel::sharedInstance()->playSE(SE_CANCEL);
    eng::Director::shared().popScene();
}

void InputLayer::draw(eng::Renderer& renderer, const eng::AffineTransform& world) {
    BaseLayer::draw(renderer, world);
    // Until setEditBox() has given a positive size there is no frame to draw.
    if (frameWidth_ <= 0 || frameHeight_ <= 0) return;
    const int gw = GameBaseModel::getGameWidth(), gh = GameBaseModel::getGameHeight();
    float x0 = float(gw / 2 - frameWidth_ / 2), y0 = float(gh / 2 - frameHeight_ / 2);
    float x1 = x0 + float(frameWidth_), y1 = y0 + float(frameHeight_);
    // The width is in device pixels, as a line width is; the edges are centred on the rectangle.
    float scale = eng::Director::shared().getScale();
    // Half the line width in layout units: a width of 6 at scale 2 gives 6 / 2 / 2 = 1.5. A scale
    // of zero or less counts as 1, which avoids dividing by it.
    float half = frameLineWidth_ / (scale > 0 ? scale : 1) / 2;
    const eng::Color4B black(0, 0, 0, 255);
    // Each strip runs half a line past both ends so that the corners are filled. A 400 wide frame
    // with half = 1.5 gets horizontal strips 403 long and 3 thick.
    const eng::Rect edges[4] = {
        {x0 - half, y0 - half, x1 - x0 + 2 * half, 2 * half}, // bottom
        {x0 - half, y1 - half, x1 - x0 + 2 * half, 2 * half}, // top
        {x0 - half, y0 - half, 2 * half, y1 - y0 + 2 * half}, // left
        {x1 - half, y0 - half, 2 * half, y1 - y0 + 2 * half}, // right
    };
    // Two triangles sharing the diagonal between vertices 1 and 2; this depends on the vertex
    // order below: lower left, lower right, upper left, upper right.
    static const int idx[6] = {0, 1, 2, 2, 1, 3};
    for (const eng::Rect& r : edges) {
        eng::Vertex v[4] = {
            {world.apply({r.minX(), r.minY()}), {}, black},
            {world.apply({r.maxX(), r.minY()}), {}, black},
            {world.apply({r.minX(), r.maxY()}), {}, black},
            {world.apply({r.maxX(), r.maxY()}), {}, black},
        };
        renderer.drawTriangles(nullptr, v, 4, idx, 6, eng::BlendMode::Normal);
    }
}
