#include "CommonClasses/Ferrox/TouchableLayerBase.h"

#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "eng/runtime.h"
#include "eng/texture.h"

void TouchableLayerBase::OnEnter() {
    // Effects left by the previous screen belong to nodes that are gone or leaving.
    CEffectManager::Inst()->clearAllEffects(false);
    // An engine layer always hears every touch of an event at once.
    SetTouchEnabled(true);
}

void TouchableLayerBase::OnLeave() {
    SetTouchEnabled(false);
    tracking_ = false;
    RemoveAllChildren(true);
    ig_interface::Button::RegisterWithTouchDispatcherAllButtonsWithParent(false, nullptr, false);
    eng::Frames::Inst().RemoveUnused();
    eng::Frames::Inst().Clear();
    eng::Textures::Inst().RemoveUnused();
}

void TouchableLayerBase::OnScreenResized() {
    SetContentSize(eng::Runtime::Inst().VisibleSize());
}

bool TouchableLayerBase::initLayer() {
    SetContentSize(eng::Runtime::Inst().VisibleSize());
    SetAnchor(eng::Vec2(0.0f, 0.0f));
    return true;
}

void TouchableLayerBase::Track(const eng::TouchList& touches, TouchType::Type phase) {
    if (touches.empty()) return;
    const eng::Touch* tracked = nullptr;
    if (!tracking_) {
        tracked = touches.front();
        tracking_ = true;
        touchId_ = tracked->Id();
    } else {
        for (const eng::Touch* touch : touches) {
            if (touch->Id() == touchId_) tracked = touch;
        }
        if (!tracked) return;
    }
    eng::Vec2 location = tracked->LocationInView();
    // Forgotten before the report, so that a screen change made by OnTouch finds the
    // layer ready for the next finger.
    if (phase == TouchType::Ended) tracking_ = false;
    OnTouch(phase, location);
}

void TouchableLayerBase::OnTouchesBegan(const eng::TouchList& touches) {
    Track(touches, TouchType::Began);
}

void TouchableLayerBase::OnTouchesMoved(const eng::TouchList& touches) {
    Track(touches, TouchType::Moved);
}

void TouchableLayerBase::OnTouchesEnded(const eng::TouchList& touches) {
    Track(touches, TouchType::Ended);
}

void TouchableLayerBase::OnTouchesCancelled(const eng::TouchList& touches) {
    for (const eng::Touch* touch : touches) {
        if (tracking_ && touch->Id() == touchId_) tracking_ = false;
    }
}
