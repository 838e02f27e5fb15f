// Text in vector fonts (FreeType) for the text input field: one line of UTF-8 text
// rendered to a coverage bitmap that the renderer uploads and tints.
//
// A font is named as the game names it ("Thonburi") or as a file; the name is looked up
// through the search paths as given, with ".ttf" or ".otf", and under "fonts/". A name
// that resolves to nothing, or to a file FreeType cannot read, falls back to DejaVu
// Sans from Debian's fonts-dejavu-core, with one log line per name.
// Depends on FreeType, files.h, log.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng::sdl {

// Where the fallback font lives on Debian.
extern const char* const kFallbackFont;

struct Coverage {
    int width = 0;
    int height = 0;
    int baseline = 0;            // rows from the top to the baseline
    std::vector<uint8_t> alpha;  // width × height, top row first
};

class TextRaster {
public:
    TextRaster();
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // The line at a size of `pixels` (the font's em). The bitmap is one line high
    // (ascender to descender) and as wide as the pen's advance; empty text gives a
    // bitmap of width 0. False with one log line when not even the fallback loads.
    bool Render(const std::string& font, int pixels, const std::string& utf8, Coverage& out);

    // The file a font name resolves to (the fallback when nothing matches); empty when
    // not even the fallback can be read.
    std::string FontFile(const std::string& font);

    void SetFallback(const std::string& path) { fallback_ = path; }

private:
    struct FaceEntry;
    FaceEntry* Face(const std::string& font);

    void* library_ = nullptr;  // FT_Library
    bool libraryFailed_ = false;
    std::string fallback_;
    std::map<std::string, FaceEntry*> byName_;  // what each asked name resolved to
    std::map<std::string, FaceEntry*> byFile_;  // open faces, one per file
};

}  // namespace eng::sdl
