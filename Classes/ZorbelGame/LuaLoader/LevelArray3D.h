// The level grid: gem colours indexed [layer][x][y]; 0 is empty, 1 to 7 a colour,
// layer 0 lies on the board. A grid may hold no layers at all (the editor's way of
// saying "no start arrangement yet"). Plain data: no engine, no Lua.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LevelArray3D {
public:
    using Row = std::vector<int32_t>;  // one x: values for y = 0, 1, ...
    using Layer = std::vector<Row>;    // one layer: rows for x = 0, 1, ...

    LevelArray3D() = default;

    // Resizes to `layerCount` layers of `side` rows of `side` values. Values inside the
    // new bounds keep their value, new cells are 0, cells outside the bounds go.
    // Negative sizes count as 0.
    void Init(int layerCount, int side);
    void SetToZero();                 // every value 0, sizes kept
    void Clear() { layers.clear(); }  // no layers at all

    bool IsEmpty() const;  // no non-zero value (also with no layers)
    int GemCount() const;  // the non-zero values
    bool IsEqualTo(const LevelArray3D& other) const;

    int LayerCount() const { return static_cast<int>(layers.size()); }
    // Rows of layer 0 (all layers have the same side after Init); 0 with no layers.
    int Side() const { return layers.empty() ? 0 : static_cast<int>(layers[0].size()); }

    // Bounds-checked access: outside the grid Get gives 0 and Set does nothing.
    int32_t Get(int layer, int x, int y) const;
    void Set(int layer, int x, int y, int32_t value);
    bool Contains(int layer, int x, int y) const;

    Layer& operator[](std::size_t layer) { return layers[layer]; }
    const Layer& operator[](std::size_t layer) const { return layers[layer]; }

    bool operator==(const LevelArray3D& other) const { return IsEqualTo(other); }

    std::vector<Layer> layers;
};
