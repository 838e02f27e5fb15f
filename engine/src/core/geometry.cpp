#include "eng/geometry.h"

#include <algorithm>
#include <cmath>

namespace eng {

float Vec2::Length() const {
    return std::sqrt(x * x + y * y);
}

Affine Affine::Inverse() const {
    float det = a * d - b * c;
    if (det == 0.0f) return Affine{};  // a node scaled to 0 maps nothing back
    // For scale 2 and tx 10, det is 4, so a and d become 0.5 and tx becomes -5: 10 maps back to 0.
    float inv = 1.0f / det;
    Affine r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Rect Affine::ApplyToRect(const Rect& rect) const {
    // Takes all four corners, as a rotation can make any of them the outermost.
    Vec2 p[4] = {Apply({rect.MinX(), rect.MinY()}), Apply({rect.MaxX(), rect.MinY()}),
                 Apply({rect.MaxX(), rect.MaxY()}), Apply({rect.MinX(), rect.MaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace eng
