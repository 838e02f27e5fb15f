// The screens' images: background, round buttons, wide buttons, the level-complete
// banner, the lock and the icon sheet, in one style: rounded shapes with a soft lip
// and drop shadow, white glyphs, words in the rounded display font; and the program's
// icon for desktops, in PNG and SVG (Cairo's SVG surface).
// Depends on canvas.h, bmfont.h (to size buttons for their labels), fonts.h and gems.h.
#pragma once

#include "bmfont.h"
#include "canvas.h"
#include "fonts.h"

#include <string>

namespace assetgen {

// Scaled to the screen height the background is 2.5 times as wide as high, and its last
// column repeats its first: the tile scroller lays copies one point over each other.
constexpr int kBackgroundWidth = 1601;
constexpr int kBackgroundHeight = 640;
Image DrawBackground();

enum class RoundButton {
    Back,
    Reset,
    TurnUp,
    TurnDown,
    PageLeft,
    PageRight,
    Undo,
    Hint,
    Settings,
    Levels,
    Close
};
Image DrawRoundButton(RoundButton kind, int size);

// A wide button without words (the game writes its label over it), sized so the label
// `longest` in `font` at the game's label scale fits with room to spare.
Image DrawLabelButton(Rgb color, const BmFont& font, const std::string& longest, double labelScale);

// A 638 by 128 button with its words drawn in (`icon` adds a play sign before them).
Image DrawWordButton(Rgb color, const std::string& words, const CairoFont& font, bool icon, int height = 128);

Image DrawBanner();  // the level-complete banner, behind two lines of text
Image DrawLock();
// A star earned (gold) or not (a dark hollow one), `size` pixels square.
Image DrawStar(bool earned, int size);
// The hint's pointer over the gem to pick: a gold arrow pointing down.
Image DrawHintArrow();
// The first level's guide points with the same arrow in coral, so it is not read as a hint.
Image DrawGuidePointer();
// The keyboard's cursor on the board: the outline of a cell's top as the board shows it
// (a diamond twice the cosine of 30 degrees as wide as high), thick and white with a dark
// edge, so it reads on every gem and on the floor.
constexpr int kCellCursorWidth = 208;
constexpr int kCellCursorHeight = 120;
Image DrawCellCursor();
// The keyboard's focus on level selection and in the settings: a rounded white frame,
// drawn to be stretched in nine slices with corners of kFocusRingCorner pixels.
constexpr int kFocusRingCorner = 32;
Image DrawFocusRing();
Image DrawPageDot();  // one page mark of level selection: a white disc, tinted by the screen

// 768 by 512: six cells of 128 to a row, four rows.
Image DrawIconSheet();
// The message boxes' panel and button, drawn to be stretched in nine slices: the
// panel's corners are kDialogPanelCorner pixels, the button's round ends
// kDialogButtonCorner (half its height). The game's dialog style slices them there.
constexpr int kDialogPanelCorner = 40;
constexpr int kDialogButtonCorner = 40;
Image DrawDialogPanel();
Image DrawDialogButton();
// The program's icon for desktop menus and its window, `size` pixels square: three of
// the game's gems stacked in a column on a rounded square of the night background's
// blue. Named for the desktop entry's id, in every size of the icon theme and as SVG.
constexpr const char* kAppIconName = "org.varnoth.Varnoth";
constexpr int kAppIconSizes[] = {16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512};
constexpr int kAppIconSvgSize = 256;  // the SVG's nominal size; it scales to any
constexpr int kWindowIconSize = 128;  // the copy among the assets that the window shows
void PaintAppIcon(cairo_t* cr, int size);
Image DrawAppIcon(int size);
// The icon as an SVG document; empty when Cairo could not write it.
std::string DrawAppIconSvg();

// The colours the buttons are drawn in.
namespace ui {
const Rgb kTeal = Hex(0x23A995);
const Rgb kGreen = Hex(0x3DB85C);
const Rgb kOrange = Hex(0xF0862E);
const Rgb kViolet = Hex(0x7A68E8);
const Rgb kGold = Hex(0xE9A92C);
const Rgb kCoral = Hex(0xEE6A4E);
const Rgb kSlate = Hex(0x7D879B);
const Rgb kAzure = Hex(0x3A8EE6);
const Rgb kIndigo = Hex(0x5A62D8);
}  // namespace ui

}  // namespace assetgen
