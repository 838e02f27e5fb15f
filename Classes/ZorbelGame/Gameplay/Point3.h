// A point of the board's world: x along the grid's first index, y along the second,
// z upwards, in board units (one cell is the board's cell size, one layer the layer
// height). Plain data; depends on nothing.
#pragma once

struct Point3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Point3() = default;
    constexpr Point3(float px, float py, float pz) : x(px), y(py), z(pz) {}
    constexpr bool operator==(const Point3&) const = default;
};
