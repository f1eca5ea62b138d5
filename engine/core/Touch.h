// One finger on the screen, in design points, with where it started and where it was last frame.
#pragma once

#include "base/Ref.h"
#include "base/Types.h"

namespace eng {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location) {
        Touch* t = new Touch();
        t->id_ = id;
        t->location_ = t->previous_ = t->start_ = location;
        t->autorelease();
        return t;
    }
    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    const Vec2& getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    Touch() = default;
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

} // namespace eng
