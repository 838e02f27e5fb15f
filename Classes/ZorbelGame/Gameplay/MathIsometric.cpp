/*
 * Maps board points to the screen and back, and answers small geometric questions about intervals
 * and polygons. The functions keep no state. Projection folds three coordinates into two, so the
 * way back needs a height z to choose one point among those sharing a screen position.
 */
#include "ZorbelGame/Gameplay/MathIsometric.h"

eng::Vec2 MathIsometric::GetProjection2D(float h, eng::Vec2 origin, const Point3& p, float scale) {
    const float sx = scale * p.x;
    const float sy = scale * p.y;
    const float sz = scale * p.z;
    const float difference = sx - sy;
    const float sum = sx + sy;
    const float x =
        static_cast<float>(static_cast<double>(origin.x) + static_cast<double>(difference) * kCos30);
    // With h 600, origin (100, 50), p (10, 10, 4) and scale 1, the sum is 20, down is 50 + 10 - 4
    // = 56 and the screen point is (100, 544).
    const float down = static_cast<float>(static_cast<double>(origin.y) + static_cast<double>(sum) * 0.5 -
                                          static_cast<double>(sz));
    return {x, h - down};
}

Point3 MathIsometric::GetProjection3D(float h, eng::Vec2 origin, eng::Vec2 screenPoint, float z) {
    // Here e is (x + y) / 2 - z, and the horizontal offset divided by the root of 3 is (x - y) /
    // 2. Adding both and z leaves x. For (100, 544) above and z 4, e is 6, x is 10 and y is 12 -
    // 10 + 8 = 10.
    const float e = (h - screenPoint.y) - origin.y;
    const float x = static_cast<float>(static_cast<double>(screenPoint.x - origin.x) / kSqrt3 + e + z);
    const float y = (e + e) - x + (z + z);
    return {x, y, z};
}

void MathIsometric::ConvertToProjection2D(float h, eng::Vec2 origin, const Point3* points, int count,
                                          eng::Vec2* out) {
    for (int i = 0; i < count; ++i) out[i] = GetProjection2D(h, origin, points[i], 1.0f);
}

bool MathIsometric::IsInvervalsOverlap(float a, float b, float c, float d) {
    const float lo1 = a < b ? a : b;
    const float hi1 = a < b ? b : a;
    const float lo2 = c < d ? c : d;
    const float hi2 = c < d ? d : c;
    if (lo1 > lo2) return lo1 < hi2;
    return lo2 < hi1;
}

bool MathIsometric::IsPolygonContainsPoint(int count, const eng::Vec2* polygon, eng::Vec2 p) {
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is tested too.
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const eng::Vec2& a = polygon[i];
        const eng::Vec2& b = polygon[j];
        // Only edges whose ends lie on different sides of p.y count, which skips horizontal edges
        // and keeps the divisor below from being zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            const float xCross = (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
            if (p.x < xCross) inside = !inside;
        }
    }
    return inside;
}

eng::Vec2 MathIsometric::GetMeanPoint(const eng::Vec2* points, int count) {
    if (count <= 0) return {};
    eng::Vec2 sum;
    for (int i = 0; i < count; ++i) sum = sum + points[i];
    const float n = static_cast<float>(count);
    return {sum.x / n, sum.y / n};
}
