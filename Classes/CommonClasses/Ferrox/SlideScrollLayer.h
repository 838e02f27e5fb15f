// SlideScrollLayer: a horizontally paged container. Page ("step") k of the owner's
// content sits at x = k x step width inside the layer, and the layer shows page n by
// moving itself to x = -n x step width. The player drags it with one finger; when the
// finger lifts, the gesture's length and duration decide between the next page, the
// previous one and the current one:
//   - shorter than the tap distance (3% of a page): back at once, no animation;
//   - a short swipe (under 0.2 s, over 5% of a page) or a long swipe (under 0.3 s,
//     over 10% of a page): one page on, with an exponential ease-out over 0.5 s;
//   - otherwise a drag: one page on when dragged more than half a page, with an
//     ease-out of rate 1.5 over 0.3 s; back to the current page the same way if not.
// At the first or last page a move beyond it eases back instead. Optional page
// indicators (sprites the owner keeps) fade so that only the current page's shows.
// Only one move animation exists at a time: a new touch or move stops the old one.
//
// Hears all touches of an event at once and follows the first finger only; other
// fingers are ignored until it lifts. A touch the platform cancels eases the layer
// back to the current page.
// Depends on eng/layer.h, eng/action.h, eng/sprite.h, DebugLog.
#pragma once

#include <vector>

#include "eng/action.h"
#include "eng/geometry.h"
#include "eng/layer.h"
#include "eng/sprite.h"

class SlideScrollLayer : public eng::Layer {
public:
    enum ScrollTypes {
        ShortSwipe = 0,  // swipe duration, exponential ease-out
        LongSwipe = 1,   // swipe duration, exponential ease-out; also the owner's page buttons
        Drag = 2,        // scroll duration, ease-out with rate 1.5; every snap back
    };

    // A layer for `stepCount` pages of `stepWidth` points, handed to the frame-end
    // release (add it to a parent), or null with one log line for a negative width or
    // a count below 1.
    static SlideScrollLayer* create(float stepWidth, int stepCount);
    ~SlideScrollLayer() override;

    // False (with one log line) for a negative width or a count below 1. Otherwise sets
    // the defaults, enables touches and schedules the per-frame update.
    bool init(float stepWidth, int stepCount);

    void setSwipeAnimDuration(float seconds) { swipeAnimDuration_ = seconds; }
    void setScrollAnimDuration(float seconds) { scrollAnimDuration_ = seconds; }
    void setShortSwipeMoveDuration(float seconds) { shortSwipeMoveDuration_ = seconds; }
    void setLongSwipeMoveDuration(float seconds) { longSwipeMoveDuration_ = seconds; }
    // The lengths follow the ratios: ratio x step width.
    void setShortSwipeMoveLengthRatio(float ratio);
    void setLongSwipeMoveLengthRatio(float ratio);
    // One indicator per page, or null. The owner keeps the vector and the sprites alive.
    void setIndicators(std::vector<eng::Sprite*>* indicators) { indicators_ = indicators; }

    int getCurrentStep() const { return currentStep_; }
    int getTouchId() const { return touchId_; }
    int getStepCount() const { return stepCount_; }
    float getStepWidth() const { return stepWidth_; }
    bool isDragging() const { return dragging_; }
    bool isScrollAnimationRunning() const { return scrollAnimRunning_; }

    // Shows the page at once: no animation, no indicator change, no range check.
    void SetCurrentStepImmediately(int step);
    // The gesture in progress is ignored at its end (a button took the touch).
    void CancelDragging() { dragging_ = false; }

    // Next and previous do nothing at all at the last and first page.
    void scrollToNext(ScrollTypes type);
    void scrollToPrev(ScrollTypes type);
    // To the step `step` (clamped to the steps there are), however far it is.
    void scrollToStep(int step, ScrollTypes type);
    void scrollToCurrent(ScrollTypes type);
    // The end of a move animation.
    void scrollAnim_onComplete(eng::Node* sender);

    void Update(float dt) override;
    void OnTouchesBegan(const eng::TouchList& touches) override;
    void OnTouchesMoved(const eng::TouchList& touches) override;
    void OnTouchesEnded(const eng::TouchList& touches) override;
    void OnTouchesCancelled(const eng::TouchList& touches) override;

private:
    SlideScrollLayer() = default;

    eng::Touch* FindTrackedTouch(const eng::TouchList& touches) const;
    void StopScrollAnimation();
    // One page on (+1) or back (-1): every indicator fades out, the new page's back in.
    void MoveToStep(int delta, ScrollTypes type);
    float CurrentStepX() const { return -static_cast<float>(currentStep_) * stepWidth_; }

    int currentStep_ = 0;
    bool dragging_ = false;
    bool scrollAnimRunning_ = false;
    std::vector<eng::Sprite*>* indicators_ = nullptr;
    int touchId_ = 0;
    float stepWidth_ = 0.0f;
    int stepCount_ = 1;
    float scrollAnimDuration_ = 0.3f;
    float swipeAnimDuration_ = 0.5f;
    float shortSwipeMoveDuration_ = 0.2f;
    float shortSwipeMoveLengthRatio_ = 0.05f;
    float shortSwipeMoveLength_ = 0.0f;
    float longSwipeMoveDuration_ = 0.3f;
    float longSwipeMoveLengthRatio_ = 0.1f;
    float longSwipeMoveLength_ = 0.0f;
    eng::Vec2 lastTouchPosition_;
    eng::Vec2 startTouchPosition_;
    // Held while it is the current move, so that stopping it later never touches an
    // action the engine has already let go of.
    eng::Held<eng::Action> currentScrollAction_;
    float swipeTime_ = 0.0f;
    float tapDistance_ = 0.0f;
    float tapRatio_ = 0.03f;
};
