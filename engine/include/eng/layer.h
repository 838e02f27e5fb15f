// Layers: Layer (a full-screen node that can hear all touches of an event at once) and
// SolidLayer (a rectangle of one colour).
//
// A layer's content size is the visible design size and its anchor (0, 0). With touches
// enabled it owns a listener attached to itself, so it hears after the nodes drawn in
// front of it (its children); disabled, its touches go nowhere.
// Depends on node.h, touch.h.
#pragma once

#include "eng/node.h"
#include "eng/touch.h"

namespace eng {

class Layer : public Node {
public:
    static Layer* Create();  // handed to the frame-end release
    Layer();
    ~Layer() override;

    void SetTouchEnabled(bool enabled);
    bool TouchEnabled() const { return listener_ != nullptr; }

    virtual void OnTouchesBegan(const TouchList& touches) {}
    virtual void OnTouchesMoved(const TouchList& touches) {}
    virtual void OnTouchesEnded(const TouchList& touches) {}
    virtual void OnTouchesCancelled(const TouchList& touches) {}

private:
    TouchListener* listener_ = nullptr;
};

class SolidLayer : public Layer {
public:
    // A colour with opacity; the size defaults to the visible design size.
    static SolidLayer* Create(Color4 color);
    static SolidLayer* Create(Color4 color, Size size);
    SolidLayer(Color4 color, Size size);

    void Draw(DrawContext& context) override;
};

}  // namespace eng
