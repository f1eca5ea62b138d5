// Screen bases, the back-key route through the modal stack, tap sprites, guarded buttons and the coin label.
#include "game/ToolkitFixture.h"

#include <unistd.h>

#include <filesystem>

#include "core/Touch.h"
#include "scene/LabelAtlas.h"
#include "scene/Layer.h"
#include "scene/ParticleSystem.h"
#include "scene/Sprite.h"
#include "ui/GameModelButtons.h"
#include "ui/GameUtilityWidgets.h"
#include "ui/KiraLayer.h"
#include "ui/LabelCoin.h"
#include "ui/PopupLayer.h"
#include "ui/PopupOk.h"
#include "ui/QSControlButton.h"
#include "ui/TapSprite.h"
#include "widgets/MenuItemSprite.h"
#include "widgets/Scale9Sprite.h"

namespace {

using eng::Vec2;

// Takes whatever reaches it last.
class Behind : public eng::Layer {
public:
    static Behind* create() { return eng::createWithInit<Behind>(); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        // Mode and priority are set before touches are switched on, since a priority changed after
        // registration has no effect until the next entry. Lower numbers are asked first, so 100
        // puts this layer behind the rest.
        setTouchMode(TouchMode::OneByOne);
        setTouchPriority(100);
        setTouchEnabled(true);
        return true;
    }
    bool touchBegan(eng::Touch*) override {
        ++began;
        // Claims the touch, so `began` counts exactly those that nobody ahead of it swallowed.
        return true;
    }
    int began = 0;
};

// Records the callbacks of tap sprites and buttons.
class Receiver : public eng::Node {
public:
    static Receiver* create() { return eng::createWithInit<Receiver>(); }
    void onBegan(eng::Node* n) {
        EXPECT_NE(n, nullptr);
        ++began;
    }
    void onEnded(eng::Node*) { ++ended; }
    // Kept in order of arrival, so a test can compare the whole sequence and not just a total.
    void onPress(eng::Ref*, eng::ControlEvent e) { events.push_back(e); }
    int began = 0, ended = 0;
    std::vector<eng::ControlEvent> events;
};

using ToolkitTest = ToolkitFixture;

TEST_F(ToolkitTest, BackKeyGoesThroughTheModalStack) {
    enum Kind { Closable, NotClosable };
    struct Case {
        const char* name;
        std::vector<Kind> popups; // shown in this order
        std::vector<float> gaps;  // seconds waited before each back key
        int backs;                // calls of the screen's back()
        std::vector<bool> shown;  // each popup afterwards
    };
    // A closable popup on top uses up the key. A non-closable one stays open and lets the key
    // through to the screen's back(), without closing a popup underneath. A press within 0.3 s of
    // the last is dropped altogether, so with two closable popups and a gap of 0.1 s the lower one
    // remains.
    const std::vector<Case> cases = {
        {"empty stack", {}, {0.4f}, 1, {}},
        {"empty stack, second press within 0.3 s", {}, {0.4f, 0.2f}, 1, {}},
        {"empty stack, second press after 0.3 s", {}, {0.4f, 0.35f}, 2, {}},
        {"closable popup on top", {Closable}, {0.4f}, 0, {false}},
        {"non-closable popup on top", {NotClosable}, {0.4f}, 1, {true}},
        {"closable under a non-closable", {Closable, NotClosable}, {0.4f}, 1, {true, true}},
        {"two closable popups in turn", {Closable, Closable}, {0.4f, 0.35f}, 0, {false, false}},
        {"two closable popups, second press within 0.3 s", {Closable, Closable}, {0.4f, 0.1f}, 0, {true, false}},
        {"third press after both closed", {Closable, Closable}, {0.4f, 0.35f, 0.35f}, 1, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's scene, so its popups and modal stack cannot influence the next
        // one.
        eng::Director::shared().reset();
        CountingScreen* screen = runScreen();
        std::vector<PopupLayer*> popups;
        for (Kind k : c.popups) {
            PopupLayer* p = k == Closable ? PopupLayer::create() : PopupOk::create();
            // The popup brings its own z order, which has to be passed on or it would be added
            // with the default one.
            screen->addChild(p, p->getZOrder());
            p->showPopup(screen);
            popups.push_back(p);
        }
        wait(0.2f);
        for (float gap : c.gaps) {
            // The gaps stay at least 0.05 s away from the 0.3 s limit, so the rounding in wait()
            // and the frame inside backKey() cannot tip a case over.
            wait(gap);
            backKey();
        }
        EXPECT_EQ(screen->backs, c.backs);
        size_t open = 0;
        for (size_t i = 0; i < popups.size(); ++i) {
            // isShow() is the popup's own state and isVisible() what is drawn. The two must agree
            // once the key has been handled.
            EXPECT_EQ(popups[i]->isShow(), c.shown[i]) << "popup " << i;
            EXPECT_EQ(popups[i]->isVisible(), c.shown[i]) << "popup " << i;
            if (c.shown[i]) ++open;
        }
        // A closed popup that stayed on the stack would go on catching the key, so the stack must
        // hold just the open ones.
        EXPECT_EQ(screen->getModalCount(), open);
    }
}

TEST_F(ToolkitTest, BackKeyClosesWithoutTheShrinkAndOnlyWhileBackInputIsOn) {
    CountingScreen* screen = runScreen();
    PopupLayer* p = PopupLayer::create();
    screen->addChild(p, p->getZOrder());
    p->showPopup(screen);
    wait(0.5f);
    backKey();
    EXPECT_FALSE(p->isShow()) << "hidden at once by the key";
    // Checked right after the key's own frame: a running shrink would already have changed the
    // scale.
    EXPECT_EQ(p->getBaseLayer()->getScale(), 1.0f) << "no shrink";

    // Shown while the screen's back input is off: never pushed, so the key passes it by.
    screen->setKeypadEnabled(false);
    // Whether a popup joins the modal stack is settled when it is shown. Turning the keypad on
    // again afterwards does not add it, so the key goes to the screen and the popup stays open.
    PopupLayer* q = PopupLayer::create();
    screen->addChild(q, q->getZOrder());
    q->showPopup(screen);
    screen->setKeypadEnabled(true);
    EXPECT_EQ(screen->getModalCount(), 0u);
    wait(0.5f);
    backKey();
    EXPECT_EQ(screen->backs, 1);
    EXPECT_TRUE(q->isShow());
}

TEST_F(ToolkitTest, ShowAndHideRefuseRepeats) {
    CountingScreen* screen = runScreen();
    PopupLayer* p = PopupLayer::create();
    screen->addChild(p, p->getZOrder());
    EXPECT_FALSE(p->isVisible());
    // Hiding a popup that has not been shown reports false and leaves the stack alone.
    EXPECT_FALSE(p->hide());
    EXPECT_TRUE(p->show(screen));
    EXPECT_FALSE(p->show(screen));
    // The refused second show must not push the popup twice, or one hide would leave a stale entry
    // behind.
    EXPECT_EQ(screen->getModalCount(), 1u);
    EXPECT_TRUE(p->hide());
    EXPECT_FALSE(p->hide());
    // No frame has run since hide(), so the popup leaves the stack at once and not at the end of
    // its animation.
    EXPECT_EQ(screen->getModalCount(), 0u);
    EXPECT_TRUE(p->show(screen)) << "shown again after hiding";
}

TEST_F(ToolkitTest, OverlaySwallowsEveryTouchWhileShown) {
    CountingScreen* screen = runScreen();
    Behind* behind = Behind::create();
    screen->addChild(behind);
    frame();
    int backPresses = 0;
    // The handler refers to a local variable, so it must not fire after this test body has ended.
    screen->getBackButton()->addHandlerForControlEvents([&](eng::Ref*, eng::ControlEvent) { ++backPresses; },
                                                        eng::kControlEventTouchUpInside);
    PopupLayer* p = PopupLayer::create();
    screen->addChild(p, p->getZOrder());
    p->showPopup(screen);
    wait(0.2f);
    tap({50, 600}); // the back button
    // Away from the back button, so without the overlay this touch would reach the layer behind.
    tap({5, 5});
    EXPECT_EQ(behind->began, 0);
    EXPECT_EQ(backPresses, 0);
    p->hide();
    // Covers both the closing animation and the 0.3 s button guard before the back button is tried
    // again.
    wait(0.4f);
    tap({50, 600});
    tap({500, 5});
    EXPECT_EQ(backPresses, 1);
    // One and not two, as the back button claims the first of these taps and the second lands on
    // free ground.
    EXPECT_EQ(behind->began, 1);
}

TEST_F(ToolkitTest, TapSpriteTestsItsUnscaledRectangleThroughItsTransform) {
    CountingScreen* screen = runScreen();
    Behind* behind = Behind::create();
    screen->addChild(behind);
    Receiver* r = Receiver::create();
    screen->addChild(r);
    TapSprite* s = TapSprite::createWithSpriteFrameName("icon_shop"); // 36 x 36
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->getContentSize(), eng::Size(36, 36));
    s->setBeganCallback(r, &Receiver::onBegan);
    s->setPosition(400, 300);
    // The touch is taken into the sprite's own space, where the half width is 18. The point (432,
    // 330) lies (32, 30) from the centre, which becomes (16, 15) and is inside. The point (440,
    // 300) becomes 20 and is outside. Testing against the unscaled size on screen would wrongly
    // reject the first.
    s->setScale(2); // covers 364..436 on screen
    screen->addChild(s);
    frame();

    struct Case {
        const char* name;
        Vec2 at;
        bool visible;
        bool claimed;
    };
    const std::vector<Case> cases = {
        {"centre", {400, 300}, true, true},
        {"inside only because of the scale", {432, 330}, true, true},
        {"outside the scaled sprite", {440, 300}, true, false},
        {"invisible sprite", {400, 300}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Outlasts the guard from the previous case, so a refusal can only come from the position
        // or the visibility.
        wait(0.35f);
        s->setVisible(c.visible);
        int beganBefore = r->began, behindBefore = behind->began;
        down(c.at);
        EXPECT_EQ(r->began - beganBefore, c.claimed ? 1 : 0);
        // A touch goes to one of the two: what the sprite does not claim has to fall through to
        // the layer behind.
        EXPECT_EQ(behind->began - behindBefore, c.claimed ? 0 : 1);
        up(c.at);
    }
}

TEST_F(ToolkitTest, TapSpriteReleaseFiresWhereverItLiftsAndHonoursTheGuard) {
    CountingScreen* screen = runScreen();
    Receiver* r = Receiver::create();
    screen->addChild(r);
    TapSprite* s = TapSprite::createWithSpriteFrameName("icon_shop");
    s->setEndedCallback(r, &Receiver::onEnded);
    s->setPosition(400, 300);
    screen->addChild(s);
    frame();
    down({400, 300});
    // The sprite has claimed the touch, so it keeps receiving it after the finger has left its
    // rectangle.
    move({700, 100});
    up({700, 100});
    frame();
    EXPECT_EQ(r->ended, 1) << "released far away, still fires";
    tap({400, 300});
    frame();
    EXPECT_EQ(r->ended, 1) << "within 0.3 s of the last one";
    wait(0.35f);
    tap({400, 300});
    frame();
    EXPECT_EQ(r->ended, 2);

    // A priority set while registered waits for the next entry.
    Behind* front = Behind::create();
    // Set before the layer enters the scene, so this priority counts from the start. The sprite's
    // -10 below comes after its registration, and so the layer still gets the next tap first.
    front->setTouchPriority(-5);
    screen->addChild(front);
    s->setTouchPriority(-10);
    wait(0.35f);
    tap({400, 300});
    frame();
    EXPECT_EQ(r->ended, 2);
    EXPECT_EQ(front->began, 1);
    // removeFromParent() gives up the scene's reference. Without this one the sprite could be
    // destroyed before it is added again.
    s->retain();
    s->removeFromParent();
    // Entering again registers the sprite with its new priority of -10, ahead of the layer's -5.
    screen->addChild(s);
    s->release();
    wait(0.35f);
    tap({400, 300});
    frame();
    // The sprite now claims the touch first, and the layer's count stays where it was.
    EXPECT_EQ(r->ended, 3);
    EXPECT_EQ(front->began, 1);
}

TEST_F(ToolkitTest, ButtonReleaseIsGuardedInsideButNotOutside) {
    CountingScreen* screen = runScreen();
    Receiver* r = Receiver::create();
    screen->addChild(r);
    QSControlButton* b = QSControlButton::create(GameModelButtons::createMainButtonSprite());
    b->setPreferredSize(eng::Size(200, 80));
    b->setPosition(480, 320); // 380..580 x 280..360
    // Both release events are asked for, to show that the guard holds back the inside one alone.
    b->addTargetWithActionForControlEvents(r, &Receiver::onPress,
                                           eng::kControlEventTouchUpInside | eng::kControlEventTouchUpOutside);
    screen->addChild(b);
    frame();

    struct Step {
        const char* name;
        float wait;
        Vec2 lift;
        std::vector<eng::ControlEvent> want;
    };
    // The steps build on each other: the first accepted release starts the guard that the second
    // and third run into. The last one lifts at (560, 290), far from where it began but still
    // within 380..580 x 280..360.
    const std::vector<Step> steps = {
        {"inside", 0.4f, {480, 320}, {eng::kControlEventTouchUpInside}},
        {"inside during the guard", 0.1f, {480, 320}, {}},
        {"outside during the guard", 0.0f, {700, 320}, {eng::kControlEventTouchUpOutside}},
        {"inside once the guard is over", 0.35f, {560, 290}, {eng::kControlEventTouchUpInside}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        wait(s.wait);
        // Cleared for each step, so an empty list means that nothing was reported in this step.
        r->events.clear();
        down({480, 320});
        // The guard does not keep the button from lighting up. It acts on the release.
        EXPECT_TRUE(b->isHighlighted());
        move(s.lift);
        up(s.lift);
        EXPECT_EQ(r->events, s.want);
        EXPECT_FALSE(b->isHighlighted());
        EXPECT_FALSE(b->isPushed());
    }
}

TEST_F(ToolkitTest, FactoryButtonsHaveTheirSizesAndContent) {
    Receiver* r = Receiver::create();
    QSControlButton* menu = GameModelButtons::createMenuButton("icon_shop", "logo_ok", r, &Receiver::onPress);
    QSControlButton* option = GameModelButtons::createOptionButton(nullptr, r, &Receiver::onPress);
    QSControlButton* logo = GameModelButtons::createLogoButton("logo_ok", 240, 80, r, &Receiver::onPress);
    ASSERT_TRUE(menu && option && logo);
    EXPECT_EQ(menu->getContentSize(), eng::Size(100, 100));
    EXPECT_EQ(option->getContentSize(), eng::Size(80, 80));
    EXPECT_EQ(logo->getContentSize(), eng::Size(240, 80));
    // Collects direct children that are plain sprites, in child order. The button's background is
    // not among them, as the option button without an icon gives an empty list.
    auto sprites = [](eng::Node* n) {
        std::vector<eng::Sprite*> out;
        for (eng::Node* c : n->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(c)) out.push_back(s);
        return out;
    };
    auto m = sprites(menu);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]->getFrameName(), "icon_shop");
    // Positions are in the button's own space: x = 50 is the middle of the 100 wide menu button.
    // The logo button's single sprite sits at (120, 40), the centre of 240 x 80.
    EXPECT_EQ(m[0]->getPosition(), Vec2(50, 63));
    EXPECT_EQ(m[1]->getFrameName(), "logo_ok");
    EXPECT_EQ(m[1]->getPosition(), Vec2(50, 28));
    EXPECT_TRUE(sprites(option).empty()) << "a null icon leaves the button plain";
    ASSERT_EQ(sprites(logo).size(), 1u);
    EXPECT_EQ(sprites(logo)[0]->getPosition(), Vec2(120, 40));
    EXPECT_EQ(GameModelButtons::createWakuSprite(300, 120)->getPreferredSize(), eng::Size(300, 120));
    // The corners of 20 keep their size, and the 40 x 40 middle is what stretches.
    EXPECT_EQ(GameModelButtons::createSubButtonSprite()->getCapInsets(), eng::Rect(20, 20, 40, 40));
}

TEST_F(ToolkitTest, CoinLabelWidthFollowsTheDigitsAndStaysCentred) {
    LabelCoin* plain = LabelCoin::create(0, false);
    LabelCoin* gain = LabelCoin::create(0, true);
    ASSERT_TRUE(plain && gain);
    const float icon = plain->getIcon()->getContentSize().width;
    const float mark = gain->getGainMark()->getContentSize().width;
    ASSERT_GT(icon, 0);
    ASSERT_GT(mark, 0);
    struct Case {
        int coins;
        int digits;
    };
    // Zero still takes one digit, and 9 to 10 is the step where the width grows. Nine digits give
    // icon + 216.
    for (const Case& c : {Case{0, 1}, Case{9, 1}, Case{10, 2}, Case{999999999, 9}}) {
        SCOPED_TRACE(c.coins);
        plain->setCoin(c.coins);
        gain->setCoin(c.coins);
        EXPECT_EQ(plain->getContentSize().width, icon + 24 * c.digits);
        // The gain mark follows the last digit after a space of 6, so it moves along when the
        // number gets longer.
        EXPECT_EQ(gain->getContentSize().width, icon + 24 * c.digits + 6 + mark);
        EXPECT_EQ(gain->getGainMark()->getPositionX(), icon + 24 * c.digits + 6);
        EXPECT_EQ(plain->getContentSize().height, plain->getIcon()->getContentSize().height);
        plain->setPosition(300, 200);
        eng::Rect box = plain->boundingBox();
        // The middle of the box has to stay on the position although the width changes with the
        // amount.
        EXPECT_FLOAT_EQ(box.midX(), 300);
        EXPECT_FLOAT_EQ(box.midY(), 200);
    }

    gain->setCoin(1234);
    gain->setMax(true);
    EXPECT_FALSE(gain->getIcon()->isVisible());
    EXPECT_FALSE(gain->getNumber()->isVisible());
    EXPECT_TRUE(gain->getMaxMark()->isVisible());
    EXPECT_TRUE(gain->getGainMark()->isVisible()) << "the gain mark is left alone";
    // Switching to the maximum display also resets the number text. Switching back brings the node
    // into view but not the old amount, so the caller has to set the coins again.
    EXPECT_EQ(gain->getNumber()->getString(), "0");
    gain->setMax(false);
    EXPECT_TRUE(gain->getIcon()->isVisible());
    EXPECT_TRUE(gain->getNumber()->isVisible());
    EXPECT_FALSE(gain->getMaxMark()->isVisible());
    EXPECT_EQ(gain->getNumber()->getString(), "0") << "still 0 until the next setCoin";
}

TEST_F(ToolkitTest, StandardBackgroundAndBackButton) {
    CountingScreen* screen = runScreen();
    QSControlButton* back = screen->getBackButton();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTouchPriority(), -10);
    EXPECT_EQ(back->getZOrder(), 10);
    // The button covers 10..90 x 550..630, so the taps at (50, 590) hit its centre.
    EXPECT_EQ(back->worldBoundingBox(), eng::Rect(10, 550, 80, 80));
    tap({50, 590});
    EXPECT_EQ(screen->backs, 1);
    screen->setEnableBack(false);
    EXPECT_FALSE(back->isVisible());
    // Outlasts the guard of the first tap. Otherwise the missing second call could be put down to
    // the guard and not to the disabled button.
    wait(0.4f);
    tap({50, 590});
    EXPECT_EQ(screen->backs, 1);
    wait(0.4f);
    backKey();
    EXPECT_EQ(screen->backs, 2) << "the hardware key still works";

    int bgs = 0;
    // The background consists of two nodes below everything with the default z order.
    for (eng::Node* c : screen->getChildren())
        if (c->getZOrder() == -1) ++bgs;
    EXPECT_EQ(bgs, 2);
}

} // namespace

namespace {

// Counts the reveal steps of a reveal layer.
class CountingKira : public KiraLayer {
public:
    static CountingKira* create() { return eng::createWithInit<CountingKira>(); }
    void nextItem() override {
        // The base step runs first, so the count goes up once the layer has already moved on.
        KiraLayer::nextItem();
        ++items;
    }
    int items = 0;
};

TEST_F(ToolkitTest, RevealLayerShowsTheFirstItemAfterADelayAndMovesOnByTap) {
    CountingScreen* screen = runScreen();
    CountingKira* kira = CountingKira::create();
    screen->addChild(kira);
    ASSERT_NE(kira->getParticle(), nullptr);
    EXPECT_FALSE(kira->getParticle()->isVisible());
    // Brackets the delay: nothing by 0.7 s and the first item by 0.9 s.
    wait(0.7f);
    EXPECT_EQ(kira->items, 0);
    wait(0.2f);
    EXPECT_EQ(kira->items, 1);
    tap({480, 320});
    EXPECT_EQ(kira->items, 1) << "touches are off until the item is open";
    // Empties the record, so the comparison below demands exactly one effect from showParticle().
    sounds();
    kira->showParticle();
    EXPECT_EQ(sounds(), std::vector<std::string>{se(SE_SPARKLE)});
    EXPECT_TRUE(kira->getParticle()->isVisible());
    // Opens the way for a tap. The tap then moves to the next item, hides the particle and turns
    // touches off again until that item is open too.
    kira->openFinish();
    tap({480, 320});
    EXPECT_EQ(kira->items, 2);
    EXPECT_FALSE(kira->getParticle()->isVisible());
    EXPECT_FALSE(kira->isTouchEnabled());
}

TEST_F(ToolkitTest, ZoomButtonGrowsAboutItsCentreAndGreysWhenDisabled) {
    Receiver* r = Receiver::create();
    eng::MenuItemSprite* item = GameUtilityWidgets::createZoomButton("bt_close", r, &Receiver::onBegan);
    ASSERT_NE(item, nullptr);
    eng::Node* normal = item->getNormalImage();
    eng::Node* selected = item->getSelectedImage();
    const eng::Size& s = normal->getContentSize();
    ASSERT_GT(s.width, 0);
    eng::Rect a = normal->boundingBox(), b = selected->boundingBox();
    // Growing about a corner would shift the middle by 3 percent of the size, far more than this
    // tolerance allows.
    EXPECT_NEAR(b.midX(), a.midX(), 1e-3);
    EXPECT_NEAR(b.midY(), a.midY(), 1e-3);
    EXPECT_NEAR(b.size.width, s.width * 1.06f, 1e-3);
    // The cast relies on the disabled image being a sprite. It is told apart from the normal one
    // by its grey tint.
    EXPECT_EQ(static_cast<eng::Sprite*>(item->getDisabledImage())->getColor(), eng::Color3B(120, 120, 120));
    // Starts the guard right before activating, so the callback arriving shows that the item does
    // not ask for it.
    model->doButtonGuard();
    item->activate();
    EXPECT_EQ(r->began, 1) << "the zoom button itself ignores the guard";
    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(normal->isVisible());
}

TEST_F(ToolkitTest, ScreenCaptureWritesThePictureToTheWritableDirectory) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test programs that run side by side from removing each
    // other's files.
    const fs::path dir = fs::temp_directory_path() / ("pindol_toolkit_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    eng::FileUtils::shared()->setWritablePath(dir.string());
    // Something has to be on the stage for the capture to have a picture to take.
    CountingScreen* screen = runScreen();
    (void)screen;

    eng::Sprite* whole = GameUtilityWidgets::saveScreenShot();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getContentSize(), eng::Size(960, 640));
    const fs::path file = dir / "screenshot.png";
    ASSERT_TRUE(fs::exists(file));
    // Removed so that a file found later must come from a later call.
    fs::remove(file);

    eng::Sprite* capture = GameUtilityWidgets::createCapture();
    ASSERT_NE(capture, nullptr);
    EXPECT_FALSE(fs::exists(file)) << "a capture alone writes nothing";
    // Saves a cut-out of a picture taken earlier. The returned sprite has the size of the
    // rectangle, not that of the screen.
    eng::Sprite* part = GameUtilityWidgets::saveScreenShot(capture, eng::Rect(0, 0, 200, 100));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentSize(), eng::Size(200, 100));
    EXPECT_TRUE(fs::exists(file));
    // Without a source picture the call gives null, which callers have to expect.
    EXPECT_EQ(GameUtilityWidgets::saveScreenShot(nullptr, eng::Rect(0, 0, 10, 10)), nullptr);

    fs::remove(file);
    fs::create_directories(file); // a directory where the file should go: cannot be written
    // A failed write is reported as null, although the picture itself could be taken.
    EXPECT_EQ(GameUtilityWidgets::saveScreenShot(), nullptr);
    eng::FileUtils::shared()->setWritablePath("");
    fs::remove_all(dir);
}

} // namespace
