// TouchableLayerBase: the base of every screen layer. It hears all touches of an event
// at once (after the buttons drawn in front of it), follows one finger at a time and
// reports it to OnTouch, and cleans up when its screen is left.
//
// Screens build their content in OnEnter and override the touch callbacks: call the
// base first, then use the first touch of the list.
// Depends on eng/layer.h, eng/touch.h, Button.h (leaving unregisters loose buttons) and
// effects/CEffectManager.h (entering clears the effects of the previous screen).
#pragma once

#include "eng/geometry.h"
#include "eng/layer.h"
#include "eng/touch.h"

// The phase of a tracked touch is the engine's own phase type: 0 began, 1 moved, 2 ended.
namespace TouchType {
using Type = eng::TouchPhase;
inline constexpr Type Began = eng::TouchPhase::Began;
inline constexpr Type Moved = eng::TouchPhase::Moved;
inline constexpr Type Ended = eng::TouchPhase::Ended;
}  // namespace TouchType

class TouchableLayerBase : public eng::Layer {
public:
    TouchableLayerBase() = default;

    // Clears every effect without finishing it and starts hearing touches.
    virtual void OnEnter();
    // Stops hearing touches, removes every child with clean-up, unregisters the buttons
    // left without a parent, and drops the unused frames and textures of the engine and
    // its whole frame cache.
    virtual void OnLeave();
    virtual void OnSchedule() {}
    // The virtual screen took another size while the layer is entered: it lays its
    // content out anew for it, keeping its state. The base sizes the layer.
    virtual void OnScreenResized();
    // The tracked finger, in view coordinates (origin top left, y down).
    virtual void OnTouch(TouchType::Type phase, const eng::Vec2& viewLocation) {}

    // Sizes the layer to the visible screen; called when the layer is put in its scene.
    virtual bool initLayer();

    void OnTouchesBegan(const eng::TouchList& touches) override;
    void OnTouchesMoved(const eng::TouchList& touches) override;
    void OnTouchesEnded(const eng::TouchList& touches) override;
    // The tracked finger is forgotten without a report, so the next touch is heard.
    void OnTouchesCancelled(const eng::TouchList& touches) override;

    bool IsTrackingTouch() const { return tracking_; }

private:
    void Track(const eng::TouchList& touches, TouchType::Type phase);

    // The finger by id: the engine deletes a touch object when its finger lifts.
    bool tracking_ = false;
    int touchId_ = 0;
};
