// The GUI icons: the sheet "textures/gui/icons128.png" cut once, at start-up, into 24
// frames of 128 by 128 pixels, six to a row and four rows, numbered row by row from
// the top left. Screens take their icons from here by number.
// Depends on the engine's Textures and Frame, the game's log.
#pragma once

#include "eng/object.h"
#include "eng/texture.h"

namespace IconType {
// Cell numbers of the icons the screens use; any cell 0 to 23 is a valid Type.
enum Type {
    SoundOff = 4,
    SoundOn = 5,
    MusicOff = 12,
    MusicOn = 18,
    ShareTwitter = 20,
    ShareFacebook = 21,
    ShareEmail = 22,
};
}  // namespace IconType

class IconsHolder {
public:
    static constexpr int kCellSize = 128;
    static constexpr int kColumns = 6;
    static constexpr int kRows = 4;
    static constexpr int kCellCount = kColumns * kRows;
    static constexpr const char* kSheetPath = "textures/gui/icons128.png";

    static IconsHolder* Inst();

    // Loads the sheet and cuts the frames (dropping any cut before). False with one log
    // line, and no frames, when the sheet is missing or smaller than 6 by 4 cells.
    bool Init();
    // The frame of a cell; none (with the assertion) before Init, after ReleaseFrames
    // or for a number outside 0 to 23.
    eng::Frame* GetFrame(IconType::Type type) const;
    // Lets go of every frame.
    void ReleaseFrames();

    ~IconsHolder();
    IconsHolder(const IconsHolder&) = delete;
    IconsHolder& operator=(const IconsHolder&) = delete;

private:
    friend class ProcessHome;  // makes the one instance
    IconsHolder() = default;

    eng::Held<eng::Frame> frames[kCellCount];
};
