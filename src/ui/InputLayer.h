// The name-entry screen: a caption, one framed text field and an OK button; it pops its scene when done.
#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "ui/BaseLayer.h"
#include "widgets/EditBoxDelegate.h"

namespace eng {
class EditBox;
}

// The caller makes a scene, adds the input layer, calls setEditBox and setTargetOk and pushes
// the scene. OK hands the text to the callback as a heap-allocated std::string (the receiver
// owns it and deletes it), then leaves like the back key (closing sound, scene popped). The
// callback runs deferred, as a one-shot call action on the input layer, with the layer as
// its node argument; should the scene be torn down before that action steps, it runs as the
// layer leaves the scene, so it is never lost.
class InputLayer : public BaseLayer, public eng::EditBoxDelegate {
public:
    static InputLayer* create();
    using BaseLayer::init;
    bool init() override;
    ~InputLayer() override;

    // A field of width x height holding at most maxLength characters, with the placeholder
    // text and a caption above it; the OK button moves to 40 below the field.
    void setEditBox(int width, int height, int maxLength, const char* placeholder, const char* caption);
    // target->member(node, data): the node is this layer, the data the std::string*.
    template <class Obj, class T, class Arg> void setTargetOk(Obj* target, void (T::*member)(Arg*, void*)) {
        static_assert(std::is_base_of<T, Obj>::value, "the member must belong to the target's class");
        if (!target || !member) {
            ok_ = nullptr;
            return;
        }
        T* self = target;
        ok_ = [self, member](eng::Node* node, void* data) { (self->*member)(dynamic_cast<Arg*>(node), data); };
    }
    void buttonOk(eng::Ref* sender);
    void back() override;
    void draw(eng::Renderer& renderer, const eng::AffineTransform& world) override;
    void onExit() override;

    void editBoxEditingDidBegin(eng::EditBox*) override {}
    void editBoxEditingDidEnd(eng::EditBox*) override {}
    void editBoxTextChanged(eng::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::EditBox*) override {}

    eng::EditBox* getEditBox() const { return editBox_; }
    QSControlButton* getOkButton() const { return okButton_; }
    float getFrameLineWidth() const { return frameLineWidth_; }

private:
    // Runs the queued OK callback once.
    void deliverOk();

    eng::EditBox* editBox_ = nullptr; // child
    int frameWidth_ = 0, frameHeight_ = 0;
    float frameLineWidth_ = 0;
    std::function<void(eng::Node*, void*)> ok_;
    QSControlButton* okButton_ = nullptr; // child
    std::string* pendingText_ = nullptr;  // queued for the callback, handed over when it runs
    bool pending_ = false;
};
