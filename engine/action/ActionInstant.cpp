// The one-shot actions: show, hide, toggle visibility, call a function, remove the node.
#include "action/ActionInstant.h"

#include <utility>

#include "scene/Node.h"

namespace eng {

// Each action here does its work in update() and ignores the progress it is given, so every call
// of update() repeats the effect. The node actions do nothing without a target, while the call
// actions check only that their function is not empty. clone() builds a new action from the same
// settings. For the call actions it also takes a hold on the receiver, since the copied function
// may carry a bare pointer to it.
Show* Show::create() { return autoreleased(new Show()); }
Show* Show::clone() const { return create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }
Hide* Hide::clone() const { return create(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
// Reads the visibility when it runs, not when it is created, so two toggles in a row cancel out.
void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return autoreleased(a);
}
RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }
void RemoveSelf::update(float) {
    // With cleanup this stops the action itself (target_ turns null under us): touch nothing after.
    if (target_) target_->removeFromParent(cleanup_);
}

CallActionBase::~CallActionBase() {
    if (receiver_) receiver_->release();
}

// Retains first, so passing the receiver already held cannot free it. Null just drops the current
// hold.
void CallActionBase::holdReceiver(Ref* receiver) {
    if (receiver) receiver->retain();
    if (receiver_) receiver_->release();
    receiver_ = receiver;
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}
CallFunc* CallFunc::clone() const {
    CallFunc* a = create(fn_);
    // The copy needs a hold of its own: it may outlive the original, whose destructor releases
    // only one. receiver_ is null when there is nothing to hold.
    a->holdReceiver(receiver_);
    return a;
}
void CallFunc::update(float) {
    if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}
CallFuncN* CallFuncN::clone() const {
    CallFuncN* a = create(fn_);
    a->holdReceiver(receiver_);
    return a;
}
void CallFuncN::update(float) {
    if (fn_) fn_(target_);
}

// `data` stays the caller's and must remain valid for as long as this action or a clone of it may
// run.
CallFuncND* CallFuncND::create(std::function<void(Node*, void*)> fn, void* data) {
    auto* a = new CallFuncND();
    a->fn_ = std::move(fn);
    a->data_ = data;
    return autoreleased(a);
}
// The clone gets the same data pointer, not a copy of what it points to.
CallFuncND* CallFuncND::clone() const {
    CallFuncND* a = create(fn_, data_);
    a->holdReceiver(receiver_);
    return a;
}
void CallFuncND::update(float) {
    if (fn_) fn_(target_, data_);
}

} // namespace eng
