// Touch input: Touch (one finger, from down to up), TouchListener (hears every touch of
// an event at once) and TouchDispatch (who hears what, in which order).
//
// Spaces: "view" is design units with the origin at the top left and y down (what a
// screen reports); "world" is design units with the origin at the bottom left and y up.
//
// Order of delivery for one event:
//   1. listeners with a fixed priority, lowest number first (ties: order of adding);
//   2. listeners attached to a node, front to back: the node drawn last hears first.
// A node listener hears nothing while its node, or an ancestor, is hidden or outside
// the running scene. While a dialog is open only listeners under the dialog overlay
// hear (fixed ones included), and during a scene transition nobody does.
// A listener removed during dispatch hears nothing more, also in the same event.
// A touch always ends for whoever heard it begin: a listener that cannot hear when the
// finger lifts or is cancelled (its node hidden or taken out of the scene meanwhile, a
// dialog or a transition in between, the listener disabled) is told the touch was
// cancelled, after the listeners that hear the end itself. A control grabbed by a
// finger is never left waiting for a lift it cannot hear.
// Depends on object.h, geometry.h, node.h.
#pragma once

#include <functional>
#include <vector>

#include "eng/geometry.h"
#include "eng/node.h"
#include "eng/object.h"

namespace eng {

enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* TouchPhaseName(TouchPhase phase);

class TouchListener;

class Touch {
public:
    Touch(int id, Vec2 world, Vec2 view);

    int Id() const { return id_; }
    Vec2 Location() const { return world_; }             // world space
    Vec2 LocationInView() const { return view_; }        // view space
    Vec2 StartLocation() const { return start_; }        // world, where it went down
    Vec2 PreviousLocation() const { return previous_; }  // world, before the last move

    void MoveTo(Vec2 world, Vec2 view);

private:
    friend class TouchDispatch;
    int id_;
    Vec2 world_;
    Vec2 view_;
    Vec2 start_;
    Vec2 previous_;
    // The listeners told that this touch began, in the order they heard it.
    std::vector<TouchListener*> heardBegin_;
};

using TouchList = std::vector<Touch*>;

class TouchListener : public Object {
public:
    static TouchListener* Create();  // handed to the frame-end release

    std::function<void(const TouchList&)> began;
    std::function<void(const TouchList&)> moved;
    std::function<void(const TouchList&)> ended;
    std::function<void(const TouchList&)> cancelled;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    Node* AttachedNode() const { return node_; }
    bool Registered() const { return registered_; }

private:
    friend class TouchDispatch;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned order_ = 0;
};

class TouchDispatch {
public:
    TouchDispatch() = default;
    ~TouchDispatch();
    TouchDispatch(const TouchDispatch&) = delete;
    TouchDispatch& operator=(const TouchDispatch&) = delete;

    // The dispatch retains the listener. Adding one that is already added does nothing.
    void Add(TouchListener* listener, Node* node);         // front-to-back priority
    void AddFixed(TouchListener* listener, int priority);  // before every node listener
    void Remove(TouchListener* listener);
    void RemoveAllOf(Node* node);  // called when a node is destroyed
    void Clear();
    std::size_t ListenerCount() const { return listeners_.size(); }

    // One event with the touches that changed. Coordinates are in view space; the
    // touches are given to listeners in the order of `ids`. A began on an id that is
    // down starts it afresh; a moved, ended or cancelled on an unknown id is ignored.
    struct Point {
        int id;
        Vec2 view;
    };
    void Deliver(TouchPhase phase, const std::vector<Point>& points);
    const Touch* Active(int id) const;  // null when that finger is not down
    std::size_t ActiveCount() const { return active_.size(); }

    // Who may hear: node listeners under `root` (none when null) and, when allowed, the
    // fixed ones. Set by the runtime before each event.
    void SetRoot(Node* root, bool fixedAllowed);

private:
    // Tells the listeners that heard a touch of `touches` begin, and were not among
    // `told` in this event, that it was cancelled.
    void CancelForUnreachable(const TouchList& touches, const std::vector<TouchListener*>& told);

    std::vector<TouchListener*> listeners_;
    std::vector<Touch*> active_;
    Node* root_ = nullptr;
    bool fixedAllowed_ = true;
    unsigned nextOrder_ = 0;
};

}  // namespace eng
