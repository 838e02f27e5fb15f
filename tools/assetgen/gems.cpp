#include "gems.h"

#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace assetgen {

namespace {

const GemStyle kStyles[kGemColors] = {
    {"pink.png", Hex(0xEC4F93), GemSymbol::Heart},    {"green.png", Hex(0x2DB45C), GemSymbol::Triangle},
    {"blue.png", Hex(0x3466DC), GemSymbol::Ring},     {"yellow.png", Hex(0xF4C534), GemSymbol::Star},
    {"orange.png", Hex(0xF07F26), GemSymbol::Square}, {"cerulean.png", Hex(0x27B8E3), GemSymbol::Plus},
    {"white.png", Hex(0xDCE3EE), GemSymbol::Diamond},
};

const Rgb kHighContrast[kGemColors] = {
    Hex(0xCC79A7),  // pink: reddish purple
    Hex(0x009E73),  // green: bluish green
    Hex(0x0A5FB4),  // blue: a deep blue
    Hex(0xF5E84A),  // yellow
    Hex(0xD55E00),  // orange: vermilion
    Hex(0x7DCDF5),  // cerulean: a light sky blue
    Hex(0xFAFAFA),  // white
};

struct V3 {
    double x, y, z;
};

V3 Sub(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 Cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Normalize(V3 a) {
    const double n = std::sqrt(Dot(a, a));
    return {a.x / n, a.y / n, a.z / n};
}

// Level of detail per image size.
struct Cut {
    double inset;      // footprint inset from the tile edge, in tiles
    double height;     // slab height, in tiles (a layer is 0.227 tiles)
    double girdle;     // height where the walls end and the crown starts
    double table;      // crown inset from the footprint edge
    double chamfer;    // corner cut of the footprint (0: square)
    bool starFacets;   // split crown facets into lighter and darker halves
    double outline;    // silhouette line width in pixels
    double edgeLight;  // alpha of the light lines along the crown's edges
    // A dark band along the foot of the walls, in tiles (0: none). Drawn small, the
    // outline alone blurs away and a column of gems reads as one block; the band keeps
    // a seam under every gem that stands on another.
    double footBand;
    double shadowAlpha;  // of the contact shadow under the gem
};

Cut CutFor(int height) {
    if (height <= 25) return {0.07, 0.205, 0.15, 0.11, 0.0, false, 0.8, 0.0, 0.055, 0.6};
    if (height <= 50) return {0.07, 0.205, 0.12, 0.16, 0.0, false, 1.0, 0.35, 0.035, 0.55};
    if (height <= 88) return {0.07, 0.205, 0.11, 0.17, 0.09, false, 1.4, 0.45, 0.0, 0.42};
    return {0.07, 0.205, 0.105, 0.175, 0.09, true, 2.6, 0.5, 0.0, 0.42};
}

// Maps gem-local world points (x, y across the tile in tiles, z up in tiles) to image
// pixels: the tile's diamond fills the image width and its lowest corner touches the
// bottom edge.
struct GemSpace {
    double width, height, unit;
    Pt operator()(V3 p) const {
        const double sx = width / (kSqrt3 * unit);  // absorbs the rounding of the width
        return Pt{width / 2 + (p.x - p.y) * kCos30 * unit * sx,
                  height - unit * (1 - (p.x + p.y) / 2) - p.z * unit};
    }
};

// The footprint polygon (counter-clockwise seen from above), inset and chamfered.
std::vector<V3> Footprint(double inset, double chamfer, double z) {
    const double a = inset, b = 1 - inset, c = chamfer;
    if (c <= 0) return {{a, a, z}, {b, a, z}, {b, b, z}, {a, b, z}};
    return {{a + c, a, z}, {b - c, a, z}, {b, a + c, z}, {b, b - c, z},
            {b - c, b, z}, {a + c, b, z}, {a, b - c, z}, {a, a + c, z}};
}

enum class FaceKind { Wall, Crown, Table };

struct Face {
    std::vector<V3> points;
    FaceKind kind;
};

// Brightness of a face for a light from the upper left of the screen, -1..1.
double Lit(V3 normal) {
    static const V3 light = Normalize({-0.55, -0.05, 0.83});
    return Dot(Normalize(normal), light);
}

Rgb Shade(Rgb base, double lit) {
    // Bright facets go towards white, the ones turned away deepen the colour.
    if (lit >= 0.35) return Lighten(base, std::min(0.75, (lit - 0.35) * 0.9));
    return Darken(base, std::min(0.85, (0.35 - lit) * 0.62));
}

void SymbolPath(cairo_t* cr, GemSymbol symbol) {
    // In a unit box, y up; the caller's transform squashes it onto the top facet.
    switch (symbol) {
        case GemSymbol::Heart: {
            for (int i = 0; i <= 48; ++i) {
                const double t = 2 * M_PI * i / 48;
                const double x = 16 * std::pow(std::sin(t), 3) / 17.0;
                const double y =
                    (13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)) / 17.0 +
                    0.1;
                i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            break;
        }
        case GemSymbol::Triangle:
            Polygon(cr, {{0, 0.95}, {-0.95, -0.72}, {0.95, -0.72}});
            break;
        case GemSymbol::Ring:
            // The inner circle runs the other way round, so it is a hole under either fill rule.
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 0.88, 0, 2 * M_PI);
            cairo_close_path(cr);
            cairo_new_sub_path(cr);
            cairo_arc_negative(cr, 0, 0, 0.46, 2 * M_PI, 0);
            cairo_close_path(cr);
            break;
        case GemSymbol::Star: {
            // StarPoints counts y downwards; here y is up, so the star is mirrored back.
            std::vector<Pt> pts = StarPoints(0, 0.05, 1.05, 0.45, 5);
            for (Pt& p : pts) p.y = -p.y;
            Polygon(cr, pts);
            break;
        }
        case GemSymbol::Square:
            cairo_rectangle(cr, -0.72, -0.72, 1.44, 1.44);
            break;
        case GemSymbol::Plus: {
            const double a = 0.3, b = 0.95;
            Polygon(cr, {{-a, b},
                         {a, b},
                         {a, a},
                         {b, a},
                         {b, -a},
                         {a, -a},
                         {a, -b},
                         {-a, -b},
                         {-a, -a},
                         {-b, -a},
                         {-b, a},
                         {-a, a}});
            break;
        }
        case GemSymbol::Diamond:
            Polygon(cr, {{0, 1.05}, {0.78, 0}, {0, -1.05}, {-0.78, 0}});
            break;
    }
}

void PathOf(cairo_t* cr, const GemSpace& space, const std::vector<V3>& points) {
    std::vector<Pt> screen;
    for (const V3& p : points) screen.push_back(space(p));
    Polygon(cr, screen);
}

}  // namespace

const GemStyle& GemStyleFor(int colorIndex) {
    return kStyles[std::clamp(colorIndex, 1, kGemColors) - 1];
}

std::string GemFolder(int height) {
    return "textures/gem" + std::to_string(height) + "/";
}

Rgb HighContrastColour(int colorIndex) {
    return kHighContrast[std::clamp(colorIndex, 1, kGemColors) - 1];
}

Image DrawGemGlow(int height) {
    const Image gem = DrawGem(7, height, false, false);
    const int width = gem.Width();
    const int w = static_cast<int>(std::lround(width * kGemGlowPadding));
    const int h = static_cast<int>(std::lround(height * kGemGlowPadding));
    const int left = (w - width) / 2, top = (h - height) / 2;
    std::vector<float> coverage(static_cast<size_t>(w) * h, 0.0f);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(gem.Data() + y * gem.Stride());
        for (int x = 0; x < width; ++x)
            coverage[static_cast<size_t>(y + top) * w + x + left] = static_cast<float>(row[x] >> 24) / 255.0f;
    }
    // Grown: blurred and made solid wherever the blur reaches, then blurred again so
    // that the rim fades outwards.
    BlurCoverage(coverage, w, h, std::max(2, height / 9));
    for (float& c : coverage) c = std::min(1.0f, c * 8.0f);
    BlurCoverage(coverage, w, h, std::max(2, height / 14));
    Image glow(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(glow.Data() + y * glow.Stride());
        for (int x = 0; x < w; ++x) {
            const double k = std::clamp(coverage[static_cast<size_t>(y) * w + x] * 1.4, 0.0, 1.0);
            const auto a = static_cast<uint32_t>(k * 255.0 + 0.5);
            row[x] = (a << 24) | (a << 16) | (a << 8) | a;
        }
    }
    cairo_surface_mark_dirty(glow.Surface());
    return glow;
}

Image DrawGem(int colorIndex, int height, bool gray, bool wallSymbols, bool highContrast) {
    Image image(GemImageWidth(height), height);
    if (!image.Valid()) return image;
    PaintGem(image.Cr(), colorIndex, height, gray, wallSymbols, highContrast);
    if (gray) WashOut(image);
    return image;
}

void PaintGem(cairo_t* cr, int colorIndex, int height, bool gray, bool wallSymbols, bool highContrast) {
    const GemStyle& style = GemStyleFor(colorIndex);
    Cut cut = CutFor(height);
    if (highContrast) cut.outline *= 2.0;
    const int width = GemImageWidth(height);
    const GemSpace space{static_cast<double>(width), static_cast<double>(height), height / kGemHeightFactor};
    const Rgb base = highContrast ? HighContrastColour(colorIndex) : style.base;

    // Contact shadow on the tile (or on the gem below): keeps stacked layers apart.
    {
        Image shadow(width, height);
        cairo_t* s = shadow.Cr();
        PathOf(s, space, Footprint(cut.inset - 0.02, cut.chamfer, 0.0));
        cairo_fill(s);
        SoftenIntoShadow(shadow, std::max(1, height / 40), Rgb{0.02, 0.03, 0.08}, cut.shadowAlpha);
        cairo_save(cr);
        cairo_translate(cr, 0, std::max(0.5, height / 110.0));
        cairo_set_source_surface(cr, shadow.Surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    const std::vector<V3> ground = Footprint(cut.inset, cut.chamfer, 0.0);
    const std::vector<V3> girdle = Footprint(cut.inset, cut.chamfer, cut.girdle);
    const double tableInset = cut.inset + cut.table;
    const std::vector<V3> table = Footprint(tableInset, cut.chamfer * 0.6, cut.height);

    std::vector<Face> faces;
    const size_t n = ground.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        faces.push_back({{ground[i], ground[j], girdle[j], girdle[i]}, FaceKind::Wall});
        faces.push_back({{girdle[i], girdle[j], table[j], table[i]}, FaceKind::Crown});
    }
    faces.push_back({table, FaceKind::Table});

    const V3 toViewer{1, 1, 1};
    Pt tableTop = space(table[0]);
    double tableLeft = 1e9, tableRight = -1e9, tableHigh = 1e9, tableLow = -1e9;
    for (const V3& p : table) {
        const Pt s = space(p);
        tableLeft = std::min(tableLeft, s.x), tableRight = std::max(tableRight, s.x);
        tableHigh = std::min(tableHigh, s.y), tableLow = std::max(tableLow, s.y);
        if (s.y < tableTop.y) tableTop = s;
    }

    auto visible = [&](const Face& face) {
        const V3 normal = Cross(Sub(face.points[1], face.points[0]), Sub(face.points[2], face.points[0]));
        return Dot(normal, toViewer) > 1e-9;
    };

    // Silhouette line in a deep shade of the gem: every visible face is stroked first and
    // then filled, so the fills cover the inner edges and only the outer rim stays.
    cairo_set_line_width(cr, cut.outline * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (highContrast)
        cairo_set_source_rgb(cr, 0, 0, 0);
    else
        SetColor(cr, Darken(base, 0.95), 0.9);
    for (const Face& face : faces) {
        if (!visible(face)) continue;
        PathOf(cr, space, face.points);
        cairo_stroke(cr);
    }

    for (const Face& face : faces) {
        if (!visible(face)) continue;
        const V3 normal = Cross(Sub(face.points[1], face.points[0]), Sub(face.points[2], face.points[0]));
        const double lit = Lit(normal);
        Rgb color = Shade(base, lit);
        if (face.kind == FaceKind::Table) color = Lighten(base, 0.18);

        PathOf(cr, space, face.points);
        SetColor(cr, color);
        cairo_fill_preserve(cr);

        // A soft sheen from the face's upper end downwards: polished stone, not paint.
        double top = 1e9, bottom = -1e9;
        for (const V3& p : face.points) {
            const Pt s = space(p);
            top = std::min(top, s.y), bottom = std::max(bottom, s.y);
        }
        FillVertical(cr, top, bottom, Rgb{1, 1, 1}, Rgb{1, 1, 1}, face.kind == FaceKind::Wall ? 0.16 : 0.22,
                     0);

        if (cut.starFacets && face.kind == FaceKind::Crown) {
            // Split the crown facet into a triangle towards the table's middle and two
            // beside it, shaded apart: the sparkle of a brilliant cut.
            const V3 mid{(face.points[2].x + face.points[3].x) / 2, (face.points[2].y + face.points[3].y) / 2,
                         face.points[2].z};
            const double tint = lit > 0.35 ? -0.1 : 0.12;
            PathOf(cr, space, {face.points[0], face.points[1], mid});
            SetColor(cr, tint < 0 ? Darken(color, -tint) : Lighten(color, tint), 0.9);
            cairo_fill(cr);
        }
    }

    if (cut.footBand > 0) {
        const double t = cut.footBand / cut.girdle;
        auto up = [t](V3 a, V3 b) {
            return V3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        };
        for (size_t i = 0; i < n; ++i) {
            const Face& wall = faces[2 * i];
            if (!visible(wall)) continue;
            const size_t j = (i + 1) % n;
            PathOf(cr, space, {ground[i], ground[j], up(ground[j], girdle[j]), up(ground[i], girdle[i])});
            SetColor(cr, Darken(base, 0.85), 0.85);
            cairo_fill(cr);
        }
    }

    // The table: a glow from its back corner and the engraved symbol.
    PathOf(cr, space, table);
    cairo_pattern_t* glow =
        cairo_pattern_create_radial(tableTop.x - (tableRight - tableLeft) * 0.1, tableTop.y, 0, tableTop.x,
                                    tableTop.y, (tableRight - tableLeft) * 0.75);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);

    {
        const double cx = (tableLeft + tableRight) / 2, cy = (tableHigh + tableLow) / 2;
        const double half = (tableRight - tableLeft) / 2;
        const double sx = half * (height <= 25 ? 0.62 : 0.5);
        const double sy = sx * 0.62;
        const double lift = std::max(0.6, height / 90.0);
        const Rgb tableColor = Lighten(base, 0.18);
        auto symbol = [&](double dy) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy + dy);
            cairo_scale(cr, sx, -sy);
            SymbolPath(cr, style.symbol);
            cairo_restore(cr);
        };
        symbol(lift);  // the lit lower wall of the engraving
        SetColor(cr, Lighten(tableColor, 0.6), 0.9);
        cairo_fill(cr);
        symbol(0);
        double depth = style.symbol == GemSymbol::Star || colorIndex == 7 ? 0.62 : 0.55;
        // A gray gem has nothing but its symbol to be told by: engrave it deeper, so that
        // it survives the washing out.
        if (gray || highContrast) depth = 0.8;
        SetColor(cr, Darken(tableColor, depth), 0.92);
        cairo_fill(cr);
    }

    // The two front walls carry the symbol as well, upright in the wall's plane and as
    // high as the gem: a gem with another on top shows only these faces, and it must
    // still tell its colour by shape.
    for (size_t i = 0; i < n && wallSymbols; ++i) {
        const Face& wall = faces[2 * i];
        const V3 normal =
            Normalize(Cross(Sub(wall.points[1], wall.points[0]), Sub(wall.points[2], wall.points[0])));
        // The long walls facing +x and +y; the chamfer's corner walls are too narrow.
        if (normal.x < 0.99 && normal.y < 0.99) continue;
        const size_t j = (i + 1) % n;
        const V3 centre{(ground[i].x + ground[j].x) / 2, (ground[i].y + ground[j].y) / 2, cut.height * 0.5};
        V3 along = Normalize(Sub(ground[j], ground[i]));
        const double high = cut.height * 0.46;
        const double wide = high * 1.3;
        const Pt c = space(centre);
        Pt right = space(V3{centre.x + along.x * wide, centre.y + along.y * wide, centre.z});
        if (right.x < c.x) {
            along = V3{-along.x, -along.y, 0};
            right = space(V3{centre.x + along.x * wide, centre.y + along.y * wide, centre.z});
        }
        const Pt up = space(V3{centre.x, centre.y, centre.z + high});
        cairo_matrix_t plane;
        cairo_matrix_init(&plane, right.x - c.x, right.y - c.y, up.x - c.x, up.y - c.y, c.x, c.y);
        const Rgb face = Shade(base, Lit(normal));
        // Dark on a light wall, light on a dark one: the engraving keeps its contrast
        // on the shaded side and in the gray set.
        const bool darkWall = Luma(face) < 0.42 && !gray;
        cairo_save(cr);
        cairo_transform(cr, &plane);
        SymbolPath(cr, style.symbol);
        cairo_restore(cr);
        if (darkWall)
            SetColor(cr, Lighten(face, 0.7), 0.92);
        else
            SetColor(cr, Darken(face, gray ? 0.85 : 0.7), 0.92);
        cairo_fill(cr);
    }

    // Light along the crown's edges and a sparkle on the table's back corner.
    if (cut.edgeLight > 0) {
        cairo_set_line_width(cr, std::max(0.7, height / 140.0));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        PathOf(cr, space, table);
        cairo_set_source_rgba(cr, 1, 1, 1, cut.edgeLight);
        cairo_stroke(cr);
        for (size_t i = 0; i < n; ++i) {
            cairo_move_to(cr, space(girdle[i]).x, space(girdle[i]).y);
            cairo_line_to(cr, space(table[i]).x, space(table[i]).y);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, cut.edgeLight * 0.55);
        cairo_stroke(cr);
    }
    if (height >= 88) {
        const double r = height / 30.0;
        // On the table's left corner, where the light comes from and the symbol is not.
        const Pt c{tableLeft + (tableRight - tableLeft) * 0.14,
                   (tableHigh + tableLow) / 2 - (tableLow - tableHigh) * 0.05};
        cairo_pattern_t* spark = cairo_pattern_create_radial(c.x, c.y, 0, c.x, c.y, r * 2.2);
        cairo_pattern_add_color_stop_rgba(spark, 0, 1, 1, 1, 0.95);
        cairo_pattern_add_color_stop_rgba(spark, 1, 1, 1, 1, 0);
        cairo_set_source(cr, spark);
        Polygon(cr, StarPoints(c.x, c.y, r * 2, r * 0.5, 4));
        cairo_fill(cr);
        cairo_pattern_destroy(spark);
    }
}

}  // namespace assetgen
