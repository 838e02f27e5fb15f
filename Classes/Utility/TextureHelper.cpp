#include "Utility/TextureHelper.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include "CommonClasses/CorePlatform/DebugLog.h"

namespace {

// Indexed by colour 1 to 7; 0 is the empty cell and has no image.
const char* const kGemImageNames[] = {
    nullptr, "pink.png", "green.png", "blue.png", "yellow.png", "orange.png", "cerulean.png", "white.png",
};
constexpr int kLastColour = 7;

// The set for a gem drawn `size` pixels high, compared as a whole number of pixels.
// For a whole number n, "n <= 25" is the same as "size < 26" for the size it was
// truncated from; comparing the float keeps a huge or not-a-number size from being
// converted to an int it does not fit.
const char* GemFolder(float size) {
    if (size < 26.0f) return "textures/gem25/";
    if (size < 51.0f) return "textures/gem50/";
    if (size < 89.0f) return "textures/gem88/";
    return "textures/gem256/";
}

}  // namespace

TextureHelper* TextureHelper::Inst() {
    return &ProcessHome::Current().Get<TextureHelper>();
}

std::string TextureHelper::GetBoxImagePath(int colorIndex, float size, bool isGray) const {
    if (colorIndex < 1 || colorIndex > kLastColour) {
        MY_ASSERT(false, "GetBoxImagePath: colour " + std::to_string(colorIndex) +
                             " has no gem image; only 1 to 7 are gems");
        return "";
    }
    std::string path = GemFolder(size);
    if (isGray) {
        path += "gray/";
    } else if (highContrast_) {
        path += "contrast/";
    }
    return path + kGemImageNames[colorIndex];
}

eng::Color3 TextureHelper::GetGemColour(int colorIndex) const {
    // As the asset generator draws them.
    static constexpr eng::Color3 kUsual[] = {
        {255, 255, 255}, {236, 79, 147}, {45, 180, 92},  {52, 102, 220},
        {244, 197, 52},  {240, 127, 38}, {39, 184, 227}, {220, 227, 238},
    };
    static constexpr eng::Color3 kContrast[] = {
        {255, 255, 255}, {204, 121, 167}, {0, 158, 115},   {10, 95, 180},
        {245, 232, 74},  {213, 94, 0},    {125, 205, 245}, {250, 250, 250},
    };
    if (colorIndex < 1 || colorIndex > kLastColour) return kUsual[0];
    return highContrast_ ? kContrast[colorIndex] : kUsual[colorIndex];
}

std::string TextureHelper::GetBoardImagePath(int sideSize, float size) const {
    if (sideSize < 4 || sideSize > 10) return "";
    const std::string side = std::to_string(sideSize);
    std::string path = "textures/field/" + side + "x" + side;
    if (size <= 200.0f) path += "_200";
    return path + ".png";
}
