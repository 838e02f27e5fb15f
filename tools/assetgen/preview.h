// Pictures for looking at the art rather than for the game: contact sheets of the gem
// sets (colour and gray), the icon sheet and the buttons, and screen mock-ups that place
// the board image and the gem sprites exactly as the game's formulas do.
// Depends on the written asset tree (it reads the PNGs back) and on geometry.h.
#pragma once

#include <string>

namespace assetgen {

// Reads images from `assetRoot` and writes the previews into `previewDir`.
bool WritePreviews(const std::string& assetRoot, const std::string& previewDir);

}  // namespace assetgen
