// Menus, 9-slice sprites, control buttons and edit boxes driven by queued touches and typed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/SpriteFrame.h"
#include "core/Director.h"
#include "core/Touch.h"
#include "core/TouchDispatcher.h"
#include "platform/TextInputSource.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/LabelTTF.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "widgets/ControlButton.h"
#include "widgets/EditBox.h"
#include "widgets/EditBoxDelegate.h"
#include "widgets/Menu.h"
#include "widgets/MenuItemSprite.h"
#include "widgets/MenuItemToggle.h"
#include "widgets/Scale9Sprite.h"

using namespace eng;

namespace {

// Each byte is 255, so the texture is opaque white whatever the channel order. The size_t cast
// comes first so the product w * h * 4 is worked out in size_t; 80 x 80 gives 25600 bytes.
Texture* solidTexture(int w, int h) {
    return Texture::createFromPixels(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255));
}

Sprite* box(int w, int h) { return Sprite::createWithTexture(solidTexture(w, h)); }

// Keeps every triangle batch it is asked to draw.
class RecordingRenderer : public Renderer {
public:
    // Holds its own copy of the vertices, but only the address of the texture, which tests compare
    // to pick out their own draws.
    struct Call {
        std::vector<Vertex> vertices;
        Texture* texture;
    };
    std::vector<Call> calls;
    std::vector<Rect> clips;
    // Copies the n vertices because the caller's array need not outlive the call. Indices and
    // blend mode are dropped, so tests can check corners, colours and texture only.
    void drawTriangles(Texture* texture, const Vertex* v, int n, const int*, int, BlendMode) override {
        calls.push_back({std::vector<Vertex>(v, v + n), texture});
    }
    // Records the rectangle as passed in. Since popClip removes nothing, `clips` ends up as the
    // list of every push during the draw, in order.
    void pushClip(const Rect& r, bool) override { clips.push_back(r); }
    void popClip() override {}
    void beginTarget(Texture*, const Color4B&) override {}
    void endTarget() override {}
    void beginFrame(const Color4B&) override {}
    void endFrame() override {}
    bool readFrame(int&, int&, std::string&) override { return false; }
};

// A layer behind everything that records which touches reached it.
class CatchAll : public Layer {
public:
    static CatchAll* create() { return createWithInit<CatchAll>(); }
    // Lower priority numbers are served first, so 1000 puts this layer behind the widgets under
    // test. Tests that need it in front lower the number later.
    bool init() override {
        if (!Layer::init()) return false;
        setTouchMode(TouchMode::OneByOne);
        setTouchPriority(1000);
        setTouchEnabled(true);
        return true;
    }
    // Returning true claims the touch, so when a test moves this layer ahead of a widget, the
    // widget gets nothing.
    bool touchBegan(Touch*) override {
        ++began;
        return true;
    }
    // Adds up over the whole test unless the test sets it back to 0.
    int began = 0;
};

// Gives each test a fresh running scene whose one child is the catch-all layer. Tests add widgets
// to `scene`, and touches queued on the dispatcher are acted on when frame() steps the director.
class WidgetTest : public ::testing::Test {
protected:
    // The director is shared between tests, so it is reset before the new scene goes in. The
    // closing frame() means a test body starts with the scene already stepped once.
    void SetUp() override {
        Director::shared().reset();
        scene = Scene::create();
        catchAll = CatchAll::create();
        scene->addChild(catchAll);
        Director::shared().runWithScene(scene);
        frame();
    }
    // The reset comes before the drain, so that objects autoreleased while the director lets go of
    // the scene are released here too and not during the next test.
    void TearDown() override {
        Director::shared().reset();
        AutoreleasePool::shared().drain();
    }
    void frame() { Director::shared().stepFrame(1.0f / 60); }
    // A press at `from`, moved through `path`, lifted at the last point (or at `from`).
    void press(Vec2 from, std::vector<Vec2> path = {}) {
        auto& d = TouchDispatcher::shared();
        // Each phase gets a frame of its own, so widgets react to the begin, every move and the
        // lift one at a time. A path of two points takes four frames.
        d.queueBegan(1, from);
        frame();
        for (const Vec2& p : path) {
            d.queueMoved(1, p);
            frame();
        }
        d.queueEnded(1, path.empty() ? from : path.back());
        frame();
    }
    Scene* scene = nullptr;
    CatchAll* catchAll = nullptr;
};

TEST_F(WidgetTest, MenuItemActivatesOnlyWhenLiftedOnIt) {
    // The item covers (100..160, 200..240) on screen.
    struct Case {
        const char* name;
        Vec2 from;
        std::vector<Vec2> path;
        // How often the item's callback is expected to run.
        int fired;
        // How many touches are expected to reach the layer behind the menu.
        int behind;
    };
    // In the last case x = 90 lies left of the item's edge at 100, so the layer behind gets the
    // touch. Sliding onto the item and lifting there then fires nothing, because the menu did not
    // take the touch when it began.
    const std::vector<Case> cases = {
        {"tap inside", {130, 220}, {}, 1, 0},
        {"slide out and lift", {130, 220}, {{300, 220}}, 0, 0},
        {"slide out and back in", {130, 220}, {{300, 220}, {110, 205}}, 1, 0},
        {"begins outside", {90, 220}, {{130, 220}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fired = 0;
        auto* item = MenuItemSprite::create(box(60, 40), box(60, 40), nullptr, [&](Ref*) { ++fired; });
        item->setPosition(130, 220);
        Menu* menu = Menu::create(item);
        // With the menu at the origin, the item's position can be read directly as a screen
        // position.
        menu->setPosition(0, 0);
        scene->addChild(menu);
        // The layer outlives the cases, so its count starts again for each one.
        catchAll->began = 0;
        press(c.from, c.path);
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(catchAll->began, c.behind);
        EXPECT_FALSE(item->isSelected());
        // The menu must go before the pass ends: its callback refers to this pass's `fired`, and a
        // menu left behind would still cover the spot the next case presses.
        menu->removeFromParent();
    }
}

TEST_F(WidgetTest, MenuHighlightsWhileFingerIsOnItemAndIgnoresDisabledItems) {
    auto* normal = box(60, 40);
    auto* selected = box(60, 40);
    auto* item = MenuItemSprite::create(normal, selected, nullptr, [](Ref*) {});
    item->setPosition(130, 220);
    Menu* menu = Menu::create(item);
    menu->setPosition(0, 0);
    scene->addChild(menu);

    // The touch is queued by hand here because press() also lifts the finger, and the highlight
    // has to be looked at while it is still down.
    auto& d = TouchDispatcher::shared();
    d.queueBegan(1, {130, 220});
    frame();
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(selected->isVisible());
    EXPECT_FALSE(normal->isVisible());
    d.queueMoved(1, {400, 400});
    frame();
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(normal->isVisible());
    d.queueEnded(1, {400, 400});
    frame();

    // The counts below run on from 0: the menu claimed the drag above, so the layer saw none of
    // it. Each of the two presses adds one.
    item->setEnabled(false);
    press({130, 220});
    EXPECT_EQ(catchAll->began, 1) << "a disabled item lets the touch through";
    // The item is enabled again so that the menu's own flag is the only reason for the second
    // press to pass through.
    item->setEnabled(true);
    menu->setEnabled(false);
    press({130, 220});
    EXPECT_EQ(catchAll->began, 2) << "a disabled menu lets the touch through";
}

TEST_F(WidgetTest, MenuIsServedBeforeDefaultHandlersAndHonoursItsPriority) {
    int fired = 0;
    auto* item = MenuItemSprite::create(box(60, 40), nullptr, nullptr, [&](Ref*) { ++fired; });
    item->setPosition(130, 220);
    Menu* menu = Menu::create(item);
    menu->setPosition(0, 0);
    // Moves the layer from 1000 to directly behind the menu, so one step of priority alone decides
    // who gets the touch.
    catchAll->setTouchPriority(kMenuTouchPriority + 1);
    scene->addChild(menu);
    press({130, 220});
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(catchAll->began, 0);

    // Now the menu stands one step behind the layer, which claims the press; `fired` stays at 1
    // from the first one.
    menu->setTouchPriority(kMenuTouchPriority + 2);
    press({130, 220});
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(catchAll->began, 1);
}

TEST_F(WidgetTest, ToggleCyclesThroughItsSubItemsBeforeTheCallback) {
    std::vector<unsigned> seen;
    // Declared before the create call because the callback captures it by reference: it is still
    // null while the toggle is being built, and set by the time a press runs the callback.
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::create({MenuItemSprite::create(box(40, 40), nullptr),
                                     MenuItemSprite::create(box(50, 40), nullptr),
                                     MenuItemSprite::create(box(60, 40), nullptr)},
                                    [&](Ref* sender) {
                                        EXPECT_EQ(sender, toggle);
                                        seen.push_back(toggle->getSelectedIndex());
                                    });
    ASSERT_NE(toggle, nullptr);
    toggle->setPosition(200, 200);
    Menu* menu = Menu::create(toggle);
    menu->setPosition(0, 0);
    scene->addChild(menu);
    // Selection starts at index 0 and moves on before the callback reads it, so the four presses
    // give 1, 2, 0 (wrapping after the third item) and 1.
    for (int i = 0; i < 4; ++i) press({200, 200});
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0, 1}));
    EXPECT_EQ(toggle->getContentSize().width, 50) << "sized as the item shown";
    // Only the sub-item being shown is a child, not all three.
    EXPECT_EQ(toggle->getChildrenCount(), 1u);
    // There are three items, so 7 is out of range. The selection stays at 1 and is not pulled to
    // the last index, 2.
    toggle->setSelectedIndex(7);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
}

TEST_F(WidgetTest, NineSliceKeepsCornersAndStretchesTheRest) {
    Texture* tex = solidTexture(80, 80);
    SpriteFrame* frame = SpriteFrame::createWithTexture(tex, Rect(0, 0, 80, 80));
    // The rectangle is the stretchable middle of the image; 20 pixels remain on each side of it
    // for the fixed corners.
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame, Rect(20, 20, 40, 40));
    ASSERT_NE(s, nullptr);
    // Placed at (10, 30) by its bottom-left corner, the sprite spans x 10..210 and y 30..130.
    // Taking off the 20-point corners leaves a middle of x 30..190 and y 50..110.
    s->setPreferredSize(Size(200, 100));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(10, 30);
    s->setColor(Color3B(10, 20, 30));
    s->setOpacity(128);
    scene->addChild(s);

    RecordingRenderer r;
    Director::shared().drawScene(r);
    // Pieces in rows from the top: (x0, y0, x1, y1) in screen points and (u0, v0, u1, v1).
    struct Quad {
        float x0, y0, x1, y1, u0, v0, u1, v1;
    };
    // Screen y grows upwards while v grows downwards, so the top row pairs y 110..130 with v
    // 0..0.25. The inner cuts fall at 20 / 80 = 0.25 and 60 / 80 = 0.75.
    const Quad want[9] = {
        {10, 110, 30, 130, 0, 0, .25f, .25f},       {30, 110, 190, 130, .25f, 0, .75f, .25f},
        {190, 110, 210, 130, .75f, 0, 1, .25f},     {10, 50, 30, 110, 0, .25f, .25f, .75f},
        {30, 50, 190, 110, .25f, .25f, .75f, .75f}, {190, 50, 210, 110, .75f, .25f, 1, .75f},
        {10, 30, 30, 50, 0, .75f, .25f, 1},         {30, 30, 190, 50, .25f, .75f, .75f, 1},
        {190, 30, 210, 50, .75f, .75f, 1, 1},
    };
    // The texture belongs to this test alone, so filtering by it leaves just the slices, still in
    // drawing order.
    std::vector<RecordingRenderer::Call> quads;
    for (auto& c : r.calls)
        if (c.texture == tex) quads.push_back(c);
    ASSERT_EQ(quads.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const auto& v = quads[i].vertices;
        ASSERT_EQ(v.size(), 4u);
        // bottom-left, bottom-right, top-left, top-right
        EXPECT_FLOAT_EQ(v[0].position.x, want[i].x0);
        EXPECT_FLOAT_EQ(v[0].position.y, want[i].y0);
        EXPECT_FLOAT_EQ(v[3].position.x, want[i].x1);
        EXPECT_FLOAT_EQ(v[3].position.y, want[i].y1);
        EXPECT_FLOAT_EQ(v[2].uv.x, want[i].u0);
        EXPECT_FLOAT_EQ(v[2].uv.y, want[i].v0);
        EXPECT_FLOAT_EQ(v[1].uv.x, want[i].u1);
        EXPECT_FLOAT_EQ(v[1].uv.y, want[i].v1);
        EXPECT_EQ(v[0].color, Color4B(10, 20, 30, 128));
    }

    // Too small for the corners: they shrink in proportion and the middle goes.
    s->setPreferredSize(Size(20, 30));
    auto pieces = s->pieces();
    // Two 20-point corners need 40 each way. In a 20 x 30 sprite they shrink to 10 wide and 15
    // high, the middle row and column have no size left, and the five pieces in them are left out.
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].local, Rect(0, 15, 10, 15));
    EXPECT_EQ(pieces[3].local, Rect(10, 0, 10, 15));
    // Only the place on screen shrinks; the corner still samples its full 20 x 20 pixels of the
    // image.
    EXPECT_EQ(pieces[3].source, Rect(60, 60, 20, 20));
}

TEST_F(WidgetTest, NineSliceOfATurnedFrameSamplesTheSameImagePoints) {
    // A 60 x 40 image stored turned in a sheet: it covers 40 x 60 sheet pixels at (10, 20).
    Texture* tex = solidTexture(100, 100);
    // The rectangle's size is that of the upright image, 60 x 40, although the area in the sheet
    // is 40 x 60; `true` marks the frame as turned.
    SpriteFrame* frame = SpriteFrame::create(tex, Rect(10, 20, 60, 40), true, Vec2(), Size(60, 40));
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame, Rect(10, 10, 40, 20));
    s->setPreferredSize(Size(120, 50));
    s->setAnchorPoint(Vec2(0, 0));
    scene->addChild(s);
    RecordingRenderer r;
    Director::shared().drawScene(r);
    std::vector<RecordingRenderer::Call> quads;
    for (auto& c : r.calls)
        if (c.texture == tex) quads.push_back(c);
    auto pieces = s->pieces();
    ASSERT_EQ(pieces.size(), 9u);
    ASSERT_EQ(quads.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const Rect& src = pieces[i].source; // top-left origin
        Vec2 want[4];
        // Piece sources count y from the top but uvForImageRect counts from the bottom, hence 40 -
        // maxY: the top-left corner piece (0, 0, 10, 10) becomes y = 30. The frame supplies the
        // expected values, so this checks that slicing agrees with it at all four corners.
        frame->uvForImageRect(Rect(src.minX(), 40 - src.maxY(), src.size.width, src.size.height), want);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(quads[i].vertices[k].uv.x, want[k].x);
            EXPECT_FLOAT_EQ(quads[i].vertices[k].uv.y, want[k].y);
        }
    }
}

TEST_F(WidgetTest, ControlButtonSendsUpInsideOnlyWhenLiftedInside) {
    std::vector<unsigned> events;
    auto* bg = Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(solidTexture(80, 80), Rect(0, 0, 80, 80)), Rect(20, 20, 40, 40));
    ControlButton* b = ControlButton::create(bg);
    b->setPreferredSize(Size(100, 50));
    b->setPosition(300, 300); // covers (250..350, 275..325)
    // The mask ~0u asks for every event, so one that is sent unexpectedly also shows up in the
    // list.
    b->addHandlerForControlEvents(
        [&](Ref* sender, ControlEvent e) {
            EXPECT_EQ(sender, b);
            events.push_back(e);
        },
        ~0u);
    scene->addChild(b);
    EXPECT_EQ(b->getBackgroundSprite()->getPreferredSize(), Size(100, 50));

    struct Case {
        const char* name;
        Vec2 from;
        std::vector<Vec2> path;
        // Expected events in order; empty when the button must not react at all.
        std::vector<unsigned> want;
    };
    // The button's right edge is x = 350. Moving to 400 crosses it (exit), 420 is a move while
    // already out (outside), and (340, 280) is within both ranges again (enter), which makes the
    // lift count as inside.
    const std::vector<Case> cases = {
        {"tap", {300, 300}, {}, {kControlEventTouchDown, kControlEventTouchUpInside}},
        {"out and lift",
         {300, 300},
         {{400, 300}, {420, 300}},
         {kControlEventTouchDown, kControlEventTouchDragExit, kControlEventTouchDragOutside,
          kControlEventTouchUpOutside}},
        {"out and back",
         {300, 300},
         {{400, 300}, {340, 280}},
         {kControlEventTouchDown, kControlEventTouchDragExit, kControlEventTouchDragEnter, kControlEventTouchUpInside}},
        {"outside", {200, 300}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        press(c.from, c.path);
        EXPECT_EQ(events, c.want);
        EXPECT_FALSE(b->isHighlighted());
    }

    events.clear();
    b->setEnabled(false);
    press({300, 300});
    EXPECT_TRUE(events.empty());
    // Enabled again so that being hidden is the only thing that can silence the next press.
    b->setEnabled(true);
    b->setVisible(false);
    press({300, 300});
    EXPECT_TRUE(events.empty());
}

TEST_F(WidgetTest, ControlButtonShowsItsStatesAndHonoursTouchPriority) {
    auto* frame = SpriteFrame::createWithTexture(solidTexture(80, 80), Rect(0, 0, 80, 80));
    ControlButton* b =
        ControlButton::create(LabelTTF::create("Go", "", 20), Scale9Sprite::createWithSpriteFrame(frame));
    b->setPreferredSize(Size(100, 50));
    b->setTitleColorForState(Color3B(255, 0, 0), ControlState::Highlighted);
    auto* pressedBg = Scale9Sprite::createWithSpriteFrame(frame);
    // The highlighted state gets a background of its own and the disabled state gets none, which
    // is what the tint check further down relies on.
    b->setBackgroundSpriteForState(pressedBg, ControlState::Highlighted);
    b->setPosition(300, 300);
    scene->addChild(b);

    b->setHighlighted(true);
    EXPECT_TRUE(pressedBg->isVisible());
    EXPECT_FALSE(b->getBackgroundSprite()->isVisible());
    EXPECT_EQ(b->getTitleLabel()->getColor(), Color3B(255, 0, 0));
    b->setHighlighted(false);
    b->setEnabled(false);
    EXPECT_TRUE(b->getBackgroundSprite()->isVisible());
    EXPECT_EQ(b->getBackgroundSprite()->getColor(), Color3B(128, 128, 128)) << "no own disabled look: tinted";
    b->setEnabled(true);

    int ups = 0;
    b->addHandlerForControlEvents([&](Ref*, ControlEvent) { ++ups; }, kControlEventTouchUpInside);
    // At -5 the layer is served ahead of the button's starting priority and claims the press; at
    // -10 the button comes first again.
    catchAll->setTouchPriority(-5);
    press({300, 300});
    EXPECT_EQ(ups, 0);
    b->setTouchPriority(-10);
    press({300, 300});
    EXPECT_EQ(ups, 1);
}

// All callbacks write to one list, so a test can compare their order across kinds as well as the
// text each change reported.
class RecordingDelegate : public EditBoxDelegate {
public:
    std::vector<std::string> log;
    void editBoxEditingDidBegin(EditBox*) override { log.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { log.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { log.push_back("changed:" + text); }
    void editBoxReturn(EditBox*) override { log.push_back("return"); }
};

TEST_F(WidgetTest, EditBoxCountsCharactersAndDropsMalformedInput) {
    HeadlessTextInput input;
    // The input is a local object, so it is installed before any editing starts and taken out
    // again at the end of the test.
    TextInputSource::setShared(&input);
    RecordingDelegate delegate;
    auto* bg =
        Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(solidTexture(30, 30), Rect(0, 0, 30, 30)));
    EditBox* e = EditBox::create(Size(300, 60), bg);
    e->setPosition(480, 320);
    e->setMaxLength(6);
    e->setPlaceHolder("name");
    e->setPlaceholderFontColor(Color3B(1, 2, 3));
    e->setFontColor(Color3B::black());
    e->setDelegate(&delegate);
    scene->addChild(e);
    EXPECT_EQ(e->getLabel()->getString(), "name");
    EXPECT_EQ(e->getLabel()->getColor(), Color3B(1, 2, 3));

    press({480, 320});
    ASSERT_TRUE(e->isEditing());
    EXPECT_EQ(input.calls(), (std::vector<std::string>{"start", "rect"}));
    // The box is centred on (480, 320), so its left edge is 480 - 150 = 330 and its bottom edge
    // 320 - 30 = 290.
    EXPECT_EQ(input.getInputRect(), Rect(330, 290, 300, 60));

    // Text still being composed shows in the label but is not part of getText(), and the delegate
    // hears nothing of it.
    input.deliverComposition("にほ");
    EXPECT_EQ(e->getLabel()->getString(), "にほ");
    EXPECT_EQ(e->getText(), "");
    input.deliverText("日本\xff語");             // a stray byte is dropped
    // The text already holds three characters, so テスト fills places four to six and です is cut off
    // by the limit.
    input.deliverText("\xe3\x81テ\x01ストです"); // a truncated character and a control byte
    EXPECT_EQ(e->getText(), "日本語テスト") << "six characters, eighteen bytes";
    EXPECT_EQ(e->getText().size(), 18u);
    EXPECT_EQ(e->getCompositionText(), "");
    EXPECT_EQ(e->getLabel()->getColor(), Color3B::black());
    input.deliverText("x");
    EXPECT_EQ(e->getText(), "日本語テスト") << "full: nothing more fits";
    // Backspace takes away a whole character, here three bytes, which leaves room for one more: of
    // "ab" only the "a" fits.
    input.deliverBackspace();
    EXPECT_EQ(e->getText(), "日本語テス");
    input.deliverText("ab");
    EXPECT_EQ(e->getText(), "日本語テスa");
    input.deliverReturn();
    EXPECT_FALSE(e->isEditing());
    EXPECT_FALSE(input.isActive());
    EXPECT_EQ(input.calls().back(), "stop");
    input.deliverText("late");
    EXPECT_EQ(e->getText(), "日本語テスa");

    // Composition, the "x" typed when full and the text after the stop leave no entry, since none
    // of them changed the text. "return" comes before "end".
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"begin", "changed:日本語", "changed:日本語テスト",
                                                      "changed:日本語テス", "changed:日本語テスa", "return", "end"}));
    e->setText("");
    EXPECT_EQ(e->getLabel()->getString(), "name");
    // The box stays in the scene until TearDown, after the local input is gone, so the shared
    // pointer must not still refer to it.
    TextInputSource::setShared(nullptr);
}

TEST_F(WidgetTest, SecondEditBoxTakesTheInputFromTheFirst) {
    HeadlessTextInput input;
    TextInputSource::setShared(&input);
    RecordingDelegate d1, d2;
    EditBox* a = EditBox::create(Size(100, 40), nullptr);
    EditBox* b = EditBox::create(Size(100, 40), nullptr);
    a->setDelegate(&d1);
    b->setDelegate(&d2);
    scene->addChild(a);
    scene->addChild(b);
    a->openKeyboard();
    // Opening the second box ends editing in the first, which is why `d1` gets "end" with no
    // "changed" before it.
    b->openKeyboard();
    input.deliverText("z");
    EXPECT_FALSE(a->isEditing());
    EXPECT_EQ(a->getText(), "");
    EXPECT_EQ(b->getText(), "z");
    EXPECT_EQ(d1.log, (std::vector<std::string>{"begin", "end"}));
    // This box is still editing when it is removed, so the removal itself has to stop the input.
    b->removeFromParent();
    EXPECT_FALSE(input.isActive()) << "a box that leaves the screen stops the input";
    TextInputSource::setShared(nullptr);
}

} // namespace

namespace {

TEST_F(WidgetTest, EditBoxKeepsTheEndOfLongTextInsideTheField) {
    EditBox* e = EditBox::create(Size(100, 40), nullptr);
    e->setAnchorPoint(Vec2(0, 0));
    e->setPosition(200, 100);
    scene->addChild(e);
    e->setText("short");
    // Text that fits starts 8 points in from the left edge.
    EXPECT_FLOAT_EQ(e->getLabel()->getPositionX(), 8);
    e->setText("a rather long name that does not fit");
    LabelTTF* label = e->getLabel();
    // The checks need text wider than the room inside the field, 100 - 2 * 8 = 84. Its right end
    // is then held at 100 - 8 = 92, and the start runs out past the left edge.
    ASSERT_GT(label->getContentSize().width, 84);
    EXPECT_FLOAT_EQ(label->getPositionX() + label->getContentSize().width, 92);

    RecordingRenderer r;
    Director::shared().drawScene(r);
    EXPECT_EQ(r.clips, std::vector<Rect>{Rect(200, 100, 100, 40)}) << "the text is clipped to the field";
}

} // namespace
