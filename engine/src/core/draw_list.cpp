#include "eng/draw_list.h"

#include <typeinfo>

#include "eng/sprite.h"

namespace eng {

void DrawList::Rebuild(Node* scene, Node* overlay) {
    listed_.clear();
    if (scene) scene->ListDrawn(listed_);
    if (overlay) overlay->ListDrawn(listed_);
    entries_.clear();
    // By exact class: a subclass may draw in a way of its own.
    for (Node* node : listed_) {
        const std::type_info& type = typeid(*node);
        if (type == typeid(Node) || type == typeid(Scene)) continue;
        entries_.push_back({node, type == typeid(Sprite) ? Kind::Sprite : Kind::Other});
    }
    version_ = Node::TreeVersion();
    scene_ = scene;
    overlay_ = overlay;
    built_ = true;
    ++rebuilds_;
}

void DrawList::Draw(Node* scene, Node* overlay, DrawContext& context) {
    if (!built_ || version_ != Node::TreeVersion() || scene != scene_ || overlay != overlay_)
        Rebuild(scene, overlay);
    // Never 0, the mark of a node never drawn.
    if (++pass_ == 0) pass_ = 1;
    // Read into locals: the compiler cannot tell that drawing a node leaves them alone.
    const uint32_t pass = pass_;
    const Entry* entries = entries_.data();
    std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry entry = entries[i];
        Node* node = entry.node;
        // Only after a change in this pass can a listed node have been drawn already.
        if (node->DrawnInPass() == pass) continue;
        if (entry.kind == Kind::Sprite) {
            static_cast<Sprite*>(node)->DrawSpriteInPass(pass, context);
            continue;  // a sprite's drawing changes no tree
        }
        node->DrawInPass(pass, context);
        if (version_ != Node::TreeVersion()) [[unlikely]] {
            // Nodes may have gone (and their memory been taken by new ones), so nothing
            // of the old list is read again: the new list from the top, less what this
            // pass has drawn.
            Rebuild(scene, overlay);
            entries = entries_.data();
            count = entries_.size();
            i = static_cast<std::size_t>(-1);
        }
    }
}

}  // namespace eng
