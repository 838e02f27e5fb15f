// Plain numeric helpers shared by the game. Depends on the C library alone
// (lrand48 and srand48 for RandomRange, time for its seed, pow for EasyInOut).
#pragma once

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace Math {

// `low` when value < low, `high` when value > high, else value. With low > high the
// first test wins, so the result is `low`.
inline int Clamp(int value, int low, int high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// A whole number from lo to hi inclusive, from the C library's lrand48. The first call
// in the process seeds that generator from the current time in seconds, so each run
// varies; nothing seeds it again afterwards. lo == hi gives lo. With hi < lo the range
// is empty and lo comes back.
inline int RandomRange(int lo, int hi) {
    static bool seeded = false;
    if (!seeded) {
        seeded = true;
        srand48(static_cast<long>(std::time(nullptr)));
    }
    if (hi <= lo) return lo;
    // In 64 bits: the span of the whole int range does not fit in an int.
    long long span = static_cast<long long>(hi) - lo + 1;
    long long r = lrand48();  // 0 .. 2^31 - 1
    return static_cast<int>(lo + r % span);
}

// A value that eases from `from` (t = 0) to `to` (t = 1), slow at both ends: the first
// half follows 0.5 x^power with x = 2t, the second half mirrors it. With power 2 and
// x = 2t: f = 0.5 x^2 for x < 1, else 1 - 0.5 (x - 2)^2. t outside 0..1 is clamped, so
// a caller that overshoots never sees the curve run away.
inline float EasyInOut(float from, float to, float t, float power) {
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    float x = 2.0f * t;
    float f = x < 1.0f ? 0.5f * std::pow(x, power) : 1.0f - 0.5f * std::pow(2.0f - x, power);
    return from + (to - from) * f;
}

}  // namespace Math
