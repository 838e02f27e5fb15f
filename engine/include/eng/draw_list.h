// DrawList: the draw pass's cached drawing order. The nodes the scene graph would visit
// (visible, under visible parents, children of negative z before their parent) are
// listed once, and each frame draws down the list instead of walking the tree; the
// list is made again only when the tree's drawing order changed (Node::TreeVersion).
// Plain nodes (of exactly the class Node or Scene) draw nothing and are left out;
// their transforms are made current when a child's is.
// A Draw that changes the tree while the list is drawn gets a list made anew at once,
// and the rest of the frame draws those of its nodes not drawn yet, as a walk of the
// tree would. The runtime keeps one for the running scene and the overlay, the frame
// statistics one of their own. Depends on node.h, render.h.
#pragma once

#include <cstdint>
#include <vector>

#include "eng/node.h"
#include "eng/render.h"

namespace eng {

class DrawList {
public:
    // Draws `scene` and then `overlay` (either may be null).
    void Draw(Node* scene, Node* overlay, DrawContext& context);
    // How many times the list was made (for tests).
    uint64_t Rebuilds() const { return rebuilds_; }

private:
    void Rebuild(Node* scene, Node* overlay);

    // How an entry is drawn: the common kinds without a virtual call.
    enum class Kind : uint8_t { Sprite, Other };
    struct Entry {
        Node* node;
        Kind kind;
    };

    std::vector<Node*> listed_;   // what the tree lists, before the plain nodes are left out
    std::vector<Entry> entries_;  // both keep their capacity: an unchanged frame allocates nothing
    uint64_t version_ = 0;
    bool built_ = false;
    Node* scene_ = nullptr;
    Node* overlay_ = nullptr;
    uint32_t pass_ = 0;
    uint64_t rebuilds_ = 0;
};

}  // namespace eng
