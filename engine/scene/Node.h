// The scene-graph node: transform, z-order, tag, colour, children, lifecycle, actions and timers.
#pragma once

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"

namespace eng {

class Action;
class Renderer;
class Touch;

constexpr int kTagInvalid = -1;
constexpr unsigned kRepeatForever = UINT_MAX - 1;

// A per-frame timer callback receives the seconds since its previous call.
using TimerCallback = std::function<void(float)>;

// Turns a member-function pointer into a stable key, so timers scheduled by selector can be
// unscheduled by the same selector.
template <class M> std::string selectorKey(M member) {
    std::string key(sizeof(M), '\0');
    std::memcpy(&key[0], &member, sizeof(M));
    return "sel:" + key;
}

// Positions are in points in the parent's space; rotation is in degrees, clockwise positive.
// rotationY turns the node about the vertical axis: 180 mirrors it left to right.
// A plain node has anchor (0, 0). Nodes that ignore the anchor for positioning (layers, scenes)
// place their bottom-left corner at the position but still rotate and scale about the anchor.
class Node : public Ref {
public:
    static Node* create();
    // Prefer create(); a node made with new starts with one reference its maker must release.
    Node();
    virtual bool init();
    ~Node() override;

    // --- geometry
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setScale(float s) {
        setScaleX(s);
        setScaleY(s);
    }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    // The x scale; both must be equal for a meaningful single value.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setRotationY(float degrees);
    float getRotationY() const { return rotationY_; }

    // --- tree
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    // With cleanup, the child's actions and timers stop too.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    virtual void reorderChild(Node* child, int zOrder);
    // Sorts children by z-order, ties in order of arrival. Called before drawing.
    void sortAllChildren();

    void setZOrder(int z);
    int getZOrder() const { return zOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // --- colour and opacity (used by sprites, labels and colour layers; tint and fade act on these)
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    // When set, children multiply their own opacity/colour by this node's displayed values.
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Opacity and colour as drawn: own values times the cascading ancestors' (set during visit).
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }

    // --- transforms
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // Relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space.
    Rect boundingBox() const;
    // The content rectangle in world (design) space.
    Rect worldBoundingBox() const;

    // --- lifecycle (parents enter before their children and exit after them)
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions (a node not in the running scene holds its actions paused)
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- timers
    // Calls update(dt) every frame; lower priority numbers run first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Calls `callback` after `delay` and then every `interval` seconds, repeat + 1 times in all
    // (kRepeatForever: until unscheduled). Scheduling the same key again updates its timing.
    void schedule(const TimerCallback& callback, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    template <class T>
    void schedule(void (T::*member)(float), float interval = 0, unsigned repeat = kRepeatForever, float delay = 0) {
        T* self = static_cast<T*>(this);
        schedule([self, member](float dt) { (self->*member)(dt); }, selectorKey(member), interval, repeat, delay);
    }
    template <class T> void scheduleOnce(void (T::*member)(float), float delay) { schedule(member, 0, 0, delay); }
    void unschedule(const std::string& key);
    template <class T> void unschedule(void (T::*member)(float)) { unschedule(selectorKey(member)); }
    template <class T> bool isScheduled(void (T::*member)(float)) const { return isScheduled(selectorKey(member)); }
    bool isScheduled(const std::string& key) const;
    void unscheduleAllSelectors();
    // Pauses and resumes this node's actions and timers (not its children's).
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- drawing
    // Draws this node's subtree: children with negative z first, then the node, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // Draws this node alone with its world transform; plain nodes draw nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& world) {}

    // --- user data
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    // Retained while set.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return userObject_; }

protected:
    // Recomputes displayed opacity and colour from the parent; called at the start of visit.
    void updateDisplayedColor();
    void markTransformDirty() { transformDirty_ = true; }
    virtual void childrenOrderChanged() {}

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0, rotationY_ = 0;
    bool ignoreAnchor_ = false;
    int zOrder_ = 0;
    int tag_ = kTagInvalid;
    bool visible_ = true;
    Color3B color_;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    uint8_t displayedOpacity_ = 255;
    Color3B displayedColor_;

    std::vector<Node*> children_;
    Node* parent_ = nullptr;
    bool running_ = false;
    bool reorderDirty_ = false;
    unsigned long orderOfArrival_ = 0;

private:
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
};

} // namespace eng
