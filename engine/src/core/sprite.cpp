/*
 * Draws textured images as quads, either one quad per sprite or up to nine for an image whose
 * corners must keep their proportions. The factories return null when there is no texture or frame
 * to show; otherwise they build the object through MakeAtFrameEnd. A sprite copies what it needs
 * from its frame when the frame is set, and drawing reads only those members together with the
 * current transform, content size, colour and opacity. The sliced kind works out its grid afresh
 * on each draw, so a changed content size needs no further call.
 */
#include "eng/sprite.h"

#include <algorithm>

#include "eng/log.h"
#include "eng/render.h"

namespace eng {

Sprite* Sprite::Create(const std::string& file) {
    Texture* texture = Textures::Inst().Get(file);
    if (!texture) return nullptr;  // Textures said why
    return Create(texture);
}

Sprite* Sprite::Create(Texture* texture) {
    if (!texture) {
        log::Console("Sprite::Create: no texture given", log::Priority::Warn);
        return nullptr;
    }
    return MakeAtFrameEnd<Sprite>(Frame::Create(texture));
}

Sprite* Sprite::Create(Frame* frame) {
    if (!frame) {
        log::Console("Sprite::Create: no frame given", log::Priority::Warn);
        return nullptr;
    }
    return MakeAtFrameEnd<Sprite>(frame);
}

Sprite::Sprite(Frame* frame) {
    SetAnchor({0.5f, 0.5f});
    SetFrame(frame);
}

// Replaces any content size set earlier, so a custom size has to be set again after this call. A
// null frame leaves no texture and an empty size.
void Sprite::SetFrame(Frame* frame) {
    frame_ = Held<Frame>(frame);
    texture_ = frame ? frame->GetTexture() : nullptr;
    source_ = frame ? frame->PixelRect() : Rect();
    SetContentSize(frame ? frame->GetSize() : Size());
}

void Sprite::Draw(DrawContext& context) {
    DrawSprite(context);
}

// Apart from Draw, so that counting a quad without a renderer stays a few instructions.
void Sprite::DrawQuad(DrawContext& context) {
    Quad& quad = context.NewQuad(texture_);
    // The corners follow the content size and not source_, so resizing the sprite stretches the
    // same pixels.
    SetCorners(quad, WorldTransform(), Rect(Vec2(), ContentSize()));
    quad.source = source_;
    Color3 tint = Color();
    quad.color = Color4{tint.r, tint.g, tint.b, Opacity()};
}

// --- SlicedSprite ---

SlicedSprite* SlicedSprite::Create(const std::string& file, float corner) {
    Texture* texture = Textures::Inst().Get(file);
    if (!texture) return nullptr;  // Textures said why
    return MakeAtFrameEnd<SlicedSprite>(texture, corner);
}

SlicedSprite::SlicedSprite(Texture* texture, float corner) : texture_(texture), corner_(corner) {
    SetAnchor({0.5f, 0.5f});
    SetContentSize(texture ? texture->PixelSize() : Size());
}

void SlicedSprite::Draw(DrawContext& context) {
    const Texture* texture = texture_.get();
    if (!texture) return;
    const Size image = texture->PixelSize();
    const Size box = ContentSize();
    // The image's corners (never more than half of it), then as drawn: the same size,
    // or evenly smaller when the box is too small for two of them.
    const float cx = std::min(corner_, image.width * 0.5f), cy = std::min(corner_, image.height * 0.5f);
    // One factor serves both axes, so corners keep their shape. With 20-pixel corners of a 100x100
    // image in a 30x100 box, it is 15/20 = 0.75: corners are drawn 15x15, the middle column has no
    // width, and six quads remain.
    float shrink = 1.0f;
    if (cx > 0) shrink = std::min(shrink, box.width * 0.5f / cx);
    if (cy > 0) shrink = std::min(shrink, box.height * 0.5f / cy);
    const float dx = cx * shrink, dy = cy * shrink;
    // Columns and rows: source pixels (y down from the top) and drawn units (y up).
    const float srcX[4] = {0, cx, image.width - cx, image.width};
    const float srcY[4] = {0, cy, image.height - cy, image.height};
    const float dstX[4] = {0, dx, box.width - dx, box.width};
    // Runs downwards so that row 0 is the top in both spaces; a cell's lower edge is therefore
    // dstY[row + 1].
    const float dstY[4] = {box.height, box.height - dy, dy, 0};
    const Affine world = WorldTransform();
    const Color3 tint = Color();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // A corner of 0 empties the outer rows and columns, leaving the whole image as one
            // quad.
            if (srcX[column + 1] <= srcX[column] || srcY[row + 1] <= srcY[row]) continue;
            if (dstX[column + 1] <= dstX[column] || dstY[row] <= dstY[row + 1]) continue;
            // Comes after the empty-cell tests, so the count matches the quads that would be
            // drawn.
            if (!context.WantsQuads()) {
                context.CountQuad(texture);
                continue;
            }
            Quad& quad = context.NewQuad(texture);
            SetCorners(quad, world,
                       Rect(dstX[column], dstY[row + 1], dstX[column + 1] - dstX[column],
                            dstY[row] - dstY[row + 1]));
            quad.source =
                Rect(srcX[column], srcY[row], srcX[column + 1] - srcX[column], srcY[row + 1] - srcY[row]);
            quad.color = Color4{tint.r, tint.g, tint.b, Opacity()};
        }
    }
}

}  // namespace eng
