// A scene that shows the change from the running scene to the next one over a duration.
#pragma once

#include "scene/Scene.h"

namespace eng {

class Renderer;

// Hand one to Director::replaceScene or pushScene. When the director starts it, the scene
// that was running becomes the outgoing scene (onExitTransitionDidStart) and the incoming one
// enters (onEnter); touches are blocked. Every frame update() advances the progress; at the
// end both scenes get their look back, touches come back, the outgoing scene exits (onExit,
// plus cleanup() when it was replaced rather than pushed under), the incoming one gets
// onEnterTransitionDidFinish and becomes the running scene.
//
// The two scenes are not children of the transition; it draws them itself. Subclasses shape
// the look through startTransition(), updateTransition(t) and drawScenes(); they may change
// position, scale, rotation and visibility of the two scenes, which are put back at the end.
// The plain transition draws the outgoing scene and the incoming one over it.
class TransitionScene : public Scene {
public:
    static TransitionScene* create(float duration, Scene* scene);
    bool initWithDuration(float duration, Scene* scene);
    ~TransitionScene() override;

    Scene* getInScene() const { return in_; }
    // Known once the transition has started; null again after it finished.
    Scene* getOutScene() const { return out_; }
    float getDuration() const { return duration_; }
    // 0 at the start, 1 at the end.
    float getProgress() const { return progress_; }
    bool isFinished() const { return finished_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& world) override;

protected:
    // Once, when the transition starts (both scenes known, the incoming one entered).
    virtual void startTransition() {}
    // Every frame with the progress t in [0, 1], and with 0 at the start and 1 at the end.
    virtual void updateTransition(float t) {}
    // Draws the two scenes (whichever exist and are visible).
    virtual void drawScenes(Renderer& renderer, const AffineTransform& world);
    void setInSceneOnTop(bool onTop) { inSceneOnTop_ = onTop; }

    // What a scene looked like before the transition.
    struct Look {
        Vec2 position;
        float scaleX = 1, scaleY = 1, rotation = 0, rotationY = 0;
        bool visible = true;
    };
    const Look& inLook() const { return inLook_; }
    const Look& outLook() const { return outLook_; }

private:
    friend class Director;
    // The director names the outgoing scene (may be null) just before onEnter.
    void setOutgoing(Scene* out, bool cleanupOut);
    // Stops the progress and puts both scenes' looks back.
    void stopTransition();
    void finish();
    static Look lookOf(const Scene* s);
    static void applyLook(Scene* s, const Look& look);

    Scene* in_ = nullptr;  // retained
    Scene* out_ = nullptr; // retained from the start to the end
    bool cleanupOut_ = true;
    bool inSceneOnTop_ = true;
    bool started_ = false;
    bool finished_ = false;
    float duration_ = 0;
    float elapsed_ = 0;
    float progress_ = 0;
    Look inLook_, outLook_;
};

} // namespace eng
