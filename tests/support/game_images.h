// The game's images as the headless back end needs them: every gem image of the four
// size sets with their gray forms, every board image in both forms and the GUI icon
// sheet and level selection's page mark, written as PNG headers (a signature and a well-formed IHDR chunk)
// into a test folder's "assets/" (see png_header.h). Headless sprites read only the size, so this is enough
// to lay out boards and screens without the asset generator.
//
//   testsupport::TempDir dir;
//   testsupport::WriteGameImages(dir);
//   testsupport::ScopedAssetRoot assets(dir.path(), {"assets"});
#pragma once

#include <string>

#include "png_header.h"
#include "temp_dir.h"

namespace testsupport {

// Pixel sizes of the images written.
constexpr int kGemImageWidth = 60;
constexpr int kGemImageHeight = 70;
constexpr int kBoardImageWidth = 900;
constexpr int kBoardImageHeight = 520;
constexpr int kSmallBoardImageWidth = 200;
constexpr int kSmallBoardImageHeight = 116;
constexpr int kIconSheetWidth = 768;
constexpr int kIconSheetHeight = 512;
constexpr int kPageDotSize = 32;

inline void WriteGameImages(const TempDir& dir) {
    const char* sets[] = {"gem25", "gem50", "gem88", "gem256"};
    const char* names[] = {"pink", "green", "blue", "yellow", "orange", "cerulean", "white"};
    const std::string gem = PngHeader(kGemImageWidth, kGemImageHeight);
    for (const char* set : sets)
        for (const char* name : names)
            for (const char* gray : {"", "gray/"})
                dir.Write(std::string("assets/textures/") + set + "/" + gray + name + ".png", gem);
    for (int side = 4; side <= 10; ++side) {
        const std::string base = "assets/textures/field/" + std::to_string(side) + "x" + std::to_string(side);
        dir.Write(base + ".png", PngHeader(kBoardImageWidth, kBoardImageHeight));
        dir.Write(base + "_200.png", PngHeader(kSmallBoardImageWidth, kSmallBoardImageHeight));
    }
    dir.Write("assets/textures/gui/icons128.png", PngHeader(kIconSheetWidth, kIconSheetHeight));
    dir.Write("assets/textures/gui/page_dot.png", PngHeader(kPageDotSize, kPageDotSize));
}

}  // namespace testsupport
