/*
 * Checks the press curve on its own, then the scale effect by letting a runner advance it and
 * reading the node's scale after each update. The expected scales follow one formula: start +
 * (target - start) * curve(u), where u is the elapsed part of the duration. The start is the
 * node's scale when the effect is constructed, so each test sets the scale first.
 */
#include "CommonClasses/Ferrox/effects/NodeEffectButtonScale.h"

#include <gtest/gtest.h>

#include <vector>

#include "CommonClasses/Ferrox/EasingCurves.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "eng/node.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

TEST(PressCurve, StartsAtZeroOvershootsThenDipsAndEndsOnOne) {
    EXPECT_EQ(NodeEffectButtonScale::PressCurve(0.0f), 0.0f);
    EXPECT_NEAR(NodeEffectButtonScale::PressCurve(0.4f), 1.82f, 0.005f);
    float nearEnd = NodeEffectButtonScale::PressCurve(0.97f);
    EXPECT_LT(nearEnd, 1.0f);
    EXPECT_GT(nearEnd, 0.99f);
    EXPECT_EQ(NodeEffectButtonScale::PressCurve(1.0f), 1.0f);

    float peak = 0.0f;
    float peakAt = 0.0f;
    // Samples every 0.001, finer than the 0.005 allowed for the peak's position.
    for (int i = 0; i <= 1000; ++i) {
        float u = static_cast<float>(i) / 1000.0f;
        if (NodeEffectButtonScale::PressCurve(u) > peak) {
            peak = NodeEffectButtonScale::PressCurve(u);
            peakAt = u;
        }
    }
    EXPECT_NEAR(peak, 1.816f, 0.001f);
    EXPECT_NEAR(peakAt, 0.40f, 0.005f);
}

struct Notes : IGameEffectNotifier {
    void OnEffectStart(IGameEffect*) override { ++starts; }
    void OnEffectFinish(IGameEffect*) override { ++finishes; }
    int starts = 0;
    int finishes = 0;
};

class ScaleEffectTest : public ::testing::Test {
protected:
    // Runs the effect through the runner and records the node's scale after each update.
    std::vector<float> Run(NodeEffectButtonScale* effect, int updates, bool y = false) {
        // The runner takes the effect over. Entry i of the result is the scale after update i + 1,
        // so scales[5] belongs to the sixth.
        runner.addGameEffect(&node, effect);
        std::vector<float> scales;
        for (int i = 0; i < updates; ++i) {
            runner.update(kStep);
            scales.push_back(y ? node.ScaleY() : node.ScaleX());
        }
        return scales;
    }

    CEffectManager runner;
    eng::Node node;
    Notes notes;
};

TEST_F(ScaleEffectTest, PressCurveFromTheNodesScaleToTheTarget) {
    node.SetScale(0.8f);
    // 0.25 s is 15 steps of 1/60 s. The way from 0.8 to 0.76 is -0.04, so a curve value above 1
    // takes the node below its target.
    auto* effect = new NodeEffectButtonScale(&node, 0.76f, 0.76f, 0.25f);
    effect->SetNotifier(&notes);
    std::vector<float> scales = Run(effect, 20);
    EXPECT_EQ(notes.starts, 1);
    // After 6 of 15 steps, u = 0.4: the deepest point.
    EXPECT_NEAR(scales[5], 0.8f - 0.04f * NodeEffectButtonScale::PressCurve(0.4f), 1e-4f);
    // 0.8 - 0.04 * 1.816 = 0.7274.
    EXPECT_NEAR(scales[5], 0.727f, 0.001f);
    // 15 steps of a float 1/60 leave a hair of time; the 16th ends it, the 17th update
    // finds it complete and finishes it on the exact target.
    EXPECT_EQ(notes.finishes, 1);
    EXPECT_EQ(scales[16], 0.76f);
    EXPECT_EQ(node.ScaleY(), 0.76f);
    // The update after the finishing one has destroyed the effect, so the pointer must not be used
    // from here on.
    EXPECT_EQ(runner.EffectCount(), 0u);
}

TEST_F(ScaleEffectTest, CompleteOnlyOnceTheTimeHasRunOut) {
    node.SetScale(1.0f);
    auto* effect = new NodeEffectButtonScale(&node, 2.0f, 2.0f, 0.1f);
    runner.addGameEffect(&node, effect);
    EXPECT_FLOAT_EQ(effect->GetRemaining(), 0.1f);
    EXPECT_FALSE(effect->isComplete());
    runner.update(0.1f);  // exactly the duration: not yet below 0
    EXPECT_FALSE(effect->isComplete());
    EXPECT_FLOAT_EQ(node.ScaleX(), 2.0f);
    // One more millisecond takes the remaining time below 0, which is what completes the effect.
    runner.update(0.001f);
    EXPECT_TRUE(effect->isComplete());
}

TEST_F(ScaleEffectTest, AxesMoveSeparatelyUnlessUniform) {
    node.SetScale(1.0f, 0.5f);
    auto* separate = new NodeEffectButtonScale(&node, 2.0f, 1.0f, 0.1f);
    separate->SetEasingType(MorvickGames::EASING_LINEAR, 0.0f);
    Run(separate, 3);
    // 0.1 s is six steps, so three are halfway: x goes from 1 to 1.5, y from 0.5 to 0.75.
    EXPECT_NEAR(node.ScaleX(), 1.0f + 3.0f / 6.0f, 1e-4f);
    EXPECT_NEAR(node.ScaleY(), 0.5f + 0.5f * 3.0f / 6.0f, 1e-4f);
    // The first effect is only halfway and would go on writing to the node beside the second.
    runner.clearAllEffects(false);

    node.SetScale(1.0f, 0.5f);
    auto* uniform = new NodeEffectButtonScale(&node, 2.0f, 1.0f, 0.1f);
    uniform->SetEasingType(MorvickGames::EASING_LINEAR, 0.0f);
    // Both axes now take the x target; the y target of 1 has no effect.
    uniform->SetUniform(true);
    Run(uniform, 10);
    EXPECT_FLOAT_EQ(node.ScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node.ScaleY(), 2.0f);
}

TEST_F(ScaleEffectTest, EasingCurveFollowsTheProgressWithItsParameter) {
    node.SetScale(1.0f);
    auto* effect = new NodeEffectButtonScale(&node, 2.0f, 2.0f, 0.1f);
    effect->SetEasingType(MorvickGames::EASING_BACK_IN, 2.0f);
    std::vector<float> scales = Run(effect, 3);
    EXPECT_NEAR(effect->GetProgress(), 0.5f, 1e-5f);
    // u * u * ((s + 1) * u - s) = 0.25 * (1.5 - 2) = -0.125, so the node first shrinks although
    // its target is larger.
    EXPECT_NEAR(scales[2], 1.0f - 0.125f, 1e-4f);  // back in at 0.5 with s = 2
    // The overshoot is a static setting shared by all users of the curves, so the effect's own 2.0
    // must not remain in it.
    EXPECT_FLOAT_EQ(MorvickGames::EasingCurves::get_overshoot(),
                    MorvickGames::EasingCurves::kDefaultOvershoot);
}

TEST_F(ScaleEffectTest, PausedEffectContinuesFromWhereItWas) {
    node.SetScale(1.0f);
    auto* effect = new NodeEffectButtonScale(&node, 2.0f, 2.0f, 0.1f);
    effect->SetEasingType(MorvickGames::EASING_LINEAR, 0.0f);
    Run(effect, 2);
    float before = node.ScaleX();
    runner.PauseEffectsWithParent(&node);
    // Half a second, five times the whole duration: if paused time counted, the effect would be
    // over.
    for (int i = 0; i < 30; ++i) runner.update(kStep);
    EXPECT_EQ(node.ScaleX(), before);
    EXPECT_NEAR(effect->GetRemaining(), 0.1f - 2.0f * kStep, 1e-6f);
    runner.ResumeEffectsWithParent(&node);
    runner.update(kStep);
    // The third of six steps, just as if there had been no pause.
    EXPECT_NEAR(node.ScaleX(), 1.5f, 1e-4f);
}

TEST_F(ScaleEffectTest, CloneKeepsTheSettingsAndStartsAfresh) {
    node.SetScale(0.5f);
    // Lives on the stack and is never given to the runner, which deletes what it holds; only the
    // clone goes there.
    NodeEffectButtonScale original(&node, 1.5f, 1.25f, 0.2f);
    original.SetEasingType(MorvickGames::EASING_QUAD_IN, 0.0f);
    original.SetTag(3);
    original.SetNotifier(&notes);
    node.SetScale(9.0f);  // the copy keeps the original's start, not the node's scale now
    auto* copy = static_cast<NodeEffectButtonScale*>(original.clone());
    EXPECT_EQ(copy->GetTag(), 3);
    EXPECT_EQ(copy->GetNotifier(), &notes);
    EXPECT_FLOAT_EQ(copy->GetDuration(), 0.2f);
    runner.addGameEffect(&node, copy);
    for (int i = 0; i < 6; ++i) runner.update(kStep);  // progress 0.5: six steps of 1/60 s in 0.2 s
    // Quad in at 0.5 is 0.25, giving 0.5 + 0.25 = 0.75 for x and 0.5 + 0.1875 = 0.6875 for y.
    EXPECT_NEAR(node.ScaleX(), 0.5f + 1.0f * 0.25f, 1e-3f);
    EXPECT_NEAR(node.ScaleY(), 0.5f + 0.75f * 0.25f, 1e-3f);
}

}  // namespace
