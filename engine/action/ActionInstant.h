// The one-shot actions: show, hide, toggle visibility, call a function, remove the node.
#pragma once

#include <functional>
#include <type_traits>

#include "action/Action.h"

namespace eng {

// All happen in their first step; create() returns an autoreleased action.

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    void update(float t) override;
};

// Takes the node off its parent (with cleanup by default: its actions and timers stop, so an
// enclosing sequence ends here). The node is freed once nothing else holds it.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    bool cleanup_ = true;
};

// Shared by the call actions: keeps the object a member function is called on alive (when it is
// an engine object) for as long as the action exists.
class CallActionBase : public ActionInstant {
public:
    ~CallActionBase() override;

protected:
    void holdReceiver(Ref* receiver);
    Ref* receiver_ = nullptr;
};

namespace detail {
template <class Obj> Ref* asRef(Obj* obj) {
    if constexpr (std::is_base_of<Ref, Obj>::value) return obj;
    else return nullptr;
}
} // namespace detail

// Calls a function once. The member form calls obj->member() and retains obj (an engine object)
// until the action is freed, so the call never reaches a freed object.
class CallFunc : public CallActionBase {
public:
    static CallFunc* create(std::function<void()> fn);
    template <class Obj, class T> static CallFunc* create(Obj* obj, void (T::*member)()) {
        static_assert(std::is_base_of<T, Obj>::value, "the member must belong to the object's class");
        if (!obj || !member) return nullptr;
        T* self = obj;
        CallFunc* a = create([self, member] { (self->*member)(); });
        a->holdReceiver(detail::asRef(obj));
        return a;
    }
    CallFunc* clone() const override;
    void update(float t) override;

private:
    std::function<void()> fn_;
};

// Calls a function with the node the action runs on.
class CallFuncN : public CallActionBase {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    // The member may take the node as Node* or as any class related to it (Ref*, a sprite...);
    // naming a subclass is the caller's promise that the node is one.
    template <class Obj, class T, class Arg> static CallFuncN* create(Obj* obj, void (T::*member)(Arg*)) {
        static_assert(std::is_base_of<T, Obj>::value, "the member must belong to the object's class");
        if (!obj || !member) return nullptr;
        T* self = obj;
        CallFuncN* a = create([self, member](Node* n) { (self->*member)(static_cast<Arg*>(n)); });
        a->holdReceiver(detail::asRef(obj));
        return a;
    }
    CallFuncN* clone() const override;
    void update(float t) override;

private:
    std::function<void(Node*)> fn_;
};

// Calls a function with the node and a pointer of the caller's (not owned, not copied).
class CallFuncND : public CallActionBase {
public:
    static CallFuncND* create(std::function<void(Node*, void*)> fn, void* data);
    template <class Obj, class T, class Arg>
    static CallFuncND* create(Obj* obj, void (T::*member)(Arg*, void*), void* data) {
        static_assert(std::is_base_of<T, Obj>::value, "the member must belong to the object's class");
        if (!obj || !member) return nullptr;
        T* self = obj;
        CallFuncND* a = create([self, member](Node* n, void* d) { (self->*member)(static_cast<Arg*>(n), d); }, data);
        a->holdReceiver(detail::asRef(obj));
        return a;
    }
    CallFuncND* clone() const override;
    void update(float t) override;

private:
    std::function<void(Node*, void*)> fn_;
    void* data_ = nullptr;
};

} // namespace eng
