// Reference counting for engine objects, and the autorelease pool drained every frame.
#include "base/Ref.h"

#include <algorithm>
#include <cassert>

namespace eng {
namespace {
// Counts live objects through the Ref constructor and destructor, while retain() and release()
// move each object's own count and delete it at zero; autorelease() queues a release for the next
// drain().
long g_live = 0;
}

Ref::Ref() { ++g_live; }
Ref::~Ref() { --g_live; }

void Ref::retain() {
    assert(refCount_ > 0);
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::shared().add(this);
    return this;
}

long Ref::liveObjects() { return g_live; }

AutoreleasePool& AutoreleasePool::shared() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    // Destructors run below may autorelease more objects, and swapping first keeps that from
    // changing the vector being walked.
    batch.swap(objects_);
    for (Ref* r : batch) r->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

} // namespace eng
