// The level editor's palette: the colour each gem value stands for when the editor
// marks cells (index 0, the empty cell, is fully transparent). Depends on
// eng/geometry.h (Color4) only.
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

}  // namespace BoxCommon
