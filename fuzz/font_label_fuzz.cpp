// Fuzz target: a bitmap font (the text up to the first zero byte) parsed as the engine
// parses one, and, when it parses, a label laid out in it (the text after the zero
// byte, or a fixed text with several lines and characters the font may lack). A label
// has one line more than its text has line breaks, no more glyph quads than its text
// has characters, and every size and rectangle in it is a finite number, the content
// size at least zero.
#include <cmath>
#include <cstdint>
#include <string>

#include "../tests/support/png_header.h"
#include "eng/files.h"
#include "eng/label.h"
#include "eng/log.h"
#include "eng/texture.h"
#include "eng/utf8.h"
#include "fuzz_check.h"

namespace {

std::string FontPath() {
    return fuzzing::ScratchFolder() + "/fuzz.fnt";
}

bool Finite(const eng::Rect& rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
           std::isfinite(rect.size.height);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::SetSink([](eng::log::Channel, eng::log::Priority, const std::string&, const std::string&) {});
    // The page images a font may name: those of the game's two fonts, and the largest
    // image the engine takes.
    eng::Files::WriteAtomic(fuzzing::ScratchFolder() + "/font.png", testsupport::PngHeader(256, 128));
    eng::Files::WriteAtomic(fuzzing::ScratchFolder() + "/font_huggable.png",
                            testsupport::PngHeader(512, 512));
    eng::Files::WriteAtomic(fuzzing::ScratchFolder() + "/page.png", testsupport::PngHeader(8192, 8192));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string fontText = input.substr(0, zero);
    const std::string labelText =
        zero == std::string::npos ? std::string("Az\n\xE2\x82\xAC B\n\n%") : input.substr(zero + 1);

    eng::BitmapFont::ClearCache();
    eng::Textures::Inst().Clear();
    FUZZ_CHECK(eng::Files::WriteAtomic(FontPath(), fontText), "the scratch folder takes the font");
    eng::BitmapFont* font = eng::BitmapFont::Get(FontPath());
    if (font) {
        FUZZ_CHECK(font->LineHeight() > 0, "a font's line height is positive");
        FUZZ_CHECK(font->PageCount() >= 1, "a font has a page");
        const bool centred = size > 0 && (data[0] & 1);
        auto* label = new eng::TextLabel(labelText, FontPath(),
                                         centred ? eng::TextAlign::Center : eng::TextAlign::Left);
        // Characters as the layout reads them (a malformed byte is one character).
        std::size_t breaks = 0, characters = 0;
        for (std::size_t at = 0; at < labelText.size();) {
            (eng::utf8::Next(labelText, at) == '\n' ? breaks : characters) += 1;
        }
        if (!labelText.empty()) {
            FUZZ_CHECK(label->LineCount() == static_cast<int>(breaks) + 1, "one line more than line breaks");
        }
        FUZZ_CHECK(label->Glyphs().size() <= characters, "no more quads than characters");
        const eng::Size content = label->ContentSize();
        FUZZ_CHECK(std::isfinite(content.width) && std::isfinite(content.height), "a finite content size");
        FUZZ_CHECK(content.width >= 0.0f && content.height >= 0.0f, "a content size of zero or more");
        for (const eng::GlyphQuad& quad : label->Glyphs()) {
            FUZZ_CHECK(Finite(quad.rect) && Finite(quad.source), "finite glyph rectangles");
            FUZZ_CHECK(quad.page >= 0 && quad.page < font->PageCount(), "a glyph on a page of the font");
        }
        label->Release();
    }
    eng::BitmapFont::ClearCache();
    eng::Textures::Inst().Clear();
    return 0;
}
