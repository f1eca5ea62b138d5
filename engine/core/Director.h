// Runs one scene at a time, switches scenes (with transitions) and steps the frame.
#pragma once

#include <functional>
#include <vector>

#include "base/Types.h"

namespace eng {

class Renderer;
class Scene;
class TransitionScene;

// Frame order, each frame: deliver queued input (touches, then back keys); run actions; run
// update callbacks; run timers; apply a pending scene change; draw (when a renderer is set
// and drawing is wanted); drain the autorelease pool.
//
// Scene changes and lifecycle. Without a transition the old scene gets
// onExitTransitionDidStart and onExit (and cleanup() unless it stays underneath a pushed
// scene), then the new one gets onEnter and onEnterTransitionDidFinish. A transition enters
// the incoming scene when it starts (the outgoing one gets onExitTransitionDidStart then);
// when it finishes the outgoing scene gets onExit (and cleanup when it was replaced) and the
// incoming one onEnterTransitionDidFinish, and the incoming scene becomes the running one.
// A scene change asked for while a transition runs completes that transition at once first.
//
// Screen fitting: the design canvas (design size, in points) is shown whole in the frame
// (device pixels), scaled uniformly by the smaller frame-to-canvas ratio and centred; the rest
// of the frame stays empty (letterbox).
class Director {
public:
    static Director& shared();

    // --- scenes (the director retains the running scene and the stack)
    // Starts with `scene` at once (at the end of the frame's logic when called from inside a
    // frame); with a scene already running it is replaceScene.
    void runWithScene(Scene* scene);
    // Takes effect at the end of the current frame's logic, before drawing.
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // Pops to the scene underneath; popping the last one ends the director.
    void popScene();
    // Stops everything; hasEnded() turns true and the host leaves its loop.
    void end();
    bool hasEnded() const { return ended_; }
    Scene* getRunningScene() const { return running_; }
    size_t sceneStackSize() const { return stack_.size(); }
    // True while a transition scene runs (touches are blocked meanwhile).
    bool isInTransition() const;

    // --- keys
    // Calls keyBackClicked() on every layer of the running scene that runs and has back-key
    // input on, in tree order (a parent before its children, children by z-order). Nothing
    // happens during a transition.
    void dispatchBackKey();
    // The same for keyMenuClicked().
    void dispatchMenuKey();
    // Host input: the back key, delivered with the touches at the start of the next frame.
    void queueBackKey() { ++queuedBackKeys_; }

    // --- frame
    void stepFrame(float dt);
    // Draws the running scene with `renderer` now as one whole frame: beginFrame (cleared to
    // black, which is what the letterbox shows), the scene, endFrame. Used for shots and every
    // windowed frame.
    void drawScene(Renderer& renderer);
    // The renderer stepFrame draws with, or null to draw nothing (headless between shots).
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    // The frame loop is stopped in the background; stepFrame then does nothing.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    unsigned long frameCount() const { return frames_; }
    // Seconds of the last frame step.
    float getDeltaTime() const { return dt_; }

    // --- screen fitting
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignSize(const Size& points);
    // The design canvas size, in points (what screens lay themselves out in).
    const Size& getWinSize() const { return designSize_; }
    // Device pixels per design point (show-all).
    float getScale() const { return scale_; }
    // Where the canvas sits inside the frame, in device pixels (origin top left, as windows have).
    Rect getViewportPixels() const;
    // Frame pixel (origin top left, y down) to design point (origin bottom left, y up).
    Vec2 frameToDesign(const Vec2& pixel) const;
    // Design point to frame pixel (the inverse of frameToDesign).
    Vec2 designToFrame(const Vec2& point) const;
    // With show-all the whole design canvas is visible.
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return Vec2(); }

    // Drops every scene, action, timer, queued key and touch handler and starts over (tests,
    // shutdown). Frame and design sizes are kept; the renderer is forgotten.
    void reset();

private:
    Director() = default;
    void setNextScene();
    void setNext(Scene* scene);
    // Ends a running transition: its incoming scene takes its place on the stack and runs.
    void endTransition(TransitionScene* transition);
    // Exits and frees every scene.
    void purge();
    void updateScale();
    void dispatchKey(bool back);

    bool inFrame_ = false;
    int queuedBackKeys_ = 0;

    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    std::vector<Scene*> stack_;
    bool ended_ = false;
    bool animating_ = true;
    Renderer* renderer_ = nullptr;
    unsigned long frames_ = 0;
    float dt_ = 0;
    Size frameSize_{960, 640};
    Size designSize_{960, 640};
    float scale_ = 1;
};

} // namespace eng
