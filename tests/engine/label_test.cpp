/*
 * Tests how a bitmap font file becomes laid-out text. A font is parsed from its text and page
 * images and cached, and a label turns a string into quads, each with a rectangle in the label and
 * one in the font's page, plus a size made of line widths and heights. The fixture font, whose
 * numbers the first test pins down, is what the later sums rest on. Damaged fonts are made by
 * cutting or writing font text, and must end in a null font, a reason and one log line.
 */
#include "eng/label.h"

#include <gtest/gtest.h>

#include "../support/temp_dir.h"
#include "eng/files.h"
#include "engine_fixture.h"

namespace {

using eng::BitmapFont;
using eng::Rect;
using eng::TextLabel;
using enginetest::EngineTest;

class LabelTest : public EngineTest {
protected:
    std::string FixtureFont() const {
        return eng::Files::Inst().ReadAll(eng::Files::Inst().FullPath("test_font.fnt"));
    }
};

TEST_F(LabelTest, ParsesTheFixtureFont) {
    BitmapFont* font = BitmapFont::Get("test_font.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->LineHeight(), 20);
    EXPECT_EQ(font->Base(), 16);
    ASSERT_EQ(font->PageCount(), 1);
    ASSERT_NE(font->Page(0), nullptr);
    EXPECT_EQ(font->Page(0)->PixelSize(), eng::Size(64, 32));  // read from the PNG header
    const eng::Glyph* b = font->Find('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 10);
    EXPECT_EQ(b->width, 9);
    EXPECT_EQ(b->yoffset, 4);
    EXPECT_EQ(b->xadvance, 10);
    EXPECT_NE(font->Find(233), nullptr);
    EXPECT_EQ(font->Find('z'), nullptr);
    EXPECT_EQ(font->Kerning('A', 'B'), -2);
    // Kerning belongs to an ordered pair, and a pair the font does not list gives 0.
    EXPECT_EQ(font->Kerning('B', 'A'), 0);
    EXPECT_EQ(BitmapFont::Get("test_font.fnt"), font);  // cached
}

void ExpectRect(const Rect& actual, const Rect& expected, const char* what) {
    EXPECT_FLOAT_EQ(actual.MinX(), expected.MinX()) << what;
    EXPECT_FLOAT_EQ(actual.MinY(), expected.MinY()) << what;
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width) << what;
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height) << what;
}

TEST_F(LabelTest, LaysOutOneLineWithKerning) {
    TextLabel* label = TextLabel::Create("AB", "test_font.fnt");
    // A at pen 0 (offset 1), then B at 11 − 2 (kerning); width is the pen after B.
    EXPECT_EQ(label->ContentSize(), eng::Size(19, 20));
    ASSERT_EQ(label->Glyphs().size(), 2u);
    ExpectRect(label->Glyphs()[0].rect, {1, 4, 10, 12}, "A");
    // B sits at pen 9, and 9 plus its advance of 10 is the label's width of 19. Vertically the
    // label counts from the bottom: line height 20 less yoffset 4 less glyph height 12 puts the
    // quad at 4.
    ExpectRect(label->Glyphs()[1].rect, {9, 4, 9, 12}, "B");
    ExpectRect(label->Glyphs()[1].source, {10, 0, 9, 12}, "B in the page");
    EXPECT_EQ(label->Glyphs()[1].page, 0);
    EXPECT_EQ(label->LineCount(), 1);
}

TEST_F(LabelTest, BreaksLinesAndCentresThem) {
    TextLabel* label = TextLabel::Create("A\nB", "test_font.fnt", eng::TextAlign::Center);
    // The wider line sets the width (A, 11) and two lines of 20 the height. No kerning crosses the
    // line break, or B would start 2 further left.
    EXPECT_EQ(label->ContentSize(), eng::Size(11, 40));
    EXPECT_EQ(label->LineCount(), 2);
    ASSERT_EQ(label->Glyphs().size(), 2u);
    ExpectRect(label->Glyphs()[0].rect, {1, 24, 10, 12}, "A on the top line");
    // The second line is 10 wide: moved right by half the difference.
    ExpectRect(label->Glyphs()[1].rect, {0.5f, 4, 9, 12}, "B centred below");

    label->SetAlign(eng::TextAlign::Left);
    ExpectRect(label->Glyphs()[1].rect, {0, 4, 9, 12}, "B left");
}

TEST_F(LabelTest, MissingGlyphsAreSkippedAndMultiByteCharactersFound) {
    TextLabel* skipped = TextLabel::Create(
        "A\xE2\x82\xAC"
        "zB",
        "test_font.fnt");  // A € z B
    EXPECT_EQ(skipped->Glyphs().size(), 2u);
    // 11 for A, less 2 of kerning, plus 10 for B: the two characters without a glyph take no room
    // and do not part the pair they stand between.
    EXPECT_EQ(skipped->ContentSize(), eng::Size(19, 20));
    TextLabel* accent = TextLabel::Create("\xC3\xA9 ", "test_font.fnt");  // "é " with a space
    ASSERT_EQ(accent->Glyphs().size(), 1u);  // a space has no quad, only an advance
    EXPECT_EQ(accent->ContentSize(), eng::Size(14, 20));
    // A byte that is not UTF-8 is skipped like an unknown character.
    TextLabel* broken = TextLabel::Create("A\xFF", "test_font.fnt");
    EXPECT_EQ(broken->Glyphs().size(), 1u);
}

TEST_F(LabelTest, ChangingTheTextLaysOutAgain) {
    TextLabel* label = TextLabel::Create("", "test_font.fnt");
    EXPECT_EQ(label->ContentSize(), eng::Size(0, 0));
    label->SetText("A");
    EXPECT_EQ(label->ContentSize(), eng::Size(11, 20));
    EXPECT_EQ(label->Text(), "A");
}

TEST_F(LabelTest, AMissingFontGivesAnEmptyLabelAndOneLogLine) {
    TextLabel* label = TextLabel::Create("AB", "fonts/none.fnt");
    EXPECT_EQ(label->Font(), nullptr);
    EXPECT_TRUE(label->Glyphs().empty());
    EXPECT_EQ(label->ContentSize(), eng::Size(0, 0));
    EXPECT_EQ(label->Text(), "AB");
    EXPECT_EQ(logLines.size(), 1u);
    TextLabel::Create("again", "fonts/none.fnt");
    EXPECT_EQ(logLines.size(), 1u);  // a failed font is not tried again
}

struct BadFont {
    const char* name;
    std::string text;
    // A part of the expected error text, not the whole: the test searches for it.
    const char* reason;
};

// The largest line height a font may give, over several lines: the sizes are what
// the font says, not an int that overflowed (the sanitizer build stops on that).
TEST_F(LabelTest, AHugeLineHeightLaysOutWithoutOverflow) {
    testsupport::TempDir dir;
    // The font names its page image without a folder, so the image has to lie beside the font file
    // that is written here.
    dir.Write("test_font.png", eng::Files::Inst().ReadAll(eng::Files::Inst().FullPath("test_font.png")));
    const int huge = 1073741823;  // the largest number a font line may hold
    std::string text = "common lineHeight=" + std::to_string(huge) +
                       " pages=1\npage id=0 file=\"test_font.png\"\n"
                       "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=" +
                       std::to_string(huge) + " xadvance=5 page=0\n";
    dir.Write("huge.fnt", text);
    TextLabel* label = TextLabel::Create("A\nA\nA", dir / "huge.fnt");
    ASSERT_EQ(label->Glyphs().size(), 3u);
    // Three lines come to 3221225469, more than a 32-bit int can hold, so the sum has to be made
    // in floating point or a wider type.
    EXPECT_FLOAT_EQ(label->ContentSize().height, 3.0f * static_cast<float>(huge));
    // Top line first, each one line height above the next.
    EXPECT_FLOAT_EQ(label->Glyphs()[0].rect.MinY() - label->Glyphs()[1].rect.MinY(),
                    static_cast<float>(huge));
    EXPECT_FLOAT_EQ(label->Glyphs()[1].rect.MinY() - label->Glyphs()[2].rect.MinY(),
                    static_cast<float>(huge));
}

TEST_F(LabelTest, DamagedFontsFailWithTheLineThatIsWrong) {
    std::string good = FixtureFont();
    ASSERT_FALSE(good.empty());
    // The search text is ten characters long, so three more are kept: the line still has its id
    // but no readable x.
    std::string truncated = good.substr(0, good.find("char id=66") + 13);  // cut inside a char line
    std::string noCommon = good;
    // Both searches give positions in the same text, as noCommon is still an untouched copy when
    // the arguments of the erase are worked out.
    noCommon.erase(noCommon.find("common"), good.find("page id") - good.find("common"));
    // The junk text passes its length, 11, because it ends in zero bytes that a plain C string
    // would stop at.
    const BadFont cases[] = {
        {"truncated in a char line", truncated, "line 7: char without x"},
        {"fewer chars than counted", good.substr(0, good.find("char id=233")),
         "cut short: 3 of 4 characters"},
        {"no common line", noCommon, "page before common"},
        {"glyph on a missing page",
         "common lineHeight=10 pages=1\npage id=0 file=\"test_font.png\"\nchar id=65 x=0 y=0 width=1 "
         "height=1 xoffset=0 yoffset=0 xadvance=1 page=3\n",
         "line 3: char on page 3"},
        {"not a number", "common lineHeight=ten pages=1\n", "line 1: lineHeight=ten is not a number"},
        {"open quote", "common lineHeight=10 pages=1\npage id=0 file=\"test_font.png\n",
         "line 2: unterminated quote"},
        {"page image missing", "common lineHeight=10 pages=1\npage id=0 file=\"nothing.png\"\n",
         "page image"},
        {"page without file", "common lineHeight=10 pages=2\npage id=0 file=\"test_font.png\"\n",
         "page 1 has no file"},
        {"empty file", "", "no common line"},
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "no common line"},
    };
    testsupport::TempDir dir;
    // With a good page image in place, the cases that name it fail for the fault they are made for
    // and not for a missing image.
    dir.Write("test_font.png", eng::Files::Inst().ReadAll(eng::Files::Inst().FullPath("test_font.png")));
    for (const BadFont& c : cases) {
        logLines.clear();
        std::string error;
        // The text is passed in directly; no bad.fnt is written, and its path only places the font
        // in the temporary folder.
        BitmapFont* font = BitmapFont::Parse(c.text, dir / "bad.fnt", &error);
        EXPECT_EQ(font, nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(logLines.size(), 1u) << c.name;
    }
    // And through a label: an empty label, never a crash.
    dir.Write("cut.fnt", truncated);
    TextLabel* label = TextLabel::Create("AB", dir / "cut.fnt");
    EXPECT_TRUE(label->Glyphs().empty());
}

}  // namespace
