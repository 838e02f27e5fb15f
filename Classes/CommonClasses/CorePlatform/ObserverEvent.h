// A listener list for one kind of event: listeners are (owner, member function)
// pairs, called synchronously in the order they registered. The event bus keeps one
// list per event type; the log keeps one for its lines. Depends on the C++ library.
//
// Single-threaded: register, notify and remove on the main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

// The handle registration returns. Callers may keep it to tell registrations apart;
// they never call or delete it.
class DummyFunction {
public:
    virtual ~DummyFunction() = default;
};

// Selects the notification that returns nothing (the only kind there is).
template <class Result>
struct NotifyTag {};

// The argument raised with an event that carries none: a value-initialised T.
template <class T>
T GetDefaultType() {
    return T{};
}

class ObserverEventBase {
public:
    virtual ~ObserverEventBase() = default;
    // Removes every listener that `owner` registered.
    virtual void DetachWithParent(void* owner) = 0;
    virtual bool IsEmpty() const = 0;
};

template <class Arg, class Result = void>
class ObserverEvent : public ObserverEventBase {
    static_assert(std::is_void_v<Result>, "listeners return nothing");

public:
    class AbstractFunction : public DummyFunction {
    public:
        virtual void Call(const Arg& arg) const = 0;
        virtual const void* GetOwner() const = 0;
        // True when `other` calls the same member function on the same owner.
        virtual bool SameAs(const AbstractFunction& other) const = 0;
    };

    // A member function without arguments: the event's argument is dropped.
    template <class Owner>
    class ZeroArgumentFunction : public AbstractFunction {
    public:
        using Method = void (Owner::*)();
        ZeroArgumentFunction(Owner* owner, Method method) : owner_(owner), method_(method) {}
        void Call(const Arg&) const override { (owner_->*method_)(); }
        const void* GetOwner() const override { return owner_; }
        bool SameAs(const AbstractFunction& other) const override {
            auto* same = dynamic_cast<const ZeroArgumentFunction*>(&other);
            return same && same->owner_ == owner_ && same->method_ == method_;
        }

    private:
        Owner* owner_;
        Method method_;
    };

    // A member function that takes the event's argument.
    template <class Owner>
    class ArgumentFunction : public AbstractFunction {
    public:
        using Method = void (Owner::*)(const Arg&);
        ArgumentFunction(Owner* owner, Method method) : owner_(owner), method_(method) {}
        void Call(const Arg& arg) const override { (owner_->*method_)(arg); }
        const void* GetOwner() const override { return owner_; }
        bool SameAs(const AbstractFunction& other) const override {
            auto* same = dynamic_cast<const ArgumentFunction*>(&other);
            return same && same->owner_ == owner_ && same->method_ == method_;
        }

    private:
        Owner* owner_;
        Method method_;
    };

    ObserverEvent() = default;
    ObserverEvent(const ObserverEvent&) = delete;
    ObserverEvent& operator=(const ObserverEvent&) = delete;

    // Registering the same (owner, member function) again keeps the one registration,
    // so the listener is still called once per notification, and returns its handle.
    // The key is the whole pair: two different listeners never replace each other.
    template <class Owner>
    DummyFunction* RegisterCallback(Owner* owner, void (Owner::*method)()) {
        return Add(std::make_unique<ZeroArgumentFunction<Owner>>(owner, method));
    }
    template <class Owner>
    DummyFunction* RegisterCallback(Owner* owner, void (Owner::*method)(const Arg&)) {
        return Add(std::make_unique<ArgumentFunction<Owner>>(owner, method));
    }

    // Calls every listener with `arg`. A listener registered during the call is first
    // called by the next notification; a listener removed during the call is not called
    // after its removal.
    void NotifyInner(const Arg& arg, NotifyTag<void>) const {
        if (listeners_.empty()) return;
        std::vector<std::shared_ptr<Listener>> snapshot = listeners_;
        for (const auto& listener : snapshot) {
            if (!listener->removed) listener->function->Call(arg);
        }
    }
    void Notify(const Arg& arg) const { NotifyInner(arg, NotifyTag<void>()); }

    void DetachWithParent(void* owner) override {
        std::vector<std::shared_ptr<Listener>> kept;
        for (auto& listener : listeners_) {
            if (listener->function->GetOwner() == owner) {
                listener->removed = true;
            } else {
                kept.push_back(listener);
            }
        }
        listeners_.swap(kept);
    }

    bool IsEmpty() const override { return listeners_.empty(); }
    std::size_t ListenerCount() const { return listeners_.size(); }

private:
    // Shared with the snapshot of a running notification, so that a listener removed
    // meanwhile stays alive (marked removed) until that notification is over.
    struct Listener {
        std::unique_ptr<AbstractFunction> function;
        bool removed = false;
    };

    DummyFunction* Add(std::unique_ptr<AbstractFunction> function) {
        // The same pair again calls exactly what is registered already, so the
        // registration stays as it is (also when it happens during a notification).
        for (auto& listener : listeners_) {
            if (listener->function->SameAs(*function)) return listener->function.get();
        }
        DummyFunction* handle = function.get();
        listeners_.push_back(std::make_shared<Listener>(Listener{std::move(function), false}));
        return handle;
    }

    std::vector<std::shared_ptr<Listener>> listeners_;
};
