#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace qenodvr {

// A bound method: an object and one of its member functions, compared by
// both. Handlers of the device's lists are made with Bind:
//
//   device->AddStatusInfoHandler(qenodvr::Bind(this, &TFORM_Main::HandleDeviceStatusInfo));
template <class Signature>
class BoundHandler;

template <class R, class... A>
class BoundHandler<R(A...)> {
public:
    BoundHandler() = default;

    template <class T>
    BoundHandler(T* object, R (T::*member)(A...))
        : object_(object), memberType_(typeid(member)), call_([object, member](A... args) -> R {
              return (object->*member)(std::forward<A>(args)...);
          }) {
        static_assert(sizeof(member) <= sizeof(memberBytes_));
        std::memcpy(memberBytes_, &member, sizeof(member));
        memberSize_ = sizeof(member);
    }

    explicit operator bool() const { return static_cast<bool>(call_); }
    R operator()(A... args) const { return call_(std::forward<A>(args)...); }
    const void* object() const { return object_; }

    friend bool operator==(const BoundHandler& a, const BoundHandler& b) {
        return a.object_ == b.object_ && a.memberType_ == b.memberType_ && a.memberSize_ == b.memberSize_ &&
               std::memcmp(a.memberBytes_, b.memberBytes_, a.memberSize_) == 0;
    }

private:
    const void* object_ = nullptr;
    std::type_index memberType_{typeid(void)};
    // A member-function pointer's own bytes: two bindings of one member are
    // equal however the pointer is represented.
    unsigned char memberBytes_[2 * sizeof(void*)] = {};
    std::size_t memberSize_ = 0;
    std::function<R(A...)> call_;
};

template <class T, class R, class... A>
BoundHandler<R(A...)> Bind(T* object, R (T::*member)(A...)) {
    return BoundHandler<R(A...)>(object, member);
}

// Handlers in the order they were added; a handler added twice is called
// twice, and Remove takes out every entry equal to the one given.
//
// Raising works on a snapshot of the list, so a handler may add or remove
// handlers (of this or another list) while it runs: one removed meanwhile is
// not called any more in that round, one added meanwhile only from the next
// round on. One thread only (the device's).
template <class Signature>
class HandlerList;

template <class R, class... A>
class HandlerList<R(A...)> {
public:
    using Handler = BoundHandler<R(A...)>;

    void Add(const Handler& handler) {
        if (handler) entries_.push_back(std::make_shared<Entry>(Entry{handler, false}));
    }

    void Remove(const Handler& handler) {
        std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
            if (!(e->handler == handler)) return false;
            e->removed = true;
            return true;
        });
    }

    std::size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    // Calls `visit(handler)` for each handler of the snapshot still in the
    // list; for lists whose handlers answer through their arguments.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const std::shared_ptr<Entry>& e : snapshot) {
            if (!e->removed) visit(e->handler);
        }
    }

    // Calls every handler with the arguments; their results are dropped.
    void Raise(A... args) const {
        ForEach([&](const Handler& h) { h(args...); });
    }

private:
    struct Entry {
        Handler handler;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace qenodvr
