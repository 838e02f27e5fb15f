// Drawing helpers shared by every kind of art the generator makes: an owned Cairo image,
// colours and their blends, and a few path shapes (rounded rectangles, polygons).
// Depends on Cairo only.
#pragma once

#include <cairo.h>

#include <vector>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb Hex(unsigned value);          // 0xRRGGBB
Rgb Mix(Rgb a, Rgb b, double t);  // t = 0 gives a, 1 gives b
Rgb Lighten(Rgb c, double t);     // towards white
Rgb Darken(Rgb c, double t);      // towards a deeper shade of c, not towards gray
double Luma(Rgb c);               // perceived brightness, 0..1
void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);

struct Pt {
    double x = 0, y = 0;
};

// An ARGB image with its drawing context. Owns both; moves, never copies.
class Image {
public:
    Image() = default;
    Image(int width, int height);
    ~Image();
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool Valid() const { return surface_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    cairo_surface_t* Surface() const { return surface_; }
    cairo_t* Cr() const { return cr_; }

    // Pixel access in Cairo's premultiplied native-endian ARGB32.
    unsigned char* Data() const;
    int Stride() const;

private:
    void Release();
    int width_ = 0;
    int height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// Fills the current path with a vertical gradient from colour `a` at y = `top` to `b`
// at y = `bottom`; `preserve` keeps the path for a following stroke.
void FillVertical(cairo_t* cr, double top, double bottom, Rgb a, Rgb b, double alphaTop = 1,
                  double alphaBottom = 1, bool preserve = false);

// The points of a star around (cx, cy), the first point straight up.
std::vector<Pt> StarPoints(double cx, double cy, double outer, double inner, int points);

// Paths (the caller fills or strokes them).
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void Polygon(cairo_t* cr, const std::vector<Pt>& points);

// Replaces every pixel's colour by a washed-out gray of the same lightness order, keeping
// alpha: the look of something not yet available.
void WashOut(Image& image);

// Blurs a coverage map (one float per pixel, rows top to bottom) in place with three
// box passes, close to a Gaussian of the given radius.
void BlurCoverage(std::vector<float>& coverage, int width, int height, int radius);

// A soft shadow: the coverage of `shape` (any colour) blurred with three box passes
// (close to a Gaussian of the given radius) and painted in one colour.
void SoftenIntoShadow(Image& shape, int radius, Rgb color, double alpha);

}  // namespace assetgen
