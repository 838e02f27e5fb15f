// The event bus: one process-wide map from event type to its listener list, so that
// a part of the game can say that something happened without knowing who listens.
// Listeners are (owner, member function) pairs, removed per owner in one call.
//
//   EventLocator::Inst()->RegisterCallback<Event_GameplayBlockMoved>(this, &GameLayer::OnBlockMoved);
//   EventLocator::Inst()->Notify<Event_GameplayBlockMoved>();
//   EventLocator::Inst()->UnregisterAllCallbacks(this);   // in OnLeave or the destructor
//
// An event that carries a value names its type as the second argument, e.g. the
// per-frame tick: RegisterCallback<GlobalUpdater, float>(...), Notify<GlobalUpdater, float>(dt).
// Unregister with the same pointer the owner registered with.
// Depends on ObserverEvent.h and the log (an event raised with the wrong value type
// fires the assertion). Main thread only.
#pragma once

#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/ObserverEvent.h"

// The key of event type T: the address of a static object that exists once per type.
template <class T>
const void* get_unique_id() {
    static char id;
    return &id;
}

// What a listener of an event receives: void* (always null) for events without data.
template <class Arg>
using EventPayload = std::conditional_t<std::is_void_v<Arg>, void*, Arg>;

class EventLocator {
public:
    static EventLocator* Inst();

    template <class Event, class Arg = void, class Owner>
    DummyFunction* RegisterCallback(Owner* owner, void (Owner::*method)()) {
        return ListFor<Event, Arg>().RegisterCallback(owner, method);
    }
    template <class Event, class Arg = void, class Owner>
    DummyFunction* RegisterCallback(Owner* owner, void (Owner::*method)(const EventPayload<Arg>&)) {
        return ListFor<Event, Arg>().RegisterCallback(owner, method);
    }

    // Calls every listener of Event. Nobody listening: nothing happens and nothing is
    // created. The list stays alive during the call even when a listener removes the
    // last registration of the event.
    template <class Event, class Arg = void>
    void Notify(const EventPayload<Arg>& arg = GetDefaultType<EventPayload<Arg>>()) {
        auto found = events_.find(get_unique_id<Event>());
        if (found == events_.end() || !found->second) return;
        std::shared_ptr<ObserverEventBase> keepAlive = found->second;
        auto* list = dynamic_cast<ObserverEvent<EventPayload<Arg>>*>(keepAlive.get());
        MY_ASSERT(list != nullptr, "event raised with another value type than it was registered with");
        if (list) list->NotifyInner(arg, NotifyTag<void>());
    }

    // Removes every listener that `owner` registered, on every event; an event left
    // without listeners loses its entry. An owner that never registered changes nothing.
    void UnregisterAllCallbacks(void* owner);

    // Whether Event has an entry (at least one listener). For tests and diagnostics.
    template <class Event>
    bool HasEvent() const {
        return events_.count(get_unique_id<Event>()) != 0;
    }
    std::size_t EventCount() const { return events_.size(); }

private:
    friend class ProcessHome;  // makes the one instance
    EventLocator() = default;

    template <class Event, class Arg>
    ObserverEvent<EventPayload<Arg>>& ListFor() {
        using List = ObserverEvent<EventPayload<Arg>>;
        std::shared_ptr<ObserverEventBase>& entry = events_[get_unique_id<Event>()];
        auto* list = dynamic_cast<List*>(entry.get());
        if (!list) {
            MY_ASSERT(!entry, "event registered with two value types; the later one replaces the earlier");
            auto created = std::make_shared<List>();
            list = created.get();
            entry = std::move(created);
        }
        return *list;
    }

    std::map<const void*, std::shared_ptr<ObserverEventBase>> events_;
    std::vector<const void*> emptied_;  // scratch list of keys while removing
};
