// Sprite: a node that shows one frame of a texture, tinted by its colour and faded by
// its opacity. Its content size is the frame's size in pixels (one pixel = one design
// unit at scale 1) and its anchor defaults to the centre.
// SlicedSprite: an image stretched to any content size in nine pieces, its corners kept
// as they are and its edges stretched along one side only, so that a rounded panel or
// a pill button keeps its round corners at any width. A box smaller than two corners
// shrinks the corners evenly, so that they stay round.
// Depends on node.h, texture.h, render.h.
#pragma once

#include <string>

#include "eng/node.h"
#include "eng/render.h"
#include "eng/texture.h"

namespace eng {

class Sprite : public Node {
public:
    // All three are handed to the frame-end release. From a file: null (with one log
    // line) when the image cannot be loaded.
    static Sprite* Create(const std::string& file);
    static Sprite* Create(Texture* texture);
    static Sprite* Create(Frame* frame);
    explicit Sprite(Frame* frame);

    Frame* GetFrame() const { return frame_.get(); }
    Texture* GetTexture() const { return texture_; }
    // Shows another frame; the content size follows it.
    void SetFrame(Frame* frame);

    void Draw(DrawContext& context) override;
    // The draw pass's step for a sprite (Node::DrawInPass without the virtual call).
    void DrawSpriteInPass(uint32_t pass, DrawContext& context) {
        MarkDrawnInPass(pass);
        WorldTransform();
        DrawSprite(context);
    }

private:
    void DrawSprite(DrawContext& context) {
        if (!frame_) return;
        if (context.WantsQuads()) return DrawQuad(context);
        context.CountQuad(texture_);
    }
    void DrawQuad(DrawContext& context);

    Held<Frame> frame_;
    // Copied from the frame (which never changes), so drawing reads only the sprite.
    Texture* texture_ = nullptr;
    Rect source_;
};

class SlicedSprite : public Node {
public:
    // `corner`: how many pixels of the image on each side are a corner (or an edge's
    // thickness). Handed to the frame-end release; null (with one log line) when the
    // image cannot be loaded. The content size starts as the image's.
    static SlicedSprite* Create(const std::string& file, float corner);
    SlicedSprite(Texture* texture, float corner);

    Texture* GetTexture() const { return texture_.get(); }
    float Corner() const { return corner_; }

    void Draw(DrawContext& context) override;

private:
    Held<Texture> texture_;
    float corner_;
};

}  // namespace eng
