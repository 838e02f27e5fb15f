// The asset tree the build generates, checked against what the game asks for: every
// path it names exists, every image decodes at the size its screen expects, gems fit
// their box and stay tellable apart in gray, board cells sit under the floor tiles,
// fonts hold every character the game writes, sounds decode and the music loops
// cleanly. Then the generator itself: the same bytes on every run, and a clear error
// that leaves earlier files intact for damaged inputs and a full disk.
#include "assetgen/audio.h"
#include "assetgen/bmfont.h"
#include "assetgen/fonts.h"
#include "assetgen/gems.h"
#include "assetgen/output.h"
#include "assetgen/png_io.h"

#include "../../support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using assetgen::RgbaImage;

const std::string kTree = VARNOTH_BINARY_DIR "/assets";
const std::string kSourceAssets = VARNOTH_SOURCE_DIR "/assets";

const char* const kColors[] = {"pink", "green", "blue", "yellow", "orange", "cerulean", "white"};
const int kGemSets[] = {25, 50, 88, 256};

std::string Read(const std::string& path) {
    std::string bytes;
    assetgen::ReadFile(path, bytes);
    return bytes;
}

RgbaImage LoadPng(const std::string& rel) {
    RgbaImage image;
    std::string error;
    EXPECT_TRUE(assetgen::DecodePng(Read(kTree + "/" + rel), image, error)) << rel << ": " << error;
    return image;
}

const uint8_t* Pixel(const RgbaImage& image, int x, int y) {
    return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
}

double Luma(const uint8_t* p) {
    return (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
}

std::string GemPath(int set, int color, bool gray) {
    return "textures/gem" + std::to_string(set) + "/" + (gray ? "gray/" : "") + kColors[color - 1] + ".png";
}

std::string BoardPath(int side, bool small) {
    return "textures/field/" + std::to_string(side) + "x" + std::to_string(side) + (small ? "_200" : "") +
           ".png";
}

// The names the game builds at run time: gem sets by colour and size, boards by side
// and size, the move-sound variants, and the fixed names of the screens.
std::vector<std::string> ComputedPaths() {
    std::vector<std::string> paths;
    for (int set : kGemSets)
        for (int c = 1; c <= 7; ++c)
            for (bool gray : {false, true}) paths.push_back(GemPath(set, c, gray));
    for (int side = 4; side <= 10; ++side)
        for (bool small : {false, true}) paths.push_back(BoardPath(side, small));
    for (const char* name : {"music", "gem_select", "denied", "win", "gem_move/yellow", "gem_move/white"})
        paths.push_back(std::string("sound/") + name + ".ogg");
    for (int v = 1; v <= 5; ++v)
        paths.push_back("sound/gem_move/green_pink_cerulean/" + std::to_string(v) + ".ogg");
    for (int v = 1; v <= 3; ++v) paths.push_back("sound/gem_move/blue_orange/" + std::to_string(v) + ".ogg");
    for (const char* name :
         {"bg.png", "gui/icons128.png", "gui/back_menu.png", "gui/reset.png", "gui/arrow_up.png",
          "gui/arrow_down.png", "gui/left.png", "gui/right.png", "gui/orange.png", "gui/green.png",
          "gui/lock.png", "gui/lc_1.png", "gui/view_video_ad.png", "gui/638x128_play.png",
          "gui/638x128_more_games.png", "gui/638x128_rate_me.png", "gui/638x128_next_lvl.png"})
        paths.push_back(std::string("textures/") + name);
    paths.push_back("fonts/font_huggable.fnt");
    paths.push_back("fonts/font.fnt");
    paths.push_back("lua/include.lua");
    return paths;
}

// The string literals of a C++ source, outside comments.
std::vector<std::string> StringLiterals(const std::string& text) {
    std::vector<std::string> literals;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (text[i] == '\'') {  // a character literal such as '"'
            for (++i; i < text.size() && text[i] != '\''; ++i)
                if (text[i] == '\\') ++i;
        } else if (text[i] == '"') {
            std::string literal;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                literal += text[i];
            }
            literals.push_back(literal);
        }
    }
    return literals;
}

// String literals in C++ sources that name an asset: they start with one of the asset
// folders. Folder names ("levels/") and formats ("level%d.lvl") come back as they are.
std::vector<std::string> AssetLiterals(const std::string& root) {
    static const char* const folders[] = {"textures/", "fonts/", "sound/", "levels/", "lua/"};
    std::set<std::string> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        for (const std::string& literal : StringLiterals(Read(it->path().string())))
            for (const char* folder : folders)
                if (literal.rfind(folder, 0) == 0) found.insert(literal);
    }
    return {found.begin(), found.end()};
}

// A literal naming a file must exist as that file; one naming a folder or holding a
// format must at least have its folder.
bool LiteralExists(const std::string& tree, const std::string& literal) {
    if (literal.back() != '/' && literal.find('%') == std::string::npos)
        return fs::is_regular_file(tree + "/" + literal);
    return fs::is_directory(tree + "/" + literal.substr(0, literal.rfind('/')));
}

TEST(AssetPaths, LiteralScannerFindsFileFolderAndFormatNames) {
    testsupport::TempDir dir;
    dir.Write("Classes/A/Screen.cpp",
              "auto a = \"textures/gui/lock.png\"; auto b = std::string(\"sound/\") + n;\n"
              "auto c = \"levels/level%d.lvl\"; auto d = \"not/an/asset.png\"; auto e = \"fonts/font.fnt\";\n"
              "// a name N is the asset \"sound/N.ogg\"\n/* \"textures/old.png\" */ char q = '\"'; auto f = "
              "\"lua/\";\n");
    dir.Write("Classes/B/notes.txt", "\"textures/ignored.png\"");
    const std::vector<std::string> want{"fonts/font.fnt", "levels/level%d.lvl", "lua/", "sound/",
                                        "textures/gui/lock.png"};
    EXPECT_EQ(AssetLiterals(dir / "Classes"), want);

    dir.Write("tree/textures/gui/lock.png", "x");
    dir.Write("tree/sound/win.ogg", "x");
    EXPECT_TRUE(LiteralExists(dir / "tree", "textures/gui/lock.png"));
    EXPECT_TRUE(LiteralExists(dir / "tree", "sound/"));
    EXPECT_FALSE(LiteralExists(dir / "tree", "fonts/font.fnt"));
    EXPECT_FALSE(LiteralExists(dir / "tree", "levels/level%d.lvl"));
}

TEST(AssetPaths, EveryComputedNameExists) {
    for (const std::string& path : ComputedPaths())
        EXPECT_TRUE(fs::is_regular_file(kTree + "/" + path)) << path;
}

TEST(AssetPaths, EveryAssetLiteralOfTheGameCodeExists) {
    for (const std::string& literal : AssetLiterals(VARNOTH_SOURCE_DIR "/Classes")) {
        if (literal.rfind("levels/", 0) == 0) continue;  // with the level files, below
        EXPECT_TRUE(LiteralExists(kTree, literal)) << literal;
    }
}

TEST(AssetPaths, LevelFilesAreCopiedIntoTheTree) {
    if (!fs::is_directory(kSourceAssets + "/levels"))
        GTEST_SKIP() << "assets/levels/ is not in the repository yet";
    for (int i = 1; i <= 20; ++i) {
        const std::string rel = "levels/level" + std::to_string(i) + ".lvl";
        ASSERT_TRUE(fs::is_regular_file(kTree + "/" + rel)) << rel;
        EXPECT_EQ(Read(kTree + "/" + rel), Read(kSourceAssets + "/" + rel)) << rel;
    }
    for (const std::string& literal : AssetLiterals(VARNOTH_SOURCE_DIR "/Classes"))
        if (literal.rfind("levels/", 0) == 0) {
            EXPECT_TRUE(LiteralExists(kTree, literal)) << literal;
        }
}

TEST(AssetPaths, SourceFilesAreCopiedUnchanged) {
    EXPECT_EQ(Read(kTree + "/lua/include.lua"), Read(kSourceAssets + "/lua/include.lua"));
    EXPECT_FALSE(Read(kTree + "/lua/include.lua").empty());
}

TEST(Images, EveryPngInTheTreeDecodes) {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kTree)) {
        if (entry.path().extension() != ".png") continue;
        RgbaImage image;
        std::string error;
        EXPECT_TRUE(assetgen::DecodePng(Read(entry.path().string()), image, error))
            << entry.path() << ": " << error;
        EXPECT_GT(image.width, 0);
        ++count;
    }
    EXPECT_GE(count, 56 + 14 + 17 + 2);  // gems, boards, screen images, font pages
}

TEST(Images, ScreenImagesHaveTheirSizes) {
    // Sizes chosen for the scale each screen gives its image on a 640-point-high screen.
    const struct {
        const char* path;
        int width, height;
    } cases[] = {
        {"textures/gui/icons128.png", 768, 512},
        {"textures/gui/638x128_play.png", 638, 128},
        {"textures/gui/638x128_more_games.png", 638, 128},
        {"textures/gui/638x128_rate_me.png", 638, 128},
        {"textures/gui/638x128_next_lvl.png", 638, 128},
        {"textures/gui/view_video_ad.png", 638, 128},
        {"textures/gui/back_menu.png", 112, 112},
        {"textures/gui/reset.png", 112, 112},
        {"textures/gui/arrow_up.png", 128, 128},
        {"textures/gui/arrow_down.png", 128, 128},
        {"textures/gui/left.png", 128, 128},
        {"textures/gui/right.png", 128, 128},
        {"textures/gui/lock.png", 96, 112},
        {"textures/gui/lc_1.png", 900, 250},
    };
    for (const auto& c : cases) {
        const RgbaImage image = LoadPng(c.path);
        EXPECT_EQ(image.width, c.width) << c.path;
        EXPECT_EQ(image.height, c.height) << c.path;
    }
}

TEST(Images, LabelButtonsFitTheLongestLabelAtTheGamesScale) {
    assetgen::BmFont font;
    std::string error;
    ASSERT_TRUE(assetgen::ParseBmFont(Read(kTree + "/fonts/font_huggable.fnt"), font, error)) << error;
    for (const char* text : {"UNLOCK NEXT LEVEL", "UNLOCK POINTS: 999"}) {
        double width = 0;
        for (const char* c = text; *c; ++c) width += font.Find(*c)->xadvance;
        for (const char* button : {"textures/gui/orange.png", "textures/gui/green.png"}) {
            const RgbaImage image = LoadPng(button);
            EXPECT_GT(image.width, width * 0.9 + 60) << button << " is too narrow for " << text;
            EXPECT_LT(image.width, width * 0.9 + 200) << button << " is much wider than " << text;
        }
    }
}

TEST(Images, BackgroundCoversWideWindowsAndTilesSeamlessly) {
    const RgbaImage bg = LoadPng("textures/bg.png");
    ASSERT_GT(bg.height, 0);
    EXPECT_GE(static_cast<double>(bg.width) / bg.height, 2.5);
    // The tile scroller lays the next copy one point over the last column.
    EXPECT_EQ(bg.height, 640);
    for (int y = 0; y < bg.height; ++y)
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(Pixel(bg, 0, y)[c], Pixel(bg, bg.width - 1, y)[c]) << "row " << y;
    for (int y = 0; y < bg.height; y += 7) ASSERT_EQ(Pixel(bg, bg.width / 2, y)[3], 255) << "row " << y;
}

TEST(Images, IconCellsTheScreensUseAreDrawnAndDistinct) {
    const RgbaImage sheet = LoadPng("textures/gui/icons128.png");
    ASSERT_EQ(sheet.width, 768);
    auto cell = [&](int i) {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const uint8_t* p = Pixel(sheet, 128 * (i % 6) + x, 128 * (i / 6) + y);
                pixels.insert(pixels.end(), p, p + 4);
            }
        return pixels;
    };
    const int used[] = {4, 5, 12, 18, 20, 21, 22};
    std::map<int, std::vector<uint8_t>> cells;
    for (int i : used) {
        cells[i] = cell(i);
        int opaque = 0;
        for (size_t k = 3; k < cells[i].size(); k += 4) opaque += cells[i][k] > 200;
        EXPECT_GT(opaque, 128 * 128 / 3) << "cell " << i << " is nearly empty";
        // Nothing reaches the cell's edge, so neighbouring cells never bleed in.
        for (int k = 0; k < 128; ++k) {
            EXPECT_EQ(cells[i][k * 4 + 3], 0) << "cell " << i << " touches its top edge";
            EXPECT_EQ(cells[i][(k * 128) * 4 + 3], 0) << "cell " << i << " touches its left edge";
        }
    }
    for (int a : used)
        for (int b : used)
            if (a < b) {
                EXPECT_NE(cells[a], cells[b]) << "cells " << a << " and " << b;
            }
}

// The sprite box of a gem is the tile's diamond plus 0.16 of its height above: a
// hexagon as wide as the image. Art outside it would lie over the neighbours' gems.
bool InsideGemBox(double x, double y, int width, int height, double tolerance) {
    const double u = height / 1.16, w = width;
    const double lower = height - u / 2, upper = height - u / 2 - 0.16 * u;
    if (x < -tolerance || x > w + tolerance || y < -tolerance || y > height + tolerance) return false;
    // Below: the two lower edges of the diamond. Above: the two upper edges, lifted.
    const double dx = std::abs(x - w / 2) / (w / 2);  // 0 in the middle, 1 at the sides
    const double bottomEdge = height - (height - lower) * dx;
    const double topEdge = upper * dx;
    const double slack = tolerance * 1.2;
    return y <= bottomEdge + slack && y >= topEdge - slack;
}

TEST(Gems, EverySetHasTheSpritesBoxShapeAndStaysInsideIt) {
    for (int set : kGemSets)
        for (int c = 1; c <= 7; ++c)
            for (bool gray : {false, true}) {
                const std::string path = GemPath(set, c, gray);
                const RgbaImage gem = LoadPng(path);
                ASSERT_EQ(gem.height, set) << path;
                EXPECT_NEAR(gem.width, set * std::sqrt(3.0) / 1.16, 0.5) << path;
                int outside = 0, opaque = 0;
                for (int y = 0; y < gem.height; ++y)
                    for (int x = 0; x < gem.width; ++x) {
                        if (Pixel(gem, x, y)[3] < 24) continue;
                        ++opaque;
                        if (!InsideGemBox(x + 0.5, y + 0.5, gem.width, gem.height, 1.0)) ++outside;
                    }
                EXPECT_EQ(outside, 0) << path;
                // A slab of a layer's height, not a sliver: a good part of the box is gem.
                EXPECT_GT(opaque, gem.width * gem.height * 0.38) << path;
            }
}

// The engraved symbol as a mask: the clearly darker pixels in the middle of the top
// facet, whatever the brightness of the stone.
std::vector<bool> SymbolMask(const RgbaImage& gem) {
    const double u = gem.height / 1.16;
    const double cy = gem.height - 0.705 * u;  // the top facet's middle
    std::vector<double> l;
    for (int y = static_cast<int>(cy - 0.17 * u); y <= static_cast<int>(cy + 0.17 * u); ++y)
        for (int x = static_cast<int>(gem.width * 0.32); x <= static_cast<int>(gem.width * 0.68); ++x)
            l.push_back(Luma(Pixel(gem, x, y)));
    double mean = 0, var = 0;
    for (double v : l) mean += v;
    mean /= static_cast<double>(l.size());
    for (double v : l) var += (v - mean) * (v - mean);
    const double sd = std::sqrt(var / static_cast<double>(l.size()));
    std::vector<bool> mask;
    for (double v : l) mask.push_back(v < mean - 0.8 * sd);
    return mask;
}

// 0 for the same shape, 1 for shapes that do not overlap at all.
double MaskDistance(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) both += a[i] && b[i], either += a[i] || b[i];
    return either ? 1.0 - static_cast<double>(both) / either : 0.0;
}

TEST(Gems, GrayGemsDifferInTheirSymbolNotOnlyInBrightness) {
    // Locked previews and players who cannot tell the colours apart see only the shapes.
    for (int set : {50, 88, 256}) {
        std::vector<std::vector<bool>> masks;
        for (int c = 1; c <= 7; ++c) masks.push_back(SymbolMask(LoadPng(GemPath(set, c, true))));
        for (int a = 0; a < 7; ++a)
            for (int b = a + 1; b < 7; ++b) {
                // Gems that share a symbol measure below 0.1; distinct symbols above 0.3.
                EXPECT_GT(MaskDistance(masks[a], masks[b]), 0.2)
                    << "gem" << set << " gray " << kColors[a] << " and " << kColors[b] << " look alike";
            }
    }
}

// What a player sees of a gem drawn by the generator, standing on a board tile: its
// colours over the tile's gray, seen as they are or through a red-green blind eye.
enum class Sight { AsDrawn, RedGreenBlind };
std::vector<double> Brightness(const assetgen::Image& gem, Sight sight) {
    const double tile[3] = {0.60, 0.63, 0.68};
    std::vector<double> out;
    for (int y = 0; y < gem.Height(); ++y)
        for (int x = 0; x < gem.Width(); ++x) {
            // Cairo keeps premultiplied ARGB in native byte order: B, G, R, A here.
            const unsigned char* p = gem.Data() + y * gem.Stride() + x * 4;
            const double a = p[3] / 255.0;
            double rgb[3] = {p[2] / 255.0 + (1 - a) * tile[0], p[1] / 255.0 + (1 - a) * tile[1],
                             p[0] / 255.0 + (1 - a) * tile[2]};
            if (sight == Sight::RedGreenBlind) {
                // A deuteranope's view of the colour (full severity), in the same space.
                const double r = 0.367 * rgb[0] + 0.861 * rgb[1] - 0.228 * rgb[2];
                const double g = 0.280 * rgb[0] + 0.673 * rgb[1] + 0.047 * rgb[2];
                const double b = -0.012 * rgb[0] + 0.043 * rgb[1] + 0.969 * rgb[2];
                rgb[0] = r, rgb[1] = g, rgb[2] = b;
            }
            out.push_back(0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]);
        }
    return out;
}

TEST(Gems, EveryColoursWallsCarryItsOwnSymbolReadableWithoutColour) {
    // A gem with another on top shows only its front walls: their symbol must tell the
    // colour by shape alone, in the gray set and to a red-green blind player. The mask
    // of a wall symbol is where the gem differs in brightness from the same gem drawn
    // with plain walls.
    for (int set : {50, 88, 256})
        for (bool gray : {false, true}) {
            const Sight sight = gray ? Sight::AsDrawn : Sight::RedGreenBlind;
            const char* seen = gray ? "gray" : "red-green blind";
            std::vector<std::vector<bool>> masks;
            for (int c = 1; c <= 7; ++c) {
                const std::vector<double> with = Brightness(assetgen::DrawGem(c, set, gray), sight);
                const std::vector<double> plain = Brightness(assetgen::DrawGem(c, set, gray, false), sight);
                std::vector<bool> mask(with.size());
                int marked = 0;
                for (size_t i = 0; i < with.size(); ++i) {
                    mask[i] = std::abs(with[i] - plain[i]) > 0.08;
                    marked += mask[i] ? 1 : 0;
                }
                // A wall symbol covers 1.4 to 2.2 per cent of the gem's image.
                const double share = static_cast<double>(marked) / static_cast<double>(with.size());
                EXPECT_GT(share, 0.008) << "gem" << set << " " << seen << " " << kColors[c - 1]
                                        << ": no symbol stands out on the walls";
                masks.push_back(mask);
            }
            for (int a = 0; a < 7; ++a)
                for (int b = a + 1; b < 7; ++b) {
                    // Walls that share one symbol measure below 0.11; distinct symbols 0.25 and more.
                    EXPECT_GT(MaskDistance(masks[a], masks[b]), 0.18)
                        << "gem" << set << " " << seen << ": the walls of " << kColors[a] << " and "
                        << kColors[b] << " look alike";
                }
        }
}

TEST(Gems, GrayIsWashedOutColourIsNot) {
    for (int c = 1; c <= 7; ++c) {
        auto saturation = [](const RgbaImage& image) {
            double sum = 0;
            int n = 0;
            for (size_t i = 0; i < image.pixels.size(); i += 4) {
                if (image.pixels[i + 3] < 128) continue;
                const auto [lo, hi] =
                    std::minmax({image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]});
                sum += (hi - lo) / 255.0;
                ++n;
            }
            return sum / n;
        };
        const double colour = saturation(LoadPng(GemPath(88, c, false)));
        const double gray = saturation(LoadPng(GemPath(88, c, true)));
        EXPECT_LT(gray, 0.06) << kColors[c - 1];
        if (c != 7) {  // the white gem is pale by nature
            EXPECT_GT(colour, 0.25) << kColors[c - 1];
        }
    }
}

// The board image's frame as the board controller places it: the tiles' screen box
// widened by the margins of its table, in cells.
struct Frame {
    double width, height, left, top, span;
};
Frame FrameFor(int side) {
    const double margins[7][4] = {{0.27, 0.14, 0.32, 0.35}, {0.32, 0.13, 0.30, 0.35},
                                  {0.38, 0.17, 0.32, 0.37}, {0.44, 0.20, 0.66, 0.70},
                                  {0.50, 0.23, 0.65, 0.71}, {0.57, 0.25, 0.65, 0.71},
                                  {0.64, 0.27, 0.65, 0.71}};
    const double* m = margins[side - 4];  // below, above, left, right
    const double span = side - 1 + 0.97;  // tiles are 0.97 of a cell, 1 apart
    return {std::sqrt(3.0) * span + m[2] + m[3], span + m[0] + m[1], m[2], m[1], span};
}

TEST(Boards, AspectFollowsTheMarginsAndCellsLieUnderTheTiles) {
    for (int side = 4; side <= 10; ++side)
        for (bool small : {false, true}) {
            const std::string path = BoardPath(side, small);
            const RgbaImage board = LoadPng(path);
            const Frame f = FrameFor(side);
            ASSERT_GT(board.height, 0) << path;
            // Uniformly scaled by height, so the width must follow to within rounding.
            EXPECT_NEAR(board.width, board.height * f.width / f.height, 0.51) << path;
            EXPECT_GE(board.height, small ? 200 : 480) << path;

            const double kx = board.width / f.width, ky = board.height / f.height;
            auto at = [&](double wx, double wy) {
                const double x = ((wx - wy) * std::sqrt(3.0) / 2 + f.span * std::sqrt(3.0) / 2 + f.left) * kx;
                const double y = (f.top + (wx + wy) / 2) * ky;
                return Pixel(board, std::clamp(static_cast<int>(x), 0, board.width - 1),
                             std::clamp(static_cast<int>(y), 0, board.height - 1));
            };
            EXPECT_EQ(Pixel(board, 0, 0)[3], 0) << path << ": corners stay clear";
            EXPECT_EQ(Pixel(board, board.width - 1, 0)[3], 0) << path;
            for (int x = 0; x < side; ++x)
                for (int y = 0; y < side; ++y) {
                    const uint8_t* centre = at(x + 0.485, y + 0.485);
                    ASSERT_EQ(centre[3], 255) << path << " cell " << x << "," << y;
                    // Between two tiles (0.03 of a cell) runs a darker groove.
                    if (!small && x + 1 < side) {
                        EXPECT_LT(Luma(at(x + 0.985, y + 0.485)), Luma(centre) - 0.05)
                            << path << " after cell " << x << "," << y;
                    }
                }
        }
}

const char* const kGameTexts[] = {
    "LEVEL %d",
    "UNLOCK POINTS: %d",
    "UNLOCK NEXT LEVEL",
    "GET MORE UNLOCK POINTS",
    "SHARE",
    "LEVEL COMPLETE!\nTOTAL SCORE: %d",
};
const char* const kEditorTexts[] = {
    "[%d]",
    "[-]",
    "[+]",
    "[]",
    "MaxLayerCount = %d",
    "SideSize = %d",
    "SHUFFLE MODE ON",
    "SHUFFLE MODE OFF",
    "-----PREV-----",
    "-----NEXT-----",
    "-----EXIT-----",
    "<input file name>",
    "Layer",
    "ROTATE%d",
    "CLEAR ALL",
    "SAVE",
    "LOAD",
    "BACK",
    "CLEAR SHUFFLE MODE",
    "YES",
    "NO",
    "Shuffle level will be destroyed. Do you really want to do editing?",
    "level3.lvl",
};

// The characters a text can show: "%d" stands for any number.
std::set<int> CharactersOf(const std::vector<const char*>& texts) {
    std::set<int> chars;
    for (const char* text : texts)
        for (const std::string s = text; char c : s) {
            if (c != '\n' && c != '%') chars.insert(static_cast<unsigned char>(c));
        }
    for (const char* digits = "0123456789-"; *digits; ++digits) chars.insert(*digits);
    return chars;
}

void CheckFont(const std::string& fnt, const std::set<int>& needed, bool outlined) {
    assetgen::BmFont font;
    std::string error;
    ASSERT_TRUE(assetgen::ParseBmFont(Read(kTree + "/" + fnt), font, error)) << fnt << ": " << error;
    ASSERT_EQ(font.pages.size(), 1u);
    const RgbaImage page = LoadPng(fnt.substr(0, fnt.rfind('/') + 1) + font.pages[0]);
    EXPECT_EQ(page.width, font.scaleW) << fnt;
    EXPECT_EQ(page.height, font.scaleH) << fnt;
    EXPECT_GT(font.base, 0);
    EXPECT_LE(font.base, font.lineHeight);
    for (int c = 32; c <= 126; ++c)
        EXPECT_NE(font.Find(c), nullptr) << fnt << " lacks '" << static_cast<char>(c) << "'";
    for (int c : needed) {
        const assetgen::BmChar* g = font.Find(c);
        ASSERT_NE(g, nullptr) << fnt << " lacks '" << static_cast<char>(c) << "'";
        EXPECT_GT(g->xadvance, 0) << fnt << " '" << static_cast<char>(c) << "'";
        if (c == ' ') continue;
        ASSERT_GT(g->width * g->height, 0) << fnt << " '" << static_cast<char>(c) << "' has no pixels";
        // White where the glyph is solid, so that a label's colour tints it.
        int white = 0, dark = 0;
        for (int y = g->y; y < g->y + g->height; ++y)
            for (int x = g->x; x < g->x + g->width; ++x) {
                const uint8_t* p = Pixel(page, x, y);
                if (p[3] > 240 && p[0] > 245 && p[1] > 245 && p[2] > 245) ++white;
                if (p[3] > 100 && p[0] < 60) ++dark;
            }
        EXPECT_GT(white, 0) << fnt << " '" << static_cast<char>(c) << "' has no white fill";
        if (outlined)
            EXPECT_GT(dark, 0) << fnt << " '" << static_cast<char>(c) << "' has no dark rim";
        else
            EXPECT_EQ(dark, 0) << fnt << " '" << static_cast<char>(c) << "' is not plain white";
        // The glyph stays within its line.
        EXPECT_GE(g->yoffset + g->height, 0);
        EXPECT_LE(g->yoffset, font.lineHeight);
    }
}

TEST(Fonts, DisplayFontHoldsEveryCharacterOfThePlayersTexts) {
    CheckFont("fonts/font_huggable.fnt", CharactersOf({std::begin(kGameTexts), std::end(kGameTexts)}), true);
}

TEST(Fonts, PlainFontHoldsEveryCharacterOfTheEditorsTexts) {
    CheckFont("fonts/font.fnt", CharactersOf({std::begin(kEditorTexts), std::end(kEditorTexts)}), false);
}

// A level's name shows in both fonts (the editor's lists and messages, the test-play's
// caption): each holds the Latin letters and signs a designer may type, every letter
// drawn white.
TEST(Fonts, BothFontsHoldTheLatinLettersOfTheNamesDesignersGive) {
    std::set<int> latin;
    for (int c = 0xA0; c <= 0x17F; ++c)
        if (c != 0x149) latin.insert(c);
    for (const char* fnt : {"fonts/font.fnt", "fonts/font_huggable.fnt"}) {
        assetgen::BmFont font;
        std::string error;
        ASSERT_TRUE(assetgen::ParseBmFont(Read(kTree + "/" + fnt), font, error)) << fnt << ": " << error;
        for (int c : latin) {
            const assetgen::BmChar* g = font.Find(c);
            ASSERT_NE(g, nullptr) << fnt << " lacks U+" << std::hex << c;
            EXPECT_GT(g->xadvance, 0) << fnt << " U+" << std::hex << c;
        }
    }
    std::set<int> letters;
    for (int c : latin)
        if ((c >= 0xC0 && c != 0xD7 && c != 0xF7) || c >= 0x100) letters.insert(c);
    CheckFont("fonts/font.fnt", letters, false);
    CheckFont("fonts/font_huggable.fnt", letters, true);
}

// The generator writes by a rename over its file: a link, a FIFO or a device standing
// there is refused, not replaced (and a FIFO is never opened for reading).
TEST(Output, OnlyARegularFileIsReplaced) {
    testsupport::TempDir dir;
    dir.Write("real.png", "real");
    fs::create_symlink(dir / "real.png", dir / "link.png");
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    for (const char* name : {"link.png", "fifo.png"}) {
        assetgen::AssetWriter writer(dir.path());
        EXPECT_FALSE(writer.Write(name, "new")) << name;
        EXPECT_TRUE(writer.Failed());
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_EQ(testsupport::TempDir::Read(dir / "real.png"), "real");
    EXPECT_EQ(fs::status(dir / "fifo.png").type(), fs::file_type::fifo);
    assetgen::AssetWriter writer(dir.path());
    EXPECT_TRUE(writer.Write("real.png", "new"));
    EXPECT_EQ(testsupport::TempDir::Read(dir / "real.png"), "new");
}

TEST(Fonts, DamagedDescriptionsAreRefusedWithTheirLine) {
    const std::string good = Read(kTree + "/fonts/font.fnt");
    assetgen::BmFont font;
    std::string error;
    ASSERT_TRUE(assetgen::ParseBmFont(good, font, error)) << error;
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    // Cuts land among the glyph lines, before any kerning.
    const size_t charsBegin = good.find("\nchar id=");
    const size_t charsEnd = std::min(good.find("\nkernings"), good.size());
    const size_t middle = (charsBegin + charsEnd) / 2;
    const std::string counted = "chars count=" + std::to_string(font.chars.size());
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"cut short", good.substr(0, good.rfind('\n', middle) + 1), "chars count"},
        {"cut inside a line", good.substr(0, good.find("xadvance", middle)), "missing a field"},
        {"no common line", replace("common lineHeight", "commun lineHeight"), "unknown line"},
        {"glyph outside the page", replace("char id=65 x=", "char id=65 x=9999"), "outside the page"},
        {"more chars than counted", replace(counted, "chars count=" + std::to_string(font.chars.size() + 1)),
         "chars count"},
        {"a field that is not a number", replace("char id=66 x=", "char id=66 x=a"), "missing a field"},
        {"empty", "", "no info"},
        {"binary noise", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "line"},
    };
    for (const auto& c : cases) {
        assetgen::BmFont out;
        error.clear();
        EXPECT_FALSE(assetgen::ParseBmFont(c.text, out, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(Fonts, TruncatedOrMissingFontFilesFailWithTheirName) {
    testsupport::TempDir dir;
    const std::string full = Read(ASSETGEN_DISPLAY_FONT);
    ASSERT_GT(full.size(), 4096u);
    const std::string cases[] = {dir.Write("cut.ttf", full.substr(0, 2000)), dir.Write("empty.ttf", ""),
                                 dir.Write("text.ttf", "not a font at all"), dir / "missing.ttf"};
    for (const std::string& path : cases) {
        assetgen::FontSpec spec{path, "Test", 20, 0, false, "test.png", 256, U"ABC"};
        assetgen::BmFont font;
        assetgen::Image page;
        std::string error;
        EXPECT_FALSE(assetgen::BuildFont(spec, font, page, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        assetgen::CairoFont cairoFont;
        EXPECT_FALSE(cairoFont.Load(path, error)) << path;
    }
}

assetgen::Pcm LoadOgg(const std::string& rel) {
    assetgen::Pcm pcm;
    std::string error;
    EXPECT_TRUE(assetgen::DecodeVorbis(Read(kTree + "/" + rel), pcm, error)) << rel << ": " << error;
    return pcm;
}

float Peak(const assetgen::Pcm& pcm) {
    float peak = 0;
    for (float s : pcm.samples) peak = std::max(peak, std::abs(s));
    return peak;
}

TEST(Sounds, EffectsAreShortSoftAndAudible) {
    for (const std::string& path : ComputedPaths()) {
        if (path.rfind("sound/", 0) != 0 || path == "sound/music.ogg") continue;
        const assetgen::Pcm pcm = LoadOgg(path);
        EXPECT_GT(pcm.Seconds(), 0.1) << path;
        EXPECT_LT(pcm.Seconds(), 3.0) << path;
        EXPECT_GT(Peak(pcm), 0.1f) << path;
        EXPECT_LT(Peak(pcm), 0.7f) << path << " is loud";
        // Starts and ends in silence: no click when the effect begins or is cut.
        EXPECT_LT(std::abs(pcm.samples.front()), 0.02f) << path;
        EXPECT_LT(std::abs(pcm.samples.back()), 0.02f) << path;
    }
}

TEST(Sounds, VariantsOfOneFamilyAreDifferentSounds) {
    const std::vector<std::vector<std::string>> families = {
        {"1", "2", "3", "4", "5"},
        {"1", "2", "3"},
    };
    const char* folders[] = {"sound/gem_move/green_pink_cerulean/", "sound/gem_move/blue_orange/"};
    for (size_t f = 0; f < families.size(); ++f)
        for (size_t a = 0; a < families[f].size(); ++a)
            for (size_t b = a + 1; b < families[f].size(); ++b) {
                const auto pa = LoadOgg(folders[f] + families[f][a] + ".ogg");
                const auto pb = LoadOgg(folders[f] + families[f][b] + ".ogg");
                EXPECT_NE(pa.samples, pb.samples)
                    << folders[f] << families[f][a] << " and " << families[f][b];
            }
}

TEST(Sounds, MusicIsLongStereoAndLoopsWithoutAJump) {
    const assetgen::Pcm music = LoadOgg("sound/music.ogg");
    ASSERT_EQ(music.channels, 2);
    EXPECT_GE(music.Seconds(), 30.0);
    EXPECT_GT(Peak(music), 0.2f);
    EXPECT_LT(Peak(music), 0.75f);
    // The typical step between neighbouring samples, for comparison with the seam.
    std::vector<float> steps;
    for (size_t i = 2; i < music.samples.size(); i += 2 * 97)
        steps.push_back(std::abs(music.samples[i] - music.samples[i - 2]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 9 / 10, steps.end());
    const float p90 = steps[steps.size() * 9 / 10];
    const size_t frames = music.Frames();
    for (int c = 0; c < 2; ++c) {
        const float last = music.samples[(frames - 1) * 2 + c], first = music.samples[c];
        EXPECT_LT(std::abs(last - first), std::max(3 * p90, 0.004f)) << "channel " << c;
        // And it does not get there by fading to silence: the loop plays on.
        float tail = 0;
        for (size_t i = frames - 4410; i < frames; ++i)
            tail = std::max(tail, std::abs(music.samples[i * 2 + c]));
        EXPECT_GT(tail, 0.02f) << "channel " << c << " fades out before the loop point";
    }
}

TEST(Sounds, DamagedOggIsRefused) {
    const std::string good = Read(kTree + "/sound/win.ogg");
    const std::string cases[] = {"", "OggS but nothing more", good.substr(0, 60), std::string(500, '\0')};
    for (const std::string& bytes : cases) {
        assetgen::Pcm pcm;
        std::string error;
        EXPECT_FALSE(assetgen::DecodeVorbis(bytes, pcm, error)) << bytes.size() << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

// --- the generator as the build runs it ---

struct GeneratorRun {
    int status;
    std::string log;
};

GeneratorRun Generator(const testsupport::TempDir& dir, const std::string& args,
                       const std::string& prefix = "") {
    const std::string log = dir / "log.txt";
    const std::string command = prefix + "'" ASSETGEN_BINARY "' " + args + " 2> '" + log + "'";
    const int raw = std::system(("/bin/sh -c \"" + command + "\"").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(log)};
}

std::string StandardArgs(const std::string& out) {
    return "--source '" + kSourceAssets + "' --out '" + out +
           "' --display-font '" ASSETGEN_DISPLAY_FONT "' --plain-font '" ASSETGEN_PLAIN_FONT "'";
}

// The assets below `root`: every regular file but the generator's record of them.
std::map<std::string, std::string> TreeContents(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().filename() != assetgen::kRecordName)
            files[entry.path().lexically_relative(root).generic_string()] = Read(entry.path().string());
    return files;
}

TEST(Generator, AnotherRunWritesTheSameBytes) {
    testsupport::TempDir dir;
    const GeneratorRun run = Generator(dir, StandardArgs(dir / "tree") + " --stamp '" + dir / "stamp" + "'");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(fs::is_regular_file(dir / "stamp"));
    const auto fresh = TreeContents(dir / "tree");
    auto built = TreeContents(kTree);
    // The build's tree also holds the par table, which the level tool writes beside.
    EXPECT_EQ(built.erase("levels/par.txt"), 1u);
    ASSERT_EQ(fresh.size(), built.size());
    for (const auto& [name, bytes] : built) {
        auto it = fresh.find(name);
        ASSERT_NE(it, fresh.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
    }
    // Rerun over its own tree: nothing needs writing.
    const GeneratorRun again = Generator(dir, StandardArgs(dir / "tree"));
    ASSERT_EQ(again.status, 0) << again.log;
    EXPECT_NE(again.log.find(" 0 files written"), std::string::npos) << again.log;
}

// A tree an earlier run recorded holds images under names the generator no longer
// uses (the program's icon before it took the desktop entry's id) and a killed run's
// temporary file: a run removes them, and the folders they leave empty, but no file the
// record does not name, not the par table the build keeps, nothing a link inside the
// tree leads to, and no empty folder that was not emptied by the removal.
TEST(Generator, ARunRemovesWhatItsRecordedRunWroteAndNoLongerWritesButNothingElse) {
    testsupport::TempDir dir;
    const std::string tree = dir / "tree";
    const std::string outside = dir.Write("outside/gone.png", "not the generator's");
    const std::vector<std::string> recordedGone = {"icons/hicolor/48x48/apps/varnoth.png",
                                                   "icons/hicolor/scalable/apps/varnoth.svg",
                                                   "textures/old/gone/away.png"};
    for (const std::string& stale : recordedGone) dir.Write("tree/" + stale, "stale");
    dir.Write("tree/textures/old/gone/away.png.assetgen-tmp", "a killed run's");
    dir.Write("tree/levels/par.txt", "par table");
    dir.Write("tree/levels/mine.txt", "not recorded");
    fs::create_directories(tree + "/empty");
    // A recorded file now reached through a linked folder, and a recorded name that is
    // now a link: neither the link nor what it leads to is the generator's.
    fs::create_directory_symlink(dir / "outside", tree + "/linked");
    fs::create_symlink(dir / "outside/gone.png", tree + "/levels/link.png");
    std::string record = "# assetgen record 1: the files a good run wrote in this tree\n";
    for (const std::string& name : recordedGone) record += name + "\n";
    record += "levels/par.txt\nlinked/gone.png\nlevels/link.png\ntextures/bg.png\n";
    dir.Write(std::string("tree/") + assetgen::kRecordName, record);

    const GeneratorRun run = Generator(dir, StandardArgs(tree) + " --keep levels/par.txt");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find(" 4 stale removed"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("did not write, such as"), std::string::npos) << run.log;
    for (const char* gone :
         {"icons/hicolor/48x48/apps/varnoth.png", "icons/hicolor/scalable/apps/varnoth.svg", "textures/old"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree + "/" + gone))) << gone;
    EXPECT_EQ(Read(tree + "/levels/par.txt"), "par table");
    EXPECT_EQ(Read(tree + "/levels/mine.txt"), "not recorded");
    EXPECT_TRUE(fs::is_symlink(tree + "/levels/link.png"));
    EXPECT_TRUE(fs::is_directory(tree + "/empty"));
    EXPECT_EQ(Read(outside), "not the generator's");
    // What the run writes is all there and is what a fresh run makes; the new record
    // names exactly that, so the par table is no longer the generator's.
    auto built = TreeContents(kTree);
    built.erase("levels/par.txt");
    auto made = TreeContents(tree);
    EXPECT_EQ(made.erase("levels/par.txt") + made.erase("levels/mine.txt") + made.erase("levels/link.png"),
              3u);
    EXPECT_EQ(made.size(), built.size());
    for (const auto& [name, bytes] : made) EXPECT_TRUE(built.count(name)) << name;
    std::string expected = "# assetgen record 1: the files a good run wrote in this tree\n";
    for (const auto& [name, bytes] : built) {
        EXPECT_TRUE(made.count(name)) << name;
        expected += name + "\n";
    }
    EXPECT_EQ(Read(tree + "/" + assetgen::kRecordName), expected);
}

// An --out given by mistake (a home folder, a source folder) holds files the generator
// never wrote, some under names it once used: without a record, or with a record that
// is damaged or names paths outside the tree, not one of them goes, even with a
// generator's temporary-file suffix, and one line says they are there. The run succeeds,
// and the run after it, now with a record of its own, still leaves them alone.
TEST(Generator, ARunLeavesEveryFileItDidNotWriteInAFolderWithoutAGoodRecord) {
    const std::string header = "# assetgen record 1: the files a good run wrote in this tree\n";
    const struct {
        const char* name;
        std::string record;  // empty: none
        bool damaged;
    } cases[] = {
        {"no record", "", false},
        {"a record without its header", "notes.txt\nicons/hicolor/48x48/apps/varnoth.png\n", true},
        {"a record cut short", header + "notes.txt\nicons/hicolor/48x48/apps/varn", true},
        {"a record naming paths outside", header + "notes.txt\n../outside.txt\n/etc/hostname\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string home = dir / "home";
        const std::string outside = dir.Write("outside.txt", "beside the folder");
        const std::vector<std::string> foreign = {"notes.txt", "icons/hicolor/48x48/apps/varnoth.png",
                                                  "textures/gui/bg.png.assetgen-tmp", "src/main.cpp"};
        for (const std::string& name : foreign) dir.Write("home/" + name, "mine: " + name);
        fs::create_directories(home + "/empty");
        fs::create_symlink(outside, home + "/link.txt");
        if (!c.record.empty()) dir.Write(std::string("home/") + assetgen::kRecordName, c.record);

        // A second run, over the record the first wrote, matters once.
        for (int pass = 0; pass < (c.record.empty() ? 2 : 1); ++pass) {
            SCOPED_TRACE(pass == 0 ? "first run" : "second run");
            const GeneratorRun run = Generator(dir, StandardArgs(home));
            ASSERT_EQ(run.status, 0) << run.log;
            EXPECT_EQ(run.log.find(" is damaged: nothing is removed") != std::string::npos, c.damaged)
                << run.log;
            EXPECT_NE(run.log.find(" 0 stale removed"), std::string::npos) << run.log;
            const std::string note = home + " holds files assetgen did not write, such as '";
            EXPECT_NE(run.log.find(note), std::string::npos) << run.log;
            EXPECT_EQ(run.log.find(note), run.log.rfind(note)) << run.log;
            for (const std::string& name : foreign)
                EXPECT_EQ(Read(home + "/" + name), "mine: " + name) << name;
            EXPECT_TRUE(fs::is_directory(home + "/empty"));
            EXPECT_TRUE(fs::is_symlink(home + "/link.txt"));
            EXPECT_EQ(Read(outside), "beside the folder");
            EXPECT_TRUE(fs::is_regular_file(home + "/textures/bg.png"));
        }
    }
}

TEST(Generator, BadInputsFailWithOneLineAndNoStamp) {
    testsupport::TempDir dir;
    const std::string cutFont = dir.Write("cut.ttf", Read(ASSETGEN_DISPLAY_FONT).substr(0, 3000));
    dir.Write("a-file", "I am a file, not a folder");
    const std::string out = dir / "tree";
    const std::string fonts =
        " --display-font '" ASSETGEN_DISPLAY_FONT "' --plain-font '" ASSETGEN_PLAIN_FONT "'";
    const struct {
        const char* name;
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"missing source folder", "--source '" + dir / "nowhere" + "' --out '" + out + "'" + fonts, 1,
         "does not exist"},
        {"truncated display font",
         "--source '" + kSourceAssets + "' --out '" + out + "' --display-font '" + cutFont +
             "' --plain-font '" ASSETGEN_PLAIN_FONT "'",
         1, cutFont},
        {"output below a file",
         "--source '" + kSourceAssets + "' --out '" + dir / "a-file/tree" + "'" + fonts, 1,
         "cannot create the folder"},
        {"unknown argument", StandardArgs(out) + " --colour", 2, "bad argument '--colour'"},
        {"missing value", StandardArgs(out) + " --stamp", 2, "bad argument '--stamp'"},
        {"no fonts", "--source '" + kSourceAssets + "' --out '" + out + "'", 2, "are all needed"},
    };
    for (const auto& c : cases) {
        const GeneratorRun run = Generator(dir, "--stamp '" + dir / "stamp" + "' " + c.args);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.log;
        EXPECT_NE(run.log.find("ERROR"), std::string::npos) << c.name;
        EXPECT_NE(run.log.find(c.message), std::string::npos) << c.name << ": " << run.log;
        EXPECT_EQ(std::count(run.log.begin(), run.log.end(), '\n'), 1) << c.name << ": " << run.log;
        EXPECT_FALSE(fs::exists(dir / "stamp")) << c.name;
    }
}

TEST(Generator, FullDiskKeepsEarlierFilesAndLeavesNoTemporaries) {
    testsupport::TempDir dir;
    const std::string out = dir / "tree";
    // An earlier tree, as a previous build left it.
    dir.Write("tree/textures/field/4x4.png", "the board of an earlier build");
    dir.Write("tree/sound/music.ogg", "the music of an earlier build");
    // A file-size limit makes every write beyond 64 KiB fail as a full disk does; the
    // signal that limit raises is ignored so that the write returns its error.
    const GeneratorRun run = Generator(dir, StandardArgs(out) + " --stamp '" + dir / "stamp" + "'",
                                       "ulimit -f 64; trap '' XFSZ; ");
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_NE(run.log.find("cannot write"), std::string::npos) << run.log;
    EXPECT_EQ(std::count(run.log.begin(), run.log.end(), '\n'), 1) << run.log;
    EXPECT_FALSE(fs::exists(dir / "stamp"));
    EXPECT_EQ(Read(out + "/textures/field/4x4.png"), "the board of an earlier build");
    EXPECT_EQ(Read(out + "/sound/music.ogg"), "the music of an earlier build");
    for (const auto& entry : fs::recursive_directory_iterator(out))
        EXPECT_EQ(entry.path().string().find(".assetgen-tmp"), std::string::npos) << entry.path();
    // Small files before the failure were written whole.
    assetgen::BmFont font;
    std::string error;
    EXPECT_TRUE(assetgen::ParseBmFont(Read(out + "/fonts/font_huggable.fnt"), font, error)) << error;
}

}  // namespace
