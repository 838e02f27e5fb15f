/*
 * Turns board cells into points on the screen through an isometric projection, and places the
 * board picture and the gems from the result. LayoutBoard builds the tiles that BottomFace
 * projects, and both placement functions take bounding boxes of those projected corners. A second
 * path, FrameFor and ToImage, works in cell units for drawing the board image, and shares its
 * margins with PlaceBoardImage so that picture and tiles line up.
 */
#include "geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace assetgen {

// The result's y grows upward: the sum x + y is measured downward, then subtracted from h. Raising
// z therefore raises the point by the same amount.
Pt Project(float h, Pt origin, float x, float y, float z) {
    const float sx = x, sy = y, sz = z;  // scale 1
    const float diff = sx - sy;
    const float sum = sx + sy;
    const float px = static_cast<float>(origin.x + static_cast<double>(diff) * kCos30);
    const float inner =
        static_cast<float>(origin.y + static_cast<double>(sum) * 0.5 - static_cast<double>(sz));
    return Pt{px, h - inner};
}

// Corners come in the order top, right, bottom, left as seen on screen.
std::array<Pt, 4> BoardLayout::BottomFace(const TileRect& r, float bottom) const {
    const float x0 = r.x, x1 = r.x + r.w, y0 = r.y, y1 = r.y + r.h;
    return {Project(windowHeight, origin, x0, y0, bottom), Project(windowHeight, origin, x1, y0, bottom),
            Project(windowHeight, origin, x1, y1, bottom), Project(windowHeight, origin, x0, y1, bottom)};
}

BoardLayout LayoutBoard(int side, Pt centre, float boardSize, float windowHeight) {
    BoardLayout b;
    b.side = side;
    b.windowHeight = windowHeight;
    // Project subtracts from windowHeight again, so it cancels out: the board's nearest corner (0,
    // 0) lands 0.51 of boardSize below centre.
    b.origin = Pt{centre.x, static_cast<float>(windowHeight - centre.y + boardSize * 0.51)};
    b.cellSize = boardSize / (static_cast<float>(side) * 1.28f);
    b.layerHeight = b.cellSize * 0.22f;
    const float tile = b.cellSize * 0.97f;
    // After a reset the board turns four quarter turns, which leaves every tile shifted
    // so that the board ends at 0 on both axes.
    const float d = static_cast<float>(side - 1) * b.cellSize + tile;
    // For side 4 and boardSize 512 a cell is 100 and d is 397, so tiles start at -397, -297, -197
    // and -97, the last ending at 0. y runs fastest.
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            b.tiles.push_back(TileRect{x * b.cellSize - d, y * b.cellSize - d, tile, tile});
    return b;
}

bool MarginsFor(int side, BoardMargins& m) {
    static const BoardMargins table[] = {
        {0.27, 0.14, 0.32, 0.35}, {0.32, 0.13, 0.30, 0.35}, {0.38, 0.17, 0.32, 0.37},
        {0.44, 0.20, 0.66, 0.70}, {0.50, 0.23, 0.65, 0.71}, {0.57, 0.25, 0.65, 0.71},
        {0.64, 0.27, 0.65, 0.71},
    };
    // The table starts at side 4; for other sides m stays untouched.
    if (side < 4 || side > 10) return false;
    m = table[side - 4];
    return true;
}

bool FrameFor(int side, BoardFrame& f) {
    if (!MarginsFor(side, f.margins)) return false;
    f.span = side - 1 + kTileFraction;
    f.width = kSqrt3 * f.span + f.margins.leftOfMin + f.margins.rightOfMax;
    f.height = f.span + f.margins.belowMin + f.margins.aboveMax;
    return true;
}

// Takes cell units with y growing downward, unlike Project; the back corner (0, 0) lands at
// aboveMax.
Pt BoardFrame::ToImage(double wx, double wy, double z) const {
    const double sx = (wx - wy) * kCos30 + span * kCos30;  // 0 at the left corner
    return Pt{sx + margins.leftOfMin, margins.aboveMax + (wx + wy) * 0.5 - z};
}

BoardImagePlacement PlaceBoardImage(const BoardLayout& layout, double imageHeight) {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool first = true;
    for (const TileRect& t : layout.tiles)
        for (const Pt& p : layout.BottomFace(t, 0)) {
            // Seeds the box from a real corner, since the initial zeros would stretch it to the
            // screen origin.
            if (first) {
                xMin = xMax = p.x;
                yMin = yMax = p.y;
                first = false;
            }
            xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
            yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
        }
    BoardMargins m;
    // Margins are fractions of a cell; without an entry the bare tile box is used.
    if (MarginsFor(layout.side, m)) {
        yMin -= m.belowMin * layout.cellSize;
        yMax += m.aboveMax * layout.cellSize;
        xMin -= m.leftOfMin * layout.cellSize;
        xMax += m.rightOfMax * layout.cellSize;
    }
    BoardImagePlacement p;
    p.centre = Pt{(xMin + xMax) * 0.5, (yMin + yMax) * 0.5};
    p.screenHeight = yMax - yMin;
    p.scale = p.screenHeight / imageHeight;
    return p;
}

std::string GemSetFor(double size) {
    // Fractions are dropped first, so 25.9 still picks gem25.
    const int n = static_cast<int>(size);
    if (n <= 25) return "gem25";
    if (n <= 50) return "gem50";
    if (n <= 88) return "gem88";
    return "gem256";
}

GemPlacement PlaceGem(const BoardLayout& layout, int x, int y, int layer) {
    const auto face = layout.BottomFace(layout.Tile(x, y), static_cast<float>(layer) * layout.layerHeight);
    float yMin = face[0].y, yMax = face[0].y, sumX = 0;
    for (const Pt& p : face) {
        yMin = std::min<float>(yMin, static_cast<float>(p.y));
        yMax = std::max<float>(yMax, static_cast<float>(p.y));
        sumX += static_cast<float>(p.x);
    }
    // A 97 high diamond gives a gem 112.52 high, centred above the diamond's middle.
    const float top = yMax + (yMax - yMin) * 0.16f;
    GemPlacement g;
    g.size = top - yMin;
    g.centre = Pt{sumX / 4.0f, yMin + g.size * 0.5};
    g.set = GemSetFor(static_cast<int>(g.size));
    return g;
}

int GemImageWidth(int height) {
    return static_cast<int>(std::lround(height * kSqrt3 / kGemHeightFactor));
}

}  // namespace assetgen
