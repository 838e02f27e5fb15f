/*
 * Draws the interface pictures with cairo: background, buttons, banner, stars, pointers, lock,
 * icon sheet, dialog pieces and app icon. Glyph functions trace small shapes around the origin and
 * leave the colour to their caller; InkGlyph places, scales and colours them, and GlyphDisc lays
 * the result on a disc. The public Draw functions build a fresh Image and return it, except the
 * SVG one, which returns text. PaintAppIcon paints into a context it is given, so the bitmap and
 * the SVG icon share one drawing. Nothing is kept between calls, and the random numbers start from
 * a fixed seed.
 */
#include "gui.h"

#include "gems.h"
#include "geometry.h"

#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

namespace {

using Glyph = std::function<void(cairo_t*)>;

// A glyph drawn in unit coordinates around the origin: a soft dark copy a little lower,
// then white, so it reads on any button colour.
void InkGlyph(cairo_t* cr, double cx, double cy, double scale, Rgb under, const Glyph& glyph) {
    // The glyph runs twice, so it must use up its own path and leave the source colour alone. A
    // path survives cairo_restore, so a leftover from the first pass would be drawn again in the
    // second.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_save(cr);
        // The shift happens before the scaling and before the glyph's own transforms, so the dark
        // copy falls downwards even for glyphs that flip themselves.
        cairo_translate(cr, cx, cy + (pass == 0 ? scale * 0.06 : 0));
        cairo_scale(cr, scale, scale);
        if (pass == 0)
            SetColor(cr, Darken(under, 0.75), 0.45);
        else
            cairo_set_source_rgb(cr, 1, 1, 1);
        glyph(cr);
        cairo_restore(cr);
    }
}

// Strokes and consumes the current path. The width is in the units of the current scale, so under
// InkGlyph it grows with the glyph.
void StrokeUnit(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Paints a unit circle with a radial fade and lets the scale stretch both into an ellipse with
// radii rx and ry. The darkness is `alpha` at the centre, 60% of it at 0.6 of the radius and
// nothing at the rim, so no edge shows.
void SoftShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.02, 0.03, 0.1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 0.02, 0.03, 0.1, alpha * 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.02, 0.03, 0.1, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern, so this gives up ours without
    // disturbing the drawing.
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// A round button face: shadow, a darker lip below, the face with a gentle gradient, a
// thin inner ring and a gloss on the upper half.
void Disc(cairo_t* cr, double cx, double cy, double r, Rgb color) {
    SoftShadow(cr, cx, cy + r * 0.16, r * 1.08, r * 1.02, 0.45);
    // The lip is a full circle 0.07 r lower. The face painted next hides all of it but a crescent
    // at the bottom.
    cairo_arc(cr, cx, cy + r * 0.07, r, 0, 2 * M_PI);
    SetColor(cr, Darken(color, 0.55));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    FillVertical(cr, cy - r, cy + r, Lighten(color, 0.22), Darken(color, 0.12));
    cairo_arc(cr, cx, cy, r * 0.95, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_set_line_width(cr, r * 0.035);
    cairo_stroke(cr);
    // The gloss ellipse spans from 0.97 r to 0.07 r above the centre, which is past the face's
    // edge at the top. The clip at 0.93 r cuts it there, and the save lets that clip be lifted
    // again.
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r * 0.93, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_translate(cr, cx, cy - r * 0.52);
    cairo_scale(cr, r * 0.8, r * 0.45);
    cairo_pattern_t* gloss = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.3);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0);
    cairo_set_source(cr, gloss);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);
}

// A wide pill: the same layers as the disc, stretched.
void Pill(cairo_t* cr, double x, double y, double w, double h, Rgb color) {
    const double lip = h * 0.07;
    SoftShadow(cr, x + w / 2, y + h / 2 + lip * 1.6, w / 2 + h * 0.08, h / 2 + h * 0.06, 0.4);
    RoundedRect(cr, x, y + lip, w, h, h / 2);
    SetColor(cr, Darken(color, 0.55));
    cairo_fill(cr);
    RoundedRect(cr, x, y, w, h, h / 2);
    FillVertical(cr, y, y + h, Lighten(color, 0.22), Darken(color, 0.14));
    // Inset by 0.05 h on all sides, the ring is 0.9 h high. A radius of half that, 0.45 h, keeps
    // its ends round and parallel to the pill's.
    RoundedRect(cr, x + h * 0.05, y + h * 0.05, w - h * 0.1, h * 0.9, h * 0.45);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.2);
    cairo_set_line_width(cr, h * 0.03);
    cairo_stroke(cr);
    // The gloss runs from 0.08 h to 0.46 h below the top, and the gradient uses the same two
    // limits.
    RoundedRect(cr, x + h * 0.12, y + h * 0.08, w - h * 0.24, h * 0.38, h * 0.19);
    FillVertical(cr, y + h * 0.08, y + h * 0.46, Rgb{1, 1, 1}, Rgb{1, 1, 1}, 0.28, 0.02);
}

// --- glyphs, in a box of about -1..1 ---

void ArrowLeft(cairo_t* cr) {
    // Shaft and head are two parts of one path with one stroke. Stroked apart, they would show a
    // darker patch where they overlap in the half-transparent pass.
    cairo_move_to(cr, 0.55, 0);
    cairo_line_to(cr, -0.45, 0);
    cairo_move_to(cr, -0.02, -0.45);
    cairo_line_to(cr, -0.5, 0);
    cairo_line_to(cr, -0.02, 0.45);
    StrokeUnit(cr, 0.2);
}

// An arc from angle `from` down to angle `to` (against the clock on the screen), with
// its head at `to`.
void ArcArrow(cairo_t* cr, double cx, double cy, double r, double from, double to) {
    // The shaft stops 0.12 radians short of `to`, so its round end is hidden under the head.
    cairo_arc_negative(cr, cx, cy, r, from, to + 0.12);
    StrokeUnit(cr, 0.19);
    const Pt tip{cx + r * std::cos(to), cy + r * std::sin(to)};
    // With y pointing down, `to` = 0 puts the tip at the right of the circle and gives the
    // direction (0, -1), straight up, which is against the clock.
    const Pt dir{std::sin(to), -std::cos(to)};  // tangent when the angle falls
    const Pt side{-dir.y, dir.x};
    Polygon(cr, {{tip.x + dir.x * 0.3, tip.y + dir.y * 0.3},
                 {tip.x + side.x * 0.27 - dir.x * 0.05, tip.y + side.y * 0.27 - dir.y * 0.05},
                 {tip.x - side.x * 0.27 - dir.x * 0.05, tip.y - side.y * 0.27 - dir.y * 0.05}});
    // Stroking the outline before filling it rounds the corners of the head and fattens it by
    // 0.04. The path has to be kept for the fill.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.08);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
}

// Restart: a circle that comes back to where it began.
void ResetArrow(cairo_t* cr) {
    cairo_save(cr);
    // ArcArrow turns against the clock, so mirroring x makes this one turn clockwise.
    cairo_scale(cr, -1, 1);
    ArcArrow(cr, 0, 0, 0.52, 0.8 * M_PI, -0.43 * M_PI);
    cairo_restore(cr);
}

// Turn the board: a small board with an arrow over it turning against the clock.
void TurnBoard(cairo_t* cr) {
    Polygon(cr, {{0, 0.02}, {0.46, 0.27}, {0, 0.52}, {-0.46, 0.27}});
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.08);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // Angles from -0.1 to -0.88 pi are above the centre, because y grows downwards, so the arrow
    // arches over the board.
    ArcArrow(cr, 0, 0.2, 0.62, -0.1 * M_PI, -0.88 * M_PI);
}

// Undo: an arrow that leaves to the left after turning back on itself.
void UndoArrow(cairo_t* cr) {
    cairo_move_to(cr, -0.34, -0.24);
    cairo_line_to(cr, 0.1, -0.24);
    // The half circle joins the two straight runs without a step: 0.08 - 0.32 is the upper line's
    // -0.24, and 0.08 + 0.32 is the lower line's 0.4.
    cairo_arc(cr, 0.1, 0.08, 0.32, -M_PI / 2, M_PI / 2);
    cairo_line_to(cr, -0.3, 0.4);
    StrokeUnit(cr, 0.19);
    // The back edge runs from -0.52 to 0.04, so its middle is at -0.24, level with the shaft. The
    // shaft starts at -0.34, inside the head.
    Polygon(cr, {{-0.62, -0.24}, {-0.28, -0.52}, {-0.28, 0.04}});
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.08);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
}

// Hint: a light bulb on its screw base.
void Bulb(cairo_t* cr) {
    // cairo_arc raises an end angle that is below the start by a full turn. The arc therefore runs
    // from 0.78 pi to 2.22 pi over the top and leaves the gap at the bottom for the neck.
    cairo_arc(cr, 0, -0.16, 0.38, 0.78 * M_PI, 0.22 * M_PI);
    cairo_line_to(cr, 0.16, 0.3);
    cairo_line_to(cr, -0.16, 0.3);
    cairo_close_path(cr);
    cairo_fill(cr);
    for (double y : {0.37, 0.5}) {
        RoundedRect(cr, -0.17, y, 0.34, 0.08, 0.04);
        cairo_fill(cr);
    }
    // A glint cut out of the glass.
    cairo_save(cr);
    // CLEAR erases whatever is already on the target, so the glyph must be drawn on a layer of its
    // own, as GlyphDisc does. The restore below brings back normal drawing.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cr, 0, -0.16, 0.24, 1.05 * M_PI, 1.45 * M_PI);
    StrokeUnit(cr, 0.07);
    cairo_restore(cr);
}

// Settings: a cog with eight teeth round a hole.
void Cog(cairo_t* cr) {
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // There are sixteen arcs of 22.5 degrees, alternating between tooth and gap, and cairo
        // joins their ends with straight flanks. The half-step offset centres the first tooth on
        // angle 0.
        const double a0 = M_PI * i / teeth - M_PI / (teeth * 2), a1 = a0 + M_PI / teeth;
        const double r = i % 2 == 0 ? 0.6 : 0.44;
        cairo_arc(cr, 0, 0, r, a0, a1);
    }
    cairo_close_path(cr);
    // Without a new sub-path a line would run from the rim to the hole. The hole is traced the
    // opposite way round, so the default winding rule leaves it empty.
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, 0, 0, 0.2, 2 * M_PI, 0);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Levels: four tiles in a square, as the pages of level selection hold boards.
void Tiles(cairo_t* cr) {
    // Tiles start at -0.47 and 0.05 and are 0.42 wide, so they end at -0.05 and 0.47. That leaves
    // a gap of 0.1 and keeps the square centred.
    for (double x : {-0.47, 0.05})
        for (double y : {-0.47, 0.05}) {
            RoundedRect(cr, x, y, 0.42, 0.42, 0.09);
            cairo_fill(cr);
        }
}

// Close: a cross.
void CloseCross(cairo_t* cr) {
    cairo_move_to(cr, -0.4, -0.4);
    cairo_line_to(cr, 0.4, 0.4);
    cairo_move_to(cr, 0.4, -0.4);
    cairo_line_to(cr, -0.4, 0.4);
    StrokeUnit(cr, 0.2);
}

// Points left. DrawRoundButton mirrors it for the button that pages right.
void Chevron(cairo_t* cr) {
    cairo_move_to(cr, 0.18, -0.5);
    cairo_line_to(cr, -0.25, 0);
    cairo_line_to(cr, 0.18, 0.5);
    StrokeUnit(cr, 0.24);
}

// The speaker body shared by SoundOn and SoundOff, which shift it left a little to balance what
// they add on its right.
void Speaker(cairo_t* cr) {
    Polygon(cr, {{-0.62, -0.2}, {-0.36, -0.2}, {-0.02, -0.5}, {-0.02, 0.5}, {-0.36, 0.2}, {-0.62, 0.2}});
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.1);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
}

void SoundOn(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, -0.05, 0);
    Speaker(cr);
    // The two waves share a centre and open 54 degrees either way. The first is stroked before the
    // second begins, as a shared path would join them with a line.
    cairo_arc(cr, 0.05, 0, 0.27, -0.3 * M_PI, 0.3 * M_PI);
    StrokeUnit(cr, 0.12);
    cairo_arc(cr, 0.05, 0, 0.5, -0.3 * M_PI, 0.3 * M_PI);
    StrokeUnit(cr, 0.12);
    cairo_restore(cr);
}

// A small cross centred on (x, y) that reaches r each way, drawn with a thinner line than
// CloseCross.
void Cross(cairo_t* cr, double x, double y, double r) {
    cairo_move_to(cr, x - r, y - r);
    cairo_line_to(cr, x + r, y + r);
    cairo_move_to(cr, x + r, y - r);
    cairo_line_to(cr, x - r, y + r);
    StrokeUnit(cr, 0.13);
}

void SoundOff(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, -0.08, 0);
    Speaker(cr);
    Cross(cr, 0.38, 0, 0.2);
    cairo_restore(cr);
}

// Draws two tilted note heads, their stems and a slanting beam. The right note sits 0.12 higher
// than the left, and the beam rises to match.
void Notes(cairo_t* cr) {
    for (double x : {-0.36, 0.34}) {
        const double y = x < 0 ? 0.42 : 0.3;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, -0.35);
        cairo_scale(cr, 0.21, 0.15);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // Points already in a path keep the transform they were added with, so the ellipse stays
        // tilted and flat after the restore.
        cairo_restore(cr);
        cairo_fill(cr);
    }
    // Stems stand 0.19 right of the head centres, at the heads' right edges: -0.36 + 0.19 = -0.17
    // and 0.34 + 0.19 = 0.53.
    cairo_move_to(cr, -0.17, 0.4);
    cairo_line_to(cr, -0.17, -0.42);
    cairo_move_to(cr, 0.53, 0.28);
    cairo_line_to(cr, 0.53, -0.54);
    StrokeUnit(cr, 0.1);
    Polygon(cr, {{-0.22, -0.42}, {0.58, -0.56}, {0.58, -0.36}, {-0.22, -0.22}});
    cairo_fill(cr);
}

// The notes with a slash from upper left to lower right, in the same colour as the notes.
void MusicOff(cairo_t* cr) {
    Notes(cr);
    cairo_move_to(cr, -0.62, -0.62);
    cairo_line_to(cr, 0.66, 0.66);
    StrokeUnit(cr, 0.13);
}

// The body ends at y = 0.36 and the tail starts at 0.3, so the two overlap and no seam shows
// between them.
void SpeechBubble(cairo_t* cr) {
    RoundedRect(cr, -0.62, -0.5, 1.24, 0.86, 0.3);
    cairo_fill(cr);
    Polygon(cr, {{-0.3, 0.3}, {-0.42, 0.64}, {0.02, 0.3}});
    cairo_fill(cr);
    // Three dots cut out of the bubble: a conversation, no brand's mark.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (double x : {-0.3, 0.0, 0.3}) {
        cairo_arc(cr, x, -0.07, 0.085, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Strokes two links meeting at the left node, then covers their ends and the joint with round
// dots.
void ShareNodes(cairo_t* cr) {
    const Pt a{0.36, -0.42}, b{-0.38, 0}, c{0.36, 0.42};
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_line_to(cr, c.x, c.y);
    StrokeUnit(cr, 0.11);
    for (Pt p : {a, b, c}) {
        cairo_arc(cr, p.x, p.y, 0.19, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// A filled box with the flap's V erased from it, so the disc's colour shows through as the fold.
// Like the other glyphs that use CLEAR, it needs a layer of its own.
void Envelope(cairo_t* cr) {
    RoundedRect(cr, -0.6, -0.4, 1.2, 0.8, 0.1);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_move_to(cr, -0.5, -0.3);
    cairo_line_to(cr, 0, 0.1);
    cairo_line_to(cr, 0.5, -0.3);
    StrokeUnit(cr, 0.09);
    cairo_restore(cr);
}

// Glyphs on a disc that lives in its own image, because cleared parts of a glyph must
// show the disc below and not the transparent image.
Image GlyphDisc(int size, Rgb color, const Glyph& glyph, double glyphScale) {
    Image image(size, size);
    // The disc and its shadow have to fit the image. At size 128, r is 51.2 and the centre is at y
    // = 61.44, so the shadow ends near 121.9.
    const double c = size / 2.0, r = size * 0.4;
    Disc(image.Cr(), c, c - size * 0.02, r, color);
    Image ink(size, size);
    InkGlyph(ink.Cr(), c, c - size * 0.02, r * glyphScale, color, glyph);
    // Both images have the same size and the glyph used the disc's centre, so the layer goes on at
    // 0, 0 with no offset.
    cairo_set_source_surface(image.Cr(), ink.Surface(), 0, 0);
    cairo_paint(image.Cr());
    return image;
}

// Draws a shape three times, one period apart, so a part cut off at one side edge comes in at the
// other. This needs a shape that reaches less than one period beyond its position.
void Periodic(cairo_t* cr, double period, const std::function<void(double)>& draw) {
    for (double shift : {-period, 0.0, period}) draw(shift);
}

// Steps a linear congruential generator. Unsigned arithmetic wraps modulo 2^32 by definition, so a
// given seed yields the same sequence on any machine.
uint32_t NextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state;
}
// Drops the low 8 bits, the least random ones in such a generator, and divides the other 24 by
// 2^24. The result runs from 0 up to but not including 1.
double Uniform(uint32_t& state) {
    return (NextRandom(state) >> 8) / 16777216.0;
}

}  // namespace

// Paints a tile one column narrower than the image, with contents that wrap over that width, and
// then copies it across with its first column added at the end. The picture can so be repeated
// sideways without a seam.
Image DrawBackground() {
    const int period = kBackgroundWidth - 1, h = kBackgroundHeight;
    Image tile(period, h);
    cairo_t* cr = tile.Cr();
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.09, 0.12, 0.24);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.15, 0.21, 0.38);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.22, 0.28, 0.46);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    // The lights and then the stars draw from this one sequence. Adding, removing or reordering a
    // Uniform call changes everything placed after it.
    uint32_t seed = 20240611u;
    // Large soft lights, far away and out of focus.
    for (int i = 0; i < 26; ++i) {
        const double x = Uniform(seed) * period, y = Uniform(seed) * h * 0.85;
        const double r = 40 + Uniform(seed) * 140, a = 0.035 + Uniform(seed) * 0.06;
        const bool warm = Uniform(seed) < 0.3;
        // Position, size and colour are drawn before this call, so the three copies are alike.
        // Drawing them inside would break the match at the edges.
        Periodic(cr, period, [&](double shift) {
            cairo_pattern_t* g = cairo_pattern_create_radial(x + shift, y, 0, x + shift, y, r);
            const double cr_ = warm ? 0.95 : 0.6, cg = warm ? 0.75 : 0.75, cb = warm ? 0.85 : 1.0;
            cairo_pattern_add_color_stop_rgba(g, 0, cr_, cg, cb, a);
            // The light still has 60% of its strength at 0.7 of the radius, which makes a flat
            // disc with a soft rim instead of a bright point.
            cairo_pattern_add_color_stop_rgba(g, 0.7, cr_, cg, cb, a * 0.6);
            cairo_pattern_add_color_stop_rgba(g, 1, cr_, cg, cb, 0);
            cairo_set_source(cr, g);
            cairo_arc(cr, x + shift, y, r, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        });
    }
    // Faint small stars in the upper part.
    for (int i = 0; i < 140; ++i) {
        const double x = Uniform(seed) * period, y = Uniform(seed) * h * 0.6;
        const double r = 0.6 + Uniform(seed) * 1.3, a = 0.15 + Uniform(seed) * 0.35;
        Periodic(cr, period, [&](double shift) {
            cairo_arc(cr, x + shift, y, r, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0.9, 0.93, 1.0, a);
            cairo_fill(cr);
        });
    }
    // Rolling hills, three layers, each a sum of waves that repeat over the period.
    const struct {
        double base, amp;
        int k1, k2;
        double phase;
        unsigned color;
        double alpha;
    } hills[] = {{0.70, 40, 2, 5, 0.3, 0x2A3B66, 0.55},
                 {0.80, 30, 3, 7, 1.7, 0x243457, 0.75},
                 {0.9, 22, 4, 9, 2.9, 0x1E2B48, 0.9}};
    // Painted from the highest base line to the lowest, so nearer hills cover the farther ones.
    for (const auto& hill : hills) {
        cairo_move_to(cr, 0, h);
        for (int x = 0; x <= period; x += 4) {
            const double t = 2 * M_PI * x / period;
            // k1 and k2 are whole numbers, so the waves end at the height where they began and the
            // hills meet across the seam. The weights 0.65 and 0.35 add up to 1, so a hill stays
            // within `amp` pixels of its base line.
            const double y = hill.base * h - hill.amp * (std::sin(hill.k1 * t + hill.phase) * 0.65 +
                                                         std::sin(hill.k2 * t + hill.phase * 2) * 0.35);
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, period, h);
        cairo_close_path(cr);
        SetColor(cr, Hex(hill.color), hill.alpha);
        cairo_fill(cr);
    }

    // The last column repeats the first.
    Image image(kBackgroundWidth, h);
    cairo_set_source_surface(image.Cr(), tile.Surface(), 0, 0);
    cairo_paint(image.Cr());
    // Moving the tile right by one period brings its column 0 to x = period, and the rectangle
    // lets just that column through.
    cairo_set_source_surface(image.Cr(), tile.Surface(), period, 0);
    cairo_rectangle(image.Cr(), period, 0, 1, h);
    cairo_fill(image.Cr());
    return image;
}

// Picks glyph, colour and glyph size for a button. The down and right variants reuse the up and
// left glyphs through a flip, so a change to TurnBoard or Chevron alters both of a pair.
Image DrawRoundButton(RoundButton kind, int size) {
    switch (kind) {
        case RoundButton::Back:
            return GlyphDisc(size, ui::kTeal, ArrowLeft, 0.85);
        case RoundButton::Reset:
            return GlyphDisc(size, ui::kTeal, ResetArrow, 0.95);
        case RoundButton::TurnUp:
            return GlyphDisc(size, ui::kTeal, TurnBoard, 0.95);
        case RoundButton::TurnDown:
            return GlyphDisc(
                size, ui::kTeal,
                [](cairo_t* cr) {
                    // The flip needs no restore here, because InkGlyph saves and restores around
                    // the glyph.
                    cairo_scale(cr, 1, -1);
                    TurnBoard(cr);
                },
                0.95);
        case RoundButton::PageLeft:
            return GlyphDisc(size, ui::kTeal, Chevron, 0.9);
        case RoundButton::PageRight:
            return GlyphDisc(
                size, ui::kTeal,
                [](cairo_t* cr) {
                    cairo_scale(cr, -1, 1);
                    Chevron(cr);
                },
                0.9);
        case RoundButton::Undo:
            return GlyphDisc(size, ui::kTeal, UndoArrow, 0.95);
        case RoundButton::Hint:
            return GlyphDisc(size, ui::kTeal, Bulb, 0.95);
        case RoundButton::Settings:
            return GlyphDisc(size, ui::kTeal, Cog, 0.95);
        case RoundButton::Levels:
            return GlyphDisc(size, ui::kTeal, Tiles, 0.95);
        case RoundButton::Close:
            return GlyphDisc(size, ui::kCoral, CloseCross, 0.9);
    }
    // Reached when `kind` holds none of the values above; the caller then gets a default Image.
    return Image();
}

namespace {

// Adds up the advances of the characters and the kerning between neighbours, in the font's own
// pixels. A character missing from the font adds no advance, and empty text gives 0.
double LabelWidth(const BmFont& font, const std::string& text) {
    double w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Without the cast, bytes above 127 would become negative codes where char is signed.
        const BmChar* c = font.Find(static_cast<unsigned char>(text[i]));
        if (c) w += c->xadvance;
        if (i + 1 < text.size()) w += font.Kerning(text[i], text[i + 1]);
    }
    return w;
}

}  // namespace

// Draws an empty pill wide enough for the longest label. The text is measured here but not drawn.
Image DrawLabelButton(Rgb color, const BmFont& font, const std::string& longest, double labelScale) {
    const int height = 112;
    const double pillH = 88;
    const double textW = LabelWidth(font, longest) * labelScale;
    // Leaves 79.2 pixels for the rounded ends and 24 for the side margins. A text 200 wide needs
    // 303.2, which becomes 304; the next line makes an odd width even.
    const int width = static_cast<int>(std::ceil(textW + pillH * 0.9 + 24));
    Image image(width + (width % 2), height);
    // The pill covers y = 8 to 96. The space below takes the lip and the shadow, which ends at
    // about 111.1 of 112.
    Pill(image.Cr(), 12, 8, image.Width() - 24, pillH, color);
    return image;
}

Image DrawWordButton(Rgb color, const std::string& words, const CairoFont& font, bool icon, int height) {
    const int width = 638;
    Image image(width, height);
    cairo_t* cr = image.Cr();
    const double pillH = height * 0.78, top = height * 0.06;
    Pill(cr, 14, top, width - 28, pillH, color);

    cairo_set_font_face(cr, font.Face());
    double fontSize = pillH * 0.5;
    cairo_set_font_size(cr, fontSize);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, words.c_str(), &ext);
    const double iconW = icon ? pillH * 0.62 : 0;
    // The width left for the words after margins, rounded ends and icon. At height 100 the pill is
    // 78 high, which leaves 539.8, or about 491.4 with an icon.
    const double room = width - 28 - pillH * 0.9 - iconW;
    // Long text is shrunk to fit, and short text is not enlarged. The extents are measured again
    // because the centring below uses them.
    if (ext.x_advance > room) {
        fontSize *= room / ext.x_advance;
        cairo_set_font_size(cr, fontSize);
        cairo_text_extents(cr, words.c_str(), &ext);
    }
    const double total = ext.width + iconW;
    const double cy = top + pillH / 2;
    double x = (width - total) / 2;
    if (icon) {
        // The ring is 0.48 of the pill's height across and the icon is given 0.62, so the rest is
        // the gap before the words.
        const double r = pillH * 0.24;
        const double ix = x + r, iy = cy;
        InkGlyph(cr, ix, iy, r, color, [](cairo_t* c) {
            cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
            cairo_set_line_width(c, 0.2);
            cairo_stroke(c);
            Polygon(c, {{-0.3, -0.45}, {0.5, 0}, {-0.3, 0.45}});
            cairo_fill(c);
        });
        x += iconW;
    }
    // y_bearing is the distance from the baseline to the top of the ink, negative above it. With a
    // bearing of -30 and a height of 40 the ink's middle is 10 above the baseline, so the baseline
    // goes 10 below cy.
    const double baseline = cy - (ext.y_bearing + ext.height / 2);
    for (int pass = 0; pass < 2; ++pass) {
        // Taking off x_bearing makes the ink itself start at x, not the pen position.
        cairo_move_to(cr, x - ext.x_bearing, baseline + (pass == 0 ? pillH * 0.035 : 0));
        cairo_text_path(cr, words.c_str());
        if (pass == 0) {
            SetColor(cr, Darken(color, 0.8), 0.55);
            cairo_set_line_width(cr, fontSize * 0.12);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
            cairo_fill(cr);
        } else {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
        }
    }
    return image;
}

Image DrawBanner() {
    const int w = 900, h = 250;
    Image image(w, h);
    cairo_t* cr = image.Cr();
    const Rgb ribbon = ui::kCoral, panel = Hex(0x3A3F8F), gold = ui::kGold;
    // Ribbon tails behind the panel, folded back at their inner ends.
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, 0);
        // The points are measured from the middle line, so a scale of -1 mirrors them into the
        // left tail. The inner edge at 310 is hidden, since the panel reaches 340 from the middle.
        cairo_scale(cr, side, 1);
        Polygon(cr, {{310, 118}, {442, 118}, {408, 163}, {442, 208}, {310, 208}});
        SetColor(cr, Darken(ribbon, 0.2));
        cairo_fill(cr);
        Polygon(cr, {{310, 188}, {352, 208}, {310, 208}});
        SetColor(cr, Darken(ribbon, 0.6));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // The panel is centred a little below the image's middle, where the game puts the
    // two lines of text.
    const double left = 110, top = 44, width = w - 2 * left, height = 176;
    SoftShadow(cr, w / 2.0, top + height / 2 + 16, width / 2 + 30, height / 2 + 12, 0.45);
    RoundedRect(cr, left, top + 8, width, height, 44);
    SetColor(cr, Darken(gold, 0.45));
    cairo_fill(cr);
    RoundedRect(cr, left, top, width, height, 44);
    // The gold rim is stroked along this same outline, so the fill must leave the path in place.
    FillVertical(cr, top, top + height, Lighten(panel, 0.2), Darken(panel, 0.2), 1, 1, true);
    SetColor(cr, gold);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    RoundedRect(cr, left + 14, top + 14, width - 28, height - 28, 34);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The stars on the top edge are the game's: it puts the ones the win earned there.
    return image;
}

// Both versions use the same star outline, so one can replace the other without a jump. The earned
// star gets a shadow, a gold gradient and a gloss, the other a flat dark fill with a pale rim.
Image DrawStar(bool earned, int size) {
    Image image(size, size);
    cairo_t* cr = image.Cr();
    const double c = size / 2.0, outer = size * 0.46, inner = outer * 0.47;
    const std::vector<Pt> star = StarPoints(c, c + size * 0.02, outer, inner, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (earned) {
        const Rgb gold = ui::kGold;
        Polygon(cr, StarPoints(c, c + size * 0.06, outer, inner, 5));
        SetColor(cr, Darken(gold, 0.7), 0.55);
        cairo_fill(cr);
        Polygon(cr, star);
        FillVertical(cr, c - outer, c + outer, Lighten(gold, 0.45), Darken(gold, 0.1), 1, 1, true);
        SetColor(cr, Darken(gold, 0.55));
        cairo_set_line_width(cr, size * 0.035);
        cairo_stroke(cr);
        // A gloss on the upper arms.
        Polygon(cr, StarPoints(c, c - size * 0.03, outer * 0.55, inner * 0.55, 5));
        cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
        cairo_fill(cr);
    } else {
        Polygon(cr, star);
        SetColor(cr, Hex(0x1C2140), 0.85);
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x8C93B8), 0.9);
        cairo_set_line_width(cr, size * 0.04);
        cairo_stroke(cr);
    }
    return image;
}

namespace {

// A thick arrow pointing down, filled in `color` with a white rim.
Image DownArrow(Rgb color) {
    // The outline keeps at least 6 pixels from the edges. The white stroke adds 4 on each side,
    // and its round joins keep the tip from growing further, so it ends at y = 84 of 88.
    const int w = 72, h = 88;
    Image image(w, h);
    cairo_t* cr = image.Cr();
    const std::vector<Pt> arrow = {{24, 6}, {48, 6}, {48, 44}, {64, 44}, {36, 80}, {8, 44}, {24, 44}};
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Polygon(cr, arrow);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 8);
    cairo_stroke_preserve(cr);
    // The fill covers the inner half of the white stroke and leaves a rim of 4 pixels. The thin
    // dark line below then runs along the border between them.
    FillVertical(cr, 6, 80, Lighten(color, 0.35), Darken(color, 0.15));
    Polygon(cr, arrow);
    SetColor(cr, Darken(color, 0.55));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    return image;
}

}  // namespace

Image DrawHintArrow() {
    return DownArrow(ui::kGold);
}

Image DrawGuidePointer() {
    return DownArrow(ui::kCoral);
}

Image DrawCellCursor() {
    Image image(kCellCursorWidth, kCellCursorHeight);
    cairo_t* cr = image.Cr();
    const double w = kCellCursorWidth, h = kCellCursorHeight, inset = 9;
    // The diamond of a cell's top, inset so that the stroke stays inside the image.
    const double sx = (w / 2 - inset), sy = sx / (2 * kCos30);
    // Strokes and fills use up the path, so the outline is laid down again before each of the
    // three.
    auto diamond = [&] {
        Polygon(cr, {{w / 2, h / 2 - sy}, {w / 2 + sx, h / 2}, {w / 2, h / 2 + sy}, {w / 2 - sx, h / 2}});
    };
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    diamond();
    SetColor(cr, Hex(0x141830), 0.75);
    cairo_set_line_width(cr, 16);
    cairo_stroke(cr);
    diamond();
    cairo_set_source_rgb(cr, 1, 1, 1);
    // White 9 wide over dark 16 leaves 3.5 pixels of dark on either side, so the cursor shows on
    // light and dark tiles.
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    diamond();
    cairo_set_source_rgba(cr, 1, 1, 1, 0.14);
    cairo_fill(cr);
    return image;
}

// The image is three corner sizes across. The curve ends at 5 + (corner - 8), 3 pixels before the
// corner third does, so the middle third has straight edges and can be stretched.
Image DrawFocusRing() {
    const int size = kFocusRingCorner * 3;
    Image image(size, size);
    cairo_t* cr = image.Cr();
    const double inset = 5, side = size - 2 * inset, radius = kFocusRingCorner - 8;
    RoundedRect(cr, inset, inset, side, side, radius);
    SetColor(cr, Hex(0x141830), 0.7);
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    RoundedRect(cr, inset, inset, side, side, radius);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    return image;
}

Image DrawPageDot() {
    const int size = 32;
    Image image(size, size);
    cairo_t* cr = image.Cr();
    const double c = size / 2.0;
    // A dark rim keeps the mark visible on the light parts of the background.
    cairo_arc(cr, c, c, c - 2, 0, 2 * M_PI);
    SetColor(cr, Hex(0x2A3048), 0.6);
    cairo_fill(cr);
    // The face has radius 11 inside a rim of radius 14, so it spans y = 5 to 27, the limits of its
    // gradient.
    cairo_arc(cr, c, c, c - 5, 0, 2 * M_PI);
    FillVertical(cr, 5, size - 5, Rgb{1, 1, 1}, Hex(0xD5DBE8), 1, 1, true);
    return image;
}

Image DrawLock() {
    const int w = 96, h = 112;
    Image image(w, h);
    cairo_t* cr = image.Cr();
    SoftShadow(cr, w / 2.0, 90, 42, 18, 0.4);
    // Shackle.
    cairo_arc(cr, w / 2.0, 46, 23, M_PI, 2 * M_PI);
    cairo_line_to(cr, w / 2.0 + 23, 58);
    cairo_move_to(cr, w / 2.0 - 23, 58);
    cairo_line_to(cr, w / 2.0 - 23, 46);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 13);
    SetColor(cr, Hex(0x4A5266));
    // The dark stroke is 13 wide and the light one over it 8, which leaves a 2.5 pixel outline on
    // each side. The path is kept for the second stroke.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 8);
    SetColor(cr, Hex(0xC9D1DE));
    cairo_stroke(cr);
    // Body.
    RoundedRect(cr, 14, 52, w - 28, 50, 11);
    SetColor(cr, Darken(ui::kGold, 0.6));
    cairo_fill(cr);
    RoundedRect(cr, 14, 48, w - 28, 50, 11);
    FillVertical(cr, 48, 98, Lighten(ui::kGold, 0.3), Darken(ui::kGold, 0.15), 1, 1, true);
    SetColor(cr, Darken(ui::kGold, 0.7), 0.8);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Keyhole.
    cairo_arc(cr, w / 2.0, 68, 6.5, 0, 2 * M_PI);
    cairo_fill(cr);
    Polygon(cr, {{w / 2.0 - 4, 70}, {w / 2.0 + 4, 70}, {w / 2.0 + 5.5, 86}, {w / 2.0 - 5.5, 86}});
    SetColor(cr, Darken(ui::kGold, 0.85));
    cairo_fill(cr);
    return image;
}

// The sheet has six columns and four rows of 128 pixel cells, numbered along the rows from 0.
// Cells not in the table stay unpainted.
Image DrawIconSheet() {
    Image sheet(768, 512);
    struct Cell {
        int index;
        Rgb color;
        Glyph glyph;
        double scale;
    };
    const Cell cells[] = {
        {4, ui::kSlate, SoundOff, 0.95},     {5, ui::kTeal, SoundOn, 0.95},
        {12, ui::kSlate, MusicOff, 0.9},     {18, ui::kTeal, Notes, 0.9},
        {20, ui::kAzure, SpeechBubble, 0.9}, {21, ui::kIndigo, ShareNodes, 0.95},
        {22, ui::kCoral, Envelope, 0.95},
    };
    for (const Cell& cell : cells) {
        Image icon = GlyphDisc(128, cell.color, cell.glyph, cell.scale);
        // Index 20, for example, gives column 20 % 6 = 2 and row 20 / 6 = 3, so the icon goes to
        // (256, 384).
        cairo_set_source_surface(sheet.Cr(), icon.Surface(), 128 * (cell.index % 6), 128 * (cell.index / 6));
        cairo_paint(sheet.Cr());
    }
    return sheet;
}

Image DrawDialogPanel() {
    // The level-complete banner's panel: indigo, a gold rim, a faint inner line.
    const int size = 128;
    Image image(size, size);
    cairo_t* cr = image.Cr();
    // These are the colours DrawBanner uses for its panel, written out again here; a change to one
    // needs the same change in the other.
    const Rgb panel = Hex(0x3A3F8F), gold = ui::kGold;
    const double inset = 4, side = size - 2 * inset, radius = 30;
    RoundedRect(cr, inset, inset, side, side, radius);
    FillVertical(cr, inset, inset + side, Lighten(panel, 0.12), Darken(panel, 0.12), 1, 1, true);
    SetColor(cr, gold);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    RoundedRect(cr, inset + 12, inset + 12, side - 24, side - 24, radius - 10);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return image;
}

Image DrawDialogButton() {
    // The game's teal pill, as on the large buttons.
    Image image(2 * kDialogButtonCorner + 16, 2 * kDialogButtonCorner);
    Pill(image.Cr(), 6, 4, image.Width() - 12, image.Height() - 16, ui::kTeal);
    return image;
}

// Paints a rounded dark tile with three stacked gems into the caller's context. Lengths are
// fractions of `size`, and the context may belong to a bitmap or to an SVG.
void PaintAppIcon(cairo_t* cr, int size) {
    const double margin = size * 0.06, side = size - 2 * margin;
    RoundedRect(cr, margin, margin, side, side, side * 0.22);
    FillVertical(cr, margin, margin + side, Hex(0x2B3A6B), Hex(0x141B38));
    // Painted as paths scaled to the icon, so every size, and the SVG, is drawn at its
    // own resolution; the gem set whose detail suits the size the gems come out at.
    const int gemSet = size <= 24 ? 25 : size <= 64 ? 50 : size <= 128 ? 88 : 256;
    const double gemWidth = GemImageWidth(gemSet);
    // Makes the gem 62% of the tile's width whichever set was chosen. At size 100 the tile is 88
    // wide and the gem 54.56.
    const double scale = side * 0.62 / gemWidth;
    const double step = gemSet * scale * 0.42;  // one layer up
    const double x = (size - gemWidth * scale) / 2;
    // The top edge of the lowest gem, set so that its foot stands at 86% of the tile's height.
    const double bottom = margin + side * 0.86 - gemSet * scale;
    const int colors[] = {3, 2, 1};
    // Goes from the bottom gem up, because each gem has to cover part of the one below it.
    for (int layer = 0; layer < 3; ++layer) {
        cairo_save(cr);
        cairo_translate(cr, x, bottom - layer * step);
        cairo_scale(cr, scale, scale);
        PaintGem(cr, colors[layer], gemSet, false);
        cairo_restore(cr);
    }
}

// An image that could not be made is returned unpainted, so the caller can test Valid() itself.
Image DrawAppIcon(int size) {
    Image image(size, size);
    if (image.Valid()) PaintAppIcon(image.Cr(), size);
    return image;
}

// Collects the SVG text in memory and returns it, or an empty string if drawing or writing failed.
std::string DrawAppIconSvg() {
    std::string svg;
    // cairo takes a plain function pointer, so the lambda captures nothing and receives the string
    // through `closure`. The data may come in several pieces, hence the append.
    cairo_write_func_t append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(append, &svg, kAppIconSvgSize, kAppIconSvgSize);
    cairo_t* cr = cairo_create(surface);
    PaintAppIcon(cr, kAppIconSvgSize);
    // The context's error state goes with it, so it is read before the destroy.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Finishing the surface writes out what is left of the document through the callback. Before
    // this the text is incomplete, and the write status is not final.
    cairo_surface_finish(surface);
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return drawn && written ? svg : std::string();
}

}  // namespace assetgen
