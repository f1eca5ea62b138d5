// Text entry from the platform: the host's keyboard and input method deliver text to one listener.
#include "platform/TextInputSource.h"

namespace eng {

namespace {
// Not owned. Null means the built-in headless source serves.
TextInputSource* g_installed = nullptr;

HeadlessTextInput& builtIn() {
    static HeadlessTextInput source;
    return source;
}
} // namespace

TextInputSource::~TextInputSource() {
    // Cleared first, so shared() no longer returns this object while the listener is being told.
    // platformStop is not called: the derived part that implements it is already destroyed.
    if (g_installed == this) g_installed = nullptr;
    if (TextInputListener* l = listener_) {
        listener_ = nullptr;
        l->inputStopped();
    }
}

TextInputSource& TextInputSource::shared() { return g_installed ? *g_installed : builtIn(); }

void TextInputSource::setShared(TextInputSource* source) {
    TextInputSource& old = shared();
    if (&old != source && old.listener_) {
        // Kept in a local because stop() clears listener_ and does not itself call inputStopped.
        TextInputListener* l = old.listener_;
        old.stop();
        l->inputStopped();
    }
    g_installed = source;
}

void TextInputSource::start(TextInputListener* listener) {
    if (listener == listener_) return;
    if (TextInputListener* old = listener_) {
        // Cleared before the call, so an old listener that answers with stop() finds nothing to
        // stop and the platform is not told to close.
        listener_ = nullptr;
        old->inputStopped();
    }
    listener_ = listener;
    if (listener_) platformStart();
}

void TextInputSource::stop() {
    if (!listener_) return;
    listener_ = nullptr;
    platformStop();
}

void TextInputSource::stopFor(TextInputListener* listener) {
    // A listener that was already replaced can call this without cutting off its successor.
    if (listener && listener == listener_) stop();
}

void TextInputSource::setInputRect(const Rect& designRect) {
    rect_ = designRect;
    platformSetRect(designRect);
}

void TextInputSource::deliverText(const std::string& utf8) {
    if (listener_) listener_->insertText(utf8);
}

void TextInputSource::deliverComposition(const std::string& utf8) {
    if (listener_) listener_->setCompositionText(utf8);
}

void TextInputSource::deliverBackspace() {
    if (listener_) listener_->deleteBackward();
}

void TextInputSource::deliverReturn() {
    if (listener_) listener_->returnPressed();
}

} // namespace eng
