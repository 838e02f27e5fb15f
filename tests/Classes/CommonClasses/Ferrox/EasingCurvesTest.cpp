/*
 * Checks the easing curves as plain functions of t, without a scene or a clock. Two tables of
 * curve points feed one parameterised test, which asks for each value both through eval and
 * through the function from GetEasingFunc. The remaining tests cover types that have no curve, the
 * overshoot stack read by the back curves, and the mapping of a curve onto a range. The stack is
 * shared state that outlasts a test, so a test that pushes a value must pop it again, or later
 * back-curve checks would use the wrong overshoot.
 */
#include "CommonClasses/Ferrox/EasingCurves.h"

#include <gtest/gtest.h>

#include <cmath>

using MorvickGames::EasingCurves;
using MorvickGames::EasingCurveType;
using namespace MorvickGames;

namespace {

// Absolute, not relative: the curves go through float powers, roots and sines, so their results
// need not match the written decimals bit for bit.
constexpr float kTolerance = 1e-5f;
// About 0.99993, which is some 0.00007 below 1. That gap is wider than kTolerance, so the table
// rows that use this constant would fail for a curve that ended at exactly 1.
const float kExpoInAtOne = static_cast<float>(std::pow(2.0, -0.0001));  // just under 1

// One row of the tables: the curve, the input and the value it must give. Rows of the back family
// assume the default overshoot, because a row has no place for a parameter.
struct CurvePoint {
    EasingCurveType type;
    float t;
    float expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as CurvePoint. Without it a failing row would be shown as raw bytes instead of its
// type and t.
void PrintTo(const CurvePoint& p, std::ostream* os) {
    *os << "type " << p.type << " at t=" << p.t;
}

// Carries no state of its own. Both tables instantiate this one suite, and their prefixes,
// AllFamilies and InsideValues, tell the runs apart, so a new curve needs new rows but no new test
// body.
class EasingEndpoints : public ::testing::TestWithParam<CurvePoint> {};

// Start, middle and end of every family's four variants. The middle catches a swapped
// half of in-out and out-in; the ends catch a curve that does not land where the
// interpolation expects it.
INSTANTIATE_TEST_SUITE_P(
    AllFamilies, EasingEndpoints,
    ::testing::Values(CurvePoint{EASING_LINEAR, 0, 0}, CurvePoint{EASING_LINEAR, 0.5f, 0.5f},
                      CurvePoint{EASING_LINEAR, 1, 1},
                      // quadratic
                      CurvePoint{EASING_QUAD_IN, 0, 0}, CurvePoint{EASING_QUAD_IN, 1, 1},
                      CurvePoint{EASING_QUAD_OUT, 0, 0}, CurvePoint{EASING_QUAD_OUT, 1, 1},
                      CurvePoint{EASING_QUAD_IN_OUT, 0, 0}, CurvePoint{EASING_QUAD_IN_OUT, 0.5f, 0.5f},
                      CurvePoint{EASING_QUAD_IN_OUT, 1, 1}, CurvePoint{EASING_QUAD_OUT_IN, 0, 0},
                      CurvePoint{EASING_QUAD_OUT_IN, 0.5f, 0.5f}, CurvePoint{EASING_QUAD_OUT_IN, 1, 1},
                      // cubic
                      CurvePoint{EASING_CUBIC_IN, 0, 0}, CurvePoint{EASING_CUBIC_IN, 1, 1},
                      CurvePoint{EASING_CUBIC_OUT, 0, 0}, CurvePoint{EASING_CUBIC_OUT, 1, 1},
                      CurvePoint{EASING_CUBIC_IN_OUT, 0, 0}, CurvePoint{EASING_CUBIC_IN_OUT, 0.5f, 0.5f},
                      CurvePoint{EASING_CUBIC_IN_OUT, 1, 1}, CurvePoint{EASING_CUBIC_OUT_IN, 0, 0},
                      CurvePoint{EASING_CUBIC_OUT_IN, 0.5f, 0.5f}, CurvePoint{EASING_CUBIC_OUT_IN, 1, 1},
                      // quartic
                      CurvePoint{EASING_QUART_IN, 0, 0}, CurvePoint{EASING_QUART_IN, 1, 1},
                      CurvePoint{EASING_QUART_OUT, 0, 0}, CurvePoint{EASING_QUART_OUT, 1, 1},
                      CurvePoint{EASING_QUART_IN_OUT, 0, 0}, CurvePoint{EASING_QUART_IN_OUT, 0.5f, 0.5f},
                      CurvePoint{EASING_QUART_IN_OUT, 1, 1}, CurvePoint{EASING_QUART_OUT_IN, 0, 0},
                      CurvePoint{EASING_QUART_OUT_IN, 0.5f, 0.5f}, CurvePoint{EASING_QUART_OUT_IN, 1, 1},
                      // quintic
                      CurvePoint{EASING_QUINT_IN, 0, 0}, CurvePoint{EASING_QUINT_IN, 1, 1},
                      CurvePoint{EASING_QUINT_OUT, 0, 0}, CurvePoint{EASING_QUINT_OUT, 1, 1},
                      CurvePoint{EASING_QUINT_IN_OUT, 0, 0}, CurvePoint{EASING_QUINT_IN_OUT, 0.5f, 0.5f},
                      CurvePoint{EASING_QUINT_IN_OUT, 1, 1}, CurvePoint{EASING_QUINT_OUT_IN, 0, 0},
                      CurvePoint{EASING_QUINT_OUT_IN, 0.5f, 0.5f}, CurvePoint{EASING_QUINT_OUT_IN, 1, 1},
                      // sine
                      CurvePoint{EASING_SINE_IN, 0, 0}, CurvePoint{EASING_SINE_IN, 1, 1},
                      CurvePoint{EASING_SINE_OUT, 0, 0}, CurvePoint{EASING_SINE_OUT, 1, 1},
                      CurvePoint{EASING_SINE_IN_OUT, 0, 0}, CurvePoint{EASING_SINE_IN_OUT, 0.5f, 0.5f},
                      CurvePoint{EASING_SINE_IN_OUT, 1, 1}, CurvePoint{EASING_SINE_OUT_IN, 0, 0},
                      CurvePoint{EASING_SINE_OUT_IN, 0.5f, 0.5f}, CurvePoint{EASING_SINE_OUT_IN, 1, 1},
                      // exponential: in never quite reaches 1, out and in-out overshoot a little inside
                      CurvePoint{EASING_EXPO_IN, 0, 0}, CurvePoint{EASING_EXPO_IN, 1, kExpoInAtOne},
                      CurvePoint{EASING_EXPO_OUT, 0, 0}, CurvePoint{EASING_EXPO_OUT, 1, 1},
                      CurvePoint{EASING_EXPO_IN_OUT, 0, 0}, CurvePoint{EASING_EXPO_IN_OUT, 0.5f, 0.5005f},
                      CurvePoint{EASING_EXPO_IN_OUT, 1, 1}, CurvePoint{EASING_EXPO_OUT_IN, 0, 0},
                      CurvePoint{EASING_EXPO_OUT_IN, 0.5f, 0.5f},
                      CurvePoint{EASING_EXPO_OUT_IN, 1, 0.5f * kExpoInAtOne + 0.5f},
                      // circular, and elastic and bounce, which share its values
                      CurvePoint{EASING_CIRC_IN, 0, 0}, CurvePoint{EASING_CIRC_IN, 1, 1},
                      CurvePoint{EASING_CIRC_OUT, 0, 0}, CurvePoint{EASING_CIRC_OUT, 1, 1},
                      CurvePoint{EASING_CIRC_IN_OUT, 0, 0}, CurvePoint{EASING_CIRC_IN_OUT, 0.5f, 0.5f},
                      CurvePoint{EASING_CIRC_IN_OUT, 1, 1}, CurvePoint{EASING_CIRC_OUT_IN, 0, 0},
                      CurvePoint{EASING_CIRC_OUT_IN, 0.5f, 0.5f}, CurvePoint{EASING_CIRC_OUT_IN, 1, 1},
                      CurvePoint{EASING_ELASTIC_IN, 0, 0}, CurvePoint{EASING_ELASTIC_IN, 1, 1},
                      CurvePoint{EASING_ELASTIC_OUT, 0, 0}, CurvePoint{EASING_ELASTIC_OUT, 1, 1},
                      CurvePoint{EASING_ELASTIC_IN_OUT, 0, 0}, CurvePoint{EASING_ELASTIC_IN_OUT, 1, 1},
                      CurvePoint{EASING_ELASTIC_OUT_IN, 0, 0}, CurvePoint{EASING_ELASTIC_OUT_IN, 1, 1},
                      CurvePoint{EASING_BOUNCE_IN, 0, 0}, CurvePoint{EASING_BOUNCE_IN, 1, 1},
                      CurvePoint{EASING_BOUNCE_OUT, 0, 0}, CurvePoint{EASING_BOUNCE_OUT, 1, 1},
                      CurvePoint{EASING_BOUNCE_IN_OUT, 0, 0}, CurvePoint{EASING_BOUNCE_IN_OUT, 1, 1},
                      CurvePoint{EASING_BOUNCE_OUT_IN, 0, 0}, CurvePoint{EASING_BOUNCE_OUT_IN, 1, 1},
                      // back, with the default overshoot
                      CurvePoint{EASING_BACK_IN, 0, 0}, CurvePoint{EASING_BACK_IN, 1, 1},
                      CurvePoint{EASING_BACK_OUT, 0, 0}, CurvePoint{EASING_BACK_OUT, 1, 1},
                      CurvePoint{EASING_BACK_IN_OUT, 0, 0}, CurvePoint{EASING_BACK_IN_OUT, 0.5f, 0.5f},
                      CurvePoint{EASING_BACK_IN_OUT, 1, 1}, CurvePoint{EASING_BACK_OUT_IN, 0, 0},
                      CurvePoint{EASING_BACK_OUT_IN, 0.5f, 0.5f}, CurvePoint{EASING_BACK_OUT_IN, 1, 1}));

// Runs once for each table row. The two routes are checked separately because a type could be
// wired correctly in one and wrongly in the other. For EASING_QUAD_OUT_IN at 0.75, for example,
// the second half is a quadratic in at its own midpoint, 0.5 + 0.5 * 0.25 = 0.625, and both must
// return it.
TEST_P(EasingEndpoints, EvalAndItsFunctionAgree) {
    const CurvePoint& p = GetParam();
    EXPECT_NEAR(EasingCurves::eval(p.t, p.type), p.expected, kTolerance);
    EasingCurves::EasingFunc curve = EasingCurves::GetEasingFunc(p.type);
    // Fatal on purpose: calling a null function on the next line would crash the whole test run
    // instead of failing one row.
    ASSERT_NE(curve, nullptr);
    EXPECT_NEAR(curve(p.t), p.expected, kTolerance);
}

// Inside values, from the closed forms of each family, so that a curve wired to the
// wrong family (or an in swapped with an out) shows.
INSTANTIATE_TEST_SUITE_P(
    InsideValues, EasingEndpoints,
    ::testing::Values(
        CurvePoint{EASING_QUAD_IN, 0.5f, 0.25f}, CurvePoint{EASING_QUAD_OUT, 0.5f, 0.75f},
        CurvePoint{EASING_QUAD_IN_OUT, 0.25f, 0.125f}, CurvePoint{EASING_QUAD_OUT_IN, 0.25f, 0.375f},
        CurvePoint{EASING_QUAD_OUT_IN, 0.75f, 0.625f}, CurvePoint{EASING_CUBIC_IN, 0.5f, 0.125f},
        CurvePoint{EASING_CUBIC_OUT, 0.5f, 0.875f}, CurvePoint{EASING_QUART_IN, 0.5f, 0.0625f},
        CurvePoint{EASING_QUART_OUT, 0.5f, 0.9375f}, CurvePoint{EASING_QUINT_IN, 0.5f, 0.03125f},
        CurvePoint{EASING_QUINT_OUT, 0.5f, 0.96875f}, CurvePoint{EASING_QUINT_IN_OUT, 0.75f, 0.984375f},
        CurvePoint{EASING_SINE_IN, 0.5f, 0.29289322f}, CurvePoint{EASING_SINE_OUT, 0.5f, 0.70710678f},
        CurvePoint{EASING_SINE_IN_OUT, 0.25f, 0.14644661f},
        CurvePoint{EASING_EXPO_IN, 0.5f, 0.031247834f},    // 2^(-5.0001)
        CurvePoint{EASING_EXPO_OUT, 0.5f, 0.969718750f},   // 1.001 (1 - 2^-5)
        CurvePoint{EASING_EXPO_IN_OUT, 0.25f, 0.015125f},  // 0.5 * 2^-5 - 0.0005
        CurvePoint{EASING_CIRC_IN, 0.5f, 0.13397460f}, CurvePoint{EASING_CIRC_OUT, 0.5f, 0.86602540f},
        CurvePoint{EASING_ELASTIC_IN, 0.5f, 0.13397460f}, CurvePoint{EASING_BOUNCE_OUT, 0.5f, 0.86602540f},
        CurvePoint{EASING_BACK_IN, 0.5f, -0.0876975f},  // 0.25 (2.70158 * 0.5 - 1.70158)
        CurvePoint{EASING_BACK_OUT, 0.5f, 1.0876975f},
        // in-out and out-in inside their halves: each is the other's mirror
        CurvePoint{EASING_CUBIC_IN_OUT, 0.25f, 0.0625f}, CurvePoint{EASING_CUBIC_OUT_IN, 0.25f, 0.4375f},
        CurvePoint{EASING_QUART_IN_OUT, 0.25f, 0.03125f}, CurvePoint{EASING_QUART_OUT_IN, 0.75f, 0.53125f},
        CurvePoint{EASING_QUINT_OUT_IN, 0.25f, 0.484375f}, CurvePoint{EASING_SINE_OUT_IN, 0.25f, 0.35355339f},
        CurvePoint{EASING_EXPO_OUT_IN, 0.25f, 0.484859375f},
        CurvePoint{EASING_CIRC_IN_OUT, 0.25f, 0.0669873f}, CurvePoint{EASING_CIRC_OUT_IN, 0.75f, 0.5669873f},
        CurvePoint{EASING_ELASTIC_OUT_IN, 0.75f, 0.5669873f},
        CurvePoint{EASING_BOUNCE_IN_OUT, 0.25f, 0.0669873f},
        CurvePoint{EASING_BACK_IN_OUT, 0.25f, -0.0996818f},  // s' = 1.525 * 1.70158
        CurvePoint{EASING_BACK_OUT_IN, 0.25f, 0.5438488f}));

// Covers a type with no curve, the count itself, and values beyond both ends of the enum, where an
// index used without a range check would read outside the table. The comparison is exact because
// linear must hand t back unchanged, with no rounding.
TEST(EasingCurves, TypesOutsideTheTableAreLinear) {
    for (EasingCurveType type : {EASING_LINEAR, EASING_PRESS_CURVE, EASING_TYPE_COUNT,
                                 static_cast<EasingCurveType>(1000), static_cast<EasingCurveType>(-7)}) {
        for (float t : {0.0f, 0.3f, 0.77f, 1.0f})
            EXPECT_EQ(EasingCurves::eval(t, type), t) << "type " << type;
    }
    // The two routes differ here: eval falls back to linear, while GetEasingFunc returns null.
    // Code that keeps the function pointer has to test it first. Null means that there is no
    // curve, and does not stand for linear, which has a function of its own.
    EXPECT_EQ(EasingCurves::GetEasingFunc(EASING_PRESS_CURVE), nullptr);
    EXPECT_EQ(EasingCurves::GetEasingFunc(EASING_TYPE_COUNT), nullptr);
    EXPECT_NE(EasingCurves::GetEasingFunc(EASING_LINEAR), nullptr);
    EXPECT_NE(EasingCurves::GetEasingFunc(EASING_BOUNCE_OUT_IN), nullptr);
}

TEST(EasingCurves, ExponentialInEndsJustUnderOne) {
    // Exactly 0, not merely close to it: the bare power 2^(10 * (t - 1) - 0.0001) would give about
    // 0.00098 at t = 0, so the start needs a case of its own.
    EXPECT_EQ(EasingCurves::eval(0.0f, EASING_EXPO_IN), 0.0f);
    float end = EasingCurves::eval(1.0f, EASING_EXPO_IN);
    EXPECT_FLOAT_EQ(end, kExpoInAtOne);
    EXPECT_LT(end, 1.0f);
    // Sine in needs no such case, as 1 - cos(0) is already exactly 0.
    EXPECT_EQ(EasingCurves::eval(0.0f, EASING_SINE_IN), 0.0f);
}

// Back out is 1 + u * u * ((s + 1) * u + s) with u = t - 1. Its slope is zero at u = -2s / (3(s +
// 1)), which for s = 1.70158 is about -0.42. The peak is therefore near t = 0.58, with a value of
// about 1.1. The scan over 1001 points finds it without relying on that formula.
TEST(EasingCurves, BackOutPeaksNearOnePointOneWithTheDefaultOvershoot) {
    float peak = 0.0f;
    float peakAt = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        float t = static_cast<float>(i) / 1000.0f;
        float value = EasingCurves::eval(t, EASING_BACK_OUT);
        // Peak starts at 0, the curve's own start value, and the strict comparison keeps the
        // earliest t if two samples are equal.
        if (value > peak) {
            peak = value;
            peakAt = t;
        }
    }
    EXPECT_NEAR(peak, 1.1f, 0.002f);
    EXPECT_GT(peakAt, 0.5f);
    EXPECT_LT(peakAt, 0.65f);
    EXPECT_NEAR(EasingCurves::eval(1.0f, EASING_BACK_OUT), 1.0f, kTolerance);
}

TEST(EasingCurves, OvershootStack) {
    // Holds only if the stack is empty on entry, so this line also notices an earlier test that
    // left a value behind.
    EXPECT_FLOAT_EQ(EasingCurves::get_overshoot(), 1.70158f);
    EasingCurves::pop_overshoot();  // nothing to pop: still the default
    EXPECT_FLOAT_EQ(EasingCurves::get_overshoot(), 1.70158f);

    float defaultBack = EasingCurves::eval(0.5f, EASING_BACK_IN);
    EasingCurves::push_overshoot(2.0f);
    EXPECT_FLOAT_EQ(EasingCurves::get_overshoot(), 2.0f);
    // With s = 2: 0.25 (3 * 0.5 - 2) = -0.125; the back curves read the top.
    EXPECT_NEAR(EasingCurves::eval(0.5f, EASING_BACK_IN), -0.125f, kTolerance);
    // A pushed 0 is a real value and hides the 2 beneath it: 0.25 * (1 * 0.5 - 0) = 0.125.
    // EvalWithParameter treats 0 differently, as the next test shows.
    EasingCurves::push_overshoot(0.0f);
    EXPECT_NEAR(EasingCurves::eval(0.5f, EASING_BACK_IN), 0.125f, kTolerance);  // s = 0 is plain cubic
    // Values come off in reverse order: first the 2 shows again, then the default.
    EasingCurves::pop_overshoot();
    EXPECT_FLOAT_EQ(EasingCurves::get_overshoot(), 2.0f);
    EasingCurves::pop_overshoot();
    EXPECT_FLOAT_EQ(EasingCurves::get_overshoot(), 1.70158f);
    // The curve must give the value saved before the first push, which shows that it reads the
    // stack on each call and keeps no overshoot from earlier ones.
    EXPECT_FLOAT_EQ(EasingCurves::eval(0.5f, EASING_BACK_IN), defaultBack);
}

TEST(EasingCurves, ParameterIsPushedOnlyForOneEvaluationAndOnlyWhenNotZero) {
    // The stack is empty here, so -0.125 can come only from the parameter. The next line checks
    // that it was popped again after the evaluation.
    EXPECT_NEAR(EasingCurves::EvalWithParameter(0.5f, EASING_BACK_IN, 2.0f), -0.125f, kTolerance);
    EXPECT_FLOAT_EQ(EasingCurves::get_overshoot(), 1.70158f);
    // A value other than the default is put on the stack so that the three possible outcomes
    // differ: -0.125 for the stacked 2, 0.125 if 0 were pushed as an overshoot, and about -0.0877
    // if the default were used.
    EasingCurves::push_overshoot(2.0f);
    // 0 means "no parameter": the overshoot already on the stack applies.
    EXPECT_NEAR(EasingCurves::EvalWithParameter(0.5f, EASING_BACK_IN, 0.0f), -0.125f, kTolerance);
    // Leaves the stack empty for the tests that follow.
    EasingCurves::pop_overshoot();
}

// The result is from + (to - from) * curve(t), so a falling range needs no special case. Quadratic
// in at 0.5 is 0.25, which gives 10 + 2.5 = 12.5 going up and 20 - 2.5 = 17.5 going down. Swapping
// the ends and the direction by mistake would show in the second check.
TEST(EasingCurves, InterpolateMapsTheCurveOntoTheRange) {
    EXPECT_FLOAT_EQ(EasingCurves::easing_interpolate(10.0f, 20.0f, 0.5f, EASING_QUAD_IN), 12.5f);
    EXPECT_FLOAT_EQ(EasingCurves::easing_interpolate(20.0f, 10.0f, 0.5f, EASING_QUAD_IN), 17.5f);
    // A type without a curve goes through the linear fallback here too: 3 + 4 * 0.25 = 4.
    EXPECT_FLOAT_EQ(EasingCurves::easing_interpolate(3.0f, 7.0f, 0.25f, EASING_PRESS_CURVE), 4.0f);
}

}  // namespace
