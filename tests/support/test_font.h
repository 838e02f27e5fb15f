// A monospaced bitmap font of the printable ASCII characters and the Latin letters and
// signs from U+00A0 to U+017F (what the game's fonts hold), for tests whose labels
// and menu items must have a size (a menu item is hit on its label's rectangle). Every
// glyph is kTestGlyphWidth wide on a line kTestLineHeight high, so a label of n
// characters is n · kTestGlyphWidth by kTestLineHeight. The page image is a PNG header,
// all the headless back end reads.
//
//   testsupport::TempDir dir;
//   testsupport::WriteTestFont(dir, "assets/fonts/font.fnt");
#pragma once

#include <string>
#include <vector>

#include "game_images.h"
#include "temp_dir.h"

namespace testsupport {

constexpr int kTestGlyphWidth = 10;
constexpr int kTestLineHeight = 20;

// Writes `fontPath` (a .fnt file) and its page image beside it into `dir`.
inline void WriteTestFont(const TempDir& dir, const std::string& fontPath) {
    const std::string folder = fontPath.substr(0, fontPath.find_last_of('/') + 1);
    const std::string pageName = "test_font_page.png";
    std::vector<int> ids;
    for (int id = 32; id <= 126; ++id) ids.push_back(id);
    for (int id = 0xA0; id <= 0x17F; ++id) ids.push_back(id);
    std::string text =
        "info face=\"Test\" size=16\n"
        "common lineHeight=" +
        std::to_string(kTestLineHeight) +
        " base=16 scaleW=4096 scaleH=32 pages=1\n"
        "page id=0 file=\"" +
        pageName +
        "\"\n"
        "chars count=" +
        std::to_string(ids.size()) + "\n";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        text += "char id=" + std::to_string(ids[i]) + " x=" + std::to_string(i * kTestGlyphWidth) +
                " y=0 width=" + std::to_string(kTestGlyphWidth) +
                " height=16 xoffset=0 yoffset=2 xadvance=" + std::to_string(kTestGlyphWidth) + " page=0\n";
    }
    dir.Write(fontPath, text);
    dir.Write(folder + pageName, PngHeader(4096, 32));
}

}  // namespace testsupport
