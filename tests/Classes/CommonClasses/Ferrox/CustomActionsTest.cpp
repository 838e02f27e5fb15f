/*
 * Runs the custom actions on nodes in a live scene and checks their effect frame by frame. A test
 * puts a node in the scene through the shared fixture, starts an action with RunAction and
 * advances the clock with Frames, one frame being 1/60 s. An action's first step reports time 0,
 * so n frames give n - 1 steps of elapsed time, and an action of 0.1 s (six steps) ends on frame
 * 7. The second fixture adds a sprite with a three-frame flipbook and logs each callback with the
 * frame it came on.
 */
#include "CommonClasses/Ferrox/CustomActions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "eng/flipbook.h"
#include "eng/sprite.h"
#include "ferrox_fixture.h"

using MorvickGames::EasingCurves;
using namespace MorvickGames;

namespace {

class CustomActionsTest : public ferroxtest::SceneTest {
protected:
    // The returned pointer is borrowed: the scene holds the only lasting reference, so
    // RemoveFromParent destroys the node along with its actions. Several tests rely on that.
    eng::Node* NodeInScene() {
        eng::Node* node = eng::Node::Create();
        scene->AddChild(node);
        return node;
    }
};

// --- CCCallLambda ---

TEST_F(CustomActionsTest, ShortDelayCallsOnTheSecondFrameAndOnlyOnce) {
    eng::Node* node = NodeInScene();
    std::vector<uint64_t> calledAt;
    // The delay is shorter than one step of 1/60 s (about 0.0167 s). Frame 1 reports 0 and frame 2
    // reports 0.0167, the first value past 0.01, hence start + 2 below.
    node->RunAction(CCCallLambda::Create(0.01f, [&] { calledAt.push_back(FrameNumber()); }));
    uint64_t start = FrameNumber();
    Frames(1);
    EXPECT_TRUE(calledAt.empty()) << "the first step reports 0 whatever the frame time";
    Frames(1);
    ASSERT_EQ(calledAt.size(), 1u);
    EXPECT_EQ(calledAt[0], start + 2);
    Frames(10);
    EXPECT_EQ(calledAt.size(), 1u);
    EXPECT_EQ(node->RunningActionCount(), 0);
}

// 1.5 s is 90 steps, reached on frame 91. Checking on both sides of that frame catches a call that
// comes one frame early as well as one that comes late.
TEST_F(CustomActionsTest, LongDelayCallsOnTheFirstFrameAtWhichItHasElapsed) {
    eng::Node* node = NodeInScene();
    int calls = 0;
    node->RunAction(CCCallLambda::Create(1.5f, [&] { ++calls; }));
    Frames(90);  // the first frame reports 0, so only 89 steps of time have passed
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(CustomActionsTest, DroppedWithItsNodeTheCallableIsNeverCalledAndIsReleased) {
    eng::Node* node = NodeInScene();
    int calls = 0;
    auto captured = std::make_shared<int>(7);
    std::weak_ptr<int> watch = captured;
    node->RunAction(CCCallLambda::Create(0.5f, [&calls, captured] { calls += *captured; }));
    // This leaves the copy inside the lambda as the sole owner, so watch expires exactly when the
    // callable is destroyed.
    captured.reset();
    Frames(10);
    node->RemoveFromParent();  // the scene held the only reference: the node dies
    EXPECT_TRUE(watch.expired()) << "the action and its callable went with the node";
    // Sixty frames go well past the 0.5 s delay (30 steps), so an action that had outlived its
    // node would have called by now.
    Frames(60);
    EXPECT_EQ(calls, 0);
}

// The action still waits out its delay and ends on frame 2, as one with a callable does, instead
// of staying on the node.
TEST_F(CustomActionsTest, EmptyCallableCompletesWithoutEffect) {
    eng::Node* node = NodeInScene();
    auto* action = CCCallLambda::Create(0.01f, QFunction<void()>());
    node->RunAction(action);
    Frames(2);
    EXPECT_EQ(node->RunningActionCount(), 0);
}

TEST_F(CustomActionsTest, CallableMayDestroyItsOwnNode) {
    eng::Node* node = NodeInScene();
    int calls = 0;
    // The callable gives up the scene's reference while the action is still inside its step, so
    // node must not be touched once it returns. The spare frames give a second call the chance to
    // show.
    node->RunAction(CCCallLambda::Create(0.01f, [&] {
        ++calls;
        node->RemoveFromParent();
    }));
    Frames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(scene->Children().empty());
}

// --- CCCallLambdaInstant ---

TEST_F(CustomActionsTest, InstantCallsWhenRunAndForgetsTheCallableUnlessAsked) {
    struct Case {
        bool clearAfterCall;
        int callsAfterTwoRuns;
    };
    // With clearing on, the second run finds no callable and the count stays at 1; with clearing
    // off it calls again and reaches 2.
    for (Case c : {Case{true, 1}, Case{false, 2}}) {
        eng::Node* node = NodeInScene();
        int calls = 0;
        auto* action = CCCallLambdaInstant::Create([&] { ++calls; }, c.clearAfterCall);
        // Without this extra reference the action would go when its first run ends, and the second
        // RunAction would get a dead pointer. The Release below balances it.
        action->Retain();  // run the same action twice
        node->RunAction(action);
        Frames(1);
        EXPECT_EQ(calls, 1);
        node->RunAction(action);
        Frames(1);
        EXPECT_EQ(calls, c.callsAfterTwoRuns) << "clear after call: " << c.clearAfterCall;
        action->Release();
    }
}

// --- CCCallLambdaUpdate ---

TEST_F(CustomActionsTest, UpdateWaitsForTheConditionAfterItsFirstStep) {
    eng::Node* node = NodeInScene();
    bool ready = true;  // already true: the first step must still only mark the start
    int asked = 0;
    int calls = 0;
    node->RunAction(CCCallLambdaUpdate::Create(
        [&] {
            ++asked;
            return ready;
        },
        [&] { ++calls; }));
    Frames(1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(calls, 0);
    // From the second step on, the condition is asked once a frame: three refusals, then a fourth
    // question that gets true and fires. That asked stays at 4 afterwards shows the finished
    // action no longer polls.
    ready = false;
    Frames(3);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(calls, 0);
    ready = true;
    Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->RunningActionCount(), 0);
    Frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(asked, 4);
}

// An empty condition counts as not met. The action therefore does not end by itself and is still
// on the node after 30 frames.
TEST_F(CustomActionsTest, UpdateWithoutConditionNeverFires) {
    eng::Node* node = NodeInScene();
    int calls = 0;
    node->RunAction(CCCallLambdaUpdate::Create(QFunction<bool()>(), [&] { ++calls; }));
    Frames(30);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node->RunningActionCount(), 1);
}

// --- CCCallLambdaEasingUpdate ---

TEST_F(CustomActionsTest, EasingUpdateReportsEasedValuesFromStartToEnd) {
    eng::Node* node = NodeInScene();
    std::vector<float> linear;
    std::vector<float> quad;
    // Index 3 is t = 0.5, where linear gives 10 + 10 * 0.5 = 15 and quadratic in gives 10 + 10 *
    // 0.25 = 12.5. Ten frames leave three to spare, in which a finished action must not report
    // again.
    node->RunAction(CCCallLambdaEasingUpdate::Create(
        0.1f, [&](float v) { linear.push_back(v); }, 10.0f, 20.0f));
    auto* eased = CCCallLambdaEasingUpdate::Create(
        0.1f, [&](float v) { quad.push_back(v); }, 10.0f, 20.0f);
    eased->SetEasingType(EASING_QUAD_IN, 0.0f);
    node->RunAction(eased);
    Frames(10);
    // Steps report t = 0, 1/6, ..., 1.
    ASSERT_EQ(linear.size(), 7u);
    ASSERT_EQ(quad.size(), 7u);
    EXPECT_FLOAT_EQ(linear.front(), 10.0f);
    EXPECT_NEAR(linear[3], 15.0f, 1e-4f);
    EXPECT_FLOAT_EQ(linear.back(), 20.0f);
    EXPECT_NEAR(quad[3], 12.5f, 1e-4f);
    EXPECT_FLOAT_EQ(quad.back(), 20.0f);
}

TEST_F(CustomActionsTest, EasingUpdateParameterIsTheOvershootOfThatActionAlone) {
    eng::Node* node = NodeInScene();
    std::vector<float> values;
    auto* action = CCCallLambdaEasingUpdate::Create(
        0.1f,
        [&](float v) {
            values.push_back(v);
            // Pushed around each evaluation only: the callee sees the default again.
            EXPECT_FLOAT_EQ(EasingCurves::get_overshoot(), EasingCurves::kDefaultOvershoot);
        },
        0.0f, 1.0f);
    // Back in is t * t * ((s + 1) * t - s). At t = 0.5 with s = 2 that is 0.25 * (1.5 - 2) =
    // -0.125, while the default overshoot would give about -0.0877.
    action->SetEasingType(EASING_BACK_IN, 2.0f);
    node->RunAction(action);
    Frames(10);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_NEAR(values[3], -0.125f, 1e-5f);  // back in at 0.5 with s = 2
}

// --- motions ---

TEST_F(CustomActionsTest, CircleArcRunsFromTheStartAngleToTheEndAngle) {
    eng::Node* node = NodeInScene();
    // Angles are in degrees from the positive x axis, so 0 is (150, 100) and 90 is (100, 150).
    // Halfway both coordinates are about 135.36; a straight line would pass through (125, 125)
    // instead.
    node->RunAction(CCMoveAlongCircleArcPath::Create(0.1f, eng::Vec2(100, 100), 50.0f, 0.0f, 90.0f));
    Frames(1);
    EXPECT_NEAR(node->Position().x, 150.0f, 1e-3f);
    EXPECT_NEAR(node->Position().y, 100.0f, 1e-3f);
    Frames(3);  // t = 0.5: 45 degrees
    EXPECT_NEAR(node->Position().x, 100.0f + 50.0f * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(node->Position().y, 100.0f + 50.0f * std::sqrt(0.5f), 1e-3f);
    Frames(3);
    EXPECT_NEAR(node->Position().x, 100.0f, 1e-3f);
    EXPECT_NEAR(node->Position().y, 150.0f, 1e-3f);
}

// The start value comes from the node being faded: 255 gives 127.5 halfway, whereas the runner's
// 200 would give 100.
TEST_F(CustomActionsTest, OpacityToFadesTheGivenNodeAndTruncates) {
    eng::Node* runner = NodeInScene();
    eng::Node* other = NodeInScene();
    other->SetOpacity(255);
    runner->SetOpacity(200);
    runner->RunAction(CCOpacityTo::create(0.1f, 0, other));
    Frames(4);  // t = 0.5: 127.5 truncated
    EXPECT_EQ(other->Opacity(), 127);
    EXPECT_EQ(runner->Opacity(), 200);
    Frames(3);
    EXPECT_EQ(other->Opacity(), 0);

    runner->RunAction(CCOpacityTo::create(0.1f, 100, nullptr));  // no node: the one it runs on
    Frames(7);
    EXPECT_EQ(runner->Opacity(), 100);
}

// Removal drops the scene's reference, so for the remaining steps the action's own reference is
// what keeps other alive.
TEST_F(CustomActionsTest, OpacityToHoldsTheGivenNodeWhileItRuns) {
    eng::Node* runner = NodeInScene();
    eng::Node* other = NodeInScene();
    runner->RunAction(CCOpacityTo::create(0.1f, 0, other));
    Frames(1);
    other->RemoveFromParent();  // still held by the action: fading it must stay safe
    Frames(10);
    EXPECT_EQ(runner->RunningActionCount(), 0);
}

TEST_F(CustomActionsTest, TimeMultiplicateRunsTheWrappedActionFaster) {
    eng::Node* node = NodeInScene();
    // Each step is doubled before the wrapped move sees it, so the 1 s move is over after 30
    // steps, on frame 31.
    node->RunAction(CCTimeMultiplicate::Create(eng::MoveTo::Create(1.0f, eng::Vec2(60, 0)), 2.0f));
    Frames(16);  // 15 steps of 2/60 s = 0.5 s of the move
    EXPECT_NEAR(node->Position().x, 30.0f, 0.01f);
    Frames(15);
    EXPECT_NEAR(node->Position().x, 60.0f, 0.01f);
    EXPECT_EQ(node->RunningActionCount(), 0);
}

TEST_F(CustomActionsTest, TimeMultiplicationCanChangeWhileRunning) {
    eng::Node* node = NodeInScene();
    auto* action = CCTimeMultiplicate::Create(eng::MoveTo::Create(1.0f, eng::Vec2(60, 0)), 1.0f);
    node->RunAction(action);
    Frames(31);  // 0.5 s at normal speed
    EXPECT_NEAR(node->Position().x, 30.0f, 0.01f);
    // A factor of 0 passes no time on, so the move neither advances nor ends. The bare pointer is
    // still valid because the node is running the action.
    action->SetTimeMultiplication(0.0f);  // frozen
    Frames(10);
    EXPECT_NEAR(node->Position().x, 30.0f, 0.01f);
    EXPECT_EQ(node->RunningActionCount(), 1);
}

TEST_F(CustomActionsTest, MoveToWithEasingFollowsTheCurveAndCanMoveAnotherNode) {
    eng::Node* runner = NodeInScene();
    eng::Node* other = NodeInScene();
    other->SetPosition(10, 10);
    runner->SetPosition(500, 500);
    // The start is taken from other, not from the runner: x = 10 + 100 * 0.25 = 35 and y = 10 +
    // 200 * 0.25 = 60 at the halfway step.
    runner->RunAction(MoveToWithEasing::create(0.1f, eng::Vec2(110, 210))
                          ->SetEasingType(EASING_QUAD_IN, 0.0f)
                          ->WithNode(other));
    Frames(4);  // t = 0.5, quadratic in: a quarter of the way
    EXPECT_NEAR(other->Position().x, 35.0f, 1e-3f);
    EXPECT_NEAR(other->Position().y, 60.0f, 1e-3f);
    Frames(3);
    EXPECT_EQ(other->Position(), eng::Vec2(110, 210));
    EXPECT_EQ(runner->Position(), eng::Vec2(500, 500));
}

TEST_F(CustomActionsTest, MoveToWithEasingBackOutOvershootsTheEnd) {
    eng::Node* node = NodeInScene();
    float furthest = 0.0f;
    // Parameter 0 leaves the default overshoot in force, whose peak is about 1.1 times the
    // distance. The move ends on frame 31, and the peak may fall between two frames, hence the
    // wide tolerance on it.
    node->RunAction(MoveToWithEasing::create(0.5f, eng::Vec2(100, 0))->SetEasingType(EASING_BACK_OUT, 0.0f));
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        furthest = std::max(furthest, node->Position().x);
    }
    EXPECT_NEAR(furthest, 110.0f, 0.5f);
    EXPECT_NEAR(node->Position().x, 100.0f, 1e-3f);
}

// --- CCAnimateWithCallback ---

class AnimateWithCallbackTest : public CustomActionsTest {
protected:
    void SetUp() override {
        CustomActionsTest::SetUp();
        eng::Texture* strip = eng::Textures::Inst().Get(Image("strip.png", 48, 16));
        ASSERT_NE(strip, nullptr);
        for (int i = 0; i < 3; ++i)
            frames.push_back(eng::Frame::Create(strip, eng::Rect(16.0f * i, 0, 16, 16)));
        keep.assign(frames.begin(), frames.end());
        sprite = eng::Sprite::Create(strip);
        scene->AddChild(sprite);
    }
    // Runs a flipbook of the three frames, 0.05 s (three game frames) each, and writes
    // down each call as (game frame, index), the action's first step being frame 1.
    CCAnimateWithCallback* Run(int loops) {
        CCAnimateWithCallback* animate =
            CCAnimateWithCallback::Create(eng::Flipbook::Create(frames, 0.05f, loops));
        start = FrameNumber();
        // The lambda takes animate as a bare pointer because it is stored in that same action; a
        // counted reference would make the action keep itself alive.
        animate->SetOnFrameChanged([this, animate](int index) {
            calls.push_back({static_cast<int>(FrameNumber() - start), index});
            EXPECT_EQ(sprite->GetFrame(), frames[static_cast<std::size_t>(index)]) << "called once it shows";
            EXPECT_EQ(animate->ShownIndex(), index);
        });
        sprite->RunAction(animate);
        return animate;
    }
    using Calls = std::vector<std::pair<int, int>>;
    std::vector<eng::Frame*> frames;
    // Keeps the frames alive for the whole test, since `frames` holds bare pointers that are
    // compared and reused after a flipbook has ended.
    std::vector<eng::Held<eng::Frame>> keep;
    eng::Sprite* sprite = nullptr;
    uint64_t start = 0;
    Calls calls;
};

// Each frame is reported on the game frame it comes on: the first with the action's
// first step, the next ones every 0.05 s, the loop starting over at 0; nothing more
// once the last frame's time is up.
TEST_F(AnimateWithCallbackTest, EachFrameIsReportedWhenItComesOn) {
    Run(2);
    Frames(30);
    EXPECT_EQ(calls, (Calls{{1, 0}, {4, 1}, {7, 2}, {10, 0}, {13, 1}, {16, 2}}));
    EXPECT_EQ(sprite->RunningActionCount(), 0);
    EXPECT_EQ(sprite->GetFrame(), frames[2]);
}

TEST_F(AnimateWithCallbackTest, AFrameSkippedByALongStepIsNotReported) {
    Run(1);
    Frames(1);
    // One long step brings the elapsed time to 0.11 s, inside the third frame's span of 0.10 to
    // 0.15 s. Index 1 was due from 0.05 to 0.10 s and is passed over.
    eng::Runtime::Inst().RunFrame(0.11f);
    Frames(10);
    EXPECT_EQ(calls, (Calls{{1, 0}, {2, 2}}));
}

TEST_F(AnimateWithCallbackTest, TheFunctionMayEndTheAnimationAndWithoutOneItStillPlays) {
    CCAnimateWithCallback* animate = Run(3);
    // Replaces the function set by Run. Removing the sprite at index 1, on frame 4, cuts the three
    // loops short, so index 2 must not be logged.
    animate->SetOnFrameChanged([this](int index) {
        calls.push_back({static_cast<int>(FrameNumber() - start), index});
        if (index == 1) sprite->RemoveFromParent();
    });
    Frames(30);
    EXPECT_EQ(calls, (Calls{{1, 0}, {4, 1}}));

    sprite = eng::Sprite::Create(frames[0]);
    scene->AddChild(sprite);
    sprite->RunAction(CCAnimateWithCallback::Create(eng::Flipbook::Create(frames, 0.05f)));
    // Eight frames are 7/60 s, about 0.117 s, which lies in the third frame's span.
    Frames(8);
    EXPECT_EQ(sprite->GetFrame(), frames[2]);
}

}  // namespace
