// Names the images of gems and boards. A gem image comes in four sets drawn for
// different on-screen heights (so a small preview and the large playing board both
// look sharp), each with a gray variant for locked-level previews; a board image
// comes per board side in a full-size and a small ("_200") form. Only paths are made
// here: loading is the caller's.
// Depends on the game's log (the assertion) only.
#pragma once

#include <string>

#include "eng/geometry.h"

class TextureHelper {
public:
    static TextureHelper* Inst();

    // The folder for the gem's drawn height (truncated to whole pixels: up to 25,
    // 26 to 50, 51 to 88, above), "gray/" when isGray, then the colour's image name,
    // e.g. "textures/gem50/gray/pink.png". A colour outside 1 to 7 has no image: the
    // assertion fires and the path is empty.
    // With the high-contrast set on, "contrast/" stands where "gray/" would (a gray gem
    // stays gray: a locked preview has no colour to tell).
    std::string GetBoxImagePath(int colorIndex, float size, bool isGray) const;
    void SetHighContrast(bool on) { highContrast_ = on; }
    bool HighContrast() const { return highContrast_; }
    // The colour a gem's picture shows in the set in use (white for no gem colour).
    eng::Color3 GetGemColour(int colorIndex) const;

    // "textures/field/<S>x<S>" for a side S of 4 to 10, "_200" when the board is drawn
    // at most 200 high, then ".png". Any other side has no image: empty.
    std::string GetBoardImagePath(int sideSize, float size) const;

private:
    friend class ProcessHome;  // makes the one instance
    TextureHelper() = default;
    bool highContrast_ = false;
};
