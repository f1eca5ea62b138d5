// A layer over the whole canvas reaches every pixel of it, and no other, at every window size (the design-to-device rounding at the canvas's edges).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/Ref.h"
#include "render/SdlRenderer.h"
#include "scene/ClippingNode.h"
#include "scene/LayerColor.h"
#include "scene/Node.h"

using namespace eng;

namespace {

// Each pass draws one frame headless, reads it back and compares the green channel of every pixel
// with what the canvas rectangle predicts. Five windows, two design widths and three layers make
// 30 frames.
TEST(CanvasCoverTest, AWholeCanvasLayerCoversEveryCanvasPixelAtEveryWindowSize) {
    struct Window {
        int w, h;
    };
    // 1920 x 1080 puts the canvas's edges on half pixels (1.5 and 1918.5 for the 1136 x 640 design).
    const Window windows[] = {{1920, 1080}, {1280, 720}, {1366, 768}, {1136, 640}, {1921, 1080}};
    enum Layer { Opaque, HalfClear, ClippedToTheCanvas };
    for (const Window& win : windows)
        for (const float designW : {1136.0f, 640.0f * float(win.w) / float(win.h)})
            for (const Layer layer : {Opaque, HalfClear, ClippedToTheCanvas}) {
                // The second width takes the window's own shape, 640 * 1920 / 1080 = 1137.8 for
                // the first window, so the canvas fills the window. The fixed 1136 leaves thin
                // bands beside it there.
                const Size design(designW, 640);
                SCOPED_TRACE(std::to_string(win.w) + "x" + std::to_string(win.h) + ", design " +
                             std::to_string(designW) + " x 640, layer " + std::to_string(int(layer)));
                auto r = SdlRenderer::createHeadless(win.w, win.h, design);
                ASSERT_TRUE(r);
                Node* root = Node::create();
                root->retain();
                const Color4B colour = layer == HalfClear ? Color4B(255, 255, 255, 128) : Color4B(10, 200, 30, 255);
                LayerColor* l = LayerColor::create(colour, design.width, design.height);
                // The stencil has the size of the layer, so the clip's edges and the layer's edges
                // have to land on the same pixels or a row or column goes missing.
                if (layer == ClippedToTheCanvas) {
                    Node* stencil = Node::create();
                    stencil->setContentSize(design);
                    ClippingNode* clip = ClippingNode::create(stencil);
                    clip->addChild(l);
                    root->addChild(clip);
                } else {
                    root->addChild(l);
                }
                r->beginFrame(Color4B(0, 0, 0, 255));
                root->visit(*r, AffineTransform::identity());
                r->endFrame();
                int w = 0, h = 0;
                std::string rgba;
                ASSERT_TRUE(r->readFrame(w, h, rgba));
                // The canvas's pixels are those whose centres lie inside it.
                const Rect vp = r->getViewportPixels();
                // The near edge counts as inside and the far edge does not. With edges at 1.5 and
                // 1918.5, pixel 1 (centre 1.5) belongs to the canvas and pixel 1918 (centre
                // 1918.5) does not.
                auto inside = [](float centre, float from, float to) { return centre >= from && centre < to; };
                // White at alpha 128 over the black clear colour gives 255 * 128 / 255 = 128. The
                // two opaque layers keep their own green, 200, and outside the canvas the green
                // stays 0.
                const uint8_t want = layer == HalfClear ? 128 : colour.g;
                long wrong = 0;
                int firstX = -1, firstY = -1;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const bool canvas = inside(float(x) + 0.5f, vp.minX(), vp.maxX()) &&
                                            inside(float(y) + 0.5f, vp.minY(), vp.maxY());
                        const uint8_t g = uint8_t(rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 1]);
                        if (g != (canvas ? want : 0)) {
                            // The old count is zero at the first mismatch alone, so the message
                            // names the first wrong pixel while the count goes on.
                            if (!wrong++) {
                                firstX = x;
                                firstY = y;
                            }
                        }
                    }
                EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY << " of a canvas from " << vp.minX()
                                    << " to " << vp.maxX() << " across";
                // The release pairs with the retain above, and the drain frees this pass's nodes
                // before the next pass builds its own.
                root->release();
                AutoreleasePool::shared().drain();
            }
}

} // namespace
