/*
 * Stores cells in nested vectors indexed by layer, x and y, with 0 for an empty cell. Init sets
 * the shape, and Get and Set both ask Contains first, so a read outside the grid gives 0 and a
 * write there does nothing.
 */
#include "ZorbelGame/LuaLoader/LevelArray3D.h"

#include <algorithm>

void LevelArray3D::Init(int layerCount, int side) {
    // Without this, the cast to size_t would turn a negative count into a huge size.
    layerCount = std::max(layerCount, 0);
    side = std::max(side, 0);
    // Resizing keeps the values of cells that fit both shapes and zeroes only new ones; SetToZero
    // clears a reused grid.
    layers.resize(static_cast<size_t>(layerCount));
    for (auto& layer : layers) {
        layer.resize(static_cast<size_t>(side));
        for (auto& row : layer) row.resize(static_cast<size_t>(side), 0);
    }
}

void LevelArray3D::SetToZero() {
    for (auto& layer : layers)
        for (auto& row : layer) std::fill(row.begin(), row.end(), 0);
}

bool LevelArray3D::IsEmpty() const {
    for (const auto& layer : layers)
        for (const auto& row : layer)
            for (int32_t v : row)
                if (v != 0) return false;
    return true;
}

bool LevelArray3D::IsEqualTo(const LevelArray3D& other) const {
    // Sizes are compared as well, so two all-zero grids with different layer counts are not equal.
    return layers == other.layers;
}

bool LevelArray3D::Contains(int layer, int x, int y) const {
    if (layer < 0 || x < 0 || y < 0) return false;
    if (static_cast<size_t>(layer) >= layers.size()) return false;
    const Layer& l = layers[static_cast<size_t>(layer)];
    if (static_cast<size_t>(x) >= l.size()) return false;
    return static_cast<size_t>(y) < l[static_cast<size_t>(x)].size();
}

int32_t LevelArray3D::Get(int layer, int x, int y) const {
    if (!Contains(layer, x, y)) return 0;
    return layers[static_cast<size_t>(layer)][static_cast<size_t>(x)][static_cast<size_t>(y)];
}

void LevelArray3D::Set(int layer, int x, int y, int32_t value) {
    if (!Contains(layer, x, y)) return;
    layers[static_cast<size_t>(layer)][static_cast<size_t>(x)][static_cast<size_t>(y)] = value;
}

int LevelArray3D::GemCount() const {
    int gems = 0;
    for (const auto& layer : layers)
        for (const auto& row : layer)
            for (int32_t value : row) gems += value != 0 ? 1 : 0;
    return gems;
}
