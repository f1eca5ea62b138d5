// Fitting the design canvas to the screen: canvas size, long-screen flags, scale and margins.
#include "app/GameApplication.h"
#include "core/Director.h"
#include "model/GameBaseModel.h"

#include <gtest/gtest.h>

namespace {

// The fields up to frameH are the input, the rest are the expected metrics. The mode is a plain
// int and not a ScreenMode, so that values outside 0 to 2, such as -3 and 7, can be tried too.
struct FitCase {
    const char* name;
    int designW, designH;
    int mode;
    bool fitShortSide;
    float frameW, frameH;
    int canvasW, canvasH;
    bool landscape, longScreen, superLongScreen;
    float scale;
    int margin;
};

class DisplayTest : public ::testing::Test {
protected:
    // The frame, the design size and the display metrics live in shared state that outlasts a
    // test. Without this, the test that reads the metrics before any fitting could see the canvas
    // of an earlier case.
    void TearDown() override {
        eng::Director::shared().reset();
        eng::Director::shared().setFrameSize(eng::Size(960, 640));
        eng::Director::shared().setDesignSize(eng::Size(960, 640));
        GameBaseModel::resetDisplayForTests();
    }
};

TEST_F(DisplayTest, MetricsBeforeTheCanvasIsFitted) {
    EXPECT_EQ(GameBaseModel::getGameWidth(), 960);
    EXPECT_EQ(GameBaseModel::getGameHeight(), 640);
    EXPECT_TRUE(GameBaseModel::isLandscape());
    EXPECT_FALSE(GameBaseModel::isLongScreen());
    EXPECT_FALSE(GameBaseModel::isSuperLongScreen());
    EXPECT_FLOAT_EQ(GameBaseModel::getScaleMaster(), 1.0f);
    EXPECT_EQ(GameBaseModel::getMarginTop(), 0);
    EXPECT_EQ(GameBaseModel::getMarginBottom(), 0);
}

TEST_F(DisplayTest, CanvasFollowsTheScreenShape) {
    // Outside the fixed mode the long side follows the frame's ratio but does not drop below the
    // design: 1000 by 600 gives 640 * 1000 / 600 = 1066. Long mode stops at 1136, so 1920 by 1080
    // does not get 1137. The scale is the smaller of the two frame to canvas ratios: 1024 by 768
    // on 960 by 640 gives 1.067, not 1.2. With the short side fitted, the width stays 960 and the
    // height becomes 960 * 768 / 1024 = 720.
    const FitCase cases[] = {
        // the game's own arguments: 960 by 640, long mode
        {"4:3", 960, 640, 1, false, 1024, 768, 960, 640, true, false, false, 1024.f / 960, 0},
        {"ratio 1.5 exactly", 960, 640, 1, false, 960, 640, 960, 640, true, false, false, 1.0f, 0},
        {"ratio 1.5 larger", 960, 640, 1, false, 1440, 960, 960, 640, true, false, false, 1.5f, 0},
        {"16:10", 960, 640, 1, false, 1280, 800, 1024, 640, true, false, false, 1.25f, 0},
        {"5:3", 960, 640, 1, false, 1000, 600, 1066, 640, true, false, false, 600.f / 640, 0},
        {"ratio 1.775", 960, 640, 1, false, 1136, 640, 1136, 640, true, true, false, 1.0f, 0},
        {"16:9 is not 1137", 960, 640, 1, false, 1920, 1080, 1136, 640, true, true, false, 1080.f / 640, 0},
        {"2:1 long mode", 960, 640, 1, false, 1280, 640, 1136, 640, true, true, false, 1.0f, 0},
        // the other modes
        {"2:1 super-long mode", 960, 640, 2, false, 1280, 640, 1280, 640, true, true, true, 1.0f, 50},
        {"1.9 super-long mode", 960, 640, 2, false, 1216, 640, 1216, 640, true, true, false, 1.0f, 0},
        {"2:1 fixed mode", 960, 640, 0, false, 1280, 640, 960, 640, true, false, false, 1.0f, 0},
        {"mode below 0 is fixed", 960, 640, -3, false, 1280, 640, 960, 640, true, false, false, 1.0f, 0},
        {"mode above 2 is super-long", 960, 640, 7, false, 1280, 640, 1280, 640, true, true, true, 1.0f, 50},
        // fit the short side: no bands on a squarer screen
        {"4:3 fit short side", 960, 640, 1, true, 1024, 768, 960, 720, true, false, false, 1024.f / 960, 0},
        // portrait designs swap the roles of width and height
        {"portrait on a long portrait frame", 640, 960, 1, false, 640, 1136, 640, 1136, false, true, false, 1.0f, 0},
        {"portrait on a landscape frame", 640, 960, 1, false, 960, 640, 640, 960, false, false, false, 640.f / 960, 0},
        {"square design counts as portrait", 640, 640, 1, false, 640, 1136, 640, 1136, false, true, false, 1.0f, 0},
    };
    // Nothing is reset between cases, so each call must replace all that the one before it left.
    // The 1.9 case, for example, has to bring the margin back from 50 to 0.
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame goes to the director first, because changeDisplay is given only the design and
        // has to learn the screen's shape from there.
        eng::Director::shared().setFrameSize(eng::Size(c.frameW, c.frameH));
        GameApplication::changeDisplay(c.designW, c.designH, static_cast<ScreenMode>(c.mode), c.fitShortSide);
        EXPECT_EQ(GameBaseModel::getGameWidth(), c.canvasW);
        EXPECT_EQ(GameBaseModel::getGameHeight(), c.canvasH);
        EXPECT_EQ(GameBaseModel::isLandscape(), c.landscape);
        EXPECT_EQ(GameBaseModel::isLongScreen(), c.longScreen);
        EXPECT_EQ(GameBaseModel::isSuperLongScreen(), c.superLongScreen);
        EXPECT_FLOAT_EQ(GameBaseModel::getScaleMaster(), c.scale);
        EXPECT_EQ(GameBaseModel::getMarginTop(), c.margin);
        EXPECT_EQ(GameBaseModel::getMarginBottom(), c.margin);
        // The director shows that canvas whole (show-all), at the same scale.
        const eng::Size& win = eng::Director::shared().getWinSize();
        EXPECT_EQ(int(win.width), c.canvasW);
        EXPECT_EQ(int(win.height), c.canvasH);
        EXPECT_FLOAT_EQ(eng::Director::shared().getScale(), c.scale);
    }
}

TEST_F(DisplayTest, AFrameWithoutAreaKeepsTheDesign) {
    // A frame of 0 by 0 has no ratio to fit and would lead to a scale of 0, so the design size and
    // a scale of 1 must remain.
    eng::Director::shared().setFrameSize(eng::Size(0, 0));
    GameApplication::changeDisplay(960, 640, ScreenModeLong, false);
    EXPECT_EQ(GameBaseModel::getGameWidth(), 960);
    EXPECT_EQ(GameBaseModel::getGameHeight(), 640);
    EXPECT_FLOAT_EQ(GameBaseModel::getScaleMaster(), 1.0f);
}

} // namespace
