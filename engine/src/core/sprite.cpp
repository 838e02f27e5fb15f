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
    SetContentSize(frame ? frame->GetSize() : Size());
}

void Sprite::Draw(DrawContext& context) {
    if (!frame_) return;
    Size size = ContentSize();
    const Affine& world = WorldTransform();
    Quad quad;
    quad.texture = frame_->GetTexture();
    quad.corners[0] = world.Apply({0, 0});
    quad.corners[1] = world.Apply({size.width, 0});
    quad.corners[2] = world.Apply({size.width, size.height});
    quad.corners[3] = world.Apply({0, size.height});
    quad.source = frame_->PixelRect();
    quad.color = Color4{Color().r, Color().g, Color().b, Opacity()};
    context.AddQuad(quad);
}

}  // namespace eng
