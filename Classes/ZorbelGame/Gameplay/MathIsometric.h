// The isometric view of the board: projecting world points (Point3) onto the screen
// and back, the interval-overlap test the depth order is built on, and the point-in-
// polygon test that picking uses. Screen points are engine world coordinates (origin
// bottom left, y up); the projection origin is given in window coordinates with y
// counted down from the top edge, so every projection takes the window height h.
//
//   screen x = o.x + (s·x − s·y) · cos 30°
//   screen y = h − (o.y + (s·x + s·y) · 0.5 − s·z)
//
// Depends on eng/geometry.h (Vec2) only.
#pragma once

#include "ZorbelGame/Gameplay/IntPoint.h"
#include "ZorbelGame/Gameplay/Point3.h"
#include "eng/geometry.h"

class MathIsometric {
public:
    static constexpr double kCos30 = 0.8660254037844386;
    static constexpr double kSqrt3 = 1.7320508075688772;

    // The products and the two sums are single precision; the multiplications by
    // cos 30° and 0.5, the addition of s·z and of the origin are double precision and
    // each coordinate is rounded to float once, then subtracted from h as floats.
    // Boards drawn by different screens must land on the same pixels, so this order
    // of rounding is part of the contract.
    static eng::Vec2 GetProjection2D(float h, eng::Vec2 origin, const Point3& p, float scale);

    // The world point at height z that projects (at scale 1) onto screenPoint.
    static Point3 GetProjection3D(float h, eng::Vec2 origin, eng::Vec2 screenPoint, float z);

    // out[i] = GetProjection2D(h, origin, points[i], 1) for i < count.
    static void ConvertToProjection2D(float h, eng::Vec2 origin, const Point3* points, int count,
                                      eng::Vec2* out);

    // Whether the interval between a and b and the one between c and d (either end
    // first) overlap. The interval that starts later must start strictly before the
    // other ends; on equal starts the second counts as the later one. Touching ends
    // do not overlap.
    static bool IsInvervalsOverlap(float a, float b, float c, float d);

    // Even-odd crossing test. A point on a left edge counts as inside and one on a
    // right edge as outside (the crossing test is a strict p.x < xCross).
    static bool IsPolygonContainsPoint(int count, const eng::Vec2* polygon, eng::Vec2 p);

    // Component-wise sum of the points divided by their count; (0, 0) for no points.
    static eng::Vec2 GetMeanPoint(const eng::Vec2* points, int count);
};
