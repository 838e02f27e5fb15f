/*
 * Delivers touch events to listeners and keeps one Touch for each finger that is down. Deliver
 * updates the active touches, sorts the enabled listeners, fixed ones first and then those on
 * nodes, and passes each the touches of the event. A touch remembers who heard it begin, so that
 * CancelForUnreachable can tell those who miss its end. Callbacks may remove listeners, so both
 * loops run over retained copies and check registration again before each call.
 */
#include "eng/touch.h"

#include <algorithm>
#include <unordered_map>

#include "eng/runtime.h"
#include "eng/trace.h"

namespace eng {

const char* TouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    // Reached only by a value outside the enum. With no default label above, a compiler can warn
    // when a new phase has no case.
    return "?";
}

// start_ and previous_ equal the first position, so a new touch shows no movement until MoveTo.
Touch::Touch(int id, Vec2 world, Vec2 view)
    : id_(id), world_(world), view_(view), start_(world), previous_(world) {}

// The old position is saved before it is overwritten: moving from x 10 to x 14 leaves previous_ at
// 10, a step of 4.
void Touch::MoveTo(Vec2 world, Vec2 view) {
    previous_ = world_;
    world_ = world;
    view_ = view;
}

TouchListener* TouchListener::Create() {
    return MakeAtFrameEnd<TouchListener>();
}

TouchDispatch::~TouchDispatch() {
    Clear();
}

void TouchDispatch::Add(TouchListener* listener, Node* node) {
    // A listener has one registration at a time. Adding it again, even with another node, does
    // nothing until it is removed.
    if (!listener || !node || listener->registered_) return;
    listener->Retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->order_ = nextOrder_++;
    // Deliver looks at this count to pick the nodes worth ranking; Remove takes it back.
    node->AdjustListenerCount(1);
    listeners_.push_back(listener);
}

void TouchDispatch::AddFixed(TouchListener* listener, int priority) {
    if (!listener || listener->registered_) return;
    listener->Retain();
    listener->registered_ = true;
    // A null node is what marks a listener as fixed, both in the filter and in the sort of
    // Deliver.
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
}

void TouchDispatch::Remove(TouchListener* listener) {
    auto at = std::find(listeners_.begin(), listeners_.end(), listener);
    if (at == listeners_.end()) return;
    listeners_.erase(at);
    // Gone for good: it hears neither the end nor the cancel of its touches.
    for (Touch* touch : active_) std::erase(touch->heardBegin_, listener);
    listener->registered_ = false;
    if (listener->node_) listener->node_->AdjustListenerCount(-1);
    listener->node_ = nullptr;
    // Last, because this may destroy the listener whose fields were just written.
    listener->Release();
}

void TouchDispatch::RemoveAllOf(Node* node) {
    // Collected first, since Remove erases from the list being walked.
    std::vector<TouchListener*> doomed;
    for (TouchListener* listener : listeners_) {
        if (listener->node_ == node) doomed.push_back(listener);
    }
    for (TouchListener* listener : doomed) Remove(listener);
}

void TouchDispatch::Clear() {
    std::vector<TouchListener*> all = listeners_;
    // Listeners go before touches: Remove reads each active touch, which must still exist. No
    // cancel is sent.
    for (TouchListener* listener : all) Remove(listener);
    for (Touch* touch : active_) delete touch;
    active_.clear();
}

// Without a root no node gets a rank, so only fixed listeners can hear, and those only if
// `fixedAllowed` is true.
void TouchDispatch::SetRoot(Node* root, bool fixedAllowed) {
    root_ = root;
    fixedAllowed_ = fixedAllowed;
}

const Touch* TouchDispatch::Active(int id) const {
    for (const Touch* touch : active_) {
        if (touch->Id() == id) return touch;
    }
    return nullptr;
}

void TouchDispatch::Deliver(TouchPhase phase, const std::vector<Point>& points) {
    Runtime& runtime = Runtime::Inst();

    // Bring the fingers up to date; the list holds the touches of this event.
    TouchList touches;
    for (const Point& point : points) {
        Vec2 world = runtime.ViewToWorld(point.view);
        auto at = std::find_if(active_.begin(), active_.end(), [&](Touch* t) { return t->Id() == point.id; });
        // Only Began creates a touch. Another phase with an unknown id is traced but reaches
        // nobody.
        if (phase == TouchPhase::Began) {
            if (at != active_.end()) {
                // A finger that never said it lifted: whoever holds it lets go first,
                // so that no button stays pressed under a touch that is gone.
                Touch* stale = *at;
                // The empty second list excludes nobody: each listener still recorded on the touch
                // is due the cancel.
                CancelForUnreachable({stale}, {});
                // Searched again instead of using `at`, because the callbacks may have changed
                // active_.
                active_.erase(std::find(active_.begin(), active_.end(), stale));
                delete stale;
            }
            active_.push_back(new Touch(point.id, world, point.view));
            touches.push_back(active_.back());
        } else if (at != active_.end()) {
            (*at)->MoveTo(world, point.view);
            touches.push_back(*at);
        }
        Trace::Emit("touch",
                    {{"phase", TouchPhaseName(phase)}, {"id", point.id}, {"x", world.x}, {"y", world.y}});
    }

    if (!touches.empty()) {
        // Rank node listeners front to back: the later a node is drawn, the earlier it hears.
        std::unordered_map<const Node*, int> drawn;
        bool anyNodeListener = std::any_of(listeners_.begin(), listeners_.end(),
                                           [](TouchListener* l) { return l->node_ != nullptr; });
        if (anyNodeListener && root_) {
            int rank = 0;
            // The rank counts nodes without listeners too; gaps do no harm, as only the order
            // matters. A node the walk does not visit gets no rank, and its listeners are left out
            // below.
            root_->WalkVisible([&](Node* node) {
                if (node->ListenerCount() > 0) drawn[node] = rank;
                ++rank;
            });
        }
        struct Entry {
            TouchListener* listener;
            int rank;
        };
        std::vector<Entry> order;
        for (TouchListener* listener : listeners_) {
            if (!listener->enabled_) continue;
            if (listener->node_) {
                auto found = drawn.find(listener->node_);
                if (found != drawn.end()) order.push_back({listener, found->second});
            } else if (fixedAllowed_) {
                // The 0 is a filler: the sort compares fixed listeners by priority and never by
                // rank.
                order.push_back({listener, 0});
            }
        }
        // Fixed priorities 5 and -1 with nodes of rank 2 and 7 come out as -1, 5, rank 7, rank 2.
        // Ties go to the listener added first.
        std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
            bool aFixed = a.listener->node_ == nullptr, bFixed = b.listener->node_ == nullptr;
            if (aFixed != bFixed) return aFixed;
            if (aFixed) {
                if (a.listener->fixedPriority_ != b.listener->fixedPriority_)
                    return a.listener->fixedPriority_ < b.listener->fixedPriority_;
                return a.listener->order_ < b.listener->order_;
            }
            if (a.rank != b.rank) return a.rank > b.rank;
            return a.listener->order_ < b.listener->order_;
        });
        // Hold each listener through the event: a callback may remove any of them.
        for (Entry& entry : order) entry.listener->Retain();
        std::vector<TouchListener*> told;
        for (Entry& entry : order) {
            TouchListener* listener = entry.listener;
            // An earlier callback may have removed or disabled it since the order was made.
            if (!listener->registered_ || !listener->enabled_) continue;
            // Counts as told even with no callback for this phase, so a listener without `ended`
            // does not get a cancel in its place.
            told.push_back(listener);
            if (phase == TouchPhase::Began) {
                // Recorded before the callback runs: a listener that removes itself there is then
                // erased from the record again.
                for (Touch* touch : touches) touch->heardBegin_.push_back(listener);
            }
            const auto& callback = phase == TouchPhase::Began   ? listener->began
                                   : phase == TouchPhase::Moved ? listener->moved
                                   : phase == TouchPhase::Ended ? listener->ended
                                                                : listener->cancelled;
            if (callback) callback(touches);
        }
        // The touches are still alive here. A listener that was disabled or whose node was hidden
        // during the touch gets its cancel now.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) CancelForUnreachable(touches, told);
        for (Entry& entry : order) entry.listener->Release();
    }

    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // The touches are deleted here, so no callback may keep a pointer to one beyond this
        // event.
        for (Touch* touch : touches) {
            active_.erase(std::find(active_.begin(), active_.end(), touch));
            delete touch;
        }
    }
}

void TouchDispatch::CancelForUnreachable(const TouchList& touches, const std::vector<TouchListener*>& told) {
    // Each listener once, with the touches of this event it heard begin, in the order
    // it first heard one of them.
    struct Stranded {
        TouchListener* listener;
        TouchList touches;
    };
    // If A heard touches 1 and 2 begin and B only 2, this becomes A with both, then B with 2.
    std::vector<Stranded> stranded;
    for (Touch* touch : touches) {
        for (TouchListener* listener : touch->heardBegin_) {
            if (std::find(told.begin(), told.end(), listener) != told.end()) continue;
            auto at = std::find_if(stranded.begin(), stranded.end(),
                                   [listener](const Stranded& s) { return s.listener == listener; });
            if (at == stranded.end()) {
                stranded.push_back({listener, {}});
                // push_back may move the storage, so the iterator is taken anew.
                at = stranded.end() - 1;
            }
            at->touches.push_back(touch);
        }
    }
    // All are retained before the first callback, which may remove a later one.
    for (Stranded& s : stranded) s.listener->Retain();
    // enabled_ is not asked: a listener switched off during the touch must still learn that it is
    // over.
    for (Stranded& s : stranded) {
        // Removed by an earlier callback of this event: it hears nothing more.
        if (s.listener->registered_ && s.listener->cancelled) s.listener->cancelled(s.touches);
    }
    for (Stranded& s : stranded) s.listener->Release();
}

}  // namespace eng
