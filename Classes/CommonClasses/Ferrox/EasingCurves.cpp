/*
 * Turns an easing type and a time t into an eased value. A type is looked up in a table of plain
 * functions, and the chosen function is called with t; a type without an entry leaves t as it is.
 * The back curves also depend on the top of a process-wide overshoot stack, so their result
 * changes with what was pushed before the call. EvalWithParameter wraps a single evaluation in a
 * push and a pop.
 */
#include "CommonClasses/Ferrox/EasingCurves.h"

#include <cmath>
#include <limits>
#include <vector>

namespace MorvickGames {
namespace {

// The static is created on first use and shared by every caller, so a push left without its pop
// changes all later back curves.
std::vector<float>& OvershootStack() {
    static std::vector<float> stack;
    return stack;
}

// Each family's in, out and in-out; out-in is built from in and out below.
// x = 2t in the in-out formulas.

float Linear(float t) {
    return t;
}

float QuadIn(float t) {
    return t * t;
}
float QuadOut(float t) {
    // Equals 1 - (1 - t)^2: t = 0.5 gives 0.75, where the in curve gives 0.25.
    return -t * (t - 2.0f);
}
float QuadInOut(float t) {
    float x = 2.0f * t;
    if (x < 1.0f) return 0.5f * x * x;
    // The second half mirrors the first about (0.5, 0.5): t = 0.25 gives 0.125 and t = 0.75 gives
    // 0.875.
    return -0.5f * ((x - 1.0f) * (x - 3.0f) - 1.0f);
}

float CubicIn(float t) {
    return t * t * t;
}
float CubicOut(float t) {
    // u runs from -1 to 0, so the cube rises from -1 to 0 and adding 1 brings it to 0..1.
    float u = t - 1.0f;
    return u * u * u + 1.0f;
}
float CubicInOut(float t) {
    float x = 2.0f * t;
    if (x < 1.0f) return 0.5f * x * x * x;
    float u = x - 2.0f;
    return 0.5f * (u * u * u + 2.0f);
}

float QuartIn(float t) {
    return t * t * t * t;
}
float QuartOut(float t) {
    float u = t - 1.0f;
    // An even power of u is positive, so it is subtracted from 1, unlike the odd powers: t = 0.5
    // gives 1 - 0.0625 = 0.9375.
    return -(u * u * u * u - 1.0f);
}
float QuartInOut(float t) {
    float x = 2.0f * t;
    if (x < 1.0f) return 0.5f * x * x * x * x;
    float u = x - 2.0f;
    return -0.5f * (u * u * u * u - 2.0f);
}

float QuintIn(float t) {
    return t * t * t * t * t;
}
float QuintOut(float t) {
    float u = t - 1.0f;
    return u * u * u * u * u + 1.0f;
}
float QuintInOut(float t) {
    float x = 2.0f * t;
    if (x < 1.0f) return 0.5f * x * x * x * x * x;
    float u = x - 2.0f;
    return 0.5f * (u * u * u * u * u + 2.0f);
}

// Sine and exponential are computed in double precision.
constexpr double kPi = 3.14159265358979323846;

float SineIn(float t) {
    return static_cast<float>(1.0 - std::cos(kPi * t / 2.0));
}
float SineOut(float t) {
    return static_cast<float>(std::sin(kPi * t / 2.0));
}
float SineInOut(float t) {
    return static_cast<float>(-0.5 * (std::cos(kPi * t) - 1.0));
}

float ExpoIn(float t) {
    // Without this case the curve would start at 2^-10.0001, about 0.001, instead of 0.
    if (t == 0.0f) return 0.0f;
    return static_cast<float>(std::pow(2.0, 10.0 * (t - 1.0) - 0.0001));
}
float ExpoOut(float t) {
    // The formula gives about 1.00002 here; the exact 1 lets an eased value land on its target.
    if (t == 1.0f) return 1.0f;
    return static_cast<float>(1.001 * (1.0 - std::pow(2.0, -10.0 * t)));
}
float ExpoInOut(float t) {
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    double x = 2.0 * t;
    if (x < 1.0) return static_cast<float>(0.5 * std::pow(2.0, 10.0 * (x - 1.0)) - 0.0005);
    return static_cast<float>(0.5005 * (2.0 - std::pow(2.0, -10.0 * (x - 1.0))));
}

float CircIn(float t) {
    // t must stay within -1..1, or the root of a negative number gives NaN.
    return -(std::sqrt(1.0f - t * t) - 1.0f);
}
float CircOut(float t) {
    float u = t - 1.0f;
    return std::sqrt(1.0f - u * u);
}
float CircInOut(float t) {
    float x = 2.0f * t;
    if (x < 1.0f) return -0.5f * (std::sqrt(1.0f - x * x) - 1.0f);
    float u = x - 2.0f;
    return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
}

// The back curves read the overshoot at each evaluation.
float BackIn(float t) {
    float s = EasingCurves::get_overshoot();
    // Negative while t < s / (s + 1), about 0.63 for the default: t = 0.5 gives about -0.088, the
    // pull back before the start.
    return t * t * ((s + 1.0f) * t - s);
}
float BackOut(float t) {
    float s = EasingCurves::get_overshoot();
    float u = t - 1.0f;
    // Mirrors BackIn, passing 1 before it settles: t = 0.5 gives about 1.088.
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}
float BackInOut(float t) {
    float s = EasingCurves::get_overshoot() * 1.525f;
    float x = 2.0f * t;
    if (x < 1.0f) return 0.5f * (x * x * ((s + 1.0f) * x - s));
    float u = x - 2.0f;
    return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
}

// The first half runs the out curve at double speed, the second the in curve.
template <EasingCurves::EasingFunc In, EasingCurves::EasingFunc Out>
float OutIn(float t) {
    // The halves meet at 0.5, since Out(1) and In(0) are 1 and 0. With the quadratic pair, t =
    // 0.25 gives 0.375 and t = 0.75 gives 0.625.
    if (t < 0.5f) return 0.5f * Out(2.0f * t);
    return 0.5f * In(2.0f * t - 1.0f) + 0.5f;
}

// Indexed by type, 0..40. Elastic and bounce share the circular curves.
constexpr EasingCurves::EasingFunc kCurves[EASING_TYPE_COUNT] = {
    Linear,
    QuadIn,
    QuadOut,
    QuadInOut,
    OutIn<QuadIn, QuadOut>,
    CubicIn,
    CubicOut,
    CubicInOut,
    OutIn<CubicIn, CubicOut>,
    QuartIn,
    QuartOut,
    QuartInOut,
    OutIn<QuartIn, QuartOut>,
    QuintIn,
    QuintOut,
    QuintInOut,
    OutIn<QuintIn, QuintOut>,
    SineIn,
    SineOut,
    SineInOut,
    OutIn<SineIn, SineOut>,
    ExpoIn,
    ExpoOut,
    ExpoInOut,
    OutIn<ExpoIn, ExpoOut>,
    CircIn,
    CircOut,
    CircInOut,
    OutIn<CircIn, CircOut>,
    CircIn,
    CircOut,
    CircInOut,
    OutIn<CircIn, CircOut>,
    BackIn,
    BackOut,
    BackInOut,
    OutIn<BackIn, BackOut>,
    CircIn,
    CircOut,
    CircInOut,
    OutIn<CircIn, CircOut>,
};

}  // namespace

EasingCurves::EasingFunc EasingCurves::GetEasingFunc(EasingCurveType type) {
    // The enum can hold values outside the table, such as -1, so the range is checked before
    // indexing.
    if (type < EASING_LINEAR || type >= EASING_TYPE_COUNT) return nullptr;
    return kCurves[type];
}

float EasingCurves::eval(float t, EasingCurveType type) {
    EasingFunc curve = GetEasingFunc(type);
    return curve ? curve(t) : t;
}

float EasingCurves::easing_interpolate(float from, float to, float t, EasingCurveType type) {
    // Nothing is clamped: from 10 to 20 with BackIn at t = 0.5 gives about 9.12, below the start.
    return from + (to - from) * eval(t, type);
}

float EasingCurves::EvalWithParameter(float t, EasingCurveType type, float parameter) {
    if (std::fabs(parameter) <= std::numeric_limits<float>::epsilon()) return eval(t, type);
    // The pop after the evaluation uncovers the caller's own overshoot again. For types other than
    // back the pushed value has no effect.
    push_overshoot(parameter);
    float value = eval(t, type);
    pop_overshoot();
    return value;
}

void EasingCurves::push_overshoot(float overshoot) {
    OvershootStack().push_back(overshoot);
}

void EasingCurves::pop_overshoot() {
    if (!OvershootStack().empty()) OvershootStack().pop_back();
}

float EasingCurves::get_overshoot() {
    const std::vector<float>& stack = OvershootStack();
    return stack.empty() ? kDefaultOvershoot : stack.back();
}

}  // namespace MorvickGames
