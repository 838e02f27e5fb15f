/*
 * Cuts one sheet into a fixed array of frames and hands them out by cell number. The instance
 * belongs to the current ProcessHome, so Inst gives the holder of that home. Init has to succeed
 * before GetFrame can answer, and running it again replaces the whole set.
 */
#include "ZorbelGame/Gameplay/IconsHolder.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include <string>

#include "CommonClasses/CorePlatform/DebugLog.h"

IconsHolder* IconsHolder::Inst() {
    return &ProcessHome::Current().Get<IconsHolder>();
}

IconsHolder::~IconsHolder() {
    ReleaseFrames();
}

bool IconsHolder::Init() {
    // The old frames go first, so both failure returns below leave the array empty instead of
    // holding frames of an earlier load.
    ReleaseFrames();
    eng::Texture* sheet = eng::Textures::Inst().Get(kSheetPath);
    if (!sheet) {
        MY_LOG_ERROR("IconsHolder: no icon sheet %s", kSheetPath);
        return false;
    }
    const eng::Size pixels = sheet->PixelSize();
    if (pixels.width < kColumns * kCellSize || pixels.height < kRows * kCellSize) {
        // Frames past the image's edge would show whatever the renderer clamps to.
        MY_LOG_ERROR("IconsHolder: the icon sheet %s is %.0fx%.0f, smaller than %dx%d", kSheetPath,
                     static_cast<double>(pixels.width), static_cast<double>(pixels.height),
                     kColumns * kCellSize, kRows * kCellSize);
        return false;
    }
    // Cell 20 lies in column 20 % 6 = 2 and row 20 / 6 = 3, so its rectangle starts at (256, 384).
    for (int i = 0; i < kCellCount; ++i) {
        // Frame rectangles count y down from the top of the image, as the cells do.
        const eng::Rect cell(static_cast<float>(kCellSize * (i % kColumns)),
                             static_cast<float>(kCellSize * (i / kColumns)), kCellSize, kCellSize);
        frames[i] = eng::Held<eng::Frame>(eng::Frame::Create(sheet, cell));
    }
    return true;
}

eng::Frame* IconsHolder::GetFrame(IconType::Type type) const {
    const int cell = static_cast<int>(type);
    // The range is checked before the array is read, because a cast can put a number outside the
    // array into a Type.
    eng::Frame* frame = cell >= 0 && cell < kCellCount ? frames[cell].get() : nullptr;
    MY_ASSERT(frame != nullptr, "IconsHolder::GetFrame: no frame for icon " + std::to_string(cell) +
                                    "; call IconsHolder::Inst()->Init() at start-up");
    return frame;
}

void IconsHolder::ReleaseFrames() {
    for (eng::Held<eng::Frame>& frame : frames) frame = eng::Held<eng::Frame>();
}
