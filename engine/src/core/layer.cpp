#include "eng/layer.h"

#include "eng/render.h"
#include "eng/runtime.h"

namespace eng {

Layer* Layer::Create() {
    return MakeAtFrameEnd<Layer>();
}

Layer::Layer() {
    SetContentSize(Runtime::Inst().VisibleSize());
}

Layer::~Layer() {
    SetTouchEnabled(false);
}

void Layer::SetTouchEnabled(bool enabled) {
    if (enabled == TouchEnabled()) return;
    TouchDispatch& touches = Runtime::Inst().Touches();
    if (enabled) {
        listener_ = new TouchListener;  // the layer keeps the creation reference
        listener_->began = [this](const TouchList& t) { OnTouchesBegan(t); };
        listener_->moved = [this](const TouchList& t) { OnTouchesMoved(t); };
        listener_->ended = [this](const TouchList& t) { OnTouchesEnded(t); };
        listener_->cancelled = [this](const TouchList& t) { OnTouchesCancelled(t); };
        touches.Add(listener_, this);
    } else {
        // A dispatch in progress may still hold the listener; once removed it is never
        // called again, so its callbacks can stay as they are.
        touches.Remove(listener_);
        listener_->Release();
        listener_ = nullptr;
    }
}

SolidLayer* SolidLayer::Create(Color4 color) {
    return MakeAtFrameEnd<SolidLayer>(color, Runtime::Inst().VisibleSize());
}

SolidLayer* SolidLayer::Create(Color4 color, Size size) {
    return MakeAtFrameEnd<SolidLayer>(color, size);
}

SolidLayer::SolidLayer(Color4 color, Size size) {
    SetContentSize(size);
    SetColor(Color3{color.r, color.g, color.b});
    SetOpacity(color.a);
}

void SolidLayer::Draw(DrawContext& context) {
    // A context that wants no quad data still gets the quad counted, so the draw figures stay
    // complete.
    if (!context.WantsQuads()) {
        context.CountQuad(nullptr);
        return;
    }
    Quad& quad = context.NewQuad(nullptr);
    SetCorners(quad, WorldTransform(), Rect(Vec2(), ContentSize()));
    quad.source = Rect();
    // Read at draw time, so a colour or opacity changed since the last frame shows at once.
    quad.color = Color4{Color().r, Color().g, Color().b, Opacity()};
}

}  // namespace eng
