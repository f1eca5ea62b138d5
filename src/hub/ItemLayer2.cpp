// The item list: every material ever obtained, with the number owned, and the name of the tapped one.
#include "hub/ItemLayer2.h"

#include <string>

#include "action/ActionComposite.h"
#include "action/ActionEase.h"
#include "action/ActionInterval.h"
#include "common/ScreenRegistry.h"
#include "core/Director.h"
#include "hub/PowerupLayer2.h"
#include "model/Game2.h"
#include "model/GameModel.h"
#include "model/Item2.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/GameModelButtons.h"
#include "ui/TapSprite.h"
#include "widgets/Scale9Sprite.h"

namespace {

// Constructed during static initialisation, so the name is registered without any other code
// calling into this file; the lambda builds a scene only when it is run.
static ScreenRegistration registration("items", [] { return ItemLayer2::scene(); });

// Lets touchItem() stop a slide in progress while the marker's endless pulse, which has no such
// tag, keeps running.
constexpr int kMarkerMoveTag = 1;
constexpr float kNameFontSize = 32;
constexpr float kCountFontSize = 24;
// Distances between neighbouring cell positions, not gaps: with 100-point cells they leave 20
// points between columns and 10 between rows.
constexpr int kCellSpacingX = 120;
constexpr int kCellSpacingY = 110;

} // namespace

eng::Scene* ItemLayer2::scene() { return eng::Scene::createWith(create()); }

ItemLayer2* ItemLayer2::create() { return eng::createWithInit<ItemLayer2>(); }

bool ItemLayer2::init() {
    if (!BaseLayer::init(true)) return false;
    const int width = GameBaseModel::getGameWidth();
    const int height = GameBaseModel::getGameHeight();
    items_ = model_->getGame2()->getItem2();

    addChild(eng::LayerColor::create(eng::Color4B(255, 255, 255, 255)));

    eng::Scale9Sprite* nameFrame = GameModelButtons::createWakuSprite(550, 80);
    nameFrame->setAnchorPoint(eng::Vec2(0.5f, 0));
    nameFrame->setPosition(float(width / 2), 10);
    addChild(nameFrame);
    nameLabel_ = eng::LabelTTF::create("", "", kNameFontSize);
    nameLabel_->setColor(eng::Color3B::black());
    // The centre of the 550 x 80 frame, in the frame's own coordinates.
    nameLabel_->setPosition(275, 40);
    nameFrame->addChild(nameLabel_);

    // 600 is five column steps and 330 three row steps, the distance from the first cell position
    // to the last, so the grid is centred. At a width of 960 the columns run from x = 180 to 780.
    const eng::Vec2 origin(float((width - 600) / 2), float((height - 330) / 2));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int id = kColumns * r + c;
            // An item never obtained leaves a gap: later cells keep their places and its cells_
            // entry stays null.
            if (!items_->isObtained(id)) continue;
            TapSprite* cell = TapSprite::createWithSpriteFrameName("dummy");
            cell->setContentSize(eng::Size(float(kCellSize), float(kCellSize)));
            // Rows go down the screen while y grows upward. At a height of 640, row 0 is at y =
            // 485 and row 3 at 155.
            cell->setPosition(origin.x + float(kCellSpacingX * c), float(height) - origin.y - float(kCellSpacingY * r));
            cell->setTag(id);
            cell->setBeganCallback(this, &ItemLayer2::touchItem);
            addChild(cell);
            cells_[id] = cell;

            eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(items_->getFilename(id));
            icon->setPosition(50, 60);
            cell->addChild(icon);
            eng::LabelTTF* count = eng::LabelTTF::create(std::to_string(items_->getNum(id)), "", kCountFontSize);
            count->setColor(eng::Color3B::black());
            count->setPosition(50, 10);
            cell->addChild(count);
        }
    }

    marker_ = eng::Node::create();
    marker_->setContentSize(eng::Size(float(kCellSize), float(kCellSize)));
    marker_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    marker_->setVisible(false);
    // Each corner image is anchored at its lower left and turned clockwise about that point, so
    // all four extend into the square. The one at the top left, for example, is turned 90 degrees
    // to reach right and down.
    const struct {
        float x, y, degrees;
    } corners[] = {
        {0, 0, 0}, {0, float(kCellSize), 90}, {float(kCellSize), float(kCellSize), 180}, {float(kCellSize), 0, 270}};
    for (const auto& corner : corners) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrameName("item_select");
        s->setAnchorPoint(eng::Vec2(0, 0));
        s->setPosition(corner.x, corner.y);
        s->setRotation(corner.degrees);
        marker_->addChild(s);
    }
    marker_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.5f, 1.06f), eng::ScaleTo::create(0.5f, 1.0f))));
    addChild(marker_, 5);

    return true;
}

// Callers must expect null for an id outside 0 to 23 as well as for an empty place.
TapSprite* ItemLayer2::getCell(int id) const {
    if (id < 0 || id >= kColumns * kRows) return nullptr;
    return cells_[id];
}

void ItemLayer2::touchItem(eng::Node* cell) {
    if (!cell) return;
    const int id = cell->getTag();
    if (!items_->isObtained(id)) return;
    // Without this, a second tap within 0.2 seconds would leave two moves setting the marker's
    // position at once.
    marker_->stopActionByTag(kMarkerMoveTag);
    // The first tap shows the marker directly on the cell, as it has no earlier cell to slide
    // from; later taps slide it.
    if (marker_->isVisible()) {
        eng::Action* move = eng::EaseOut::create(eng::MoveTo::create(0.2f, cell->getPosition()), 2);
        move->setTag(kMarkerMoveTag);
        marker_->runAction(move);
    } else {
        marker_->setPosition(cell->getPosition());
        marker_->setVisible(true);
    }
    nameLabel_->setString(items_->getName(id));
    model_->playSE(SE_SWING);
}

void ItemLayer2::back() {
    // Both ways out start with the same sound. The stack size decides between them, since popping
    // the only scene would leave nothing to show.
    model_->playSE(SE_CANCEL);
    // Opened on its own (the desktop's --start) there is no workshop underneath: open it.
    if (eng::Director::shared().sceneStackSize() > 1) eng::Director::shared().popScene();
    else eng::Director::shared().replaceScene(PowerupLayer2::scene());
}
