// The paged scroller with pages 800 wide: which gesture leads to which page, the easing
// and duration of each move, the page indicators, a second finger, and the refusals.
// Gestures start at x = 400 and last a whole number of frames of 1/60 s.
#include "CommonClasses/Ferrox/SlideScrollLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "eng/sprite.h"
#include "ferrox_fixture.h"

namespace {

using ferroxtest::kStep;

// Page n is in view when the layer's x is -n * kWidth, so page 3 is at -2400.
constexpr float kWidth = 800.0f;
constexpr int kPages = 10;
constexpr float kStartX = 400.0f;
constexpr float kY = 240.0f;

// The curve alone ends at 1 - 2^-10, which over a move of 800 points would stop about 0.8 short,
// so the end is pinned to exactly 1.
float ExpoOut(float t) {
    return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
}
// Fast at first, then slower: at half the time about 0.63 of the way is done.
float OutRate15(float t) {
    return std::pow(t, 1.0f / 1.5f);
}

enum class Ending {
    Snap,   // at once, no animation
    Swipe,  // exponential ease-out over 0.5 s
    Drag,   // ease-out of rate 1.5 over 0.3 s
};

class SlideScrollLayerTest : public ferroxtest::SceneTest {
protected:
    // Frame and design resolution get the same size, so that a finger's path and the layer's shift
    // are in the same units. The base fixture is set up first.
    void SetUp() override {
        SceneTest::SetUp();
        eng::Runtime::Inst().SetFrameSize({kWidth, 480});
        eng::Runtime::Inst().SetDesignResolution({kWidth, 480});
    }

    SlideScrollLayer* Pages() {
        SlideScrollLayer* layer = SlideScrollLayer::create(kWidth, kPages);
        scene->AddChild(layer);
        return layer;
    }

    // A finger going down at x = 400, moving evenly by `dx` over `frames` frames, and
    // lifting where it stopped.
    static void Gesture(float dx, int frames, int id = 0) {
        Down({kStartX, kY}, id);
        // A frame passes before each move, so the gesture takes frames / 60 seconds: 9 frames are
        // 0.15 s. The lift follows the last move without another frame.
        for (int f = 1; f <= frames; ++f) {
            Frames(1);
            Move({kStartX + dx * static_cast<float>(f) / static_cast<float>(frames), kY}, id);
        }
        Up({kStartX + dx, kY}, id);
    }

    // Follows a move that has just been started, frame by frame, against its curve.
    static void ExpectMove(const SlideScrollLayer* layer, float from, float to, Ending ending) {
        // Meant for the two animated endings; Snap would be taken for a drag here, so callers must
        // not pass it.
        const float duration = ending == Ending::Swipe ? 0.5f : 0.3f;
        float (*ease)(float) = ending == Ending::Swipe ? ExpoOut : OutRate15;
        // 30 frames for a swipe and 18 for a drag. Rounding keeps a quotient just under the whole
        // number from losing a frame. The loop below runs one frame more than this, for the frame
        // without progress.
        const int frames = static_cast<int>(std::lround(duration / kStep));
        // The first frame of an action reports no progress; each later one 1/60 s more.
        for (int k = 0; k <= frames; ++k) {
            Frames(1);
            const float t = std::min(1.0f, static_cast<float>(k) * kStep / duration);
            // A failed ASSERT leaves this helper but not the test that called it.
            ASSERT_NEAR(layer->Position().x, from + (to - from) * ease(t), 0.05f) << "frame " << k;
            ASSERT_EQ(layer->isScrollAnimationRunning(), k < frames) << "frame " << k;
        }
        // The tolerance holds during the move only; at rest the layer must be exactly on its page.
        EXPECT_EQ(layer->Position().x, to);
        EXPECT_EQ(layer->RunningActionCount(), 0);
    }

    // Indicators for every page, all shown to begin with.
    std::vector<eng::Sprite*> Indicators() {
        // The index in the vector is the page number, which the checks of opacity rely on.
        std::vector<eng::Sprite*> sprites;
        const std::string image = Image("dot.png", 8, 8);
        for (int i = 0; i < kPages; ++i) {
            eng::Sprite* dot = eng::Sprite::Create(image);
            scene->AddChild(dot);
            sprites.push_back(dot);
        }
        return sprites;
    }
};

// One row of the table: the page to start from, the gesture, and the page and kind of move that
// must follow.
struct GestureCase {
    const char* name;
    int startStep;
    float dx;  // negative: the finger moves left, towards the next page
    int frames;
    int endStep;
    Ending ending;
};

// A quick, long enough gesture turns the page by its direction; a slow one needs more than half a
// page, so 450 of 800 points moves on and 350 returns. Where there is no page to go to, the layer
// eases back like after a failed drag, even if the gesture was a flick.
TEST_F(SlideScrollLayerTest, TheGestureDecidesThePageAndTheMove) {
    const GestureCase cases[] = {
        {"a 20-point tap snaps back at once", 0, -20, 6, 0, Ending::Snap},
        {"a 23-point tap on page 2 snaps back at once", 2, 23, 6, 2, Ending::Snap},
        {"25 points is no tap: eased back", 0, -25, 6, 0, Ending::Drag},
        {"a 60-point flick left in 0.15 s goes to the next page", 0, -60, 9, 1, Ending::Swipe},
        {"a 60-point flick right in 0.15 s goes to the previous page", 3, 60, 9, 2, Ending::Swipe},
        {"the same flick on the last page eases back", 9, -60, 9, 9, Ending::Drag},
        {"a flick right on the first page eases back", 0, 60, 9, 0, Ending::Drag},
        {"30 points in 0.1 s is too short for a swipe", 0, -30, 6, 0, Ending::Drag},
        {"a 100-point swipe in 0.25 s changes the page", 0, -100, 15, 1, Ending::Swipe},
        {"100 points in 1/3 s is too slow for a swipe", 0, -100, 20, 0, Ending::Drag},
        {"a slow drag of 450 points moves on", 0, -450, 60, 1, Ending::Drag},
        {"a slow drag of 350 points returns", 0, -350, 60, 0, Ending::Drag},
        {"a slow drag of 450 points to the right moves back", 4, 450, 60, 3, Ending::Drag},
        {"a slow drag of 450 points on the last page returns", 9, -450, 60, 9, Ending::Drag},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        SlideScrollLayer* layer = Pages();
        layer->SetCurrentStepImmediately(c.startStep);
        // For a start on page 3 this is -2400; a flick of 60 to the right then lets go at -2340
        // and the move runs on to -1600.
        const float startX = -static_cast<float>(c.startStep) * kWidth;

        Gesture(c.dx, c.frames);
        EXPECT_FALSE(layer->isDragging());
        // The page number changes at the lift, before the animation has run a frame.
        EXPECT_EQ(layer->getCurrentStep(), c.endStep);
        const float endX = -static_cast<float>(c.endStep) * kWidth;
        // A snap is over by the time the lift returns, so there is no curve to follow and no
        // action may be left.
        if (c.ending == Ending::Snap) {
            EXPECT_EQ(layer->Position().x, endX);
            EXPECT_FALSE(layer->isScrollAnimationRunning());
            EXPECT_EQ(layer->RunningActionCount(), 0);
        } else {
            // The layer followed the finger; the move starts where it let go.
            EXPECT_FLOAT_EQ(layer->Position().x, startX + c.dx);
            ExpectMove(layer, startX + c.dx, endX, c.ending);
        }
        EXPECT_FLOAT_EQ(layer->Position().y, 0.0f);
        // Taken out before the next round adds its own layer, so each gesture concerns a single
        // one.
        layer->RemoveFromParent();
    }
}

// The ratios are fractions of the page width. At 0.2 the swipe of 100 points that turns the page
// in the table above falls short of 160; at 0.02 the 30 points that were too few there exceed 16.
TEST_F(SlideScrollLayerTest, LengthRatiosDecideWhatCountsAsASwipe) {
    SlideScrollLayer* layer = Pages();
    layer->setLongSwipeMoveLengthRatio(0.2f);  // 160 points now
    Gesture(-100, 15);
    EXPECT_EQ(layer->getCurrentStep(), 0);
    // Follows the move to its end, so the next gesture starts from a layer at rest at 0.
    ExpectMove(layer, -100, 0, Ending::Drag);

    layer->setShortSwipeMoveLengthRatio(0.02f);  // 16 points now; a tap is still below 24
    Gesture(-30, 6);
    EXPECT_EQ(layer->getCurrentStep(), 1);
    ExpectMove(layer, -30, -kWidth, Ending::Swipe);
}

TEST_F(SlideScrollLayerTest, AfterAPageChangeOnlyTheNewPagesIndicatorShows) {
    SlideScrollLayer* layer = Pages();
    std::vector<eng::Sprite*> dots = Indicators();
    layer->setIndicators(&dots);

    Gesture(-60, 9);
    ASSERT_EQ(layer->getCurrentStep(), 1);
    // 40 frames are about 0.67 s, longer than the 0.5 s of a swipe, so both the move and the
    // indicators have settled.
    Frames(40);
    for (int i = 0; i < kPages; ++i) EXPECT_EQ(dots[i]->Opacity(), i == 1 ? 255 : 0) << "indicator " << i;

    layer->scrollToPrev(SlideScrollLayer::LongSwipe);
    Frames(40);
    EXPECT_EQ(layer->getCurrentStep(), 0);
    EXPECT_EQ(layer->Position().x, 0.0f);
    for (int i = 0; i < kPages; ++i) EXPECT_EQ(dots[i]->Opacity(), i == 0 ? 255 : 0) << "indicator " << i;
}

// The indicators start fully shown, so a refused step that still touched them would be seen in
// their opacity or in an action left running.
TEST_F(SlideScrollLayerTest, NextAtTheLastPageAndPreviousAtTheFirstDoNothingAtAll) {
    SlideScrollLayer* layer = Pages();
    std::vector<eng::Sprite*> dots = Indicators();
    layer->setIndicators(&dots);

    // Page 0 is the starting page, so there is nothing before it.
    layer->scrollToPrev(SlideScrollLayer::LongSwipe);
    layer->SetCurrentStepImmediately(kPages - 1);
    layer->scrollToNext(SlideScrollLayer::LongSwipe);
    EXPECT_FALSE(layer->isScrollAnimationRunning());
    Frames(40);
    EXPECT_EQ(layer->getCurrentStep(), kPages - 1);
    EXPECT_EQ(layer->Position().x, -(kPages - 1) * kWidth);
    for (eng::Sprite* dot : dots) {
        EXPECT_EQ(dot->Opacity(), 255);
        EXPECT_EQ(dot->RunningActionCount(), 0);
    }
}

TEST_F(SlideScrollLayerTest, SetCurrentStepImmediatelyShowsThePageAndLeavesTheIndicators) {
    SlideScrollLayer* layer = Pages();
    std::vector<eng::Sprite*> dots = Indicators();
    // Leaves only the dot of page 0 visible. After the jump to page 3 that same dot must still be
    // the visible one, which shows that the jump did not update them.
    for (int i = 1; i < kPages; ++i) dots[i]->SetOpacity(0);
    layer->setIndicators(&dots);

    layer->SetCurrentStepImmediately(3);
    EXPECT_EQ(layer->getCurrentStep(), 3);
    EXPECT_EQ(layer->Position().x, -2400.0f);
    EXPECT_FALSE(layer->isScrollAnimationRunning());
    Frames(30);
    EXPECT_EQ(layer->Position().x, -2400.0f);
    for (int i = 0; i < kPages; ++i) EXPECT_EQ(dots[i]->Opacity(), i == 0 ? 255 : 0) << "indicator " << i;
}

TEST_F(SlideScrollLayerTest, ASecondFingerIsIgnoredAndItsLiftDoesNotEndTheDrag) {
    SlideScrollLayer* layer = Pages();
    Down({400, kY}, 0);
    Frames(1);
    Move({350, kY}, 0);
    // The finger went from 400 to 350, so the layer follows by -50.
    EXPECT_FLOAT_EQ(layer->Position().x, -50.0f);

    Down({600, kY}, 1);
    EXPECT_EQ(layer->getTouchId(), 0);
    Frames(1);
    // Were this finger followed, the layer would jump by hundreds of points; it has to stay at
    // -50.
    Move({100, kY}, 1);
    EXPECT_FLOAT_EQ(layer->Position().x, -50.0f);
    Up({100, kY}, 1);
    EXPECT_TRUE(layer->isDragging());
    EXPECT_EQ(layer->getCurrentStep(), 0);

    // 60 frames of 5 points each bring the finger from 350 to 50, which is 350 left of its start.
    // They also make the gesture last over a second, too slow for a swipe.
    for (int f = 1; f <= 60; ++f) {
        Frames(1);
        Move({350.0f - 5.0f * static_cast<float>(f), kY}, 0);
    }
    EXPECT_FLOAT_EQ(layer->Position().x, -350.0f);
    Frames(1);
    Move({-100, kY}, 0);
    Up({-100, kY}, 0);  // 500 points, slowly: more than half a page
    EXPECT_FALSE(layer->isDragging());
    EXPECT_EQ(layer->getCurrentStep(), 1);
    ExpectMove(layer, -500, -kWidth, Ending::Drag);
}

TEST_F(SlideScrollLayerTest, ANewTouchStopsTheRunningMoveWhereItIs) {
    SlideScrollLayer* layer = Pages();
    Gesture(-60, 9);
    ASSERT_TRUE(layer->isScrollAnimationRunning());
    // The tenth frame is at 9/60 s, or 0.3 of the swipe's 0.5 s. The curve gives 1 - 2^-3 = 0.875
    // there, so the layer is caught near -707.5, between the two pages.
    Frames(10);
    const float caught = layer->Position().x;
    EXPECT_LT(caught, -60.0f);
    EXPECT_GT(caught, -kWidth);

    Down({400, kY});
    EXPECT_FALSE(layer->isScrollAnimationRunning());
    EXPECT_EQ(layer->RunningActionCount(), 0);
    // Time enough for the old move to finish if it were still alive; the layer must not stir while
    // the finger rests.
    Frames(40);
    EXPECT_EQ(layer->Position().x, caught);
    // The step was set when the flick ended, so catching the layer halfway does not take it back.
    EXPECT_EQ(layer->getCurrentStep(), 1);

    // A tap there puts the page back in place at once.
    Up({400, kY});
    EXPECT_EQ(layer->Position().x, -kWidth);
}

TEST_F(SlideScrollLayerTest, ACancelledDragIsIgnoredAtItsEnd) {
    SlideScrollLayer* layer = Pages();
    Down({400, kY});
    Frames(1);
    Move({-50, kY});
    // Gives up the drag without settling it: the layer stays at -450 between two pages, and the
    // lift, though more than half a page away, changes neither page nor position.
    layer->CancelDragging();
    Up({-50, kY});
    Frames(40);
    EXPECT_EQ(layer->getCurrentStep(), 0);
    EXPECT_FLOAT_EQ(layer->Position().x, -450.0f);
    EXPECT_FALSE(layer->isScrollAnimationRunning());
}

TEST_F(SlideScrollLayerTest, ATouchThePlatformCancelsEasesBackToTheCurrentPage) {
    SlideScrollLayer* layer = Pages();
    Down({400, kY});
    Frames(1);
    Move({100, kY});
    // Unlike a cancelled drag, this one does settle the layer. The 300 points in a single frame
    // are farther and faster than the swipes that turn a page in the table, yet the page stays.
    Touch(eng::TouchPhase::Cancelled, {100, kY});
    EXPECT_FALSE(layer->isDragging());
    EXPECT_EQ(layer->getCurrentStep(), 0);
    ExpectMove(layer, -300, 0, Ending::Drag);
}

TEST_F(SlideScrollLayerTest, CreateRefusesANegativeWidthOrFewerThanOnePage) {
    struct Case {
        float width;
        int count;
        const char* logged;
    };
    const Case refused[] = {
        {-1.0f, 10, "must not be negative"},
        {-800.0f, 1, "must not be negative"},
        {800.0f, 0, "at least one step"},
        {800.0f, -3, "at least one step"},
    };
    for (const Case& c : refused) {
        // Cleared for each case so that the count of 1 below belongs to this call alone.
        log.Clear();
        EXPECT_EQ(SlideScrollLayer::create(c.width, c.count), nullptr) << c.width << " x " << c.count;
        EXPECT_EQ(log.Count(testsupport::Level::Error, c.logged), 1) << log.All();
    }
    // The smallest values that are accepted: a width of zero is not negative, and one page is
    // enough.
    SlideScrollLayer* one = SlideScrollLayer::create(0.0f, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getStepCount(), 1);
    EXPECT_EQ(one->getStepWidth(), 0.0f);
}

}  // namespace
