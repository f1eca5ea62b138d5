// Popups over a screen: answers and their deferred callbacks, the review prompts, the mini popup, name entry, and how they look.
#include "game/ToolkitFixture.h"

#include <cstdlib>
#include <filesystem>

#include <typeinfo>

#include "action/ActionInstant.h"
#include "common/ProductSettings.h"
#include "common/ScreenRegistry.h"
#include "platform/TextInputSource.h"
#include "render/ImageWriter.h"
#include "render/SdlRenderer.h"
#include "scene/LabelTTF.h"
#include "scene/Sprite.h"
#include "ui/GameUtilityWidgets.h"
#include "ui/InputLayer.h"
#include "ui/KiraLayer.h"
#include "ui/PopupConfirm.h"
#include "ui/PopupMiniLayer.h"
#include "ui/PopupOk.h"
#include "ui/PopupReview.h"
#include "ui/PopupReview2.h"
#include "ui/QSControlButton.h"
#include "ui/ToolkitGallery.h"
#include "widgets/EditBox.h"
#include "widgets/Menu.h"

namespace {

using eng::Vec2;

// The 520 x 440 window sits at (220, 100)..(740, 540); its bottom buttons' centres are 60 up.
constexpr Vec2 kYes(550, 160);
constexpr Vec2 kNo(360, 160);
// The middle of the window: 220 + 520 / 2 = 480 across and 100 + 60 = 160 up.
constexpr Vec2 kOk(480, 160);

// Receives the popups' callbacks and keeps counts, so a missing call shows as 0 and a repeated one
// as 2. It is a node so that it can serve as a callback target, and adding it to the screen keeps
// it alive for the test.
class Answers : public eng::Node {
public:
    static Answers* create() { return eng::createWithInit<Answers>(); }
    void yes() { ++yesCount; }
    void no() { ++noCount; }
    // Takes ownership of data, which must be a std::string made with new. The text is copied into
    // names before the string is deleted. The sender is kept as a bare pointer for comparison.
    void named(eng::Node* node, void* data) {
        from = node;
        auto* text = static_cast<std::string*>(data);
        names.push_back(*text);
        delete text;
    }
    int yesCount = 0, noCount = 0;
    eng::Node* from = nullptr;
    std::vector<std::string> names;
};

using PopupTest = ToolkitFixture;

TEST_F(PopupTest, ConfirmAnswersShrinkAwayPlayTheirSoundAndCallBackOnce) {
    struct Case {
        const char* name;
        Vec2 press;
        bool callbacks;
        std::string sound;
        int yes, no;
    };
    // The sound must play in all four cases, and the counts stay at 0 where no callback is set, so
    // answering without a listener is allowed.
    const std::vector<Case> cases = {
        {"yes with callbacks", kYes, true, se(SE_DECIDE), 1, 0},
        {"no with callbacks", kNo, true, se(SE_CANCEL), 0, 1},
        {"yes without callbacks", kYes, false, se(SE_DECIDE), 0, 0},
        {"no without callbacks", kNo, false, se(SE_CANCEL), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh director, so popups, modals and touches of the case before cannot
        // leak into it.
        eng::Director::shared().reset();
        CountingScreen* screen = runScreen();
        Answers* answers = Answers::create();
        screen->addChild(answers);
        PopupConfirm* p = PopupConfirm::create();
        if (c.callbacks) {
            p->setYesCallback(answers, &Answers::yes);
            p->setNoCallback(answers, &Answers::no);
        }
        screen->addChild(p, p->getZOrder());
        p->showPopup(screen);
        // Lets the popup finish opening, so the tap meets buttons that are in place and answering.
        wait(0.4f);
        // Empties the record, leaving the answer's own sound as the single entry read below.
        sounds();
        tap(c.press);
        EXPECT_TRUE(p->isShow()) << "still shrinking";
        EXPECT_EQ(sounds(), std::vector<std::string>{c.sound});
        wait(0.2f);
        EXPECT_FALSE(p->isShow());
        EXPECT_FALSE(p->isVisible());
        // A modal left on the stack would go on covering the screen after the popup is gone from
        // sight.
        EXPECT_EQ(screen->getModalCount(), 0u);
        EXPECT_EQ(answers->yesCount, c.yes);
        EXPECT_EQ(answers->noCount, c.no);
        EXPECT_EQ(screen->backs, 0);
        EXPECT_EQ(p->getParent(), screen) << "kept, to be shown again";
    }
}

TEST_F(PopupTest, ReviewPromptsAskTheHost) {
    CountingScreen* screen = runScreen();
    PopupReview2* r2 = PopupReview2::create();
    screen->addChild(r2, r2->getZOrder());
    r2->showPopup(screen);
    wait(0.4f);
    tap(kOk);
    // The tap only starts the popup's closing. The host's alert has to wait until it is hidden, so
    // it never comes up over a popup that is still shrinking.
    EXPECT_TRUE(host.callsOf("ShowReviewAlert").empty()) << "not before the popup is hidden";
    wait(0.3f);
    EXPECT_FALSE(r2->isShow());
    EXPECT_EQ(host.callsOf("ShowReviewAlert").size(), 1u);

    PopupReview* r1 = PopupReview::create();
    screen->addChild(r1, r1->getZOrder());
    r1->showPopup(screen);
    wait(0.4f);
    tap(kYes);
    wait(0.3f);
    EXPECT_EQ(host.callsOf("OpenURL"),
              std::vector<std::string>{"OpenURL(" + std::string(ProductSettings::kStorePageUrl) + ")"});
    // The host's record runs through the whole test, so this 1 is the call from the first prompt:
    // a yes in the second one opens the store page and asks for no alert.
    EXPECT_EQ(host.callsOf("ShowReviewAlert").size(), 1u);
}

TEST_F(PopupTest, MiniPopupGoesAtAnyTapAnywhere) {
    // The middle, two corners and a point near the top left, so both the popup's own area and
    // places far outside it are covered.
    for (Vec2 at : {Vec2(480, 320), Vec2(10, 10), Vec2(50, 590), Vec2(950, 630)}) {
        SCOPED_TRACE(at.x);
        eng::Director::shared().reset();
        CountingScreen* screen = runScreen();
        // Counted before the popup exists. Its removal can then be checked on the screen without
        // touching p, which may be gone by then.
        size_t children = screen->getChildrenCount();
        PopupMiniLayer* p = GameUtilityWidgets::popupAlert(screen, "Saved.");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getZOrder(), 200);
        EXPECT_EQ(p->getCustomLabel()->getString(), "Saved.");
        EXPECT_EQ(screen->getModalCount(), 1u);
        wait(0.4f);
        tap(at);
        wait(0.2f);
        EXPECT_EQ(screen->getChildrenCount(), children) << "removed once hidden";
        EXPECT_EQ(screen->getModalCount(), 0u);
        EXPECT_EQ(screen->backs, 0) << "the back button under it was not pressed";
    }

    // The back key closes it at once; a recycled one stays for the next time.
    eng::Director::shared().reset();
    CountingScreen* screen = runScreen();
    size_t children = screen->getChildrenCount();
    GameUtilityWidgets::popupAlert(screen, "One");
    wait(0.4f);
    // No wait follows the key: unlike a tap, it has to remove the popup without the closing
    // animation.
    backKey();
    EXPECT_EQ(screen->getChildrenCount(), children);
    EXPECT_EQ(screen->backs, 0);
    PopupMiniLayer* keep = PopupMiniLayer::createWithRecycle();
    screen->addChild(keep, keep->getZOrder());
    // The second round proves that a recycled popup can be shown again after it has been hidden,
    // with no new object and no second addChild.
    for (int round = 0; round < 2; ++round) {
        keep->showPopup(screen);
        wait(0.4f);
        tap({100, 100});
        wait(0.2f);
        EXPECT_FALSE(keep->isShow());
        EXPECT_EQ(keep->getParent(), screen);
    }
}

TEST_F(PopupTest, CloseButtonIsGuardedAndWindowFromAFrameTakesItsSize) {
    CountingScreen* screen = runScreen();
    PopupLayer* p = PopupLayer::create();
    screen->addChild(p, p->getZOrder());
    p->showPopup(screen);
    wait(0.4f);
    // Starts the guard by hand just before the tap. The 0.2 s that follow would be enough to close
    // the popup, as the later tap shows, so still being shown means that the tap was dropped.
    model->doButtonGuard();
    // The button is 64 wide and high with its corner 20 in, so its centre is at 740 - 20 - 32 =
    // 688 and 540 - 20 - 32 = 488.
    tap({688, 488}); // the close button, 20 in from the window's top right corner
    wait(0.2f);
    EXPECT_TRUE(p->isShow()) << "dropped during the guard";
    wait(0.3f);
    sounds();
    tap({688, 488});
    EXPECT_EQ(sounds(), std::vector<std::string>{se(SE_CANCEL)});
    wait(0.2f);
    EXPECT_FALSE(p->isShow());

    auto* framed = new PopupLayer();
    // The window takes the 64 x 64 of the named frame, and the 520 x 440 passed along does not
    // become its size.
    ASSERT_TRUE(framed->init("bt_close", 100, -1000, 520, 440, true));
    framed->autorelease();
    EXPECT_EQ(framed->getWidth(), 64);
    EXPECT_EQ(framed->getHeight(), 64);
    eng::Node* close = framed->getCloseMenu()->getChildren().at(0);
    // Still 20 in from the top right corner, now of the small window: 64 - 20 = 44. With the
    // anchor at (1, 1) this is the button's own corner, not its centre.
    EXPECT_EQ(close->getPosition(), Vec2(44, 44));
    EXPECT_EQ(close->getAnchorPoint(), Vec2(1, 1));
    EXPECT_TRUE(framed->isEnableClose());
    framed->setEnableClose(false);
    EXPECT_FALSE(framed->getCloseMenu()->isVisible());
}

TEST_F(PopupTest, MenusInsideAPopupAreServedAheadOfItsOverlay) {
    CountingScreen* screen = runScreen();
    PopupLayer* p = PopupLayer::create(400, 300, false);
    int pressed = 0;
    auto* item = eng::MenuItemSprite::create(eng::Sprite::createWithSpriteFrameName("logo_ok"), nullptr, nullptr,
                                             [&](eng::Ref*) { ++pressed; });
    // The item sits in the middle of the 400 x 300 window and the menu at its origin, so on the
    // centred popup it lands at (480, 320), where the tap goes.
    item->setPosition(200, 150);
    eng::Menu* menu = eng::Menu::create(item);
    menu->setPosition(0, 0);
    p->setCustomMenu(menu);
    screen->addChild(p, p->getZOrder());
    // setCustomMenu() must give the menu the popup's own menu priority. With a lower claim on
    // touches the overlay would swallow the tap before the item saw it.
    EXPECT_EQ(menu->getTouchPriority(), PopupLayer::kMenuTouchPriority);
    p->showPopup(screen);
    wait(0.4f);
    tap({480, 320});
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(p->isEnableClose());
}

TEST_F(PopupTest, NameEntryHandsTheTextOverAndPopsItsScene) {
    eng::HeadlessTextInput input;
    // The shared source points at a local object, so it has to be set back to null before this
    // function's end destroys it.
    eng::TextInputSource::setShared(&input);
    struct Case {
        const char* name;
        std::string typed;
        std::string want;
    };
    // The limit is 6 characters, not bytes: the eight typed characters lose their last two, and
    // the six kept take 18 bytes in UTF-8.
    for (const Case& c : {Case{"empty field", "", ""}, Case{"typed", "ピンドル戦士です", "ピンドル戦士"}}) {
        SCOPED_TRACE(c.name);
        eng::Director::shared().reset();
        CountingScreen* screen = runScreen();
        Answers* answers = Answers::create();
        screen->addChild(answers);
        eng::Scene* scene = eng::Scene::create();
        InputLayer* in = InputLayer::create();
        scene->addChild(in);
        in->setTargetOk(answers, &Answers::named);
        in->setEditBox(600, 60, 6, "Player", "Your name");
        eng::Director::shared().pushScene(scene);
        frame();
        ASSERT_EQ(eng::Director::shared().getRunningScene(), scene);
        // "Player" is a placeholder. It is shown in the empty field but not handed over, which is
        // why the first case expects an empty string.
        EXPECT_EQ(in->getEditBox()->getLabel()->getString(), "Player");
        EXPECT_EQ(in->getOkButton()->worldBoundingBox(), eng::Rect(330, 150, 300, 100));
        if (!c.typed.empty()) {
            // The field has to be tapped first so that it is the one receiving the delivered text.
            tap({480, 320});
            input.deliverText(c.typed);
        }
        wait(0.4f);
        sounds();
        // The centre of the OK button checked above: 330 + 300 / 2 = 480 and 150 + 100 / 2 = 200.
        tap({480, 200});
        frame();
        EXPECT_EQ(answers->names, std::vector<std::string>{c.want});
        EXPECT_EQ(answers->from, in);
        EXPECT_EQ(sounds(), std::vector<std::string>{se(SE_CANCEL)});
        // Only the address is compared here, so it does not matter whether the popped scene still
        // exists.
        EXPECT_NE(eng::Director::shared().getRunningScene(), scene) << "popped";
    }
    eng::TextInputSource::setShared(nullptr);
}

// Reads design point (x, y) of the last frame (y up).
eng::Color4B pixel(const std::string& rgba, int w, int h, int x, int y) {
    // The bytes run from the top row down, four to a pixel, so y is flipped. In a 960 x 640 frame
    // the point (20, 20) lies in row 619 and starts at (619 * 960 + 20) * 4 = 2377040. The point
    // must lie inside the frame.
    size_t i = (size_t(h - 1 - y) * w + x) * 4;
    return eng::Color4B(uint8_t(rgba[i]), uint8_t(rgba[i + 1]), uint8_t(rgba[i + 2]), uint8_t(rgba[i + 3]));
}

TEST_F(PopupTest, PopupsDimTheScreenAndFrameTheirWindowInTheCentre) {
    // Frame and design size are equal, so one design point is one pixel and the checks can use
    // design coordinates directly.
    auto renderer = eng::SdlRenderer::createHeadless(960, 640, eng::Size(960, 640));
    ASSERT_NE(renderer, nullptr);
    const char* shotDir = std::getenv("PINDOL_SHOT_DIR");

    eng::Scene* scene = ToolkitGallery::scene();
    ASSERT_NE(scene, nullptr);
    eng::Director::shared().runWithScene(scene);
    frame();
    auto* gallery = static_cast<ToolkitGallery*>(scene->getChildren().at(0));
    int w = 0, h = 0;
    std::string plain, shot;
    // ASSERT macros need a function returning void, so the frame comes back through the parameter.
    // w and h are set here too and must not be used before the first call.
    auto draw = [&](std::string& out) {
        eng::Director::shared().drawScene(*renderer);
        ASSERT_TRUE(renderer->readFrame(w, h, out));
    };
    // The gallery without a popup is the reference for every dimming check below.
    draw(plain);
    auto save = [&](const std::string& name, const std::string& rgba) {
        // Pictures are written only when the environment names a folder, so a normal run leaves no
        // files.
        if (!shotDir) return;
        std::filesystem::create_directories(shotDir);
        eng::ImageWriter::savePng(std::string(shotDir) + "/" + name + ".png", w, h, rgba);
    };
    save("gallery", plain);

    struct Case {
        const char* name;
        std::function<PopupLayer*()> make;
    };
    const std::vector<Case> cases = {
        {"popup", [] { return PopupLayer::create(); }},
        {"ok", [] { return PopupOk::create(); }},
        {"confirm", [] { return PopupConfirm::create(); }},
        {"mini", [] { return PopupMiniLayer::createWithRecycle(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopupLayer* p = c.make();
        p->setCustomText("A long notice that has to wrap onto a second line inside the window of the popup.",
                         eng::TextHAlignment::Center);
        gallery->addChild(p, p->getZOrder());
        p->showPopup(gallery);
        wait(0.3f);
        draw(shot);
        save(std::string("popup_") + c.name, shot);
        // Outside the window: the screen at half brightness.
        for (Vec2 at : {Vec2(100, 600), Vec2(900, 40), Vec2(100, 40)}) {
            eng::Color4B before = pixel(plain, w, h, int(at.x), int(at.y));
            eng::Color4B after = pixel(shot, w, h, int(at.x), int(at.y));
            // Half of 255 is 127 in whole numbers, and blending may round the other way, hence the
            // tolerance of 2.
            EXPECT_NEAR(after.r, before.r / 2, 2) << at.x << "," << at.y;
            EXPECT_NEAR(after.g, before.g / 2, 2) << at.x << "," << at.y;
        }
        // Inside the frame, left of the text: the window's own paper colour, undimmed.
        const int top = 320 + p->getHeight() / 2, left = 480 - p->getWidth() / 2;
        eng::Color4B paper = pixel(shot, w, h, left + 25, top - 60);
        EXPECT_EQ(paper, eng::Color4B(255, 248, 231, 255));
        // The text wraps inside the window.
        eng::LabelTTF* label = p->getCustomLabel();
        EXPECT_GE(label->getLayout().lines.size(), 2u);
        eng::Rect text = label->worldBoundingBox();
        EXPECT_GE(text.minX(), left);
        EXPECT_LE(text.maxX(), left + p->getWidth());
        // Hidden and removed before the next case, or its screen would be dimmed twice and no
        // longer compare with the plain frame.
        p->hide();
        p->removeFromParent();
        frame();
    }

    // The name entry: the field framed by a thick black line, the OK button below it.
    eng::Scene* entry = eng::Scene::create();
    InputLayer* in = InputLayer::create();
    entry->addChild(in);
    in->setEditBox(600, 60, 6, "Player", "Enter your name");
    eng::Director::shared().pushScene(entry);
    frame();
    draw(shot);
    save("input", shot);
    // The 600 x 60 field is centred on (480, 320), so its left edge is at 180 and its bottom at
    // 290. Both samples lie 2 outside it, on the line.
    EXPECT_EQ(pixel(shot, w, h, 178, 320), eng::Color4B(0, 0, 0, 255)) << "left edge of the frame";
    EXPECT_EQ(pixel(shot, w, h, 480, 288), eng::Color4B(0, 0, 0, 255)) << "bottom edge of the frame";
    // Inside the field, where its pieces meet: white, without seams.
    for (Vec2 at : {Vec2(700, 320), Vec2(754, 320), Vec2(700, 310), Vec2(700, 330), Vec2(754, 300)})
        EXPECT_EQ(pixel(shot, w, h, int(at.x), int(at.y)), eng::Color4B(255, 255, 255, 255)) << at.x << "," << at.y;
}

} // namespace

namespace {

// Looks at direct children only and returns the first that is a T or derived from it, or null if
// there is none.
template <class T> T* findChild(eng::Node* parent) {
    for (eng::Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

TEST_F(PopupTest, GalleryOpensEveryPopupKind) {
    ASSERT_TRUE(ScreenRegistry::has("toolkit"));
    struct Case {
        const char* name;
        Vec2 button;
        std::function<bool(eng::Node*)> isIt;
    };
    // The null pointer carries nothing but the type and is never followed. Comparing typeid asks
    // for the exact class, so a derived popup such as PopupConfirm does not pass as a plain
    // PopupLayer, which a dynamic_cast would allow.
    auto kind = [](auto* probe) {
        using T = std::remove_pointer_t<decltype(probe)>;
        return [](eng::Node* n) { return typeid(*n) == typeid(T); };
    };
    const std::vector<Case> cases = {
        {"popup", {150, 470}, kind((PopupLayer*)nullptr)},   {"alert", {370, 470}, kind((PopupMiniLayer*)nullptr)},
        {"ok", {590, 470}, kind((PopupOk*)nullptr)},         {"confirm", {810, 470}, kind((PopupConfirm*)nullptr)},
        {"review", {150, 390}, kind((PopupReview*)nullptr)}, {"review 2", {370, 390}, kind((PopupReview2*)nullptr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Director::shared().reset();
        eng::Director::shared().runWithScene(ScreenRegistry::create("toolkit"));
        frame();
        auto* gallery = static_cast<BaseBaseLayer*>(eng::Director::shared().getRunningScene()->getChildren().at(0));
        tap(c.button);
        wait(0.3f);
        // The cast gives null when no modal is open, so a button that opened nothing stops at the
        // next line.
        auto* shown = dynamic_cast<ModalLayer*>(gallery->getTopModal());
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(c.isIt(shown));
        EXPECT_TRUE(shown->isShow());
    }

    // Confirm, then yes: the answer comes back as a notice.
    eng::Director::shared().reset();
    eng::Director::shared().runWithScene(ScreenRegistry::create("toolkit"));
    frame();
    auto* gallery = static_cast<BaseBaseLayer*>(eng::Director::shared().getRunningScene()->getChildren().at(0));
    tap({810, 470});
    wait(0.4f);
    tap(kYes);
    wait(0.4f);
    auto* notice = dynamic_cast<PopupMiniLayer*>(gallery->getTopModal());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getCustomLabel()->getString(), "You said yes.");
    // One modal means that the answered question left the stack and the notice alone is on it.
    EXPECT_EQ(gallery->getModalCount(), 1u) << "the question is off the stack";

    // The name screen and the reveal come in their own scenes and go back to the gallery.
    backKey();
    wait(0.4f);
    // Kept for comparing addresses: the gallery waits under the scenes pushed on top of it, and
    // going back must return to this same object, not to a new gallery.
    eng::Scene* home = eng::Director::shared().getRunningScene();
    tap({590, 390});
    wait(0.5f);
    eng::Scene* entry = eng::Director::shared().getRunningScene();
    ASSERT_NE(entry, home);
    ASSERT_NE(findChild<InputLayer>(entry), nullptr);
    backKey();
    wait(0.1f);
    EXPECT_EQ(eng::Director::shared().getRunningScene(), home);

    // Gives the gallery time after the return, so the next button press is not dropped.
    wait(0.4f);
    tap({810, 390});
    wait(0.1f);
    eng::Scene* reveal = eng::Director::shared().getRunningScene();
    ASSERT_NE(findChild<KiraLayer>(reveal), nullptr);
    auto renderer = eng::SdlRenderer::createHeadless(960, 640, eng::Size(960, 640));
    ASSERT_NE(renderer, nullptr);
    // Each round waits for an item to come up and then taps to go on, so the third tap is the one
    // that leaves the reveal.
    for (int i = 0; i < 3; ++i) {
        wait(1.5f);
        // One picture is enough, and it has to be drawn before the tap below moves on to the next
        // item.
        if (i == 0) {
            int w = 0, h = 0;
            std::string rgba;
            eng::Director::shared().drawScene(*renderer);
            ASSERT_TRUE(renderer->readFrame(w, h, rgba));
            if (const char* dir = std::getenv("PINDOL_SHOT_DIR"))
                eng::ImageWriter::savePng(std::string(dir) + "/reveal.png", w, h, rgba);
            EXPECT_EQ(pixel(rgba, w, h, 20, 20), eng::Color4B(0, 0, 0, 255)) << "on black";
            EXPECT_FALSE(pixel(rgba, w, h, 480, 320) == eng::Color4B(0, 0, 0, 255)) << "the item in the middle";
        }
        tap({480, 320});
    }
    wait(0.1f);
    EXPECT_EQ(eng::Director::shared().getRunningScene(), home) << "three items, then back";
}

} // namespace
