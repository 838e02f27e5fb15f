/*
 * Scrolls sideways between pages of equal width, following one finger and settling on a page when
 * it is lifted. The release is sorted by time and distance into a tap, a short swipe, a long swipe
 * or a slow drag. Page changes go through MoveToStep, which updates currentStep_ and the
 * indicators before scrollToCurrent starts the movement. The running movement is kept in
 * currentScrollAction_ and scrollAnimRunning_, so that a new touch or a new scroll can stop it
 * first.
 */
#include "CommonClasses/Ferrox/SlideScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "CommonClasses/CorePlatform/DebugLog.h"

namespace {

const float kIndicatorFadeDuration = 0.3f;
const float kDragEaseRate = 1.5f;

}  // namespace

SlideScrollLayer* SlideScrollLayer::create(float stepWidth, int stepCount) {
    auto* layer = new SlideScrollLayer;
    if (!layer->init(stepWidth, stepCount)) {
        // A failed init gives up the creation reference at once; on success it goes at frame end,
        // so the caller must attach or hold the layer before then.
        layer->Release();
        return nullptr;
    }
    layer->ReleaseAtFrameEnd();
    return layer;
}

SlideScrollLayer::~SlideScrollLayer() {
    UnscheduleUpdate();
}

bool SlideScrollLayer::init(float stepWidth, int stepCount) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(stepWidth >= 0.0f)) {
        MY_LOG_ERROR("SlideScrollLayer: the step width must not be negative (got %g)",
                     static_cast<double>(stepWidth));
        return false;
    }
    if (stepCount < 1) {
        MY_LOG_ERROR("SlideScrollLayer: there must be at least one step (got %d)", stepCount);
        return false;
    }
    // Must be set before the ratio setters and the tap distance below, which multiply by it. A
    // width of 600 gives 30 for a short swipe, 60 for a long one and 18 for a tap.
    stepWidth_ = stepWidth;
    stepCount_ = stepCount;
    SetTouchEnabled(true);

    currentStep_ = 0;
    dragging_ = false;
    scrollAnimRunning_ = false;
    indicators_ = nullptr;
    scrollAnimDuration_ = 0.3f;
    swipeAnimDuration_ = 0.5f;
    shortSwipeMoveDuration_ = 0.2f;
    setShortSwipeMoveLengthRatio(0.05f);
    longSwipeMoveDuration_ = 0.3f;
    setLongSwipeMoveLengthRatio(0.1f);
    currentScrollAction_ = nullptr;
    swipeTime_ = 0.0f;
    tapRatio_ = 0.03f;
    tapDistance_ = tapRatio_ * stepWidth_;

    ScheduleUpdate();
    return true;
}

void SlideScrollLayer::setShortSwipeMoveLengthRatio(float ratio) {
    shortSwipeMoveLengthRatio_ = ratio;
    // The length is worked out here once, from the step width at the time of the call.
    shortSwipeMoveLength_ = ratio * stepWidth_;
}

void SlideScrollLayer::setLongSwipeMoveLengthRatio(float ratio) {
    longSwipeMoveLengthRatio_ = ratio;
    longSwipeMoveLength_ = ratio * stepWidth_;
}

// Jumps without animation and leaves the indicators alone. The step is not clamped, so the caller
// must pass one in 0..stepCount_ - 1.
void SlideScrollLayer::SetCurrentStepImmediately(int step) {
    currentStep_ = step;
    SetPositionX(CurrentStepX());
}

void SlideScrollLayer::Update(float dt) {
    // Swipe time is the sum of frame times while the finger is down, which is why init schedules
    // the update.
    if (dragging_) swipeTime_ += dt;
}

eng::Touch* SlideScrollLayer::FindTrackedTouch(const eng::TouchList& touches) const {
    for (eng::Touch* touch : touches) {
        if (touch && touch->Id() == touchId_) return touch;
    }
    return nullptr;
}

void SlideScrollLayer::StopScrollAnimation() {
    // The stop needs the pointer, so it comes before the fields are cleared.
    if (scrollAnimRunning_ && currentScrollAction_) StopAction(currentScrollAction_.get());
    currentScrollAction_ = nullptr;
    scrollAnimRunning_ = false;
}

void SlideScrollLayer::OnTouchesBegan(const eng::TouchList& touches) {
    // While one finger drags, further ones are ignored. A touch during a scroll stops it, and the
    // drag goes on from where the layer is.
    if (!Visible() || dragging_ || touches.empty() || !touches.front()) return;
    StopScrollAnimation();
    eng::Touch* touch = touches.front();
    touchId_ = touch->Id();
    dragging_ = true;
    swipeTime_ = 0.0f;
    startTouchPosition_ = touch->Location();
    lastTouchPosition_ = touch->Location();
}

void SlideScrollLayer::OnTouchesMoved(const eng::TouchList& touches) {
    if (!Visible() || !dragging_) return;
    eng::Touch* touch = FindTrackedTouch(touches);
    if (!touch) return;
    // The layer follows the finger sideways only.
    eng::Vec2 position = touch->Location();
    // Moves by the change since the last event: a layer at x = 100 goes to 80 when the finger
    // moves from 300 to 280.
    SetPositionX(Position().x - lastTouchPosition_.x + position.x);
    lastTouchPosition_ = position;
}

void SlideScrollLayer::OnTouchesEnded(const eng::TouchList& touches) {
    if (!Visible() || !dragging_) return;
    eng::Touch* touch = FindTrackedTouch(touches);
    if (!touch) return;
    dragging_ = false;
    lastTouchPosition_ = touch->Location();

    // Positive when the finger moved left, towards the next page.
    const float dx = startTouchPosition_.x - lastTouchPosition_.x;
    const float distance = std::fabs(dx);
    const bool towardsNext = dx > 0.0f;
    const bool towardsPrev = dx < 0.0f;
    const bool hasNext = currentStep_ < stepCount_ - 1;
    const bool hasPrev = currentStep_ > 0;

    // currentStep_ changes as a scroll begins, so a tap during a scroll jumps straight to the page
    // it was heading for.
    if (distance < tapDistance_) {
        SetPositionX(CurrentStepX());
        return;
    }

    auto swipe = [&](ScrollTypes type) {
        if (towardsNext && hasNext) {
            scrollToNext(type);
        } else if (towardsPrev && hasPrev) {
            scrollToPrev(type);
        } else {
            // No page on that side, so the layer returns to the current one with the drag's
            // timing.
            scrollToCurrent(Drag);
        }
    };
    // The shorter time limit is tested first. With a width of 600 and the default limits, 40 in
    // 0.1 s is a short swipe, while 80 in 0.25 s misses this test and counts as a long one.
    if (swipeTime_ < shortSwipeMoveDuration_ && distance > shortSwipeMoveLength_) {
        swipe(ShortSwipe);
        return;
    }
    if (swipeTime_ < longSwipeMoveDuration_ && distance > longSwipeMoveLength_) {
        swipe(LongSwipe);
        return;
    }

    // A slow drag moves on once the layer was pulled more than half a page.
    const float x = Position().x;
    const float current = CurrentStepX();
    // Compares the layer's position, not the finger's distance, because the drag may have begun in
    // mid-scroll. The next page lies towards smaller x: with the current page at 0 and a width of
    // 600, a release at -310 moves on and one at -290 goes back.
    if (x < current - stepWidth_ * 0.5f && hasNext) {
        scrollToNext(Drag);
    } else if (x > current + stepWidth_ * 0.5f && hasPrev) {
        scrollToPrev(Drag);
    } else {
        scrollToCurrent(Drag);
    }
}

void SlideScrollLayer::OnTouchesCancelled(const eng::TouchList& touches) {
    if (!dragging_ || !FindTrackedTouch(touches)) return;
    // The finger is gone without a gesture: do not leave the layer between two pages.
    dragging_ = false;
    scrollToCurrent(Drag);
}

void SlideScrollLayer::scrollToNext(ScrollTypes type) {
    if (currentStep_ < stepCount_ - 1) MoveToStep(+1, type);
}

void SlideScrollLayer::scrollToPrev(ScrollTypes type) {
    if (currentStep_ > 0) MoveToStep(-1, type);
}

void SlideScrollLayer::scrollToStep(int step, ScrollTypes type) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With 4 steps, a request for 10 becomes 3.
    step = std::clamp(step, 0, std::max(0, stepCount_ - 1));
    if (step != currentStep_) MoveToStep(step - currentStep_, type);
}

// Callers make sure that currentStep_ + delta is a valid page; it is not checked here.
void SlideScrollLayer::MoveToStep(int delta, ScrollTypes type) {
    if (indicators_) {
        for (eng::Sprite* indicator : *indicators_) {
            if (indicator) indicator->RunAction(eng::FadeTo::Create(kIndicatorFadeDuration, 0));
        }
    }
    currentStep_ += delta;
    scrollToCurrent(type);
    if (indicators_ && currentStep_ >= 0 && currentStep_ < static_cast<int>(indicators_->size())) {
        if (eng::Sprite* indicator = (*indicators_)[static_cast<std::size_t>(currentStep_)]) {
            // The loop above has just started a fade-out on this indicator too; it must be stopped
            // or it would work against the fade-in.
            indicator->StopAllActions();
            indicator->RunAction(eng::FadeTo::Create(kIndicatorFadeDuration, 255));
        }
    }
}

void SlideScrollLayer::scrollToCurrent(ScrollTypes type) {
    StopScrollAnimation();
    // Set after the stop above, which clears it.
    scrollAnimRunning_ = true;
    const float duration = type == Drag ? scrollAnimDuration_ : swipeAnimDuration_;
    // The target keeps the present y, so the scroll is purely sideways.
    eng::TimedAction* move = eng::MoveTo::Create(duration, eng::Vec2(CurrentStepX(), Position().y));
    eng::TimedAction* eased = nullptr;
    if (type == Drag) {
        eased = eng::EaseOutRate::Create(move, kDragEaseRate);
    } else {
        eased = eng::EaseExpoOut::Create(move);
    }
    eng::Sequence* sequence = eng::Sequence::Create(
        {eased, eng::CallNode::Create([this](eng::Node* sender) { scrollAnim_onComplete(sender); })});
    // Kept so that StopScrollAnimation can end the movement and its completion call together.
    currentScrollAction_ = sequence;
    RunAction(sequence);
}

void SlideScrollLayer::scrollAnim_onComplete(eng::Node* sender) {
    // Runs as the sequence's last step; with both fields cleared, a later stop has no finished
    // action to act on.
    scrollAnimRunning_ = false;
    currentScrollAction_ = nullptr;
}
