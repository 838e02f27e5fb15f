// The board images: a calm stone slab whose cells line up with the game's floor tiles,
// with its rim and its front walls in the margins the board controller leaves around
// the tiles. One full-size image per side 4..10 and a small "_200" form for previews.
// Depends on canvas.h and geometry.h.
#pragma once

#include "canvas.h"

#include <string>

namespace assetgen {

constexpr int kBoardFullHeight = 720;   // the playing board is drawn about 490 points high
constexpr int kBoardSmallHeight = 240;  // the previews are drawn at most 200 points high

// Empty image for a side without board margins.
Image DrawBoard(int side, int height);

std::string BoardPath(int side, bool small);  // "textures/field/4x4.png", "..._200.png"

}  // namespace assetgen
