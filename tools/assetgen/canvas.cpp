/*
 * Owns Cairo image surfaces and gives the drawing code its colour arithmetic, path builders,
 * gradient fill and whole-image pixel effects. An Image pairs a surface with its context: callers
 * draw through the context, while WashOut and SoftenIntoShadow rewrite the same pixels as packed
 * 32-bit words. Those two follow the order Cairo needs, flushing through Data before touching
 * memory and marking the surface dirty afterwards. BlurCoverage works on plain float maps, so it
 * serves shadows here and other callers that have no Image. The path helpers only append to the
 * context's path and leave painting to the caller.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace assetgen {

// Bits above the low 24 are ignored. 0xEC4F93 gives r = 236 / 255, about 0.925.
Rgb Hex(unsigned value) {
    return Rgb{((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0};
}

Rgb Mix(Rgb a, Rgb b, double t) {
    // t is not clamped, so a value outside 0..1 runs past the end colours.
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Lighten(Rgb c, double t) {
    return Mix(c, Rgb{1, 1, 1}, t);
}

Rgb Darken(Rgb c, double t) {
    // Multiplying keeps the hue; squaring the channels first deepens the saturation the
    // way a coloured stone looks darker where light passes through more of it.
    Rgb deep{c.r * c.r * 0.55, c.g * c.g * 0.55, c.b * c.b * 0.55};
    // At t = 1 a channel of 0.5 falls to 0.5 * 0.5 * 0.55 = 0.1375, while a channel at 0 stays 0.
    return Mix(c, deep, t);
}

double Luma(Rgb c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

void SetColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

Image::Image(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through a status, not a null pointer, and even a failed surface is
    // handed back to destroy. The image then ends up empty: Valid() is false and both sizes are 0.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        width_ = height_ = 0;
        return;
    }
    cr_ = cairo_create(surface_);
}

Image::~Image() {
    Release();
}

// The members' default initialisers have already made this object empty, so the assignment's
// Release finds nothing to free.
Image::Image(Image&& other) noexcept {
    *this = std::move(other);
}

Image& Image::operator=(Image&& other) noexcept {
    if (this != &other) {
        // Once this object is emptied, the swaps leave the other one empty too, and its destructor
        // frees nothing twice.
        Release();
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
        std::swap(surface_, other.surface_);
        std::swap(cr_, other.cr_);
    }
    return *this;
}

void Image::Release() {
    // The context holds its own reference to the surface, so both must be dropped before the
    // pixels are freed.
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
    width_ = height_ = 0;
}

unsigned char* Image::Data() const {
    // Drawing may still be pending in Cairo; the flush brings the memory up to date. Code that
    // writes through the pointer must call cairo_surface_mark_dirty afterwards.
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

int Image::Stride() const {
    // Counted in bytes, and possibly more than 4 * width, so rows must be stepped by it.
    return cairo_image_surface_get_stride(surface_);
}

void FillVertical(cairo_t* cr, double top, double bottom, Rgb a, Rgb b, double alphaTop, double alphaBottom,
                  bool preserve) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgba(g, 0, a.r, a.g, a.b, alphaTop);
    cairo_pattern_add_color_stop_rgba(g, 1, b.r, b.g, b.b, alphaBottom);
    // The context takes its own reference, so the pattern can be destroyed below; it stays the
    // current source after the fill.
    cairo_set_source(cr, g);
    preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Corners alternate between the two radii at steps of pi / points. With 5 points that is 10
// corners 36 degrees apart, starting at -90 degrees, which is up because y grows downwards.
std::vector<Pt> StarPoints(double cx, double cy, double outer, double inner, int points) {
    std::vector<Pt> pts;
    for (int k = 0; k < 2 * points; ++k) {
        const double r = (k % 2 == 0) ? outer : inner;
        const double t = -M_PI / 2 + k * M_PI / points;
        pts.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return pts;
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // A radius above half the shorter side would make the arcs overlap: w = 10, h = 4 and radius =
    // 5 give 2.
    radius = std::min(radius, std::min(w, h) / 2);
    // Without a new sub-path Cairo would draw a line from the current point to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Polygon(cairo_t* cr, const std::vector<Pt>& points) {
    if (points.empty()) return;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
}

void WashOut(Image& image) {
    unsigned char* data = image.Data();
    const int stride = image.Stride();
    for (int y = 0; y < image.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < image.Width(); ++x) {
            const uint32_t p = row[x];
            const double a = ((p >> 24) & 0xff) / 255.0;
            // Clear pixels stay as they are, which also avoids dividing by zero when the
            // premultiplied colour is recovered.
            if (a <= 0) continue;
            Rgb c{((p >> 16) & 0xff) / 255.0 / a, ((p >> 8) & 0xff) / 255.0 / a, (p & 0xff) / 255.0 / a};
            // Keep the light-dark order but squeeze it into a pale band with a faint cool
            // cast. The curve lifts the faces and spares the darks: outlines, the seams
            // between stacked gems and the engraved symbols stay dark enough to read on a
            // small preview.
            const double l = 0.22 + 0.7 * std::pow(Luma(c), 0.75);
            // l runs from 0.22 for black to 0.92 for white, so the strongest channel, blue, ends
            // near 0.95.
            Rgb g{std::min(1.0, l * 0.97), std::min(1.0, l * 0.99), std::min(1.0, l * 1.03)};
            const double alpha = a * 0.92;
            auto channel = [&](double v, int shift) {
                return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * alpha * 255.0)) << shift;
            };
            // The colours are premultiplied again with the reduced alpha, so no channel exceeds
            // it. An opaque pixel goes from 255 to 235.
            row[x] = (static_cast<uint32_t>(std::lround(alpha * 255.0)) << 24) | channel(g.r, 16) |
                     channel(g.g, 8) | channel(g.b, 0);
        }
    }
    cairo_surface_mark_dirty(image.Surface());
}

namespace {

// One horizontal or vertical box pass over premultiplied channels.
void BoxPass(std::vector<float>& ch, int w, int h, int radius, bool horizontal) {
    // Averages are collected here first, because the running sum still has to subtract original
    // values that lie behind the current pixel.
    std::vector<float> line(static_cast<size_t>(std::max(w, h)));
    const int n = horizontal ? h : w;
    const int len = horizontal ? w : h;
    for (int k = 0; k < n; ++k) {
        auto at = [&](int i) -> float& { return horizontal ? ch[k * w + i] : ch[i * w + k]; };
        double sum = 0;
        // Positions outside the line count as zero, yet the divisor stays 2 * radius + 1, so
        // coverage fades towards the image edge.
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < len) ? at(i) : 0.0f;
        for (int i = 0; i < len; ++i) {
            line[i] = static_cast<float>(sum / (2 * radius + 1));
            // Slides the window by one, which makes the cost independent of the radius. With
            // radius 1 at i = 2, pixel 1 leaves and pixel 4 enters, turning 1..3 into 2..4.
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0) sum -= at(out);
            if (in < len) sum += at(in);
        }
        for (int i = 0; i < len; ++i) at(i) = line[i];
    }
}

}  // namespace

void BlurCoverage(std::vector<float>& coverage, int width, int height, int radius) {
    if (radius <= 0) return;
    // Three passes of half the radius spread about as far as asked: radius 4 gives passes of 2,
    // reaching 6 pixels at most.
    const int pass = std::max(1, radius / 2);
    for (int i = 0; i < 3; ++i) {
        BoxPass(coverage, width, height, pass, true);
        BoxPass(coverage, width, height, pass, false);
    }
}

void SoftenIntoShadow(Image& shape, int radius, Rgb color, double alpha) {
    const int w = shape.Width(), h = shape.Height();
    unsigned char* data = shape.Data();
    const int stride = shape.Stride();
    std::vector<float> a(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        // Only alpha is kept, in the range 0..255; the shape's own colours are overwritten below.
        for (int x = 0; x < w; ++x) a[static_cast<size_t>(y) * w + x] = static_cast<float>(row[x] >> 24);
    }
    BlurCoverage(a, w, h, radius);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const double k = std::clamp(a[static_cast<size_t>(y) * w + x] / 255.0, 0.0, 1.0) * alpha;
            // Every channel is scaled by k, as premultiplied pixels require. Full coverage with
            // alpha 0.42 stores 107 in the alpha byte.
            auto channel = [k](double v) { return static_cast<uint32_t>(v * k * 255.0 + 0.5); };
            row[x] =
                (channel(1.0) << 24) | (channel(color.r) << 16) | (channel(color.g) << 8) | channel(color.b);
        }
    }
    cairo_surface_mark_dirty(shape.Surface());
}

}  // namespace assetgen
