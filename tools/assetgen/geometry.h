// The board's screen geometry as the game computes it: the isometric projection, the
// floor tiles of an unturned board, the board image's margins and placement, and where
// a gem sprite goes and how large it is drawn. The art is drawn to fit these numbers
// and the previews place sprites with them.
// Depends on canvas.h (for Pt) only.
#pragma once

#include "canvas.h"

#include <array>
#include <string>
#include <vector>

namespace assetgen {

constexpr double kCos30 = 0.8660254037844386;
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kTileFraction = 0.97;     // a floor tile's side, in cells
constexpr double kLayerFraction = 0.22;    // a layer's height, in cells
constexpr double kGemHeightFactor = 1.16;  // sprite height over the bottom face's height

// Screen point (y up) of a world point for window height h and origin o (o.y counted
// downwards from the top of the window), rounded the way the game rounds.
Pt Project(float h, Pt origin, float x, float y, float z);

struct TileRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// A board of side S laid out for `boardSize` around `centre` (screen point, y up) in a
// window of height H, unturned (rotation index 0).
struct BoardLayout {
    int side = 0;
    float windowHeight = 0;
    float cellSize = 0;
    float layerHeight = 0;
    Pt origin;
    std::vector<TileRect> tiles;  // [x * side + y]

    const TileRect& Tile(int x, int y) const { return tiles[static_cast<size_t>(x * side + y)]; }
    // The projected bottom face of a box standing on a tile: four screen points.
    std::array<Pt, 4> BottomFace(const TileRect& rect, float bottom) const;
};
BoardLayout LayoutBoard(int side, Pt centre, float boardSize, float windowHeight);

// Extra room around the tiles' screen box, in cells, for the sides with a board image.
struct BoardMargins {
    double belowMin = 0;  // subtracted from the lowest screen y
    double aboveMax = 0;  // added to the highest screen y
    double leftOfMin = 0;
    double rightOfMax = 0;
};
bool MarginsFor(int side, BoardMargins& margins);  // false outside 4..10

// The board image in cell units: its size and where the tiles' diamond sits in it.
struct BoardFrame {
    double width = 0, height = 0;  // in cells
    double span = 0;               // the tiles' extent along a world axis, in cells
    BoardMargins margins;
    double Aspect() const { return width / height; }
    // Image point, in cells from the top-left corner, of a world point measured in
    // cells from the board's back corner (z up).
    Pt ToImage(double wx, double wy, double z = 0) const;
};
bool FrameFor(int side, BoardFrame& frame);

// Where the board image goes on the screen and how much it is scaled, for an image
// `imageHeight` pixels high.
struct BoardImagePlacement {
    Pt centre;
    double scale = 0;
    double screenHeight = 0;  // the h the game asks the image path with
};
BoardImagePlacement PlaceBoardImage(const BoardLayout& layout, double imageHeight);

// A gem sprite on a tile at a layer: its size (the drawn height), its centre, and the
// image set the game picks for that size.
struct GemPlacement {
    double size = 0;
    Pt centre;
    std::string set;  // "gem25", "gem50", "gem88" or "gem256"
};
GemPlacement PlaceGem(const BoardLayout& layout, int x, int y, int layer);
std::string GemSetFor(double size);

// Image width for a gem image of the given height: the bottom face's diamond is
// sqrt(3) times as wide as it is high and the image is 1.16 times its height.
int GemImageWidth(int height);

}  // namespace assetgen
