/*
 * Builds small node trees and checks child order, draw order, coordinate conversion, reference
 * counts and what becomes of actions and updates when a subtree leaves the running scene. A new
 * node has one creation reference, which is dropped at the end of the frame, so it outlives a call
 * to Frames() only if a parent or an explicit Retain holds it. Tests that need drawing, actions or
 * updates hang their nodes under RunScene() and step with Frames(); the purely geometric ones
 * never run a frame. The runtime is a singleton, so the view test changes state that is shared.
 */
#include "eng/node.h"

#include <gtest/gtest.h>

#include "eng/action.h"
#include "eng/runtime.h"
#include "engine_fixture.h"

namespace {

using eng::Node;
using eng::Rect;
using eng::Vec2;
using enginetest::CountedNode;
using enginetest::EngineTest;

class NodeTest : public EngineTest {};

// Children() is read in its stored order, so comparing the tags checks the sort itself and not
// just which children are there.
std::vector<int> TagsInOrder(const Node* parent) {
    std::vector<int> tags;
    for (const Node* child : parent->Children()) tags.push_back(child->Tag());
    return tags;
}

TEST_F(NodeTest, ChildrenAreSortedByZKeepingArrivalOrderForEqualZ) {
    // The tags number the arrivals. Their z values are 5, -1, 5, 0, -1, so sorting gives 2 and 5
    // (z -1), then 4 (z 0), then 1 and 3 (z 5).
    Node* parent = Node::Create();
    parent->AddChild(Node::Create(), 5, 1);
    parent->AddChild(Node::Create(), -1, 2);
    parent->AddChild(Node::Create(), 5, 3);
    parent->AddChild(Node::Create(), 0, 4);
    parent->AddChild(Node::Create(), -1, 5);
    EXPECT_EQ(TagsInOrder(parent), (std::vector<int>{2, 5, 4, 1, 3}));

    // A reordered child goes after those that already have its new z.
    parent->ReorderChild(parent->ChildByTag(1), 0);
    // The list reads as before, yet tag 1 has moved from z 5 to z 0: it now stands behind tag 4,
    // which had 0 first, and only tag 3 is left at 5.
    EXPECT_EQ(TagsInOrder(parent), (std::vector<int>{2, 5, 4, 1, 3}));
    parent->ReorderChild(parent->ChildByTag(4), 5);
    EXPECT_EQ(TagsInOrder(parent), (std::vector<int>{2, 5, 1, 3, 4}));
    EXPECT_EQ(parent->ChildByTag(4)->Z(), 5);
    EXPECT_EQ(parent->ChildByTag(99), nullptr);
}

// Records the order in which nodes are drawn.
class DrawnNode : public Node {
public:
    // The vector belongs to the test and is only borrowed, so it must outlive every frame in which
    // the node can be drawn.
    DrawnNode(std::vector<int>* order, int tag) : order_(order) { SetTag(tag); }
    void Draw(eng::DrawContext&) override { order_->push_back(Tag()); }

private:
    std::vector<int>* order_;
};

TEST_F(NodeTest, NegativeZDrawsBeforeTheParentAndHiddenSubtreesAreSkipped) {
    std::vector<int> order;
    auto* parent = eng::MakeAtFrameEnd<DrawnNode>(&order, 0);
    parent->AddChild(eng::MakeAtFrameEnd<DrawnNode>(&order, 1), 1);
    parent->AddChild(eng::MakeAtFrameEnd<DrawnNode>(&order, -1), -1);
    // Node 3 is never hidden itself; it is left out because the visit stops at its hidden parent.
    auto* hidden = eng::MakeAtFrameEnd<DrawnNode>(&order, 2);
    hidden->AddChild(eng::MakeAtFrameEnd<DrawnNode>(&order, 3));
    hidden->SetVisible(false);
    parent->AddChild(hidden, 2);
    RunScene()->AddChild(parent);
    Frames();
    EXPECT_EQ(order, (std::vector<int>{-1, 0, 1}));
}

// The second AddChild must leave both sides as they were: the child keeps its first parent and the
// refusing node gains no entry. The log message is the only sign of the refusal.
TEST_F(NodeTest, AChildWithAParentIsRefused) {
    Node* a = Node::Create();
    Node* b = Node::Create();
    Node* child = Node::Create();
    a->AddChild(child);
    b->AddChild(child);
    EXPECT_EQ(child->Parent(), a);
    EXPECT_TRUE(b->Children().empty());
    EXPECT_TRUE(LogContains("already has a parent"));
}

// The expected corner is position minus anchor times size times scale. For the centred case with
// scale 2 that is 100 - 0.5 * 40 * 2 = 60 and 100 - 0.5 * 30 * 2 = 70.
struct BoxCase {
    const char* name;
    Vec2 position, anchor;
    eng::Size size;
    float scaleX, scaleY;
    Rect expected;
};

TEST_F(NodeTest, BoundingBoxFollowsAnchorAndScale) {
    const BoxCase cases[] = {
        {"origin anchor", {10, 20}, {0, 0}, {40, 30}, 1, 1, {10, 20, 40, 30}},
        {"centred", {100, 100}, {0.5f, 0.5f}, {40, 30}, 1, 1, {80, 85, 40, 30}},
        {"centred, scaled 2", {100, 100}, {0.5f, 0.5f}, {40, 30}, 2, 2, {60, 70, 80, 60}},
        {"top right anchor, x only", {50, 50}, {1, 1}, {40, 30}, 0.5f, 1, {30, 20, 20, 30}},
        {"mirrored x", {0, 0}, {0, 0}, {40, 30}, -1, 1, {-40, 0, 40, 30}},
    };
    for (const BoxCase& c : cases) {
        Node* node = Node::Create();
        node->SetPosition(c.position);
        node->SetAnchor(c.anchor);
        node->SetContentSize(c.size);
        node->SetScale(c.scaleX, c.scaleY);
        Rect box = node->BoundingBox();
        EXPECT_FLOAT_EQ(box.MinX(), c.expected.MinX()) << c.name;
        EXPECT_FLOAT_EQ(box.MinY(), c.expected.MinY()) << c.name;
        // Sizes stay positive under a negative scale: the mirrored box runs from 0 down to -40, so
        // its minimum moves to -40 and its width is still 40.
        EXPECT_FLOAT_EQ(box.size.width, c.expected.size.width) << c.name;
        EXPECT_FLOAT_EQ(box.size.height, c.expected.size.height) << c.name;
    }
}

TEST_F(NodeTest, WorldConversionComposesParentsAndFollowsLaterChanges) {
    Node* parent = Node::Create();
    parent->SetPosition(100, 50);
    parent->SetScale(2.0f);
    Node* child = Node::Create();
    child->SetPosition(10, 10);
    child->SetContentSize({20, 20});
    child->SetAnchor({0.5f, 0.5f});
    parent->AddChild(child);

    // The child's centre (10, 10) sits at its position (10, 10) in the parent.
    EXPECT_EQ(child->ToWorld({10, 10}), Vec2(120, 70));
    // The way back undoes the parent's offset, then its scale: (120 - 100) / 2 = 10 and (70 - 50)
    // / 2 = 10.
    EXPECT_EQ(child->ToLocal({120, 70}), Vec2(10, 10));

    // Cached transforms are refreshed when any ancestor moves or scales.
    parent->SetPosition(0, 0);
    EXPECT_EQ(child->ToWorld({10, 10}), Vec2(20, 20));
    parent->SetScale(1.0f);
    // Local (0, 0) is the child's corner, not its anchor. A 20 x 20 box centred on (10, 10) starts
    // at (0, 0).
    EXPECT_EQ(child->ToWorld({0, 0}), Vec2(0, 0));
    EXPECT_EQ(child->ToWorld({20, 20}), Vec2(20, 20));
    // Moving the child after its world transform was read.
    child->SetPosition(30, 30);
    EXPECT_EQ(child->ToWorld({10, 10}), Vec2(30, 30));
}

TEST_F(NodeTest, ANodeMovedToAnotherParentTakesItsTransform) {
    Node* first = Node::Create();
    first->SetPosition(100, 0);
    Node* second = Node::Create();
    second->SetPosition(0, 200);
    Node* child = Node::Create();
    first->AddChild(child);
    // Reading the world position here fills the cached transform, so the check after the move
    // would catch one left over from the first parent.
    EXPECT_EQ(child->ToWorld({0, 0}), Vec2(100, 0));
    // Retain and Release bridge the gap between the parents, so the move does not depend on the
    // creation reference still being there.
    child->Retain();
    child->RemoveFromParent(false);
    second->AddChild(child);
    child->Release();
    EXPECT_EQ(child->ToWorld({0, 0}), Vec2(0, 200));
}

// The scale is the larger of the two frame to design ratios, and a view point is the pixel divided
// by the scale plus half of what is cut. For the wider frame: 1920 / 960 = 2 beats 1120 / 640 =
// 1.75, so 1120 / 2 = 560 of the 640 units show and pixel row 0 lies at 40.
struct ViewCase {
    const char* name;
    eng::Size frame, design;
    eng::Size visible;
    Vec2 pixel, view;
};

TEST_F(NodeTest, DesignResolutionCoversTheFrameWithoutBorders) {
    const ViewCase cases[] = {
        // Same aspect: the whole design area shows.
        {"same aspect", {1920, 1280}, {960, 640}, {960, 640}, {1920, 1280}, {960, 640}},
        // Wider frame: scale by width (2), the top and bottom 40 units are cut.
        {"wider frame", {1920, 1120}, {960, 640}, {960, 560}, {0, 0}, {0, 40}},
        // Taller frame: scale by height (1), 100 units cut left and right.
        {"taller frame", {760, 640}, {960, 640}, {760, 640}, {0, 640}, {100, 640}},
    };
    eng::Runtime& runtime = eng::Runtime::Inst();
    for (const ViewCase& c : cases) {
        runtime.SetFrameSize(c.frame);
        runtime.SetDesignResolution(c.design);
        EXPECT_FLOAT_EQ(runtime.VisibleSize().width, c.visible.width) << c.name;
        EXPECT_FLOAT_EQ(runtime.VisibleSize().height, c.visible.height) << c.name;
        Vec2 view = runtime.PixelToView(c.pixel);
        EXPECT_FLOAT_EQ(view.x, c.view.x) << c.name;
        EXPECT_FLOAT_EQ(view.y, c.view.y) << c.name;
    }
    runtime.SetDesignResolution({960, 640});
    // View space is y down from the top; world space is y up from the bottom.
    EXPECT_EQ(runtime.ViewToWorld({10, 0}), Vec2(10, 640));
    // Both directions flip y against the design height: 640 - 600 = 40. The frame is still the 760
    // x 640 of the last case, whose side cut does not enter here.
    EXPECT_EQ(runtime.WorldToView({10, 600}), Vec2(10, 40));
    // Bad sizes are refused and change nothing.
    runtime.SetDesignResolution({0, 640});
    EXPECT_EQ(runtime.DesignSize(), eng::Size(960, 640));
    EXPECT_TRUE(LogContains("positive width and height"));
}

TEST_F(NodeTest, FrameEndReleaseDestroysWhatNoParentKept) {
    int destroyed = 0;
    eng::Scene* scene = RunScene();
    auto* loose = eng::MakeAtFrameEnd<CountedNode>(&destroyed);
    auto* kept = eng::MakeAtFrameEnd<CountedNode>(&destroyed);
    scene->AddChild(kept);
    EXPECT_EQ(loose->RefCount(), 1);
    EXPECT_EQ(kept->RefCount(), 2);
    Frames();
    EXPECT_EQ(destroyed, 1);  // the loose one
    EXPECT_EQ(kept->RefCount(), 1);
    // The scene's reference is the last one by now, so the node is destroyed inside this call and
    // not at the next frame end.
    kept->RemoveFromParent();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndUpdatesOfTheWholeSubtree) {
    eng::Scene* scene = RunScene();
    Node* parent = Node::Create();
    Node* child = Node::Create();
    parent->AddChild(child);
    scene->AddChild(parent);
    child->RunAction(eng::MoveTo::Create(1.0f, {100, 0}));
    parent->RunAction(eng::Delay::Create(1.0f));
    child->ScheduleUpdate();
    // Two frames are needed because an action's first step is at t = 0 and moves nothing.
    Frames(2);
    EXPECT_GT(child->Position().x, 0.0f);

    // The creation reference went with the first frame, so without this the removal would destroy
    // the parent, and the child with it, before the checks below.
    parent->Retain();
    parent->RemoveFromParent(true);
    EXPECT_EQ(parent->RunningActionCount(), 0);
    EXPECT_EQ(child->RunningActionCount(), 0);
    EXPECT_FALSE(child->UpdateScheduled());
    EXPECT_FALSE(child->InRunningScene());

    // Added back, nothing resumes: the actions are gone.
    float x = child->Position().x;
    scene->AddChild(parent);
    parent->Release();
    Frames(5);
    EXPECT_EQ(child->Position().x, x);
}

TEST_F(NodeTest, RemovalWithoutCleanupPausesAndAddingBackResumes) {
    eng::Scene* scene = RunScene();
    Node* node = Node::Create();
    scene->AddChild(node);
    // One second to x = 60 gives about 1 unit after a step of 1/60.
    node->RunAction(eng::MoveTo::Create(1.0f, {60, 0}));
    Frames(2);  // t = 0, then 1/60
    float x = node->Position().x;
    node->Retain();
    node->RemoveFromParent(false);
    Frames(10);
    EXPECT_EQ(node->Position().x, x);  // not in the running scene: nothing advances
    // Add first, release second: in the other order the node would lose its last reference before
    // the scene took one.
    scene->AddChild(node);
    node->Release();
    Frames(1);
    EXPECT_GT(node->Position().x, x);
}

TEST_F(NodeTest, RemoveAllChildrenReleasesThemAll) {
    int destroyed = 0;
    Node* parent = Node::Create();
    parent->Retain();
    for (int i = 0; i < 3; ++i) parent->AddChild(eng::MakeAtFrameEnd<CountedNode>(&destroyed));
    // Does the frame end's release without running a frame. The children are then held by the
    // parent alone, and the parent by the Retain above.
    eng::Object::ReleasePending();
    EXPECT_EQ(destroyed, 0);
    parent->RemoveAllChildren(true);
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(parent->Children().empty());
    parent->Release();
}

}  // namespace
