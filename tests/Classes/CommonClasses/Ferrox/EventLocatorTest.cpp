/*
 * Drives a process-wide bus that files listeners under the type of an event. A listener is a pair
 * of owner and method: registering adds the pair, notifying calls the pairs filed under that type,
 * and unregistering takes away the pairs of one owner. The bus outlives each test, so a test of
 * the fixture must unregister its owners before it ends, and the fixture checks this by counting
 * events. The last two tests go below the bus, to a single listener list and to the keys that tell
 * event types apart.
 */
#include "CommonClasses/Ferrox/EventLocator.h"

#include <gtest/gtest.h>

#include <functional>

#include "../../../support/log_capture.h"
#include "CommonClasses/Ferrox/Events.h"

using testsupport::Level;
using testsupport::LogCapture;

namespace {

// Events of these tests only, so that the process-wide bus holds nothing else.
struct Event_TestA {};
struct Event_TestB {};
struct Event_TestTick {};

// Counts calls per method, so a test can tell which pair of owner and method was reached. The
// tests register pointers to local objects of this type, so each must be unregistered before it
// goes out of scope.
struct Listener {
    int a = 0;
    int b = 0;
    float lastTick = 0;
    std::function<void()> duringA;  // something to do from inside a notification
    void OnA() {
        // Counted before the hook runs, so a hook that unregisters this very listener still leaves
        // the call on record.
        ++a;
        if (duringA) duringA();
    }
    void OnB() { ++b; }
    void OnTick(const float& dt) { lastTick = dt; }
};

class EventLocatorTest : public ::testing::Test {
protected:
    EventLocator* bus = EventLocator::Inst();
    // Runs after the test body, when its local listeners are already destroyed; a count above zero
    // would mean that the bus still has entries for later tests to trip over.
    void TearDown() override { EXPECT_EQ(bus->EventCount(), 0u) << "a test left registrations behind"; }
};

TEST_F(EventLocatorTest, RaisingWithoutListenersDoesNothingAndCreatesNothing) {
    bus->Notify<Event_TestA>();
    bus->Notify<Event_GameplayBlockMoved>();
    // Asked after the notification, because looking up an event must not leave an empty entry for
    // it.
    EXPECT_FALSE(bus->HasEvent<Event_TestA>());
    EXPECT_EQ(bus->EventCount(), 0u);
}

TEST_F(EventLocatorTest, ListenersAreCalledOncePerNotification) {
    // Of the four registrations for event A three are distinct, since the second repeats the
    // first. Two notifications therefore give 2 for one.a, one.b and two.a; had the repeat
    // counted, one.a would be 4.
    Listener one, two;
    bus->RegisterCallback<Event_TestA>(&one, &Listener::OnA);
    bus->RegisterCallback<Event_TestA>(&one, &Listener::OnA);  // the same pair again
    bus->RegisterCallback<Event_TestA>(&one, &Listener::OnB);  // another method of the same owner
    bus->RegisterCallback<Event_TestA>(&two, &Listener::OnA);  // the same method of another owner
    bus->RegisterCallback<Event_TestB>(&two, &Listener::OnB);

    bus->Notify<Event_TestA>();
    bus->Notify<Event_TestA>();
    EXPECT_EQ(one.a, 2);
    EXPECT_EQ(one.b, 2);
    EXPECT_EQ(two.a, 2);
    EXPECT_EQ(two.b, 0) << "event B was never raised";

    // One call drops both methods of this owner, while the other owner stays: two.a goes from 2 to
    // 3 and the event keeps its entry.
    bus->UnregisterAllCallbacks(&one);
    bus->Notify<Event_TestA>();
    EXPECT_EQ(one.a, 2);
    EXPECT_EQ(two.a, 3);
    EXPECT_TRUE(bus->HasEvent<Event_TestA>());

    // This owner listens to two events, and the single call has to clear it from both.
    bus->UnregisterAllCallbacks(&two);
    EXPECT_FALSE(bus->HasEvent<Event_TestA>()) << "an event whose last listener went has no entry";
    EXPECT_FALSE(bus->HasEvent<Event_TestB>());
    bus->Notify<Event_TestA>();
    EXPECT_EQ(two.a, 3);
}

TEST_F(EventLocatorTest, ManyListenersNeverReplaceEachOther) {
    // Owners side by side in memory and two methods each: every pair is its own listener.
    std::vector<Listener> owners(64);
    // The vector has its full size from the start and never grows, so the addresses registered
    // here stay valid until the owners are unregistered. 64 owners with two methods give 128
    // separate listeners.
    for (auto& owner : owners) {
        bus->RegisterCallback<Event_TestA>(&owner, &Listener::OnA);
        bus->RegisterCallback<Event_TestA>(&owner, &Listener::OnB);
    }
    bus->Notify<Event_TestA>();
    for (const auto& owner : owners) {
        EXPECT_EQ(owner.a, 1);
        EXPECT_EQ(owner.b, 1);
    }
    for (auto& owner : owners) bus->UnregisterAllCallbacks(&owner);
}

TEST_F(EventLocatorTest, UnregisteringAStrangerChangesNothing) {
    Listener listener, stranger;
    bus->RegisterCallback<Event_TestA>(&listener, &Listener::OnA);
    bus->UnregisterAllCallbacks(&stranger);
    // A null owner matches no registration and is accepted like any unknown one.
    bus->UnregisterAllCallbacks(nullptr);
    bus->Notify<Event_TestA>();
    EXPECT_EQ(listener.a, 1);
    bus->UnregisterAllCallbacks(&listener);
}

TEST_F(EventLocatorTest, ListenerAddedDuringNotificationWaitsForTheNextOne) {
    Listener first, late;
    // The hook runs on both notifications and so registers the same pair twice; the repeat is
    // dropped, which is why late.b ends at 1.
    first.duringA = [&] { EventLocator::Inst()->RegisterCallback<Event_TestA>(&late, &Listener::OnB); };
    bus->RegisterCallback<Event_TestA>(&first, &Listener::OnA);
    bus->Notify<Event_TestA>();
    EXPECT_EQ(late.b, 0);
    bus->Notify<Event_TestA>();
    EXPECT_EQ(late.b, 1);
    bus->UnregisterAllCallbacks(&first);
    bus->UnregisterAllCallbacks(&late);
}

TEST_F(EventLocatorTest, ListenerRemovedDuringNotificationIsNotCalledAfterwards) {
    Listener first, second;
    // The removal hits a listener whose turn is still to come: the second one was registered after
    // the first, and the walk must notice that it has gone.
    first.duringA = [&] { EventLocator::Inst()->UnregisterAllCallbacks(&second); };
    bus->RegisterCallback<Event_TestA>(&first, &Listener::OnA);
    bus->RegisterCallback<Event_TestA>(&second, &Listener::OnB);
    bus->Notify<Event_TestA>();
    EXPECT_EQ(first.a, 1);
    EXPECT_EQ(second.b, 0);
    bus->UnregisterAllCallbacks(&first);
}

TEST_F(EventLocatorTest, LastListenerRemovingItselfDuringNotificationIsSafe) {
    // The event's list loses its entry while it is being walked (checked by the
    // sanitizer build), and a listener after it is not called.
    Listener self, after;
    // The first removal takes away the listener whose callback is running, the second empties the
    // list. The walk has to survive both and end without another call.
    self.duringA = [&] {
        EventLocator::Inst()->UnregisterAllCallbacks(&self);
        EventLocator::Inst()->UnregisterAllCallbacks(&after);
    };
    bus->RegisterCallback<Event_TestA>(&self, &Listener::OnA);
    bus->RegisterCallback<Event_TestA>(&after, &Listener::OnB);
    bus->Notify<Event_TestA>();
    EXPECT_EQ(self.a, 1);
    EXPECT_EQ(after.b, 0);
    EXPECT_FALSE(bus->HasEvent<Event_TestA>());
    // With no entry left this is the case of an event without listeners, so the count stays at 1.
    bus->Notify<Event_TestA>();
    EXPECT_EQ(self.a, 1);
}

TEST_F(EventLocatorTest, EventsCanCarryAValue) {
    Listener listener;
    // The value type is named at registration and again at notification, and the two have to
    // agree.
    bus->RegisterCallback<Event_TestTick, float>(&listener, &Listener::OnTick);
    bus->RegisterCallback<Event_TestTick, float>(&listener, &Listener::OnB);  // ignores the value
    bus->Notify<Event_TestTick, float>(1.0f / 60);
    EXPECT_FLOAT_EQ(listener.lastTick, 1.0f / 60);
    EXPECT_EQ(listener.b, 1);

    // Raised with the wrong value type: the assertion fires and nobody is called.
    LogCapture log;
    // Raised without a value although the listeners were registered for a float. The capture is
    // created just before, so that it sees the error this call logs.
    bus->Notify<Event_TestTick>();
    EXPECT_EQ(listener.b, 1);
    EXPECT_TRUE(log.Has(Level::Error, "another value type")) << log.All();
    bus->UnregisterAllCallbacks(&listener);
}

// Uses a list of its own instead of the bus, so it needs no fixture and leaves nothing registered
// there.
TEST(ObserverEvent, DetachRemovesOnlyThatOwner) {
    ObserverEvent<int> list;
    Listener one, two;
    EXPECT_TRUE(list.IsEmpty());
    DummyFunction* first = list.RegisterCallback(&one, &Listener::OnA);
    DummyFunction* again = list.RegisterCallback(&one, &Listener::OnA);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(again, first) << "the same pair is one registration";
    list.RegisterCallback(&two, &Listener::OnA);
    EXPECT_EQ(list.ListenerCount(), 2u);
    // OnA takes no argument, so the 5 is dropped on the way. The first owner hears this call
    // alone, the second also hears the one after the detach, hence 1 and 2.
    list.Notify(5);
    list.DetachWithParent(&one);
    list.Notify(5);
    EXPECT_EQ(one.a, 1);
    EXPECT_EQ(two.a, 2);
    list.DetachWithParent(&two);
    EXPECT_TRUE(list.IsEmpty());
}

// A key must be equal between calls for one type, or a notification would miss its listeners, and
// different between types, or events would share them.
TEST(EventKeys, OnePerTypeStableAcrossCalls) {
    EXPECT_EQ(get_unique_id<Event_TestA>(), get_unique_id<Event_TestA>());
    EXPECT_NE(get_unique_id<Event_TestA>(), get_unique_id<Event_TestB>());
    EXPECT_NE(get_unique_id<Event_GameplayBlockMoved>(), get_unique_id<Event_UnlockPointsChanged>());
}

}  // namespace
