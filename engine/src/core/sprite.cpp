#include "eng/sprite.h"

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
        log::Console("Sprite::Create: no texture given");
        return nullptr;
    }
    return MakeAtFrameEnd<Sprite>(Frame::Create(texture));
}

Sprite* Sprite::Create(Frame* frame) {
    if (!frame) {
        log::Console("Sprite::Create: no frame given");
        return nullptr;
    }
    return MakeAtFrameEnd<Sprite>(frame);
}

Sprite::Sprite(Frame* frame) {
    SetAnchor({0.5f, 0.5f});
    SetFrame(frame);
}

void Sprite::SetFrame(Frame* frame) {
    frame_ = Held<Frame>(frame);
    texture_ = frame ? frame->GetTexture() : nullptr;
    source_ = frame ? frame->PixelRect() : Rect();
    SetContentSize(frame ? frame->GetSize() : Size());
}

void Sprite::Draw(DrawContext& context) {
    if (!frame_) return;
    if (context.WantsQuads()) return DrawQuad(context);
    context.CountQuad(texture_);
}

// Apart from Draw, so that counting a quad without a renderer stays a few instructions.
void Sprite::DrawQuad(DrawContext& context) {
    Quad& quad = context.NewQuad(texture_);
    SetCorners(quad, WorldTransform(), Rect(Vec2(), ContentSize()));
    quad.source = source_;
    Color3 tint = Color();
    quad.color = Color4{tint.r, tint.g, tint.b, Opacity()};
}

}  // namespace eng
