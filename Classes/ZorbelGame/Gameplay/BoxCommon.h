// The level editor's palettes: the colour each gem value stands for when the editor
// marks cells (index 0, the empty cell, is fully transparent), and the colours of the
// gems themselves. Depends on eng/geometry.h (Color3, Color4) only.
#pragma once

#include "eng/geometry.h"

namespace BoxCommon {

inline constexpr int kColorCount = 8;

inline constexpr eng::Color4 Colors[kColorCount] = {
    {0, 0, 0, 0},          // empty
    {255, 0, 0, 255},      // 1
    {0, 255, 0, 255},      // 2
    {0, 0, 255, 255},      // 3
    {255, 255, 0, 255},    // 4
    {0, 255, 255, 255},    // 5
    {255, 0, 255, 255},    // 6
    {128, 128, 128, 255},  // 7
};

// The colour of the gem each value puts on the board, as the gem images are drawn (the
// palette above is not: 5 would read as cyan where the gem is orange): the level
// editor's swatches.
inline constexpr eng::Color4 GemSwatchColors[kColorCount] = {
    {0, 0, 0, 0},          // empty
    {236, 79, 147, 255},   // 1 pink
    {45, 180, 92, 255},    // 2 green
    {52, 102, 220, 255},   // 3 blue
    {244, 197, 52, 255},   // 4 yellow
    {240, 127, 38, 255},   // 5 orange
    {39, 184, 227, 255},   // 6 cerulean
    {220, 227, 238, 255},  // 7 white
};

}  // namespace BoxCommon
