// A smart pointer that holds one reference to an engine object for as long as it points at it.
#pragma once

#include <utility>

namespace eng {

// Pointing at an object retains it; pointing elsewhere, or going out of scope, releases it.
// Copies hold a reference each; a move hands its reference over. adopt() takes over a
// reference somebody already holds (no retain), detach() hands the held reference to the
// caller (no release). Main thread only, like every engine object.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    explicit RefPtr(T* object) : object_(object) {
        if (object_) object_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ~RefPtr() {
        if (object_) object_->release();
    }
    RefPtr& operator=(const RefPtr& other) {
        reset(other.object_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = object_;
            object_ = other.object_;
            other.object_ = nullptr;
            if (old) old->release();
        }
        return *this;
    }

    // Wraps a reference the caller already owns.
    static RefPtr adopt(T* object) {
        RefPtr p;
        p.object_ = object;
        return p;
    }

    // Points at object (retained first, so resetting to the object already held is safe).
    void reset(T* object = nullptr) {
        if (object) object->retain();
        T* old = object_;
        object_ = object;
        if (old) old->release();
    }
    // Gives up the reference without releasing it: the caller owns it now.
    T* detach() { return std::exchange(object_, nullptr); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    operator T*() const { return object_; }

private:
    T* object_ = nullptr;
};

} // namespace eng
