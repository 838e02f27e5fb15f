// The seven gems: one layer of a column, drawn to fill the sprite box the gem box
// computes (the bottom face's diamond plus 0.16 of its height above it). Each colour has
// its own symbol engraved on the top facet and on both front walls, so the gems can be
// told apart without colour even where another gem covers the top.
// Depends on canvas.h and geometry.h.
#pragma once

#include "canvas.h"

#include <string>

namespace assetgen {

constexpr int kGemColors = 7;
constexpr int kGemSetHeights[] = {25, 50, 88, 256};

enum class GemSymbol { Heart, Triangle, Ring, Star, Square, Plus, Diamond };

struct GemStyle {
    const char* file;  // "pink.png" ...
    Rgb base;
    GemSymbol symbol;
};
const GemStyle& GemStyleFor(int colorIndex);  // 1..7

// A gem image of the given set height (25, 50, 88 or 256 pixels); detail follows the
// size: the smallest has a plain top, the largest a full crown of facets, and the two
// small sets a dark foot that keeps stacked gems apart when drawn a few pixels high.
// Without `wallSymbols` the front walls are left plain: what the symbols add to a wall
// can then be measured against the same gem without them.
// With `highContrast` the gem is drawn in the high-contrast set: colours chosen to stay
// apart for players who tell colours apart poorly (the Okabe-Ito palette, with the
// lightness spread wider), a black outline twice as thick and the symbols engraved deep.
Image DrawGem(int colorIndex, int height, bool gray, bool wallSymbols = true, bool highContrast = false);
// The same gem painted onto any Cairo context, at the origin and in the image's pixel
// units, with no image of its own (the gray set's washing out is left to the caller):
// what DrawGem draws, and on a vector surface a gem that scales to any size.
void PaintGem(cairo_t* cr, int colorIndex, int height, bool gray, bool wallSymbols = true,
              bool highContrast = false);
// The base colour of a gem of the high-contrast set, 1..7.
Rgb HighContrastColour(int colorIndex);
// The folder of the high-contrast set within a gem set folder.
constexpr const char* kHighContrastFolder = "contrast/";

// The selected gem's halo: the silhouette of a gem `height` pixels high, grown and
// blurred, white (the game tints it with the gem's colour), centred in an image
// kGemGlowPadding times the gem image's size, so that drawn as large over a gem it
// shows as a rim round it.
constexpr double kGemGlowPadding = 1.6;
Image DrawGemGlow(int height);

// The gem set folder of a height, e.g. "textures/gem50/".
std::string GemFolder(int height);

}  // namespace assetgen
