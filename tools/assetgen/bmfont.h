// The bitmap-font description in the common text format ("info", "common", "page",
// "chars"/"char", "kernings"/"kerning" lines of key=value pairs): writing it, and reading
// it back with every count and rectangle checked.
// Depends on the C++ library only.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct BmChar {
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
    int chnl = 15;
};

struct BmKerning {
    int first = 0, second = 0, amount = 0;
};

struct BmFont {
    std::string face;
    int size = 0;
    bool bold = false;
    int padding[4] = {0, 0, 0, 0};  // up, right, down, left
    int spacing[2] = {0, 0};
    int outline = 0;
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;
    std::vector<std::string> pages;  // file names, relative to the .fnt file
    std::vector<BmChar> chars;
    std::vector<BmKerning> kernings;

    const BmChar* Find(int id) const;
    int Kerning(int first, int second) const;
};

std::string WriteBmFont(const BmFont& font);

// False with a reason (naming the line) for a description that is cut short, has
// counts that disagree with its lines, or has glyphs outside the page.
bool ParseBmFont(const std::string& text, BmFont& font, std::string& error);

}  // namespace assetgen
