#include "eng/node.h"

#include <algorithm>

#include "eng/action.h"
#include "eng/log.h"
#include "eng/render.h"
#include "eng/runtime.h"
#include "node_pool.h"

// AddressSanitizer watches the ordinary heap; a pool would hide a freed node from it.
#if defined(__SANITIZE_ADDRESS__)
#define VARNOTH_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNOTH_NODE_POOL 0
#endif
#endif
#ifndef VARNOTH_NODE_POOL
#define VARNOTH_NODE_POOL 1
#endif

namespace eng {

void* Node::operator new(std::size_t size) {
#if VARNOTH_NODE_POOL
    return NodePool::ForNodes().Allocate(size);
#else
    return ::operator new(size);
#endif
}

void Node::operator delete(void* node, std::size_t size) noexcept {
#if VARNOTH_NODE_POOL
    NodePool::ForNodes().Free(node, size);
#else
    (void)size;
    ::operator delete(node);  // unsized: see the aligned form in node.h
#endif
}

Node* Node::Create() {
    return MakeAtFrameEnd<Node>();
}

Node::Node() = default;

Node::~Node() {
    // A node listed for drawing goes away: no list may keep its address.
    TreeChanged();
    // The runtime's lists point at this node without holding it.
    if (actionCount_ > 0) Runtime::Inst().RemoveActionsOf(this);
    if (updateScheduled_) Runtime::Inst().RemoveNodeUpdate(this);
    if (listenerCount_ > 0) Runtime::Inst().Touches().RemoveAllOf(this);
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->Release();
    }
}

// --- tree ---

void Node::InsertChild(Node* child) {
    // After every child of the same z: equal z keep their order of arrival.
    auto at = std::upper_bound(children_.begin(), children_.end(), child->z_,
                               [](int z, const Node* other) { return z < other->z_; });
    children_.insert(at, child);
}

void Node::AddChild(Node* child, int z, int tag) {
    if (!child || child == this) {
        log::Console("Node::AddChild: no child given, or a node added to itself", log::Priority::Warn);
        return;
    }
    if (child->parent_) {
        log::Console("Node::AddChild: the child already has a parent; remove it from there first",
                     log::Priority::Warn);
        return;
    }
    child->Retain();
    child->parent_ = this;
    child->z_ = z;
    if (tag != kNoTag) child->tag_ = tag;
    InsertChild(child);
    TreeChanged();
    child->MarkWorldStale();
    if (inScene_) child->OnJoinScene();
}

void Node::RemoveChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto at = std::find(children_.begin(), children_.end(), child);
    if (at == children_.end()) return;
    if (child->inScene_) child->OnLeaveScene();
    if (cleanup) child->Cleanup();
    children_.erase(at);
    TreeChanged();
    child->parent_ = nullptr;
    child->MarkWorldStale();
    child->Release();
}

void Node::RemoveFromParent(bool cleanup) {
    if (parent_) parent_->RemoveChild(this, cleanup);
}

void Node::RemoveAllChildren(bool cleanup) {
    // Take the list first: a child's leave callback must not see a half-emptied list.
    std::vector<Node*> children;
    children.swap(children_);
    TreeChanged();
    for (Node* child : children) {
        if (child->inScene_) child->OnLeaveScene();
        if (cleanup) child->Cleanup();
        child->parent_ = nullptr;
        child->MarkWorldStale();
        child->Release();
    }
}

void Node::ReorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    auto at = std::find(children_.begin(), children_.end(), child);
    if (at == children_.end()) return;
    children_.erase(at);
    child->z_ = z;
    InsertChild(child);
    TreeChanged();
}

Node* Node::ChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

// --- placement ---

void Node::SetPosition(Vec2 position) {
    if (position == position_) return;
    position_ = position;
    MarkTransformStale();
}

void Node::SetAnchor(Vec2 anchor) {
    if (anchor == anchor_) return;
    anchor_ = anchor;
    MarkTransformStale();
}

void Node::SetContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    MarkTransformStale();
}

void Node::SetScale(float scaleX, float scaleY) {
    if (scaleX == scaleX_ && scaleY == scaleY_) return;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    MarkTransformStale();
}

void Node::MarkTransformStale() {
    MarkWorldStale();
}

void Node::MarkWorldStale() {
    // A stale node's subtree is stale already (world transforms are refreshed from the
    // root down), so the walk stops there.
    if (worldStale_) return;
    worldStale_ = true;
    for (Node* child : children_) {
        // Leaves are marked here rather than through a call of their own.
        if (child->children_.empty()) {
            child->worldStale_ = true;
        } else {
            child->MarkWorldStale();
        }
    }
}

void Node::RefreshWorld() const {
    // The local transform's scale and move, then (with a parent) the product of two
    // transforms without turn or shear, written out: a quarter of the general
    // product's multiplications, and this runs for every moved node.
    const float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    const float tx = position_.x - scaleX_ * ax, ty = position_.y - scaleY_ * ay;
    if (!parent_) {
        world_ = Affine{scaleX_, 0.0f, 0.0f, scaleY_, tx, ty};
    } else {
        const Affine& p = parent_->WorldTransform();
        world_ = Affine{p.a * scaleX_, 0.0f, 0.0f, p.d * scaleY_, p.a * tx + p.tx, p.d * ty + p.ty};
    }
    worldStale_ = false;
}

Rect Node::BoundingBox() const {
    return LocalTransform().ApplyToRect(Rect(Vec2(), contentSize_));
}

Vec2 Node::ToWorld(Vec2 local) const {
    return WorldTransform().Apply(local);
}

Vec2 Node::ToLocal(Vec2 world) const {
    return WorldTransform().Inverse().Apply(world);
}

bool Node::VisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

// --- running ---

void Node::OnJoinScene() {
    inScene_ = true;
    // Copy: a child's callback may add or remove children of this node.
    std::vector<Node*> children = children_;
    for (Node* child : children) {
        if (child->parent_ == this && !child->inScene_) child->OnJoinScene();
    }
}

void Node::OnLeaveScene() {
    std::vector<Node*> children = children_;
    for (Node* child : children) {
        if (child->parent_ == this && child->inScene_) child->OnLeaveScene();
    }
    inScene_ = false;
}

void Node::Cleanup() {
    StopAllActions();
    UnscheduleUpdate();
    for (Node* child : children_) child->Cleanup();
}

// --- actions ---

Action* Node::RunAction(Action* action) {
    if (!action) return nullptr;
    Runtime::Inst().AddAction(this, action);
    return action;
}

void Node::StopAction(Action* action) {
    if (action && action->Target() == this) Runtime::Inst().RemoveAction(action);
}

void Node::StopActionByTag(int tag) {
    if (actionCount_ > 0) Runtime::Inst().RemoveActionByTag(this, tag);
}

void Node::StopAllActions() {
    if (actionCount_ > 0) Runtime::Inst().RemoveActionsOf(this);
}

Action* Node::ActionByTag(int tag) const {
    return actionCount_ > 0 ? Runtime::Inst().FindAction(this, tag) : nullptr;
}

// --- per-frame update ---

void Node::ScheduleUpdate() {
    if (updateScheduled_) return;
    updateScheduled_ = true;
    Runtime::Inst().AddNodeUpdate(this);
}

void Node::UnscheduleUpdate() {
    if (!updateScheduled_) return;
    updateScheduled_ = false;
    Runtime::Inst().RemoveNodeUpdate(this);
}

// --- drawing ---

void Node::ListDrawn(std::vector<Node*>& list) {
    if (!visible_) return;
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->ListDrawn(list);
    list.push_back(this);
    for (; i < children_.size(); ++i) children_[i]->ListDrawn(list);
}

void Node::WalkVisible(const std::function<void(Node*)>& fn) {
    if (!visible_) return;
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->WalkVisible(fn);
    fn(this);
    for (; i < children_.size(); ++i) children_[i]->WalkVisible(fn);
}

// --- scene ---

Scene* Scene::Create() {
    return MakeAtFrameEnd<Scene>();
}

Scene::Scene() {
    SetContentSize(Runtime::Inst().VisibleSize());
}

}  // namespace eng
