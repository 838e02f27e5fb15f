/*
 * Injects finger events into the engine and checks which layers and listeners are told, in what
 * order and with which positions. A test builds a small scene, attaches recorders to nodes, to
 * fixed priorities or to a layer, and sends touches through the runtime. Listeners write to one
 * list shared within the test, so calls to different listeners can be compared in sequence, while
 * a recording layer keeps its own list. A node hears touches while it is visible and in the
 * running scene, so the order of adding, hiding and tapping is part of what is tested.
 */
#include "eng/touch.h"

#include <gtest/gtest.h>

#include "eng/layer.h"
#include "engine_fixture.h"

namespace {

using eng::Node;
using eng::TouchList;
using eng::TouchPhase;
using eng::Vec2;
using enginetest::EngineTest;

// googletest builds a new fixture object for each TEST_F, so heard starts empty in a test, but not
// between the cases of a loop inside one.
class TouchTest : public EngineTest {
protected:
    // A listener that writes "name:phase:id" for every touch it hears.
    eng::TouchListener* Recorder(const std::string& name) {
        auto* listener = eng::TouchListener::Create();
        // Works in two steps: record(phase) returns the callback for that phase. The callback
        // outlives this function, so it holds name by copy; phase can stay a pointer because the
        // literals passed below live as long as the program. It also holds this, so the fixture
        // must outlive the last dispatch to the listener.
        auto record = [this, name](const char* phase) {
            return [this, name, phase](const TouchList& touches) {
                // One entry per touch, not per call: a call with fingers 1 and 2 writes two
                // entries, so heard alone can't show how touches were grouped.
                for (auto* t : touches) heard.push_back(name + ":" + phase + ":" + std::to_string(t->Id()));
            };
        };
        listener->began = record("began");
        listener->moved = record("moved");
        listener->ended = record("ended");
        listener->cancelled = record("cancelled");
        return listener;
    }
    std::vector<std::string> heard;
};

// A layer that keeps what it was told.
class RecordingLayer : public eng::Layer {
public:
    void OnTouchesBegan(const TouchList& t) override { Keep("began", t); }
    void OnTouchesMoved(const TouchList& t) override { Keep("moved", t); }
    void OnTouchesEnded(const TouchList& t) override { Keep("ended", t); }
    void OnTouchesCancelled(const TouchList& t) override { Keep("cancelled", t); }

    struct Seen {
        std::string phase;
        int id;
        Vec2 location, view, start, previous;
    };
    std::vector<Seen> seen;

private:
    void Keep(const char* phase, const TouchList& touches) {
        // The braces fill Seen by position. Four of its fields are Vec2, so a changed order here
        // or there would still compile and silently swap, say, start and previous.
        for (auto* t : touches)
            seen.push_back({phase, t->Id(), t->Location(), t->LocationInView(), t->StartLocation(),
                            t->PreviousLocation()});
    }
};

TEST_F(TouchTest, TwoFingersKeepTheirIdsFromDownToUp) {
    auto* layer = eng::MakeAtFrameEnd<RecordingLayer>();
    layer->SetTouchEnabled(true);
    RunScene()->AddChild(layer);
    eng::Runtime& runtime = eng::Runtime::Inst();
    auto view = [&](float x, float y) { return runtime.WorldToView({x, y}); };

    runtime.InjectTouches(TouchPhase::Began, {{3, view(10, 10)}, {7, view(500, 300)}});
    runtime.InjectTouches(TouchPhase::Moved, {{7, view(520, 310)}});
    runtime.InjectTouches(TouchPhase::Moved, {{3, view(15, 10)}, {7, view(540, 320)}});
    runtime.InjectTouches(TouchPhase::Ended, {{3, view(15, 10)}});
    runtime.InjectTouches(TouchPhase::Moved, {{3, view(99, 99)}});  // already up: ignored
    runtime.InjectTouches(TouchPhase::Ended, {{7, view(540, 320)}});

    const auto& s = layer->seen;
    // Two began, one move, two moves in one batch and two ended make seven; the move of finger 3
    // after its lift would be an eighth. ASSERT stops on a wrong count, since s[4] is read below.
    ASSERT_EQ(s.size(), 7u);
    std::vector<std::pair<std::string, int>> order;
    for (const auto& e : s) order.emplace_back(e.phase, e.id);
    EXPECT_EQ(order, (std::vector<std::pair<std::string, int>>{{"began", 3},
                                                               {"began", 7},
                                                               {"moved", 7},
                                                               {"moved", 3},
                                                               {"moved", 7},
                                                               {"ended", 3},
                                                               {"ended", 7}}));
    // The second move of finger 7: where it is, where it was, where it started.
    EXPECT_EQ(s[4].location, Vec2(540, 320));
    EXPECT_EQ(s[4].previous, Vec2(520, 310));
    EXPECT_EQ(s[4].start, Vec2(500, 300));
    // View space: origin top left, y down (design height 640).
    EXPECT_EQ(s[4].view, Vec2(540, 320));
    // 640 - 10 = 630. The check above can't show the flip by itself, because y 320 is half of 640
    // and maps onto itself.
    EXPECT_EQ(s[0].view, Vec2(10, 630));
    EXPECT_EQ(runtime.Touches().ActiveCount(), 0u);
}

TEST_F(TouchTest, NodesDrawnInFrontHearFirstAndFixedListenersBeforeThem) {
    eng::Scene* scene = RunScene();
    Node* back = Node::Create();
    Node* front = Node::Create();
    Node* frontChild = Node::Create();
    scene->AddChild(front, 5);
    scene->AddChild(back, 1);
    front->AddChild(frontChild, -1);  // drawn before its parent: hears after it
    auto& touches = eng::Runtime::Inst().Touches();
    // Added as back, frontChild, front, the reverse of the expected order, so the order of
    // registration can't give the right result by chance.
    touches.Add(Recorder("back"), back);
    touches.Add(Recorder("frontChild"), frontChild);
    touches.Add(Recorder("front"), front);
    // Lower numbers hear first, -5 before 10, and a positive number still comes before the nodes.
    touches.AddFixed(Recorder("fixed 10"), 10);
    touches.AddFixed(Recorder("fixed -5"), -5);
    Tap({100, 100});
    // Five listeners with a began and an ended make ten entries. Began reaches the last listener
    // before the first one hears ended.
    EXPECT_EQ(heard, (std::vector<std::string>{"fixed -5:began:0", "fixed 10:began:0", "front:began:0",
                                               "frontChild:began:0", "back:began:0", "fixed -5:ended:0",
                                               "fixed 10:ended:0", "front:ended:0", "frontChild:ended:0",
                                               "back:ended:0"}));
}

TEST_F(TouchTest, HiddenAndDetachedNodesHearNothing) {
    eng::Scene* scene = RunScene();
    Node* hiddenParent = Node::Create();
    Node* underHidden = Node::Create();
    hiddenParent->AddChild(underHidden);
    hiddenParent->SetVisible(false);
    scene->AddChild(hiddenParent);
    Node* detached = Node::Create();
    // No parent holds this node yet, so an extra reference keeps it alive; the Release at the end
    // gives it back.
    detached->Retain();
    auto& touches = eng::Runtime::Inst().Touches();
    touches.Add(Recorder("under hidden"), underHidden);
    touches.Add(Recorder("detached"), detached);
    Tap({1, 1});
    EXPECT_TRUE(heard.empty());
    scene->AddChild(detached);
    hiddenParent->SetVisible(true);
    Tap({1, 1});
    // Two listeners with a began and an ended each. They were not added again: being shown or
    // attached is enough for their nodes to start hearing.
    EXPECT_EQ(heard.size(), 4u);
    detached->Release();
}

// A listener that heard a finger go down always hears it come up: as the end while it
// can hear, as a cancel once its node is hidden, out of the scene or it is switched off
// (after those that hear the end itself), and as nothing at all once it is removed.
TEST_F(TouchTest, WhoHeardATouchBeginHearsItEndOrCancelWhereverItsNodeWent) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below can't capture; what they change comes in
        // as an argument or through the runtime singleton.
        void (*meanwhile)(Node* node, Node* parent, eng::TouchListener* listener);
        std::vector<std::string> heard;
        bool hearsTheNextTap;  // as it was when the finger went down
    };
    const Case cases[] = {
        {"still there",
         [](Node*, Node*, eng::TouchListener*) {},
         {"n:began:0", "other:began:0", "n:ended:0", "other:ended:0"},
         true},
        {"hidden",
         [](Node* node, Node*, eng::TouchListener*) { node->SetVisible(false); },
         {"n:began:0", "other:began:0", "other:ended:0", "n:cancelled:0"},
         false},
        {"parent hidden",
         [](Node*, Node* parent, eng::TouchListener*) { parent->SetVisible(false); },
         {"n:began:0", "other:began:0", "other:ended:0", "n:cancelled:0"},
         false},
        {"taken out of the scene",
         [](Node* node, Node*, eng::TouchListener*) { node->RemoveFromParent(); },
         {"n:began:0", "other:began:0", "other:ended:0", "n:cancelled:0"},
         false},
        {"switched off",
         [](Node*, Node*, eng::TouchListener* listener) { listener->SetEnabled(false); },
         {"n:began:0", "other:began:0", "other:ended:0", "n:cancelled:0"},
         false},
        {"removed",
         [](Node*, Node*, eng::TouchListener* listener) { eng::Runtime::Inst().Touches().Remove(listener); },
         {"n:began:0", "other:began:0", "other:ended:0"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one test body, so SetUp runs once for all of them. The runtime and heard
        // are started over here, or one case could leak into the next.
        eng::Runtime::Inst().Reset();
        heard.clear();
        eng::Scene* scene = RunScene();
        Node* parent = Node::Create();
        Node* node = Node::Create();
        Node* other = Node::Create();
        // Order 2 against 1 puts n in front of other, so n hears began first. That other:ended
        // still precedes n:cancelled shows that the cancels follow the ends.
        scene->AddChild(parent, 2);
        parent->AddChild(node);
        scene->AddChild(other, 1);
        node->Retain();  // alive when taken out of the scene
        auto& touches = eng::Runtime::Inst().Touches();
        eng::TouchListener* listener = Recorder("n");
        touches.Add(listener, node);
        touches.Add(Recorder("other"), other);
        Touch(TouchPhase::Began, {5, 5});
        c.meanwhile(node, parent, listener);
        Touch(TouchPhase::Moved, {6, 5});
        Touch(TouchPhase::Ended, {6, 5});
        std::vector<std::string> withoutMoves;
        for (const std::string& h : heard)
            if (h.find(":moved:") == std::string::npos) withoutMoves.push_back(h);
        EXPECT_EQ(withoutMoves, c.heard);
        // The next finger is heard afresh, and only by who can hear it.
        heard.clear();
        Tap({5, 5});
        // A tap gives a began and an ended per listener: 4 when both hear it, 2 when other hears
        // it alone.
        EXPECT_EQ(heard.size(), c.hearsTheNextTap ? 4u : 2u);
        node->Release();
    }
}

// Two fingers of one cancel: each listener is told once, with the fingers it heard.
TEST_F(TouchTest, ACancelReachesAHiddenListenerOnceWithTheFingersItHeard) {
    eng::Scene* scene = RunScene();
    Node* node = Node::Create();
    scene->AddChild(node);
    eng::TouchListener* listener = Recorder("n");
    std::vector<std::size_t> sizes;
    // Copied out before the assignment below replaces it, so the wrapper can note the batch size
    // and then still record as usual.
    auto record = listener->cancelled;
    listener->cancelled = [&, record](const TouchList& t) {
        sizes.push_back(t.size());
        record(t);
    };
    eng::Runtime::Inst().Touches().Add(listener, node);
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.InjectTouches(TouchPhase::Began, {{1, runtime.WorldToView({5, 5})}});
    runtime.InjectTouches(TouchPhase::Began, {{2, runtime.WorldToView({9, 9})}});
    node->SetVisible(false);
    // Finger 3 never went down, so of the three touches sent the listener gets the two it heard
    // begin.
    runtime.InjectTouches(TouchPhase::Cancelled,
                          {{1, runtime.WorldToView({5, 5})}, {2, runtime.WorldToView({9, 9})}, {3, {}}});
    EXPECT_EQ(heard, (std::vector<std::string>{"n:began:1", "n:began:2", "n:cancelled:1", "n:cancelled:2"}));
    // The braces make a list with the single element 2, not two zeros: one call with two touches,
    // though the fingers went down in separate calls.
    EXPECT_EQ(sizes, std::vector<std::size_t>{2});
    EXPECT_EQ(runtime.Touches().ActiveCount(), 0u);
}

TEST_F(TouchTest, AListenerRemovedDuringDispatchHearsNothingMore) {
    eng::Scene* scene = RunScene();
    Node* a = Node::Create();
    Node* b = Node::Create();
    // With the higher order a is in front, so its began handler runs before b's turn in the same
    // round and the removal happens mid-dispatch.
    scene->AddChild(a, 1);
    scene->AddChild(b, 0);
    auto& touches = eng::Runtime::Inst().Touches();
    eng::TouchListener* victim = Recorder("b");
    touches.Add(victim, b);
    eng::TouchListener* remover = Recorder("a");
    auto recordA = remover->began;
    remover->began = [&, recordA](const TouchList& t) {
        recordA(t);
        touches.Remove(victim);
        b->RemoveFromParent();  // and its node goes away too
    };
    touches.Add(remover, a);
    Tap({1, 1});
    EXPECT_EQ(heard, (std::vector<std::string>{"a:began:0", "a:ended:0"}));
    EXPECT_EQ(touches.ListenerCount(), 1u);
}

TEST_F(TouchTest, ADestroyedNodeTakesItsListenersAlong) {
    eng::Scene* scene = RunScene();
    Node* node = Node::Create();
    scene->AddChild(node);
    auto& touches = eng::Runtime::Inst().Touches();
    touches.Add(Recorder("n"), node);
    EXPECT_EQ(touches.ListenerCount(), 1u);
    node->RemoveFromParent();
    eng::Object::ReleasePending();  // the creation reference: now it is destroyed
    // The count falls without a call to Remove: destroying the node is enough to unregister its
    // listener.
    EXPECT_EQ(touches.ListenerCount(), 0u);
    Tap({1, 1});
    EXPECT_TRUE(heard.empty());
}

TEST_F(TouchTest, ADisabledLayerHearsNothingAndADisabledListenerIsSkipped) {
    auto* layer = eng::MakeAtFrameEnd<RecordingLayer>();
    RunScene()->AddChild(layer);
    layer->SetTouchEnabled(true);
    layer->SetTouchEnabled(false);
    Tap({5, 5});
    EXPECT_TRUE(layer->seen.empty());
    layer->SetTouchEnabled(true);
    Tap({5, 5});
    // One began and one ended. Switching on, off and on again must not register the layer twice,
    // which would give 4.
    EXPECT_EQ(layer->seen.size(), 2u);

    eng::TouchListener* listener = Recorder("off");
    eng::Runtime::Inst().Touches().AddFixed(listener, 0);
    listener->SetEnabled(false);
    Tap({5, 5});
    // The layer is still on and hears this tap, but it writes to its own list, so heard stays
    // empty.
    EXPECT_TRUE(heard.empty());
}

TEST_F(TouchTest, ABeganOnAFingerThatIsDownCancelsTheOldTouchAndStartsItAfresh) {
    auto* layer = eng::MakeAtFrameEnd<RecordingLayer>();
    layer->SetTouchEnabled(true);
    RunScene()->AddChild(layer);
    // Touch without an id uses finger 0, so the second began below lands on a finger that is still
    // down.
    Touch(TouchPhase::Began, {10, 10});
    Touch(TouchPhase::Began, {50, 50});  // the up was lost
    Touch(TouchPhase::Moved, {60, 50});
    std::vector<std::string> phases;
    for (const auto& seen : layer->seen) phases.push_back(seen.phase);
    // Whoever held the old touch lets go of it before the new one begins.
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "cancelled", "began", "moved"}));
    ASSERT_EQ(layer->seen.size(), 4u);
    // The cancel carries the old touch's last place, not that of the new began.
    EXPECT_EQ(layer->seen[1].location, Vec2(10, 10));
    EXPECT_EQ(layer->seen[3].start, Vec2(50, 50));
    EXPECT_EQ(eng::Runtime::Inst().Touches().ActiveCount(), 1u);
}

TEST_F(TouchTest, TouchesAreTraced) {
    RunScene();
    Frames(2);
    std::vector<std::string> lines;
    // Set after the two frames, so lines holds nothing from before the touch and the count can be
    // exactly 1.
    eng::Trace::SetSink([&](const std::string& line) { lines.push_back(line); });
    Touch(TouchPhase::Began, {12.5f, 40});
    ASSERT_EQ(lines.size(), 1u);
    // Positions are traced in world space, as given to Touch; in view space y would be 640 - 40 =
    // 600.
    EXPECT_EQ(lines[0], R"({"frame":2,"type":"touch","phase":"began","id":0,"x":12.5,"y":40})");
}

}  // namespace
