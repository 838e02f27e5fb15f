// The credits of the fonts against the font files the generator is really built from:
// each font's own copyright lines and version stand in CREDITS and in the package's
// copyright file, and the bitmap font made from a font whose licence reserves its name
// is called something else. A font file changed on the build machine (another version,
// another family) fails here until the credits say so. And the licence of the
// project's own files reads the same in LICENSE and in the copyright file.
#include "assetgen/output.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kTree = VARNOTH_BINARY_DIR "/assets";

std::string Read(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(assetgen::ReadFile(path, bytes)) << path;
    return bytes;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The English names a TrueType file gives itself, by name id (0 copyright, 1 family,
// 2 style, 5 version), as Windows' Unicode records hold them.
struct FontNames {
    std::string copyright, family, style, version;
};

FontNames ReadNames(const std::string& path) {
    FontNames names;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return names;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(face); ++i) {
            FT_SfntName name;
            if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.platform_id != TT_PLATFORM_MICROSOFT ||
                name.encoding_id != TT_MS_ID_UNICODE_CS ||
                name.language_id != TT_MS_LANGID_ENGLISH_UNITED_STATES)
                continue;
            std::string text;  // UTF-16 big-endian; the names checked here are ASCII
            for (FT_UInt at = 0; at + 1 < name.string_len; at += 2)
                text += name.string[at] == 0 ? static_cast<char>(name.string[at + 1]) : '?';
            if (name.name_id == TT_NAME_ID_COPYRIGHT) names.copyright = text;
            if (name.name_id == TT_NAME_ID_FONT_FAMILY) names.family = text;
            if (name.name_id == TT_NAME_ID_FONT_SUBFAMILY) names.style = text;
            if (name.name_id == TT_NAME_ID_VERSION_STRING) names.version = text;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return names;
}

// The stand-alone paragraph of a DEP-5 file that begins with `first` (a licence's
// text, not a Files paragraph naming it), its continuation lines
// unfolded (the leading space gone, a lone "." an empty line).
std::string Paragraph(const std::string& dep5, const std::string& first) {
    std::size_t at = dep5.find("\n\n" + first + "\n");
    if (at == std::string::npos) return "";
    at += first.size() + 3;
    std::string text;
    while (at < dep5.size() && dep5[at] == ' ') {
        std::size_t end = dep5.find('\n', at);
        if (end == std::string::npos) end = dep5.size();
        const std::string line = dep5.substr(at + 1, end - at - 1);
        text += (line == "." ? "" : line) + "\n";
        at = end + 1;
    }
    return text;
}

TEST(Credits, EveryFontTheGeneratorReadsIsCreditedWithItsOwnCopyrightAndVersion) {
    const std::string credits = Read(VARNOTH_SOURCE_DIR "/CREDITS");
    const std::string copyright = Read(VARNOTH_SOURCE_DIR "/packaging/copyright");
    const struct {
        const char* font;
        const char* bitmapFont;  // the description the generator makes from it
    } fonts[] = {{ASSETGEN_DISPLAY_FONT, "fonts/font_huggable.fnt"}, {ASSETGEN_PLAIN_FONT, "fonts/font.fnt"}};
    for (const auto& font : fonts) {
        SCOPED_TRACE(font.font);
        const FontNames names = ReadNames(font.font);
        ASSERT_FALSE(names.copyright.empty());
        ASSERT_EQ(names.version.rfind("Version ", 0), 0u) << names.version;
        const std::string version = names.version.substr(8);
        const std::string title = names.family + (names.style == "Book" ? "" : " " + names.style);
        for (const std::string& line : Lines(names.copyright)) EXPECT_TRUE(Has(credits, line)) << line;
        EXPECT_TRUE(Has(credits, "Made from " + title + ", version " + version)) << title << " " << version;
        EXPECT_TRUE(Has(credits, std::string("(") + font.font)) << "the file it is made from";
        EXPECT_TRUE(Has(copyright, "Rasterised from " + title + " " + version)) << title << " " << version;
        EXPECT_TRUE(Has(copyright, std::string("(") + font.font)) << "the file it is made from";

        // A licence that reserves the font's name: the bitmap font made from it is a
        // modified version and must not carry that name.
        const std::string reserved = "Reserved Font Name \"";
        const std::size_t at = names.copyright.find(reserved);
        if (at == std::string::npos) continue;
        const std::size_t start = at + reserved.size();
        const std::string name = names.copyright.substr(start, names.copyright.find('"', start) - start);
        const std::string description = Read(kTree + "/" + font.bitmapFont);
        const std::string info = description.substr(0, description.find('\n'));
        EXPECT_TRUE(Has(info, "face=\"")) << info;
        EXPECT_FALSE(Has(info, name)) << info;
    }
}

TEST(Credits, TheCopyrightFileCarriesTheProjectsLicenceAndEachFontLicenceInFull) {
    const std::string copyright = Read(VARNOTH_SOURCE_DIR "/packaging/copyright");
    const std::string license = Read(VARNOTH_SOURCE_DIR "/LICENSE");
    const std::string credits = Read(VARNOTH_SOURCE_DIR "/CREDITS");
    const std::string expat = Paragraph(copyright, "License: Expat");
    ASSERT_FALSE(expat.empty());
    EXPECT_EQ(expat, license.substr(license.find("Permission is hereby granted")));
    const std::size_t from = license.find("Copyright (c) ") + 14;
    const std::string holders = license.substr(from, license.find('\n', from) - from);
    EXPECT_TRUE(Has(copyright, "Files: *\nCopyright: " + holders + "\nLicense: Expat\n")) << holders;
    // The font licences as CREDITS gives them, word for word.
    for (const char* name : {"License: OFL-1.1", "License: Bitstream-Vera"}) {
        const std::string text = Paragraph(copyright, name);
        ASSERT_GT(text.size(), 1000u) << name;
        for (const std::string& line : Lines(text)) EXPECT_TRUE(Has(credits, line)) << name << ": " << line;
    }
}

}  // namespace
