// The scene graph: Node (children with drawing order and tag, placement, look, actions,
// per-frame update) and Scene (the root the runtime runs).
//
// Placement: a node's content rectangle is (0, 0, width, height) in its own space; the
// anchor point (normalised, 0..1) of that rectangle sits at the node's position in the
// parent's space, scaled by scale x and y around the anchor. World space is design
// units with the origin at the bottom left and y up. The transform to the parent is
// computed when asked for; the world transform is cached, and changing a node marks
// its subtree's cached transforms stale, so a frame recomputes only what moved.
//
// Drawing order: children are kept sorted by z; equal z keep their order of arrival;
// children with negative z are drawn before their parent, the others after it.
//
// Running: a node is "in the running scene" between OnJoinScene and OnLeaveScene. Its
// actions and per-frame update advance only then, and only while it is not paused.
// Colour and opacity apply to the node itself; they are not passed on to children.
// Depends on object.h, geometry.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "eng/geometry.h"
#include "eng/object.h"

namespace eng {

class Action;
class DrawContext;

class Node : public Object {
public:
    static constexpr int kNoTag = -1;

    static Node* Create();  // handed to the frame-end release
    Node();
    ~Node() override;

    // Nodes, and the classes built on Node, are allocated from a pool of their own that
    // keeps a tree built in one go together in memory, in the order it is drawn (under
    // AddressSanitizer from the ordinary heap, so that it sees every use of a freed node).
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size) noexcept;
    // A class aligned beyond the pool's 16 bytes takes the ordinary heap.
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* node, std::size_t, std::align_val_t align) noexcept {
        // The unsized form: the sized ones exist only where the compiler is told to use
        // sized deallocation, which clang is not by default.
        ::operator delete(node, align);
    }

    // --- tree ---
    // The parent retains the child. A child that already has a parent is refused (log).
    void AddChild(Node* child, int z = 0, int tag = kNoTag);
    // Cleanup stops the actions and the per-frame update of the child and its subtree.
    void RemoveChild(Node* child, bool cleanup = true);
    void RemoveFromParent(bool cleanup = true);
    void RemoveAllChildren(bool cleanup = true);
    // New z for a child; it goes after the children that already have that z.
    void ReorderChild(Node* child, int z);
    Node* Parent() const { return parent_; }
    const std::vector<Node*>& Children() const { return children_; }
    Node* ChildByTag(int tag) const;  // first in drawing order
    int Z() const { return z_; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // --- placement ---
    Vec2 Position() const { return position_; }
    void SetPosition(Vec2 position);
    void SetPosition(float x, float y) { SetPosition(Vec2(x, y)); }
    void SetPositionX(float x) { SetPosition(Vec2(x, position_.y)); }
    void SetPositionY(float y) { SetPosition(Vec2(position_.x, y)); }
    Vec2 Anchor() const { return anchor_; }
    void SetAnchor(Vec2 anchor);
    Size ContentSize() const { return contentSize_; }
    void SetContentSize(Size size);
    float ScaleX() const { return scaleX_; }
    float ScaleY() const { return scaleY_; }
    void SetScale(float scale) { SetScale(scale, scale); }
    void SetScale(float scaleX, float scaleY);
    void SetScaleX(float scaleX) { SetScale(scaleX, scaleY_); }
    void SetScaleY(float scaleY) { SetScale(scaleX_, scaleY); }

    // From this node's space to the parent's space, and to world space. Nodes scale
    // and move but never turn or shear, so both are a scale and a move (b = c = 0).
    Affine LocalTransform() const {
        // Scale around the anchor, then move the anchor to the position.
        float ax = anchor_.x * contentSize_.width;
        float ay = anchor_.y * contentSize_.height;
        return Affine{scaleX_, 0.0f, 0.0f, scaleY_, position_.x - scaleX_ * ax, position_.y - scaleY_ * ay};
    }
    // Inline because the draw pass asks for it once per node and frame.
    const Affine& WorldTransform() const {
        if (worldStale_) RefreshWorld();
        return world_;
    }
    // Axis-aligned box of the transformed content rectangle, in the parent's space.
    Rect BoundingBox() const;
    Vec2 ToWorld(Vec2 local) const;
    Vec2 ToLocal(Vec2 world) const;

    // --- look ---
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) {
        if (visible == visible_) return;
        visible_ = visible;
        TreeChanged();
    }
    // Visible and every ancestor visible.
    bool VisibleInTree() const;
    uint8_t Opacity() const { return opacity_; }
    virtual void SetOpacity(uint8_t opacity) { opacity_ = opacity; }
    Color3 Color() const { return color_; }
    virtual void SetColor(Color3 color) { color_ = color; }

    // --- running ---
    bool InRunningScene() const { return inScene_; }
    // Called for the node and then its children when it joins / leaves the running scene.
    virtual void OnJoinScene();
    virtual void OnLeaveScene();
    // Stops the actions and the per-frame update of this node and its subtree.
    void Cleanup();

    // --- actions ---
    // Retains the action and starts it on this node; returns it.
    Action* RunAction(Action* action);
    void StopAction(Action* action);
    void StopActionByTag(int tag);
    void StopAllActions();
    Action* ActionByTag(int tag) const;
    int RunningActionCount() const { return actionCount_; }

    // --- per-frame update (runs with the frame handlers of priority 0) ---
    void ScheduleUpdate();
    void UnscheduleUpdate();
    bool UpdateScheduled() const { return updateScheduled_; }
    virtual void Update(float dt) {}

    // Pausing stops this node's actions and update (not its children's) until Resume.
    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }
    bool Paused() const { return paused_; }
    // Whether actions and the update advance now: in the running scene and not paused.
    bool Ticking() const { return inScene_ && !paused_; }

    // --- drawing (called by the runtime's draw pass) ---
    // Appends the node and its subtree in drawing order to `list` (the children of
    // negative z, the node itself, then the other children); nothing when hidden. The
    // draw pass keeps this list until the tree's drawing order changes.
    virtual void ListDrawn(std::vector<Node*>& list);
    // The node's own quads; a plain node draws nothing. A Draw may change the tree
    // (add or remove nodes): the pass then draws the new tree's nodes not drawn yet.
    virtual void Draw(DrawContext& context) {}
    // Changes whenever the drawing order of some tree changes: a child added, removed or
    // reordered, a node shown or hidden or destroyed, a transition's scenes switched.
    static uint64_t TreeVersion() { return treeVersion_; }
    // One step of the draw pass: the world transform made current (so that a frame
    // without a renderer costs what a drawn one does), then Draw.
    void DrawInPass(uint32_t pass, DrawContext& context) {
        MarkDrawnInPass(pass);
        WorldTransform();
        Draw(context);
    }
    uint32_t DrawnInPass() const { return drawnPass_; }
    void MarkDrawnInPass(uint32_t pass) { drawnPass_ = pass; }
    // Visits the subtree in drawing order, calling `fn(node)` for every visible node.
    // Used by touch dispatch to rank listeners front to back.
    virtual void WalkVisible(const std::function<void(Node*)>& fn);

    // Bookkeeping for the runtime's action list and touch dispatch; not for games.
    void AdjustActionCount(int delta) { actionCount_ += delta; }
    void AdjustListenerCount(int delta) { listenerCount_ += delta; }
    int ListenerCount() const { return listenerCount_; }

protected:
    void MarkTransformStale();
    static void TreeChanged() { ++treeVersion_; }

private:
    void MarkWorldStale();
    void RefreshWorld() const;
    void InsertChild(Node* child);

    static inline uint64_t treeVersion_ = 0;

    // What the draw pass reads for every node comes first, in the first 64 bytes
    // together with the object header; then what a refresh of the transform reads.
    int z_ = 0;
    mutable bool worldStale_ = true;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3 color_;
    uint32_t drawnPass_ = 0;
    mutable Affine world_;
    Node* parent_ = nullptr;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;

    std::vector<Node*> children_;
    int tag_ = kNoTag;

    bool inScene_ = false;
    bool paused_ = false;
    bool updateScheduled_ = false;
    int actionCount_ = 0;
    int listenerCount_ = 0;
};

// The root of what the runtime shows. Its content size is the visible design size and
// its anchor (0, 0), so its children are placed in world coordinates. Its name, if
// given, is written to the trace when it becomes the running scene.
class Scene : public Node {
public:
    static Scene* Create();  // handed to the frame-end release
    Scene();

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

private:
    std::string name_;
};

}  // namespace eng
