// MorvickGames::EasingCurves: the framework's easing curves, 41 types over t in [0, 1]
// (linear, then quadratic, cubic, quartic, quintic, sine, exponential, circular,
// elastic, back and bounce, each as in, out, in-out and out-in), and the overshoot
// stack that parametrises the back curves.
//
// The elastic and bounce types give the circular curves' values. The exponential curves
// are scaled a little (in ends at 2^-0.0001, just under 1; out and in-out overshoot by a
// tenth of a percent) so that they meet the linear ends closely without reaching them.
// Type -1 is not a curve: it selects the buttons' press curve (NodeEffectButtonScale.h),
// and like every other value outside 0..40 it evaluates as linear here.
// Depends on the C++ library only. Main thread only: the stack is process-wide.
#pragma once

#include <cstdint>

namespace MorvickGames {

enum EasingCurveType : int32_t {
    EASING_PRESS_CURVE = -1,
    EASING_LINEAR = 0,
    EASING_QUAD_IN,
    EASING_QUAD_OUT,
    EASING_QUAD_IN_OUT,
    EASING_QUAD_OUT_IN,
    EASING_CUBIC_IN,
    EASING_CUBIC_OUT,
    EASING_CUBIC_IN_OUT,
    EASING_CUBIC_OUT_IN,
    EASING_QUART_IN,
    EASING_QUART_OUT,
    EASING_QUART_IN_OUT,
    EASING_QUART_OUT_IN,
    EASING_QUINT_IN,
    EASING_QUINT_OUT,
    EASING_QUINT_IN_OUT,
    EASING_QUINT_OUT_IN,
    EASING_SINE_IN,
    EASING_SINE_OUT,
    EASING_SINE_IN_OUT,
    EASING_SINE_OUT_IN,
    EASING_EXPO_IN,
    EASING_EXPO_OUT,
    EASING_EXPO_IN_OUT,
    EASING_EXPO_OUT_IN,
    EASING_CIRC_IN,
    EASING_CIRC_OUT,
    EASING_CIRC_IN_OUT,
    EASING_CIRC_OUT_IN,
    EASING_ELASTIC_IN,
    EASING_ELASTIC_OUT,
    EASING_ELASTIC_IN_OUT,
    EASING_ELASTIC_OUT_IN,
    EASING_BACK_IN,
    EASING_BACK_OUT,
    EASING_BACK_IN_OUT,
    EASING_BACK_OUT_IN,
    EASING_BOUNCE_IN,
    EASING_BOUNCE_OUT,
    EASING_BOUNCE_IN_OUT,
    EASING_BOUNCE_OUT_IN,
    EASING_TYPE_COUNT  // 41: not a curve
};

class EasingCurves {
public:
    using EasingFunc = float (*)(float t);

    // The overshoot of the back curves when nothing is pushed.
    static constexpr float kDefaultOvershoot = 1.70158f;

    // The curve's value at t; 0 and every value outside 1..40 give t itself.
    static float eval(float t, EasingCurveType type);
    // from + (to - from) * eval(t, type).
    static float easing_interpolate(float from, float to, float t, EasingCurveType type);
    // The curve's function for 0..40, null for any other value.
    static EasingFunc GetEasingFunc(EasingCurveType type);

    // eval with `parameter` pushed as the overshoot for this one evaluation, when its
    // magnitude is above a float's epsilon (0 keeps the current overshoot).
    static float EvalWithParameter(float t, EasingCurveType type, float parameter);

    static void push_overshoot(float overshoot);
    // Removes the top; nothing happens on an empty stack.
    static void pop_overshoot();
    // The top, or kDefaultOvershoot when the stack is empty.
    static float get_overshoot();
};

}  // namespace MorvickGames
