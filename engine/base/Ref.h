// Reference counting for engine objects, and the autorelease pool drained every frame.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

// An engine object starts with one reference, owned by whoever created it. `create()` factories
// hand that reference to the autorelease pool, so an object nobody retained is freed when the
// pool drains at the end of the frame. Adding a node to a parent retains it.
class Ref {
public:
    virtual ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Frees the object when the count reaches zero.
    void release();
    // Hands one reference to the current pool; returns this.
    Ref* autorelease();
    unsigned referenceCount() const { return refCount_; }

    // Live engine objects in the process (for leak checks in tests).
    static long liveObjects();

protected:
    Ref();

private:
    unsigned refCount_ = 1;
};

// Holds references to release at the next drain. The director drains it at the end of a frame.
class AutoreleasePool {
public:
    static AutoreleasePool& shared();
    void add(Ref* object) { objects_.push_back(object); }
    // Releases everything added so far (objects added while draining wait for the next drain).
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Typed helpers for the create() idiom.
template <class T> T* autoreleased(T* object) {
    if (object) object->autorelease();
    return object;
}

// Builds T, runs init(args...), autoreleases; null (and freed) when init fails.
template <class T, class... Args> T* createWithInit(Args&&... args) {
    T* object = new T();
    if (object->init(static_cast<Args&&>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

template <class T> inline void safeRetain(T* p) {
    if (p) p->retain();
}
template <class T> inline void safeRelease(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

} // namespace eng
