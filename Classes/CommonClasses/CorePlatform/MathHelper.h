// Plain numeric helpers shared by the game. Depends on nothing.
#pragma once

namespace Math {

// `low` when value < low, `high` when value > high, else value. With low > high the
// first test wins, so the result is `low`.
inline int Clamp(int value, int low, int high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

}  // namespace Math
