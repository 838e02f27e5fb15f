#include "boards.h"

#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

namespace {

const Rgb kCell = Hex(0x93A1B9);
const Rgb kCellAlt = Hex(0x8A99B2);
const Rgb kGroove = Hex(0x5F6C86);
const Rgb kRim = Hex(0x7B89A3);
const Rgb kWallLeft = Hex(0x56627D);
const Rgb kWallRight = Hex(0x444F68);

struct Painter {
    BoardFrame frame;
    double kx, ky;
    cairo_t* cr;
    Pt At(double wx, double wy, double z = 0) const {
        const Pt p = frame.ToImage(wx, wy, z);
        return Pt{p.x * kx, p.y * ky};
    }
    void Quad(double x0, double y0, double x1, double y1, double z = 0) const {
        Polygon(cr, {At(x0, y0, z), At(x1, y0, z), At(x1, y1, z), At(x0, y1, z)});
    }
};

}  // namespace

std::string BoardPath(int side, bool small) {
    const std::string s = std::to_string(side);
    return "textures/field/" + s + "x" + s + (small ? "_200" : "") + ".png";
}

Image DrawBoard(int side, int height) {
    BoardFrame frame;
    if (!FrameFor(side, frame)) return Image();
    const int width = static_cast<int>(std::lround(frame.width * height / frame.height));
    Image image(width, height);
    if (!image.Valid()) return image;
    Painter p{frame, width / frame.width, height / frame.height, image.Cr()};
    cairo_t* cr = image.Cr();
    const double px = p.ky;  // pixels per cell
    const bool small = height < 400;
    const double s = frame.span;

    // The rim reaches into the margins as far as the narrowest of them allows, the walls
    // take what is left below, and a little is kept for the soft shadow.
    const BoardMargins& m = frame.margins;
    const double rim = 0.85 * std::min({m.aboveMax, m.leftOfMin / kSqrt3, m.rightOfMax / kSqrt3});
    const double shadowRoom = 0.045;
    const double wall = std::max(0.06, m.belowMin - rim - shadowRoom);
    const double lo = -rim, hi = s + rim;

    // Shadow under the slab, kept inside the image.
    {
        Image shadow(width, height);
        Painter sp = p;
        sp.cr = shadow.Cr();
        Polygon(shadow.Cr(), {sp.At(lo, lo, -wall), sp.At(hi, lo, -wall - 0.02), sp.At(hi, hi, -wall - 0.04),
                              sp.At(lo, hi, -wall - 0.02)});
        cairo_fill(shadow.Cr());
        SoftenIntoShadow(shadow, std::max(1, static_cast<int>(shadowRoom * px * 0.7)), Rgb{0.03, 0.04, 0.1},
                         0.45);
        cairo_set_source_surface(cr, shadow.Surface(), 0, 0);
        cairo_paint(cr);
    }

    // Front walls: the right one faces away from the light.
    auto wallFace = [&](Pt a, Pt b, Rgb color) {
        Polygon(cr, {a, b, Pt{b.x, b.y + wall * px}, Pt{a.x, a.y + wall * px}});
        FillVertical(cr, std::min(a.y, b.y), std::max(a.y, b.y) + wall * px, Lighten(color, 0.12),
                     Darken(color, 0.3));
    };
    wallFace(p.At(lo, hi), p.At(hi, hi), kWallLeft);
    wallFace(p.At(hi, hi), p.At(hi, lo), kWallRight);
    // A fine light line where the walls meet the top, and one down the front corner.
    cairo_set_line_width(cr, std::max(0.6, px * 0.012));
    cairo_move_to(cr, p.At(lo, hi).x, p.At(lo, hi).y);
    cairo_line_to(cr, p.At(hi, hi).x, p.At(hi, hi).y);
    cairo_line_to(cr, p.At(hi, lo).x, p.At(hi, lo).y);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_stroke(cr);
    cairo_move_to(cr, p.At(hi, hi).x, p.At(hi, hi).y);
    cairo_line_to(cr, p.At(hi, hi).x, p.At(hi, hi).y + wall * px);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_stroke(cr);

    // The slab's top: rim, then the field sunk a little into it.
    p.Quad(lo, lo, hi, hi);
    SetColor(cr, kRim);
    cairo_fill(cr);
    cairo_set_line_width(cr, std::max(0.8, px * 0.02));
    cairo_move_to(cr, p.At(lo, hi).x, p.At(lo, hi).y);
    cairo_line_to(cr, p.At(lo, lo).x, p.At(lo, lo).y);
    cairo_line_to(cr, p.At(hi, lo).x, p.At(hi, lo).y);
    SetColor(cr, Lighten(kRim, 0.35), 0.8);
    cairo_stroke(cr);

    const double edge = 0.035;
    p.Quad(-edge, -edge, s + edge, s + edge);
    // On a preview the grooves between the cells are under a pixel wide: only a deeper
    // shade keeps them showing, so that the empty cells can still be counted.
    SetColor(cr, small ? Darken(kGroove, 0.65) : kGroove);
    cairo_fill(cr);
    // The field's back edges lie in shadow, its front edges catch light: it is recessed.
    cairo_set_line_width(cr, std::max(0.6, px * 0.015));
    cairo_move_to(cr, p.At(-edge, s + edge).x, p.At(-edge, s + edge).y);
    cairo_line_to(cr, p.At(-edge, -edge).x, p.At(-edge, -edge).y);
    cairo_line_to(cr, p.At(s + edge, -edge).x, p.At(s + edge, -edge).y);
    SetColor(cr, Darken(kGroove, 0.5), 0.7);
    cairo_stroke(cr);
    cairo_move_to(cr, p.At(-edge, s + edge).x, p.At(-edge, s + edge).y);
    cairo_line_to(cr, p.At(s + edge, s + edge).x, p.At(s + edge, s + edge).y);
    cairo_line_to(cr, p.At(s + edge, -edge).x, p.At(s + edge, -edge).y);
    SetColor(cr, Lighten(kRim, 0.3), 0.6);
    cairo_stroke(cr);

    // Cells, exactly where the floor tiles are: each a slightly raised square with a
    // faint checker so the eye can count them, and a soft sheen over the whole field.
    const double line = small ? std::max(0.5, px * 0.02) : std::max(0.7, px * 0.022);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            const double x0 = x, y0 = y, x1 = x + kTileFraction, y1 = y + kTileFraction;
            p.Quad(x0, y0, x1, y1);
            SetColor(cr, (x + y) % 2 == 0 ? kCell : kCellAlt);
            cairo_fill(cr);
            if (px * kTileFraction < 10) continue;  // too small for bevels
            cairo_set_line_width(cr, line);
            const double in = line / px * 0.7;
            cairo_move_to(cr, p.At(x0 + in, y1 - in).x, p.At(x0 + in, y1 - in).y);
            cairo_line_to(cr, p.At(x0 + in, y0 + in).x, p.At(x0 + in, y0 + in).y);
            cairo_line_to(cr, p.At(x1 - in, y0 + in).x, p.At(x1 - in, y0 + in).y);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
            cairo_stroke(cr);
            cairo_move_to(cr, p.At(x0 + in, y1 - in).x, p.At(x0 + in, y1 - in).y);
            cairo_line_to(cr, p.At(x1 - in, y1 - in).x, p.At(x1 - in, y1 - in).y);
            cairo_line_to(cr, p.At(x1 - in, y0 + in).x, p.At(x1 - in, y0 + in).y);
            cairo_set_source_rgba(cr, 0.1, 0.12, 0.2, 0.22);
            cairo_stroke(cr);
        }
    p.Quad(0, 0, s, s);
    const Pt back = p.At(0, 0), front = p.At(s, s);
    cairo_pattern_t* sheen =
        cairo_pattern_create_linear(back.x - (front.y - back.y) * 0.3, back.y, back.x, front.y);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.12);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 0.1, 0.1, 0.25, 0.08);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
    return image;
}

}  // namespace assetgen
