// The draw pass's cached order: it must draw what a walk of the tree would, after any
// change of the tree, also one made by a Draw in the middle of the pass, and list the
// tree again only when its drawing order changed.
#include "eng/draw_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "eng/sprite.h"
#include "engine_fixture.h"

namespace {

using eng::Node;
using enginetest::EngineTest;

class DrawListTest : public EngineTest {};

// Records its tag when drawn, then runs what a case gives it (once).
class DrawnNode : public Node {
public:
    DrawnNode(std::vector<int>* order, int tag) : order_(order) { SetTag(tag); }
    void Draw(eng::DrawContext&) override {
        order_->push_back(Tag());
        if (onDraw) {
            auto fn = std::move(onDraw);
            onDraw = nullptr;
            fn();
        }
    }
    std::function<void()> onDraw;

private:
    std::vector<int>* order_;
};

// A scene of tagged nodes: 1 with children 10 (z -1), 11 (z 1) and 12 (z 2, itself
// holding 120), then 2; a plain node 3 holding 30. Drawn: 10 1 11 12 120 2 30.
struct Tree {
    std::vector<int> order;
    std::map<int, DrawnNode*> nodes;
    Node* plain = nullptr;

    DrawnNode* Make(int tag) {
        auto* node = eng::MakeAtFrameEnd<DrawnNode>(&order, tag);
        nodes[tag] = node;
        return node;
    }
    void Build(Node* scene) {
        DrawnNode* one = Make(1);
        one->AddChild(Make(10), -1);
        one->AddChild(Make(11), 1);
        DrawnNode* twelve = Make(12);
        twelve->AddChild(Make(120));
        one->AddChild(twelve, 2);
        scene->AddChild(one);
        scene->AddChild(Make(2));
        plain = Node::Create();
        plain->AddChild(Make(30));
        scene->AddChild(plain);
    }
};

struct ChangeCase {
    const char* name;
    std::function<void(Tree&)> change;
    std::vector<int> drawn;
};

TEST_F(DrawListTest, TheCachedOrderFollowsEveryChangeOfTheTree) {
    const ChangeCase cases[] = {
        {"nothing", [](Tree&) {}, {10, 1, 11, 12, 120, 2, 30}},
        {"a child added before its parent",
         [](Tree& t) { t.nodes[2]->AddChild(t.Make(20), -3); },
         {10, 1, 11, 12, 120, 20, 2, 30}},
        {"a child added under a plain node",
         [](Tree& t) { t.plain->AddChild(t.Make(31), 1); },
         {10, 1, 11, 12, 120, 2, 30, 31}},
        {"a subtree removed", [](Tree& t) { t.nodes[1]->RemoveChild(t.nodes[12]); }, {10, 1, 11, 2, 30}},
        {"a child reordered",
         [](Tree& t) { t.nodes[1]->ReorderChild(t.nodes[12], -2); },
         {12, 120, 10, 1, 11, 2, 30}},
        {"a subtree hidden", [](Tree& t) { t.nodes[12]->SetVisible(false); }, {10, 1, 11, 2, 30}},
        {"a plain node hidden", [](Tree& t) { t.plain->SetVisible(false); }, {10, 1, 11, 12, 120, 2}},
        {"every child removed", [](Tree& t) { t.nodes[1]->RemoveAllChildren(); }, {1, 2, 30}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ResetEngine();
        Tree tree;
        tree.Build(RunScene());
        Frames();
        tree.order.clear();
        c.change(tree);
        Frames();
        EXPECT_EQ(tree.order, c.drawn);
        // And the same again from the list as it was made.
        tree.order.clear();
        Frames();
        EXPECT_EQ(tree.order, c.drawn);
    }
}

TEST_F(DrawListTest, AHiddenNodeShownAgainIsDrawnInItsPlace) {
    Tree tree;
    tree.Build(RunScene());
    tree.nodes[12]->SetVisible(false);
    Frames();
    tree.order.clear();
    tree.nodes[12]->SetVisible(true);
    Frames();
    EXPECT_EQ(tree.order, (std::vector<int>{10, 1, 11, 12, 120, 2, 30}));
}

TEST_F(DrawListTest, ADrawThatChangesTheTreeDrawsEachNodeOfTheNewTreeOnce) {
    const ChangeCase cases[] = {
        // Children a Draw gives its own node are drawn at once, those before it too.
        {"children added to the drawn node",
         [](Tree& t) {
             t.nodes[2]->onDraw = [&t] {
                 t.nodes[2]->AddChild(t.Make(21), -1);
                 t.nodes[2]->AddChild(t.Make(22), 1);
             };
         },
         {10, 1, 11, 12, 120, 2, 21, 22, 30}},
        // A node removed before its turn is not drawn (and, freed, never read again).
        {"a later node removed",
         [](Tree& t) { t.nodes[11]->onDraw = [&t] { t.plain->RemoveAllChildren(); }; },
         {10, 1, 11, 12, 120, 2}},
        // An earlier node's memory may go to a new node: that one is still drawn.
        {"a drawn node removed and a new one added",
         [](Tree& t) {
             t.nodes[2]->onDraw = [&t] {
                 t.nodes[1]->RemoveChild(t.nodes[11]);
                 t.nodes[1]->AddChild(t.Make(13), 3);
             };
         },
         {10, 1, 11, 12, 120, 2, 13, 30}},
        {"the rest hidden",
         [](Tree& t) { t.nodes[10]->onDraw = [&t] { t.nodes[1]->SetVisible(false); }; },
         {10, 2, 30}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ResetEngine();
        Tree tree;
        tree.Build(RunScene());
        Frames();
        tree.order.clear();
        c.change(tree);
        Frames();
        EXPECT_EQ(tree.order, c.drawn);
    }
}

TEST_F(DrawListTest, ATreeIsListedAgainOnlyWhenItsDrawingOrderChanges) {
    Tree tree;
    eng::Scene* scene = eng::Scene::Create();
    scene->Retain();
    tree.Build(scene);
    eng::DrawList list;
    eng::DrawContext context;
    auto draw = [&] {
        context.Begin(nullptr);
        list.Draw(scene, nullptr, context);
        context.Flush();
    };
    draw();
    EXPECT_EQ(list.Rebuilds(), 1u);
    // Moving, scaling, tinting and fading change no order.
    tree.nodes[1]->SetPosition(40, 50);
    tree.nodes[12]->SetScale(2.0f, 0.5f);
    tree.nodes[2]->SetColor({1, 2, 3});
    tree.nodes[2]->SetOpacity(10);
    tree.nodes[2]->SetVisible(true);  // already visible
    draw();
    draw();
    EXPECT_EQ(list.Rebuilds(), 1u);
    tree.nodes[2]->AddChild(tree.Make(20));
    draw();
    EXPECT_EQ(list.Rebuilds(), 2u);
    // Another root is another list.
    eng::Scene* other = eng::Scene::Create();
    other->Retain();
    list.Draw(other, nullptr, context);
    EXPECT_EQ(list.Rebuilds(), 3u);
    other->Release();
    scene->Release();
}

TEST_F(DrawListTest, SpritesAndOtherNodesAreCountedInDrawingOrder) {
    // Sprites of exactly that class take a path of their own; batches must still break
    // where the texture changes, whatever drew the quad before.
    eng::Scene* scene = RunScene();
    auto* a = new eng::Texture("a.png", {8, 8});
    auto* b = new eng::Texture("b.png", {8, 8});
    a->SetPage(1);
    b->SetPage(2);
    std::vector<int> order;
    scene->AddChild(eng::Sprite::Create(a));
    scene->AddChild(eng::Sprite::Create(a));
    scene->AddChild(eng::MakeAtFrameEnd<DrawnNode>(&order, 5));  // draws no quad
    scene->AddChild(eng::Sprite::Create(b));
    scene->AddChild(eng::Sprite::Create(a));
    a->Release();
    b->Release();
    Frames();
    EXPECT_EQ(eng::Runtime::Inst().QuadsLastFrame(), 4);
    EXPECT_EQ(eng::Runtime::Inst().DrawCallsLastFrame(), 3);
    EXPECT_EQ(order, (std::vector<int>{5}));
}

TEST_F(DrawListTest, TheWorldTransformIsTheProductOfTheLocalOnes) {
    // Scales differ in x and y at every level, so a mixed-up axis shows.
    Node* root = Node::Create();
    root->SetPosition(7, -3);
    root->SetScale(2.0f, 0.5f);
    root->SetContentSize({10, 40});
    root->SetAnchor({0.25f, 0.75f});
    Node* middle = Node::Create();
    middle->SetPosition(-5, 12);
    middle->SetScale(0.5f, 3.0f);
    middle->SetContentSize({6, 2});
    middle->SetAnchor({1.0f, 0.0f});
    root->AddChild(middle);
    Node* leaf = Node::Create();
    leaf->SetPosition(4, 9);
    leaf->SetScale(1.5f, 0.25f);
    leaf->SetContentSize({8, 8});
    leaf->SetAnchor({0.5f, 0.5f});
    middle->AddChild(leaf);
    const eng::Affine expected = root->LocalTransform() * middle->LocalTransform() * leaf->LocalTransform();
    const eng::Affine& world = leaf->WorldTransform();
    EXPECT_FLOAT_EQ(world.a, expected.a);
    EXPECT_FLOAT_EQ(world.d, expected.d);
    EXPECT_FLOAT_EQ(world.tx, expected.tx);
    EXPECT_FLOAT_EQ(world.ty, expected.ty);
    EXPECT_EQ(world.b, 0.0f);
    EXPECT_EQ(world.c, 0.0f);
}

}  // namespace
