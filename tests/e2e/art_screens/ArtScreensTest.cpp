// The game's art measured on the screens that show it (art_views.h): the real screens,
// built by their own GetScene, on the desktop renderer with no display, with their
// boards, icons and buttons wherever the screens put them. Each property is one a
// player would notice when it breaks: a gem hanging off the board, a colour gem gone
// pale or a locked level's gems in colour, a column whose layers melt into one block,
// floor cells drawn beside the tiles the taps hit, icons that are blank or alike, and
// parts of a screen drawn over each other or out of the window.
//
// Every view is also written as a PNG, into $ART_SCREENS_OUT when that is set, else
// into a temporary folder; the program art_screens writes the same files into a folder
// of one's choice (see art_screens.cpp).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "art_views.h"
#include "eng/label.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "log_capture.h"
#include "temp_dir.h"

namespace {

using artviews::At;
using artviews::Pixels;
using artviews::Screen;
using artviews::Studio;
using artviews::ViewKind;
using artviews::ViewSpec;

// --- measuring pixels ---

double Luma(eng::Color4 c) {
    return (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255.0;
}

double Saturation(eng::Color4 c) {
    const int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
    return high == 0 ? 0.0 : static_cast<double>(high - low) / high;
}

int Difference(eng::Color4 a, eng::Color4 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Anything drawn on the black window.
bool Lit(eng::Color4 c) {
    return std::max({c.r, c.g, c.b}) > 24;
}
// Clearly drawn: not the fringe of a shadow or of a label's dark rim.
bool Drawn(eng::Color4 c) {
    return std::max({c.r, c.g, c.b}) > 48;
}

// Luminance between pixel centres, for sampling along a line that is not on the grid.
double LumaAt(const Pixels& shot, double x, double y) {
    const int x0 = static_cast<int>(std::floor(x - 0.5)), y0 = static_cast<int>(std::floor(y - 0.5));
    const double fx = x - 0.5 - x0, fy = y - 0.5 - y0;
    const double top = Luma(At(shot, x0, y0)) * (1 - fx) + Luma(At(shot, x0 + 1, y0)) * fx;
    const double bottom = Luma(At(shot, x0, y0 + 1)) * (1 - fx) + Luma(At(shot, x0 + 1, y0 + 1)) * fx;
    return top * (1 - fy) + bottom * fy;
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

// --- geometry: boxes in the shot's pixels (x right, y down) ---

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(const Box& inner, double slack) const {
        return inner.left >= left - slack && inner.right <= right + slack && inner.top >= top - slack &&
               inner.bottom <= bottom + slack;
    }
    bool Contains(double x, double y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Intersects(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ", " << b.top << " .. " << b.right << ", " << b.bottom << "]";
}

eng::Vec2 Pixel(const Studio& studio, const eng::Node& node, eng::Vec2 local) {
    return studio.ToPixel(node.ToWorld(local));
}

// The box of a rectangle of a node's own space.
Box BoxOf(const Studio& studio, const eng::Node& node, eng::Vec2 from, eng::Vec2 to) {
    const eng::Vec2 a = Pixel(studio, node, from), b = Pixel(studio, node, to);
    return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Box ContentBox(const Studio& studio, const eng::Node& node) {
    const eng::Size size = node.ContentSize();
    return BoxOf(studio, node, {0, 0}, {size.width, size.height});
}

// An image file as the sprites show it, read once.
const Pixels& ImageOf(const std::string& path) {
    static std::map<std::string, Pixels> images;
    if (!images.count(path)) {
        std::string error;
        EXPECT_TRUE(artviews::ReadPng(path, images[path], error)) << error;
    }
    return images[path];
}

// The part of a sprite's frame that holds clearly visible pixels (faint shadow left
// out), read from its image file.
Box DrawnBox(const Studio& studio, const eng::Sprite& sprite) {
    const Pixels& image = ImageOf(sprite.GetTexture()->Path());
    const eng::Rect frame = sprite.GetFrame()->PixelRect();
    const int x0 = static_cast<int>(frame.origin.x), y0 = static_cast<int>(frame.origin.y);
    const int w = static_cast<int>(frame.size.width), h = static_cast<int>(frame.size.height);
    int left = w, right = 0, top = h, bottom = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (At(image, x0 + x, y0 + y).a > 32) {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    if (left >= right) return Box{};
    // Frame rows count down from the top; the sprite's space counts up.
    return BoxOf(studio, sprite, {static_cast<float>(left), static_cast<float>(h - bottom)},
                 {static_cast<float>(right), static_cast<float>(h - top)});
}

eng::Vec2 MeanPixel(const Studio& studio, const BoxController& board, const eng::Vec2* face) {
    eng::Vec2 sum;
    for (int i = 0; i < 4; ++i) sum = sum + face[i];
    return Pixel(studio, board, eng::Vec2(sum.x / 4, sum.y / 4));
}

// The lowest corner of a box's bottom face on the screen: where its sprite stands.
eng::Vec2 LowestCorner(const Studio& studio, const BoxController& board, const BoxIsometric& box) {
    eng::Vec2 lowest = Pixel(studio, board, box.GetBottomFace()[0]);
    for (int i = 1; i < 4; ++i) {
        const eng::Vec2 p = Pixel(studio, board, box.GetBottomFace()[i]);
        if (p.y > lowest.y) lowest = p;
    }
    return lowest;
}

void ShowGems(const Screen& screen, const std::function<bool(const BoxIsometric&)>& shown) {
    for (const Screen::Board& board : screen.boards)
        for (BoxIsometric* gem : board.board->GetAllGems()) gem->GetSprite()->SetVisible(shown(*gem));
}

std::string RoleName(Screen::Role role) {
    switch (role) {
        case Screen::Role::Play:
            return "play board";
        case Screen::Role::Target:
            return "target preview";
        case Screen::Role::Preview:
            return "selection preview";
    }
    return "";
}

// --- the shared window ---

// The generated asset folder of this build, or $ART_SCREENS_ASSETS to measure another.
std::string Assets() {
    const char* chosen = std::getenv("ART_SCREENS_ASSETS");
    return chosen && *chosen ? chosen : ART_SCREENS_ASSETS;
}

// One window for every test of the binary: opening one costs more than a view.
class ArtScreensTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data_ = new testsupport::TempDir;
        studio_ = new Studio;
        ASSERT_TRUE(studio_->Init(Assets(), data_->path() + "/")) << "no icon sheet in " << Assets();
    }
    static void TearDownTestSuite() {
        delete studio_;
        delete data_;
        studio_ = nullptr;
        data_ = nullptr;
    }

    // Built without the background, so that drawn pixels stand out from black.
    Screen Build(const ViewSpec& spec) {
        Screen screen = studio_->Build(spec, false);
        EXPECT_NE(screen.scene, nullptr) << log.All();
        return screen;
    }

    std::vector<Pixels> Render(const std::vector<std::function<void()>>& changes) {
        std::vector<Pixels> shots;
        EXPECT_TRUE(studio_->Render(changes, shots)) << log.All();
        return shots;
    }

    // One frame of the view as it was built, or after `change`.
    Pixels Shoot(const std::function<void()>& change = [] {}) {
        std::vector<Pixels> shots = Render({change});
        EXPECT_EQ(shots.size(), 1u);
        return shots.empty() ? Pixels{} : std::move(shots.front());
    }

    static Studio* studio_;
    static testsupport::TempDir* data_;
    testsupport::LogCapture log;
};

Studio* ArtScreensTest::studio_ = nullptr;
testsupport::TempDir* ArtScreensTest::data_ = nullptr;

std::vector<ViewSpec> ViewsOf(std::initializer_list<ViewKind> kinds) {
    std::vector<ViewSpec> views;
    for (const ViewSpec& view : artviews::AllViews())
        if (std::find(kinds.begin(), kinds.end(), view.kind) != kinds.end()) views.push_back(view);
    return views;
}

std::string ViewName(const ::testing::TestParamInfo<ViewSpec>& info) {
    return info.param.name;
}

// --- every view, as files ---

TEST_F(ArtScreensTest, EveryViewIsWrittenAtItsFrameWithoutAMissingImage) {
    testsupport::TempDir temporary;
    const char* chosen = std::getenv("ART_SCREENS_OUT");
    const std::string folder = chosen && *chosen ? chosen : temporary.path();
    const std::vector<ViewSpec> views = artviews::AllViews();
    std::string error;
    ASSERT_TRUE(studio_->WriteViews(views, folder, error)) << error;
    EXPECT_FALSE(log.Has(testsupport::Level::Error, "")) << log.All();
    EXPECT_FALSE(log.HasConsole("No file")) << log.All();
    for (const ViewSpec& view : views) {
        Pixels shot;
        ASSERT_TRUE(artviews::ReadPng(folder + "/" + view.name + ".png", shot, error)) << error;
        EXPECT_EQ(shot.width, static_cast<int>(view.frame.width)) << view.name;
        EXPECT_EQ(shot.height, static_cast<int>(view.frame.height)) << view.name;
    }
    // The small boards' enlargements come beside their views.
    EXPECT_TRUE(std::filesystem::exists(folder + "/select_10_zoom.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/play_10_zoom.png"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/play_10_zoom2.png"))
        << "the play board is not a small board";
}

// --- boards ---

class BoardViewTest : public ArtScreensTest, public ::testing::WithParamInterface<ViewSpec> {};

INSTANTIATE_TEST_SUITE_P(Boards, BoardViewTest,
                         ::testing::ValuesIn(ViewsOf({ViewKind::Gameplay, ViewKind::Select})), ViewName);

// A gem as it would stand on the floor lies on the board image: higher layers may rise
// above the image's top edge by their height, but nothing hangs off its sides or below.
TEST_P(BoardViewTest, GemsStandInsideTheBoardImage) {
    Screen screen = Build(GetParam());
    ASSERT_FALSE(screen.boards.empty());
    for (const Screen::Board& board : screen.boards) {
        eng::Sprite* image = board.board->GetSpriteField();
        ASSERT_NE(image, nullptr) << RoleName(board.role) << " has no board image";
        const Box frame = ContentBox(*studio_, *image);
        ASSERT_FALSE(board.board->GetAllGems().empty());
        for (BoxIsometric* gem : board.board->GetAllGems()) {
            Box drawn = DrawnBox(*studio_, *gem->GetSprite());
            const double lift = gem->GetZLayer() * board.board->GetLayerHeight();
            drawn.top += lift, drawn.bottom += lift;
            EXPECT_TRUE(frame.Contains(drawn, 0.5))
                << RoleName(board.role) << ": gem (" << gem->GetGridPosition().x << ", "
                << gem->GetGridPosition().y << ") on layer " << gem->GetZLayer() << " drawn at " << drawn
                << " (lowered to the floor), board image " << frame;
        }
    }
}

// Saturation over each colour's own pixels: every colour but white is vivid in the
// colour set, and nothing is in the gray set, where the board shows through at most.
TEST_P(BoardViewTest, ColourGemsAreVividAndGrayGemsAreNot) {
    Screen screen = Build(GetParam());
    std::vector<std::function<void()>> changes{
        [&] { ShowGems(screen, [](const BoxIsometric&) { return false; }); }};
    for (int colour = 1; colour <= 7; ++colour)
        changes.push_back([&, colour] {
            ShowGems(screen, [colour](const BoxIsometric& gem) { return gem.GetColorIndex() == colour; });
        });
    const std::vector<Pixels> shots = Render(changes);
    ASSERT_EQ(shots.size(), changes.size());
    const Pixels& bare = shots[0];
    for (const Screen::Board& board : screen.boards) {
        const bool gray = board.board->IsGray();
        for (int colour = 1; colour <= 7; ++colour) {
            std::vector<Box> boxes;
            for (BoxIsometric* gem : board.board->GetAllGems())
                if (gem->GetColorIndex() == colour) boxes.push_back(DrawnBox(*studio_, *gem->GetSprite()));
            ASSERT_FALSE(boxes.empty()) << RoleName(board.role) << " shows no gem of colour " << colour;
            std::vector<double> saturation;
            const Pixels& shot = shots[static_cast<std::size_t>(colour)];
            for (int y = 0; y < shot.height; ++y)
                for (int x = 0; x < shot.width; ++x) {
                    const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) {
                        return b.Contains(x + 0.5, y + 0.5);
                    });
                    if (inside && Difference(At(shot, x, y), At(bare, x, y)) > 60)
                        saturation.push_back(Saturation(At(shot, x, y)));
                }
            ASSERT_GT(saturation.size(), boxes.size() * 20) << "colour " << colour << " left hardly a pixel";
            const double median = Quantile(saturation, 0.5), high = Quantile(saturation, 0.9);
            const std::string where = RoleName(board.role) + ", colour " + std::to_string(colour);
            if (gray) {
                // A faint cool cast, and the blue board showing through at the edges.
                EXPECT_LT(median, 0.1) << where;
                EXPECT_LT(high, 0.16) << where << ": median " << median;
            } else if (colour != 7) {
                EXPECT_GT(median, 0.3) << where;
            }
        }
    }
}

// Whether a gem of another cell, drawn after `gem`, covers part of `region`.
bool Covered(const Studio& studio, const BoxController& board, const BoxIsometric& gem, const Box& region) {
    for (BoxIsometric* other : board.GetAllGems())
        if (other->GetGridPosition() != gem.GetGridPosition() &&
            other->GetSprite()->Z() > gem.GetSprite()->Z() &&
            DrawnBox(studio, *other->GetSprite()).Intersects(region))
            return true;
    return false;
}

// The gems of a board by cell, bottom to top, with the pixel x of the cell's front
// corner: the column's axis.
struct Column {
    IntPoint cell;
    std::vector<BoxIsometric*> gems;
    double axis = 0;
};

std::vector<Column> Columns(const Studio& studio, const BoxController& board) {
    std::map<std::pair<int, int>, Column> cells;
    for (BoxIsometric* gem : board.GetAllGems()) {
        Column& column = cells[{gem->GetGridPosition().x, gem->GetGridPosition().y}];
        column.cell = gem->GetGridPosition();
        column.gems.push_back(gem);
    }
    std::vector<Column> columns;
    for (auto& [key, column] : cells) {
        std::sort(column.gems.begin(), column.gems.end(),
                  [](auto* a, auto* b) { return a->GetZLayer() < b->GetZLayer(); });
        column.axis = LowestCorner(studio, board, *column.gems.front()).x;
        columns.push_back(column);
    }
    return columns;
}

// Pixel y of the lowest visible pixel in the middle of a sprite's frame: where the gem's
// own drawing begins above the corner of its cell.
double VisibleFoot(const Studio& studio, const eng::Sprite& sprite) {
    const Pixels& image = ImageOf(sprite.GetTexture()->Path());
    const eng::Rect frame = sprite.GetFrame()->PixelRect();
    const int x = static_cast<int>(frame.origin.x + frame.size.width / 2);
    int row = static_cast<int>(frame.size.height) - 1;
    while (row > 0 && At(image, x, static_cast<int>(frame.origin.y) + row).a < 128) --row;
    const float fromBottom = frame.size.height - static_cast<float>(row + 1);
    return Pixel(studio, sprite, eng::Vec2(frame.size.width / 2, fromBottom)).y;
}

// Luminances along the axis between two heights (pixel rows, either order).
std::vector<double> AxisRun(const Pixels& shot, double axis, double from, double to) {
    std::vector<double> run;
    for (double y = std::min(from, to); y <= std::max(from, to); y += 0.25)
        run.push_back(LumaAt(shot, axis, y));
    return run;
}

// Along the axis of a column (the vertical through its front corner) the luminance
// dips where a gem's lower edge stands on the gem below: darker than the upper gem's
// wall above the seam and the lower gem's top below it.
TEST_P(BoardViewTest, StackedGemsReadAsSeparateLayers) {
    Screen screen = Build(GetParam());
    const Pixels shot = Shoot();
    for (const Screen::Board& board : screen.boards) {
        const BoxController& b = *board.board;
        const double layer = b.GetLayerHeight();
        int stacks = 0;
        for (const Column& column : Columns(*studio_, b)) {
            if (column.gems.size() < 2) continue;
            // Only where no gem drawn later covers the axis.
            const Box top = DrawnBox(*studio_, *column.gems.back()->GetSprite());
            const Box axis{column.axis - 0.75, top.top, column.axis + 0.75,
                           LowestCorner(*studio_, b, *column.gems.front()).y};
            if (Covered(*studio_, b, *column.gems.front(), axis)) continue;
            ++stacks;
            for (std::size_t l = 1; l < column.gems.size(); ++l) {
                const double seam = VisibleFoot(*studio_, *column.gems[l]->GetSprite());
                const double reach = std::max(1.0, layer * 0.15);
                const std::vector<double> line = AxisRun(shot, column.axis, seam - reach, seam + reach);
                const double dip = *std::min_element(line.begin(), line.end());
                // The lit part of each gem's own stretch of the axis, a layer high.
                const double wall =
                    Quantile(AxisRun(shot, column.axis, seam - layer * 0.9, seam - layer * 0.25), 0.75);
                const double below =
                    Quantile(AxisRun(shot, column.axis, seam + layer * 0.25, seam + layer * 0.9), 0.75);
                // A clear line on a big board; what a few pixels can still show on a small one.
                const double needed = std::min(0.1, 0.007 * layer);
                const std::string where = RoleName(board.role) + ": column (" +
                                          std::to_string(column.cell.x) + ", " +
                                          std::to_string(column.cell.y) + ") between layers " +
                                          std::to_string(l - 1) + " and " + std::to_string(l);
                EXPECT_GT(wall - dip, needed) << where << ": seam " << dip << ", the upper gem " << wall;
                // A gem on one of its own colour has only the seam to part them.
                if (column.gems[l]->GetColorIndex() == column.gems[l - 1]->GetColorIndex()) {
                    EXPECT_GT(below - dip, needed)
                        << where << ": seam " << dip << ", the lower gem " << below;
                }
            }
        }
        EXPECT_GE(stacks, 2) << RoleName(board.role) << ": hardly a stack stands free to be measured";
    }
}

// The symbol on the top of a gem stands out from the table around it, in colour and in
// gray, at every size: the gray set has nothing else to tell its gems apart by.
TEST_P(BoardViewTest, SymbolsStandOutOnTheTopGems) {
    Screen screen = Build(GetParam());
    const Pixels shot = Shoot();
    for (const Screen::Board& board : screen.boards) {
        const BoxController& b = *board.board;
        int measured = 0;
        for (const Column& column : Columns(*studio_, b)) {
            BoxIsometric* top = column.gems.back();
            if (top == b.GetSelectedBox()) continue;  // tinted
            // The table: an ellipse in the middle of the top face, where nothing drawn
            // later lies.
            const eng::Vec2 centre = MeanPixel(*studio_, b, top->GetTopFace());
            const double w = b.GetCellSize() * 0.97;
            if (Covered(
                    *studio_, b, *top,
                    Box{centre.x - 0.34 * w, centre.y - 0.2 * w, centre.x + 0.34 * w, centre.y + 0.22 * w}))
                continue;
            std::vector<double> table;
            for (double dy = -0.2 * w; dy <= 0.2 * w; dy += 0.5)
                for (double dx = -0.34 * w; dx <= 0.34 * w; dx += 0.5)
                    if ((dx * dx) / (0.34 * 0.34 * w * w) + (dy * dy) / (0.2 * 0.2 * w * w) <= 1.0)
                        table.push_back(LumaAt(shot, centre.x + dx, centre.y + 0.02 * w + dy));
            const double contrast = Quantile(table, 0.9) - Quantile(table, 0.1);
            EXPECT_GT(contrast, b.IsGray() ? 0.13 : 0.18)
                << RoleName(board.role) << ": the symbol of the gem on (" << column.cell.x << ", "
                << column.cell.y << ") hardly shows";
            ++measured;
        }
        EXPECT_GE(measured, 2);
    }
}

// With the gems hidden, the board image's cells lie under the floor tiles: between the
// centres of two neighbouring tiles it is darkest in the gap that separates them.
TEST_P(BoardViewTest, BoardCellsLieUnderTheFloorTiles) {
    Screen screen = Build(GetParam());
    const Pixels shot = Shoot([&] { ShowGems(screen, [](const BoxIsometric&) { return false; }); });
    for (const Screen::Board& board : screen.boards) {
        const BoxController& b = *board.board;
        const int side = b.GetLevelInfo()->sideSize;
        const double tolerance = 1.5;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                for (IntPoint next : {IntPoint(x + 1, y), IntPoint(x, y + 1)}) {
                    if (next.x >= side || next.y >= side) continue;
                    const eng::Vec2 a =
                        MeanPixel(*studio_, b, b.GetFloorTile(IntPoint(x, y))->GetBottomFace());
                    const eng::Vec2 c = MeanPixel(*studio_, b, b.GetFloorTile(next)->GetBottomFace());
                    const double length = std::hypot(c.x - a.x, c.y - a.y);
                    double darkest = 1.0, at = 0;
                    for (double t = 0.2; t <= 0.8; t += 0.25 / length) {
                        const double l = LumaAt(shot, a.x + (c.x - a.x) * t, a.y + (c.y - a.y) * t);
                        if (l < darkest) darkest = l, at = t;
                    }
                    const double centres = std::min(LumaAt(shot, a.x, a.y), LumaAt(shot, c.x, c.y));
                    const std::string where = RoleName(board.role) + ": tiles (" + std::to_string(x) + ", " +
                                              std::to_string(y) + ") and (" + std::to_string(next.x) + ", " +
                                              std::to_string(next.y) + ")";
                    EXPECT_LE(std::abs(at - 0.5) * length, tolerance)
                        << where << ": darkest " << (at - 0.5) * length << " px from the gap";
                    EXPECT_LT(darkest, centres - 0.04)
                        << where << ": gap " << darkest << ", centres " << centres;
                }
    }
}

// --- the parts of a screen ---

class ViewTest : public ArtScreensTest, public ::testing::WithParamInterface<ViewSpec> {};

INSTANTIATE_TEST_SUITE_P(Screens, ViewTest, ::testing::ValuesIn(artviews::AllViews()), ViewName);

// The extent of what a node and its visible descendants draw: sprites by their visible
// pixels, labels by their glyphs' box.
void AddDrawn(const Studio& studio, const eng::Node& node, Box& box, bool& any) {
    if (!node.Visible()) return;
    Box own{};
    bool has = false;
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(&node)) {
        own = DrawnBox(studio, *sprite);
        has = own.right > own.left;
    } else if (dynamic_cast<const eng::TextLabel*>(&node)) {
        own = ContentBox(studio, node);
        has = true;
    }
    if (has) {
        box = any ? Box{std::min(box.left, own.left), std::min(box.top, own.top),
                        std::max(box.right, own.right), std::max(box.bottom, own.bottom)}
                  : own;
        any = true;
    }
    for (const eng::Node* child : node.Children()) AddDrawn(studio, *child, box, any);
}

// Shows the nodes of one part (with what is inside them and what holds them) and hides
// everything else; the visibility each node was built with comes back first.
class PartShow {
public:
    explicit PartShow(eng::Node* root) { Remember(root); }

    void Only(const Screen::Part& part) {
        for (auto& [node, visible] : built_) node->SetVisible(visible);
        for (auto& [node, visible] : built_)
            if (!Related(node, part)) node->SetVisible(false);
    }

private:
    void Remember(eng::Node* node) {
        built_[node] = node->Visible();
        for (eng::Node* child : node->Children()) Remember(child);
    }
    static bool Above(const eng::Node* upper, const eng::Node* lower) {
        for (const eng::Node* n = lower; n; n = n->Parent())
            if (n == upper) return true;
        return false;
    }
    static bool Related(const eng::Node* node, const Screen::Part& part) {
        for (const eng::Node* member : part.nodes)
            if (Above(node, member) || Above(member, node)) return true;
        return false;
    }
    std::map<eng::Node*, bool> built_;
};

// Each part drawn alone: no two of them clearly light the same pixel, and each stays
// inside the window.
TEST_P(ViewTest, NoPartIsDrawnOverAnotherOrOutsideTheWindow) {
    Screen screen = Build(GetParam());
    ASSERT_FALSE(screen.parts.empty());
    PartShow show(screen.scene);
    std::vector<std::function<void()>> changes;
    for (const Screen::Part& part : screen.parts) changes.push_back([&show, &part] { show.Only(part); });
    const std::vector<Pixels> shots = Render(changes);
    ASSERT_EQ(shots.size(), screen.parts.size());
    const eng::Size frame = studio_->Frame();
    const Box window{0, 0, frame.width, frame.height};
    for (std::size_t i = 0; i < screen.parts.size(); ++i) {
        Box drawn{};
        bool any = false;
        show.Only(screen.parts[i]);
        for (const eng::Node* node : screen.parts[i].nodes) AddDrawn(*studio_, *node, drawn, any);
        EXPECT_TRUE(any) << screen.parts[i].name << " draws nothing";
        EXPECT_TRUE(window.Contains(drawn, 0.5))
            << screen.parts[i].name << " reaches out of the window: " << drawn;
        for (std::size_t j = i + 1; j < screen.parts.size(); ++j) {
            int both = 0;
            for (int y = 0; y < shots[i].height; ++y)
                for (int x = 0; x < shots[i].width; ++x)
                    both += Drawn(At(shots[i], x, y)) && Drawn(At(shots[j], x, y));
            EXPECT_EQ(both, 0) << screen.parts[i].name << " and " << screen.parts[j].name
                               << " are drawn over each other";
        }
    }
}

// --- icons ---

// The icon buttons of the main menu, both states of sound and music: every used cell
// holds a disc with a white glyph on it, and no two glyphs look alike.
TEST_F(ArtScreensTest, UsedIconCellsAreDrawnAndDistinct) {
    struct Crop {
        int cell;
        Pixels pixels;
        std::vector<bool> glyph;  // near-white pixels
    };
    std::vector<Crop> crops;
    int size = 0;
    for (const char* name : {"menu", "menu_muted"}) {
        ViewSpec spec;
        ASSERT_TRUE(artviews::FindView(name, spec));
        Screen screen = Build(spec);
        const Pixels shot = Shoot();
        ASSERT_EQ(screen.icons.size(), 5u);
        for (const Screen::Icon& icon : screen.icons) {
            if (std::any_of(crops.begin(), crops.end(), [&](const Crop& c) { return c.cell == icon.cell; }))
                continue;
            // The cell as drawn: 128 pixels at the icons' scale, the same for all of them.
            const Box box = ContentBox(*studio_, *icon.button->GetNormalImage());
            size = static_cast<int>(box.right - box.left);
            Crop crop{icon.cell,
                      artviews::Zoom(shot, static_cast<int>(std::lround(box.left)),
                                     static_cast<int>(std::lround(box.top)), size, size, 1),
                      {}};
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const eng::Color4 c = At(crop.pixels, x, y);
                    crop.glyph.push_back(std::min({c.r, c.g, c.b}) > 215);
                }
            crops.push_back(std::move(crop));
        }
    }
    ASSERT_EQ(crops.size(), 7u);
    ASSERT_GT(size, 60) << "an icon drawn " << size << " pixels wide";
    for (const Crop& crop : crops) {
        int lit = 0, white = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) lit += Lit(At(crop.pixels, x, y));
        for (bool w : crop.glyph) white += w;
        EXPECT_GT(lit, size * size / 2) << "cell " << crop.cell << " is nearly empty";
        EXPECT_GT(white, size * size / 25) << "cell " << crop.cell << " has hardly a glyph";
    }
    for (std::size_t i = 0; i < crops.size(); ++i)
        for (std::size_t j = i + 1; j < crops.size(); ++j) {
            int both = 0, either = 0;
            for (std::size_t k = 0; k < crops[i].glyph.size(); ++k) {
                both += crops[i].glyph[k] && crops[j].glyph[k];
                either += crops[i].glyph[k] || crops[j].glyph[k];
            }
            EXPECT_LT(static_cast<double>(both) / either, 0.8)
                << "the glyphs of cells " << crops[i].cell << " and " << crops[j].cell
                << " are nearly the same";
        }
}

// --- the program ---

// Runs the program with its temporary folder in `temporary` (when given).
int RunProgram(const std::string& arguments, std::string& errors, const std::string& temporary = "") {
    testsupport::TempDir dir;
    const std::string command = (temporary.empty() ? "" : "TMPDIR='" + temporary + "' ") + "'" +
                                ART_SCREENS_PROGRAM + "' " + arguments + " 2> '" + (dir / "errors") +
                                "' > /dev/null";
    const int status = std::system(command.c_str());
    errors = testsupport::TempDir::Read(dir / "errors");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ArtScreensProgram, WritesTheViewsItIsAskedForIntoTheFolderGiven) {
    testsupport::TempDir out, temporary;
    std::string errors;
    ASSERT_EQ(
        RunProgram("--out '" + out.path() + "/shots' --view menu --view select_4", errors, temporary.path()),
        0)
        << errors;
    for (const char* name : {"menu.png", "select_4.png", "select_4_zoom.png", "select_4_zoom2.png"}) {
        Pixels shot;
        std::string error;
        EXPECT_TRUE(artviews::ReadPng(out / (std::string("shots/") + name), shot, error)) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(out / "shots/play_4.png")) << "only the views asked for";
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << "the writable folder it made is left behind";
}

TEST(ArtScreensProgram, RefusesBadArgumentsWithOneLine) {
    testsupport::TempDir out, damaged;
    damaged.Write("textures/gui/icons128.png", "\x89PNG but not an image");
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"", "--out DIR is needed"},
        {"--out '" + out.path() + "' --view nowhere", "no view named nowhere"},
        {"--out '" + out.path() + "' --assets '" + out.path() + "/missing'", "no asset folder"},
        {"--out '" + out.path() + "' --assets '" + out.path() + "'", "no icon sheet"},
        {"--out '" + out.path() + "' --assets '" + damaged.path() + "'", "no icon sheet"},
        {"--out", "missing value after --out"},
        {"--size 3x4 --out '" + out.path() + "'", "unknown argument --size"},
        {"--out '" + out.Write("taken", "a file") + "'", "cannot make the folder"},
    };
    for (const auto& c : cases) {
        std::string errors;
        EXPECT_EQ(RunProgram(c.arguments, errors), 2) << c.arguments;
        EXPECT_NE(errors.find(c.says), std::string::npos) << c.arguments << ": " << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.arguments << ": " << errors;
    }
}

}  // namespace
