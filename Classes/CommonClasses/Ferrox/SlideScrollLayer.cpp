#include "CommonClasses/Ferrox/SlideScrollLayer.h"

#include <cmath>

#include "CommonClasses/CorePlatform/DebugLog.h"

namespace {

const float kIndicatorFadeDuration = 0.3f;
const float kDragEaseRate = 1.5f;

}  // namespace

SlideScrollLayer* SlideScrollLayer::create(float stepWidth, int stepCount) {
    auto* layer = new SlideScrollLayer;
    if (!layer->init(stepWidth, stepCount)) {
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
    if (!(stepWidth >= 0.0f)) {
        MY_LOG_ERROR("SlideScrollLayer: the step width must not be negative (got %g)",
                     static_cast<double>(stepWidth));
        return false;
    }
    if (stepCount < 1) {
        MY_LOG_ERROR("SlideScrollLayer: there must be at least one step (got %d)", stepCount);
        return false;
    }
    m_stepWidth = stepWidth;
    m_stepCount = stepCount;
    SetTouchEnabled(true);

    m_currentStep = 0;
    m_dragging = false;
    m_scrollAnimRunning = false;
    m_indicators = nullptr;
    m_scrollAnimDuration = 0.3f;
    m_swipeAnimDuration = 0.5f;
    m_shortSwipeMoveDuration = 0.2f;
    setShortSwipeMoveLengthRatio(0.05f);
    m_longSwipeMoveDuration = 0.3f;
    setLongSwipeMoveLengthRatio(0.1f);
    m_currentScrollAction = nullptr;
    m_swipeTime = 0.0f;
    m_tapRatio = 0.03f;
    m_tapDistance = m_tapRatio * m_stepWidth;

    ScheduleUpdate();
    return true;
}

void SlideScrollLayer::setShortSwipeMoveLengthRatio(float ratio) {
    m_shortSwipeMoveLengthRatio = ratio;
    m_shortSwipeMoveLength = ratio * m_stepWidth;
}

void SlideScrollLayer::setLongSwipeMoveLengthRatio(float ratio) {
    m_longSwipeMoveLengthRatio = ratio;
    m_longSwipeMoveLength = ratio * m_stepWidth;
}

void SlideScrollLayer::SetCurrentStepImmediately(int step) {
    m_currentStep = step;
    SetPositionX(CurrentStepX());
}

void SlideScrollLayer::Update(float dt) {
    if (m_dragging) m_swipeTime += dt;
}

eng::Touch* SlideScrollLayer::FindTrackedTouch(const eng::TouchList& touches) const {
    for (eng::Touch* touch : touches) {
        if (touch && touch->Id() == m_touchId) return touch;
    }
    return nullptr;
}

void SlideScrollLayer::StopScrollAnimation() {
    if (m_scrollAnimRunning && m_currentScrollAction) StopAction(m_currentScrollAction.get());
    m_currentScrollAction = nullptr;
    m_scrollAnimRunning = false;
}

void SlideScrollLayer::OnTouchesBegan(const eng::TouchList& touches) {
    if (!Visible() || m_dragging || touches.empty() || !touches.front()) return;
    StopScrollAnimation();
    eng::Touch* touch = touches.front();
    m_touchId = touch->Id();
    m_dragging = true;
    m_swipeTime = 0.0f;
    m_startTouchPosition = touch->Location();
    m_lastTouchPosition = touch->Location();
}

void SlideScrollLayer::OnTouchesMoved(const eng::TouchList& touches) {
    if (!Visible() || !m_dragging) return;
    eng::Touch* touch = FindTrackedTouch(touches);
    if (!touch) return;
    // The layer follows the finger sideways only.
    eng::Vec2 position = touch->Location();
    SetPositionX(Position().x - m_lastTouchPosition.x + position.x);
    m_lastTouchPosition = position;
}

void SlideScrollLayer::OnTouchesEnded(const eng::TouchList& touches) {
    if (!Visible() || !m_dragging) return;
    eng::Touch* touch = FindTrackedTouch(touches);
    if (!touch) return;
    m_dragging = false;
    m_lastTouchPosition = touch->Location();

    // Positive when the finger moved left, towards the next page.
    const float dx = m_startTouchPosition.x - m_lastTouchPosition.x;
    const float distance = std::fabs(dx);
    const bool towardsNext = dx > 0.0f;
    const bool towardsPrev = dx < 0.0f;
    const bool hasNext = m_currentStep < m_stepCount - 1;
    const bool hasPrev = m_currentStep > 0;

    if (distance < m_tapDistance) {
        SetPositionX(CurrentStepX());
        return;
    }

    auto swipe = [&](ScrollTypes type) {
        if (towardsNext && hasNext) {
            scrollToNext(type);
        } else if (towardsPrev && hasPrev) {
            scrollToPrev(type);
        } else {
            scrollToCurrent(Drag);
        }
    };
    if (m_swipeTime < m_shortSwipeMoveDuration && distance > m_shortSwipeMoveLength) {
        swipe(ShortSwipe);
        return;
    }
    if (m_swipeTime < m_longSwipeMoveDuration && distance > m_longSwipeMoveLength) {
        swipe(LongSwipe);
        return;
    }

    // A slow drag moves on once the layer was pulled more than half a page.
    const float x = Position().x;
    const float current = CurrentStepX();
    if (x < current - m_stepWidth * 0.5f && hasNext) {
        scrollToNext(Drag);
    } else if (x > current + m_stepWidth * 0.5f && hasPrev) {
        scrollToPrev(Drag);
    } else {
        scrollToCurrent(Drag);
    }
}

void SlideScrollLayer::OnTouchesCancelled(const eng::TouchList& touches) {
    if (!m_dragging || !FindTrackedTouch(touches)) return;
    // The finger is gone without a gesture: do not leave the layer between two pages.
    m_dragging = false;
    scrollToCurrent(Drag);
}

void SlideScrollLayer::scrollToNext(ScrollTypes type) {
    if (m_currentStep < m_stepCount - 1) MoveToStep(+1, type);
}

void SlideScrollLayer::scrollToPrev(ScrollTypes type) {
    if (m_currentStep > 0) MoveToStep(-1, type);
}

void SlideScrollLayer::MoveToStep(int delta, ScrollTypes type) {
    if (m_indicators) {
        for (eng::Sprite* indicator : *m_indicators) {
            if (indicator) indicator->RunAction(eng::FadeTo::Create(kIndicatorFadeDuration, 0));
        }
    }
    m_currentStep += delta;
    scrollToCurrent(type);
    if (m_indicators && m_currentStep >= 0 && m_currentStep < static_cast<int>(m_indicators->size())) {
        if (eng::Sprite* indicator = (*m_indicators)[static_cast<std::size_t>(m_currentStep)]) {
            indicator->StopAllActions();
            indicator->RunAction(eng::FadeTo::Create(kIndicatorFadeDuration, 255));
        }
    }
}

void SlideScrollLayer::scrollToCurrent(ScrollTypes type) {
    StopScrollAnimation();
    m_scrollAnimRunning = true;
    const float duration = type == Drag ? m_scrollAnimDuration : m_swipeAnimDuration;
    eng::TimedAction* move = eng::MoveTo::Create(duration, eng::Vec2(CurrentStepX(), Position().y));
    eng::TimedAction* eased = nullptr;
    if (type == Drag) {
        eased = eng::EaseOutRate::Create(move, kDragEaseRate);
    } else {
        eased = eng::EaseExpoOut::Create(move);
    }
    eng::Sequence* sequence = eng::Sequence::Create(
        {eased, eng::CallNode::Create([this](eng::Node* sender) { scrollAnim_onComplete(sender); })});
    m_currentScrollAction = sequence;
    RunAction(sequence);
}

void SlideScrollLayer::scrollAnim_onComplete(eng::Node* sender) {
    m_scrollAnimRunning = false;
    m_currentScrollAction = nullptr;
}
