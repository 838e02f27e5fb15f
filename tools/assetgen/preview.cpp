/*
 * Draws pictures for a person to look at: mock-ups of the game's screens, and sheets of gems,
 * buttons, fonts, sounds and icons. Library loads images and fonts from the finished asset tree
 * and keeps them; Screen places them by their centres with y up; Board adds a whole board of gems.
 * WritePreviews runs the sheets in a fixed order and stops at the first that returns false. A
 * missing image does not stop a sheet: it leaves a gap, is logged, and makes the run report
 * failure at the end through Library::Ok.
 */
#include "preview.h"

#include "audio.h"
#include "bmfont.h"
#include "boards.h"
#include "canvas.h"
#include "gems.h"
#include "geometry.h"
#include "gui.h"
#include "output.h"
#include "png_io.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace assetgen {

namespace {

// Loads files on first use and keeps them by relative path. The pointers it hands out stay good
// while the Library lives, since map entries do not move when others are added.
class Library {
public:
    explicit Library(std::string root) : root_(std::move(root)) {}

    // The decoded image, or null (after one log line) when it is missing or damaged.
    const Image* Get(const std::string& rel) {
        auto it = images_.find(rel);
        // A failed load is kept as a null entry, so an image that many cells ask for is read and
        // logged once.
        if (it != images_.end()) return it->second.get();
        std::string bytes, error;
        RgbaImage rgba;
        std::unique_ptr<Image> image;
        if (!ReadFile(root_ + "/" + rel, bytes)) {
            LogError("preview: missing " + rel);
            ok_ = false;
        } else if (!DecodePng(bytes, rgba, error)) {
            LogError("preview: " + rel + ": " + error);
            ok_ = false;
        } else {
            image = std::make_unique<Image>(ToImage(rgba));
        }
        return (images_[rel] = std::move(image)).get();
    }

    // `page` is borrowed from the Library's image cache, not owned by the font.
    struct Font {
        BmFont desc;
        const Image* page = nullptr;
    };
    // Unlike an image, a font that fails is not remembered: the next call reads it again.
    const Font* GetFont(const std::string& rel) {
        auto it = fonts_.find(rel);
        if (it != fonts_.end()) return &it->second;
        Font font;
        std::string text, error;
        if (!ReadFile(root_ + "/" + rel, text) || !ParseBmFont(text, font.desc, error)) {
            LogError("preview: cannot read the font " + rel + " " + error);
            ok_ = false;
            return nullptr;
        }
        // The page's name is relative to the font's own folder: "fonts/font.fnt" gives the prefix
        // "fonts/". Without a slash, rfind's npos + 1 wraps to 0 and the prefix is empty. The
        // first page is the one used.
        font.page = Get(rel.substr(0, rel.rfind('/') + 1) + font.desc.pages[0]);
        if (!font.page) return nullptr;
        return &(fonts_[rel] = std::move(font));
    }

    bool Ok() const { return ok_; }

private:
    std::string root_;
    std::map<std::string, std::unique_ptr<Image>> images_;
    std::map<std::string, Font> fonts_;
    bool ok_ = true;
};

// A screen of the game in its virtual units, drawn with y up like the game's nodes.
class Screen {
public:
    // The dark grey shows through wherever a screen's background does not reach.
    Screen(int w, int h) : image_(w, h), w_(w), h_(h) {
        cairo_set_source_rgb(image_.Cr(), 0.1, 0.1, 0.12);
        cairo_paint(image_.Cr());
    }
    double W() const { return w_; }
    double H() const { return h_; }
    Image& Picture() { return image_; }

    // A sprite anchored at its centre, at (x, y) with y up, scaled uniformly.
    void Sprite(const Image* image, double x, double y, double scale) {
        if (!image) return;
        cairo_t* cr = image_.Cr();
        cairo_save(cr);
        // Only the position is turned from y up to Cairo's y down; the picture itself is not
        // mirrored. On a screen 640 high, y = 563.2 lands 76.8 below the top.
        cairo_translate(cr, x, h_ - y);
        cairo_scale(cr, scale, scale);
        // The offset is in the image's own pixels, after the scaling, so the image grows and
        // shrinks around its centre.
        cairo_set_source_surface(cr, image->Surface(), -image->Width() / 2.0, -image->Height() / 2.0);
        // The filter belongs to the current source pattern, so it has to be set after the source
        // and before the paint.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // A bitmap-font label anchored at its centre, as the game's labels are.
    void Label(const Library::Font* font, const std::string& text, double x, double y, double scale) {
        if (!font) return;
        const BmFont& f = font->desc;
        // Starts with one line, so that back() is valid for the first character and an empty text
        // still has a line.
        std::vector<std::string> lines(1);
        for (char c : text) {
            if (c == '\n')
                lines.emplace_back();
            else
                lines.back().push_back(c);
        }
        auto lineWidth = [&](const std::string& line) {
            double w = 0;
            // A character the font lacks adds no width, just as the drawing loop below skips it.
            // The cast keeps bytes above 127 from turning negative.
            for (char c : line)
                if (const BmChar* g = f.Find(static_cast<unsigned char>(c))) w += g->xadvance;
            return w;
        };
        double width = 0;
        for (const auto& l : lines) width = std::max(width, lineWidth(l));
        const double height = f.lineHeight * static_cast<double>(lines.size());
        cairo_t* cr = image_.Cr();
        cairo_save(cr);
        cairo_translate(cr, x, h_ - y);
        cairo_scale(cr, scale, scale);
        // Comes after the scaling, so the width and height of the text block are in the font's own
        // units.
        cairo_translate(cr, -width / 2, -height / 2);
        for (size_t li = 0; li < lines.size(); ++li) {
            double pen = (width - lineWidth(lines[li])) / 2;
            for (char c : lines[li]) {
                const BmChar* g = f.Find(static_cast<unsigned char>(c));
                if (!g) continue;
                const double gx = pen + g->xoffset, gy = li * f.lineHeight + g->yoffset;
                // Slides the whole page so that this glyph's corner falls on the pen position; the
                // rectangle then lets just that glyph through. With the pen at 30, an xoffset of 2
                // and the glyph at 100 on the page, the page is placed at -68.
                cairo_set_source_surface(cr, font->page->Surface(), gx - g->x, gy - g->y);
                cairo_rectangle(cr, gx, gy, g->width, g->height);
                cairo_fill(cr);
                pen += g->xadvance;
            }
        }
        cairo_restore(cr);
    }

private:
    Image image_;
    double w_, h_;
};

// The state must not start at zero, which these shifts map to zero again. The seeds passed in here
// are all above zero.
uint32_t Step(uint32_t& s) {  // xorshift: every colour turns up
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// A level-like arrangement: columns of one to four gems of all colours, some cells empty.
std::vector<std::vector<std::vector<int>>> MakeColumns(int side, uint32_t seed) {
    // The grid is indexed [x][y], then by layer from the bottom. `seed` is a copy, so the same
    // side and seed give the same level each time.
    std::vector<std::vector<std::vector<int>>> grid(side, std::vector<std::vector<int>>(side));
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            // The remainder runs from 0 to 4, and 0 leaves the cell empty. Colours are counted
            // from 1, as GemStyleFor is called with them.
            const int height = static_cast<int>(Step(seed) % 5);
            for (int l = 0; l < height; ++l)
                grid[x][y].push_back(1 + static_cast<int>(Step(seed) % kGemColors));
        }
    return grid;
}

// A board as the board controller builds it: the image at its placement and every gem
// sprite at the gem box's place, layer by layer, back to front within a layer.
void Board(Screen& screen, Library& lib, int side, Pt centre, float size, bool gray, uint32_t seed,
           double offsetX = 0, double offsetY = 0, bool outlineTiles = false) {
    // The screen's height goes into the layout's projection, so a board drawn on a taller screen
    // is not simply the same board moved.
    const BoardLayout layout = LayoutBoard(side, centre, size, static_cast<float>(screen.H()));
    // Draws outlines alone and returns, so the caller must have drawn the board itself in an
    // earlier call.
    if (outlineTiles) {
        // The floor tiles' bottom faces, which the board image's cells must match.
        cairo_t* cr = screen.Picture().Cr();
        for (const TileRect& t : layout.tiles) {
            const auto face = layout.BottomFace(t, 0);
            std::vector<Pt> pts;
            // The offset is added while y still points up, and the flip to Cairo's direction comes
            // last. The other way round, a positive offsetY would move the outline down.
            for (const Pt& p : face) pts.push_back(Pt{p.x + offsetX, screen.H() - (p.y + offsetY)});
            Polygon(cr, pts);
        }
        cairo_set_source_rgba(cr, 1, 0.1, 0.1, 0.9);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        return;
    }
    // The choice between the two board images depends on how high the board is on screen, which is
    // needed before an image is loaded. So the placement is first worked out for an image height
    // of 1, and just its screenHeight is read.
    const BoardImagePlacement probe = PlaceBoardImage(layout, 1.0);
    const Image* boardImage = lib.Get(BoardPath(side, probe.screenHeight <= 200));
    if (boardImage) {
        // Worked out again with the loaded image's real height, which the scale depends on.
        const BoardImagePlacement place = PlaceBoardImage(layout, boardImage->Height());
        screen.Sprite(boardImage, place.centre.x + offsetX, place.centre.y + offsetY, place.scale);
    }
    const auto grid = MakeColumns(side, seed);
    // Four layers match the tallest column MakeColumns builds. Lower layers are painted first, and
    // within a layer the cells go by diagonals of equal x + y, so a gem covers those behind and
    // below it.
    for (int layer = 0; layer < 4; ++layer)
        for (int sum = 0; sum <= 2 * (side - 1); ++sum)
            for (int x = 0; x < side; ++x) {
                // On a side of 4, the diagonal with sum 5 has just the cells (2, 3) and (3, 2); x
                // = 0 would give y = 5 and is skipped.
                const int y = sum - x;
                if (y < 0 || y >= side || static_cast<int>(grid[x][y].size()) <= layer) continue;
                const GemPlacement g = PlaceGem(layout, x, y, layer);
                // The placement names the gem set, and the gray copies lie in a "gray" folder
                // inside that set.
                const std::string path =
                    "textures/" + g.set + "/" + (gray ? "gray/" : "") + GemStyleFor(grid[x][y][layer]).file;
                const Image* gem = lib.Get(path);
                if (gem)
                    screen.Sprite(gem, g.centre.x + offsetX, g.centre.y + offsetY, g.size / gem->Height());
            }
}

void Background(Screen& screen, Library& lib) {
    const Image* bg = lib.Get("textures/bg.png");
    if (!bg) return;
    const double scale = screen.H() / bg->Height();
    // Two tiles as the scroller lays them, the seam a little left of the middle.
    const double w = bg->Width() * scale;
    // Puts the first tile's right edge at 0.4 of the width. With an image of 1601 by 640 on a
    // screen of 1136 by 640 the scale is 1, the centre is -346.1 and the edge falls at 454.4.
    const double first = screen.W() * 0.4 - w / 2;
    screen.Sprite(bg, first, screen.H() / 2, scale);
    // One point less than a full width, so the second tile overlaps the first, as the scroller's
    // copies do.
    screen.Sprite(bg, first + w - 1, screen.H() / 2, scale);
}

bool Save(Screen& screen, const std::string& dir, const std::string& name) {
    // A fresh writer for each picture: it skips a file whose bytes have not changed, and other
    // files in the folder stay, as RemoveStale is not called here.
    AssetWriter out(dir);
    return out.WritePng(name, screen.Picture());
}

bool Gameplay(Library& lib, const std::string& dir, int side, double w, bool gray) {
    Screen s(static_cast<int>(w), 640);
    const double W = s.W(), H = s.H();
    Background(s, lib);
    // A narrow screen gets a smaller board. 640 / 1136 is about 0.56 and gives 576; 640 / 853 is
    // about 0.75 and gives 480. The inner cast cuts the size to a whole number.
    const float size = static_cast<float>(static_cast<int>(H / W >= 0.74 ? H * 0.75 : H * 0.9));
    Board(s, lib, side, Pt{0.47 * W, 0.6 * H}, size, gray, 11u * side);
    // The same seed as the big board, so the small one shows the same level.
    Board(s, lib, side, Pt{0.19 * W, 0.19 * H}, static_cast<float>(0.3 * H), gray, 11u * side);
    s.Sprite(lib.Get("textures/gui/back_menu.png"), 0.06 * W, 0.88 * H, 0.8);
    s.Sprite(lib.Get("textures/gui/reset.png"), 0.94 * W, 0.88 * H, 0.8);
    s.Sprite(lib.Get("textures/gui/arrow_up.png"), 0.95 * W, 0.65 * H, 0.64);
    s.Sprite(lib.Get("textures/gui/arrow_down.png"), 0.95 * W, 0.35 * H, 0.64);
    // The name carries side, colour and width, as in "gameplay_7_gray_1136.png", so that no
    // variant overwrites another.
    return Save(s, dir,
                "gameplay_" + std::to_string(side) + (gray ? "_gray" : "") + "_" +
                    std::to_string(static_cast<int>(w)) + ".png");
}

bool Select(Library& lib, const std::string& dir, double w) {
    Screen s(static_cast<int>(w), 640);
    const double W = s.W(), H = s.H();
    Background(s, lib);
    const auto* font = lib.GetFont("fonts/font_huggable.fnt");
    // A tenth of the width is left free at each side and the rest is halved, which puts the two
    // boards' centres at 0.3 and 0.7 of the width.
    const double m = W * 0.1, g = (W - 2 * m) * 0.5;
    // The second level is shown locked: its gems are gray and it carries the lock.
    const int sides[] = {5, 8};
    for (int i = 0; i < 2; ++i) {
        const double nx = m + g * 0.5 + g * i, ny = H * 0.55;
        // The preview is centred at the node's origin; its projection still uses H.
        Board(s, lib, sides[i], Pt{0, 0}, 200, i == 1, 5u + i, nx, ny);
        s.Label(font, "LEVEL " + std::to_string(i + 1), nx, ny + 100, 0.7);
        if (i == 1) s.Sprite(lib.Get("textures/gui/lock.png"), nx + 120, ny + 105, 0.6);
    }
    // The scale shared by the buttons and labels below. A label takes its button's scale times 0.9
    // and sits 5 button units lower, about 3 points at 0.71.
    const double k = 0.85333335;
    s.Sprite(lib.Get("textures/gui/left.png"), 0.05 * W, 0.5 * H, k * 0.65);
    s.Sprite(lib.Get("textures/gui/right.png"), 0.95 * W, 0.5 * H, k * 0.65);
    s.Sprite(lib.Get("textures/gui/back_menu.png"), 0.05 * W, 0.1 * H, k * 0.72);
    s.Sprite(lib.Get("textures/gui/orange.png"), 0.32 * W, 0.1 * H, k * 0.71);
    s.Label(font, "UNLOCK POINTS: 12", 0.32 * W, 0.1 * H - 5 * k * 0.71, 0.9 * k * 0.71);
    s.Sprite(lib.Get("textures/gui/green.png"), 0.77 * W, 0.1 * H, k * 0.71);
    s.Label(font, "UNLOCK NEXT LEVEL", 0.77 * W, 0.1 * H - 5 * k * 0.71, 0.9 * k * 0.71);
    return Save(s, dir, "select_" + std::to_string(static_cast<int>(w)) + ".png");
}

bool Menu(Library& lib, const std::string& dir, double w) {
    Screen s(static_cast<int>(w), 640);
    const double W = s.W(), H = s.H();
    Background(s, lib);
    const char* big[] = {"638x128_play.png", "638x128_more_games.png", "638x128_rate_me.png"};
    // The buttons stand 0.15 of the height apart, starting at 0.725 of it: 464, 368 and 272 on a
    // screen 640 high.
    for (int i = 0; i < 3; ++i)
        s.Sprite(lib.Get(std::string("textures/gui/") + big[i]), 0.5 * W,
                 H * 0.5 + H * 0.15 * 1.5 - i * H * 0.15, 0.85333335);
    const Image* sheet = lib.Get("textures/gui/icons128.png");
    // Without the sheet the icons are left out and the rest of the menu is still saved.
    if (sheet) {
        const struct {
            int cell;
            double x;
        } icons[] = {{5, 0.84}, {18, 0.74}, {21, 0.35}, {20, 0.45}, {22, 0.55}};
        for (const auto& icon : icons) {
            // Sprite draws whole images, so the cell is first cut out into a picture of its own,
            // whose edges do the clipping. Cell 20 is in column 2 of row 3, so the sheet is
            // shifted by -256 and -384.
            Image cell(128, 128);
            cairo_set_source_surface(cell.Cr(), sheet->Surface(), -128.0 * (icon.cell % 6),
                                     -128.0 * (icon.cell / 6));
            cairo_paint(cell.Cr());
            s.Sprite(&cell, icon.x * W, 0.1 * H, 0.61333334);
        }
    }
    return Save(s, dir, "menu_" + std::to_string(static_cast<int>(w)) + ".png");
}

bool Overlays(Library& lib, const std::string& dir, double w) {
    const auto* font = lib.GetFont("fonts/font_huggable.fnt");
    Screen s(static_cast<int>(w), 640);
    const double W = s.W(), H = s.H();
    Background(s, lib);
    s.Label(font, "SHARE", 0.5 * W, 0.32 * H, 0.7);
    const Image* sheet = lib.Get("textures/gui/icons128.png");
    const struct {
        int cell;
        double x;
    } icons[] = {{21, 0.4}, {20, 0.5}, {22, 0.6}};
    for (const auto& icon : icons) {
        // The load has already been logged as failed, so the screen goes on without its icons.
        if (!sheet) break;
        Image cell(128, 128);
        cairo_set_source_surface(cell.Cr(), sheet->Surface(), -128.0 * (icon.cell % 6),
                                 -128.0 * (icon.cell / 6));
        cairo_paint(cell.Cr());
        s.Sprite(&cell, icon.x * W, 0.2 * H, 0.61333334);
    }
    // The text must come after the banner, which would otherwise cover it.
    s.Sprite(lib.Get("textures/gui/638x128_next_lvl.png"), 0.5 * W, 0.45 * H, 0.75);
    s.Sprite(lib.Get("textures/gui/lc_1.png"), 0.5 * W, 0.71 * H, 0.75);
    s.Label(font, "LEVEL COMPLETE!\nTOTAL SCORE: 1900", 0.5 * W, 0.7 * H, 0.75);
    // The second screen is drawn only once the first has been saved.
    if (!Save(s, dir, "win_" + std::to_string(static_cast<int>(w)) + ".png")) return false;

    Screen u(static_cast<int>(w), 640);
    Background(u, lib);
    u.Label(font, "GET MORE UNLOCK POINTS", 0.5 * W, 0.75 * H, 0.7);
    u.Sprite(lib.Get("textures/gui/view_video_ad.png"), 0.5 * W, 0.3 * H, 0.75);
    u.Sprite(lib.Get("textures/gui/back_menu.png"), 0.06 * W, 0.9 * H, 0.75);
    return Save(u, dir, "unlock_" + std::to_string(static_cast<int>(w)) + ".png");
}

// Every gem of a set in colour and gray on a strip of board colour, at its own size
// and, for the small sets, also enlarged without smoothing.
bool GemSheet(Library& lib, const std::string& dir, const std::vector<int>& heights,
              const std::string& name) {
    // The height starts as the top margin and then gains two rows, colour and gray, for each set.
    // For heights 25 and 50 that is 20 + 228 + 428 = 676.
    double width = 0, height = 20;
    for (int h : heights) {
        const double zoom = h <= 50 ? 4 : 1;
        // Room for seven gems in a row. A small set shows each gem at four times its size and once
        // as it is, five widths in all; the 30 is the gaps of 6 and 24 added below.
        width = std::max(width, 7 * (GemImageWidth(h) * (zoom + (zoom > 1 ? 1 : 0)) + 30) + 20.0);
        height += 2 * (h * zoom + 14);
    }
    Image sheet(static_cast<int>(width), static_cast<int>(height));
    cairo_t* cr = sheet.Cr();
    cairo_set_source_rgb(cr, 0.58, 0.63, 0.73);
    cairo_paint(cr);
    double y = 20;
    for (int h : heights)
        for (bool gray : {false, true}) {
            const double zoom = h <= 50 ? 4 : 1;
            double x = 20;
            for (int c = 1; c <= kGemColors; ++c) {
                const Image* gem = lib.Get(GemFolder(h) + (gray ? "gray/" : "") + GemStyleFor(c).file);
                // x does not move on here, so the gems after a missing one slide left instead of
                // leaving a gap.
                if (!gem) continue;
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, zoom, zoom);
                cairo_set_source_surface(cr, gem->Surface(), 0, 0);
                // Keeps hard pixel edges when a small gem is enlarged.
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
                cairo_paint(cr);
                cairo_restore(cr);
                x += gem->Width() * zoom + 6;
                // Drawn after the restore, so this copy is unscaled, with its top level with that
                // of the enlarged one.
                if (zoom > 1) {
                    cairo_set_source_surface(cr, gem->Surface(), x, y);
                    cairo_paint(cr);
                    x += gem->Width();
                }
                x += 24;
            }
            y += h * zoom + 14;
        }
    AssetWriter out(dir);
    return out.WritePng(name, sheet);
}

// A board's cells with the game's floor tiles outlined over them, enlarged.
bool Alignment(Library& lib, const std::string& dir, int side) {
    // Twice the size of a 1136 by 640 screen. The board's size comes from this height too, 1280 *
    // 0.9 = 1152, so an offset of a fraction of a point is easier to see.
    Screen s(1136 * 2, 640 * 2);
    const float size = static_cast<float>(static_cast<int>(s.H() * 0.9));
    // Both calls need the same side, centre and size for the outlines to fall on the same cells,
    // and the outlines come second so that the board does not cover them.
    Board(s, lib, side, Pt{0.5 * s.W(), 0.6 * s.H()}, size, false, 1, 0, 0, false);
    Board(s, lib, side, Pt{0.5 * s.W(), 0.6 * s.H()}, size, false, 1, 0, 0, true);
    return Save(s, dir, "alignment_" + std::to_string(side) + ".png");
}

// The icon sheet with its cell grid and numbers, and every other GUI image on the
// background, as they are (no scaling).
bool GuiSheets(Library& lib, const std::string& dir) {
    const auto* small = lib.GetFont("fonts/font.fnt");
    Screen icons(768, 512);
    Background(icons, lib);
    // The centre of a 768 by 512 screen, so the sheet fills it at scale 1 and its cells fall on
    // the grid drawn next.
    icons.Sprite(lib.Get("textures/gui/icons128.png"), 384, 256, 1);
    cairo_t* cr = icons.Picture().Cr();
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_set_line_width(cr, 1);
    // The half pixel puts a line one pixel wide on the middle of a pixel column; on a whole number
    // it would smear over two.
    for (int i = 1; i < 6; ++i) cairo_move_to(cr, 128 * i + 0.5, 0), cairo_line_to(cr, 128 * i + 0.5, 512);
    for (int i = 1; i < 4; ++i) cairo_move_to(cr, 0, 128 * i + 0.5), cairo_line_to(cr, 768, 128 * i + 0.5);
    cairo_stroke(cr);
    // Cells count from the top left, labels from the bottom. Cell 8, in column 2 of row 1, gets
    // its number at (268, 372).
    for (int i = 0; i < 24; ++i)
        icons.Label(small, std::to_string(i), 128 * (i % 6) + 12, 512 - 128 * (i / 6) - 12, 0.8);
    AssetWriter out(dir);
    if (!out.WritePng("icons.png", icons.Picture())) return false;

    Screen s(1400, 760);
    Background(s, lib);
    const struct {
        const char* name;
        double x, y;
    } items[] = {
        {"back_menu.png", 80, 690},
        {"reset.png", 210, 690},
        {"arrow_up.png", 340, 690},
        {"arrow_down.png", 480, 690},
        {"left.png", 620, 690},
        {"right.png", 760, 690},
        {"lock.png", 880, 690},
        {"lc_1.png", 1020, 520},
        {"orange.png", 320, 560},
        {"green.png", 320, 440},
        {"view_video_ad.png", 360, 300},
        {"638x128_play.png", 360, 170},
        {"638x128_more_games.png", 1030, 300},
        {"638x128_rate_me.png", 1030, 170},
        {"638x128_next_lvl.png", 1030, 50},
    };
    // An image that is missing is skipped by Sprite and leaves its place empty.
    for (const auto& item : items)
        s.Sprite(lib.Get(std::string("textures/gui/") + item.name), item.x, item.y, 1);
    if (!out.WritePng("buttons.png", s.Picture())) return false;

    // The two fonts with the game's texts.
    const auto* display = lib.GetFont("fonts/font_huggable.fnt");
    Screen t(1136, 640);
    Background(t, lib);
    const char* texts[] = {"LEVEL 17", "UNLOCK POINTS: 12", "GET MORE UNLOCK POINTS", "SHARE",
                           "LEVEL COMPLETE!\nTOTAL SCORE: 2000"};
    double y = 600;
    for (const char* text : texts) {
        t.Label(display, text, 568, y, 0.75);
        // Compares pointers, not words, which works because `text` is copied from the array
        // itself. The last text takes no step, as nothing follows it before y is set anew.
        y -= text == texts[4] ? 0 : 60;
    }
    // The last line holds each printable ASCII character except the space. Label skips characters
    // the font lacks, so a missing glyph shows as closed-up text.
    const char* editor[] = {
        "MaxLayerCount = 5  SideSize = 10  [0] [1] [-] [+]",
        "SHUFFLE MODE ON  -----PREV-----  <input file name>",
        "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"};
    y = 190;
    for (const char* text : editor) {
        t.Label(small, text, 568, y, 1.0);
        y -= 30;
    }
    return out.WritePng("fonts.png", t.Picture());
}

// Every sound as a waveform (its peaks per column), so loudness, length, attack and the
// music's loop point can be looked at. Effects share one time scale; the music has its own
// row, with its first and last second enlarged side by side around the loop point.
bool SoundSheet(Library& lib, const std::string& root, const std::string& dir) {
    const auto* font = lib.GetFont("fonts/font.fnt");
    // The music has to stay last: its loop point is drawn in the row below its own, where another
    // name's wave would lie.
    const std::vector<std::string> names = {"gem_select",
                                            "denied",
                                            "win",
                                            "gem_move/green_pink_cerulean/1",
                                            "gem_move/green_pink_cerulean/2",
                                            "gem_move/green_pink_cerulean/3",
                                            "gem_move/green_pink_cerulean/4",
                                            "gem_move/green_pink_cerulean/5",
                                            "gem_move/blue_orange/1",
                                            "gem_move/blue_orange/2",
                                            "gem_move/blue_orange/3",
                                            "gem_move/yellow",
                                            "gem_move/white",
                                            "music"};
    const int rowH = 60, width = 1400, left = 400;
    // One row more than there are names, for the music's loop point: 15 rows of 60 and a margin of
    // 20 make 920.
    Screen s(width, rowH * static_cast<int>(names.size() + 1) + 20);
    cairo_t* cr = s.Picture().Cr();
    // Draws `seconds` of sound starting at `from` between the columns x0 and x1. `mid` counts down
    // from the top, unlike the y that Label takes.
    auto wave = [&](const Pcm& pcm, double from, double seconds, double x0, double x1, double mid) {
        const double perColumn = seconds * pcm.rate / (x1 - x0);
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
            const size_t a = static_cast<size_t>(from * pcm.rate + (x - x0) * perColumn);
            // At least one frame for each column, even where the sound is stretched, and not past
            // its end. 20 ms at 44100 Hz over 490 columns is 1.8 frames a column.
            const size_t b = std::min(pcm.Frames(), static_cast<size_t>(a + std::max(1.0, perColumn)));
            // Starting from 0 keeps the midline inside each bar, and a column past the sound's end
            // draws as silence.
            float lo = 0, hi = 0;
            for (size_t i = a; i < b; ++i) {
                // Reads the first channel of each frame; further channels do not show.
                lo = std::min(lo, pcm.samples[i * pcm.channels]);
                hi = std::max(hi, pcm.samples[i * pcm.channels]);
            }
            // Louder means higher, so the peak is subtracted: a sample of 0.5 reaches 27 pixels
            // above the midline.
            cairo_move_to(cr, x + 0.5, mid - hi * rowH * 0.9);
            // The extra half pixel gives silence a visible line instead of one without length.
            cairo_line_to(cr, x + 0.5, mid - lo * rowH * 0.9 + 0.5);
        }
        cairo_set_source_rgb(cr, 0.55, 0.85, 0.8);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    for (size_t i = 0; i < names.size(); ++i) {
        const double mid = 20 + rowH * (i + 0.5);
        std::string bytes, error;
        Pcm pcm;
        // Unlike a missing image, a sound that cannot be read ends the sheet, and with it the
        // previews that come after.
        if (!ReadFile(root + "/sound/" + names[i] + ".ogg", bytes) || !DecodeVorbis(bytes, pcm, error)) {
            LogError("preview: sound/" + names[i] + ".ogg " + error);
            return false;
        }
        char caption[96];
        std::snprintf(caption, sizeof caption, "%s  %.2f s", names[i].c_str(), pcm.Seconds());
        // Turns the row's position from the top into the y up that labels use.
        s.Label(font, caption, 200, s.H() - mid, 0.8);
        if (names[i] == "music") {
            wave(pcm, 0, pcm.Seconds(), left, width - 20, mid);
            // The loop point: the last 20 ms, then the first 20 ms.
            const double half = (width - left - 20) / 2.0;
            // The end of the music runs up to the column where its beginning starts, so a click at
            // the loop point shows as a jump in the middle of the row.
            wave(pcm, pcm.Seconds() - 0.02, 0.02, left, left + half, mid + rowH);
            wave(pcm, 0, 0.02, left + half, width - 20, mid + rowH);
            s.Label(font, "loop point (last and first 20 ms)", 200, s.H() - mid - rowH, 0.8);
        } else {
            // The full width stands for 2.4 seconds, and the wave's width shrinks with the sound's
            // length: 1.2 seconds fill 490 of the 980 columns. What lies beyond 2.4 seconds is cut
            // off.
            wave(pcm, 0, std::min(pcm.Seconds(), 2.4), left,
                 left + (width - left - 20) * std::min(1.0, pcm.Seconds() / 2.4), mid);
        }
    }
    AssetWriter out(dir);
    return out.WritePng("sounds.png", s.Picture());
}

// The program's icon in every size it is installed in, on a light and a dark panel as
// menus and docks show it, each also enlarged with hard pixels so that the small sizes
// can be judged pixel by pixel.
bool AppIconSheet(const std::string& dir) {
    const int zoom = 4, gap = 16;
    int width = gap, height = 0;
    // Measures the sheet by the same rule the drawing loop uses, so the two must change together.
    // Icons of up to 64 pixels take four times their size: 16 becomes 64, and 64 becomes 256.
    for (int size : kAppIconSizes) {
        width += size * (size <= 64 ? zoom : 1) + gap;
        height = std::max(height, size * (size <= 64 ? zoom : 1));
    }
    // Two panels of equal height, each with a gap above and below its icons: with 512 as the
    // largest size, 2 * (512 + 32) = 1088.
    Image sheet(width, 2 * (height + 2 * gap));
    cairo_t* cr = sheet.Cr();
    for (int row = 0; row < 2; ++row) {
        SetColor(cr, row == 0 ? Hex(0xF2F2F2) : Hex(0x2A2A2A));
        cairo_rectangle(cr, 0, row * (height + 2 * gap), width, height + 2 * gap);
        cairo_fill(cr);
        double x = gap;
        for (int size : kAppIconSizes) {
            // Drawn afresh by the generator's own code, not read from the asset tree, so this
            // sheet needs no Library.
            const Image icon = DrawAppIcon(size);
            const int scale = size <= 64 ? zoom : 1;
            cairo_save(cr);
            cairo_translate(cr, x, row * (height + 2 * gap) + gap);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, icon.Surface(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
            x += size * scale + gap;
        }
    }
    AssetWriter out(dir);
    return out.WritePng("app_icon.png", sheet);
}

}  // namespace

bool WritePreviews(const std::string& assetRoot, const std::string& previewDir) {
    Library lib(assetRoot);
    // The chain stops at the first sheet that fails, and the `ok && ...` steps below then run
    // nothing more.
    bool ok = GemSheet(lib, previewDir, {25, 50}, "gems_small.png") &&
              GemSheet(lib, previewDir, {88}, "gems_88.png") &&
              GemSheet(lib, previewDir, {256}, "gems_256.png") && GuiSheets(lib, previewDir) &&
              AppIconSheet(previewDir);
    for (int side : {4, 10}) ok = ok && Alignment(lib, previewDir, side);
    ok = ok && SoundSheet(lib, assetRoot, previewDir);
    for (int side : {4, 7, 10})
        for (bool gray : {false, true}) ok = ok && Gameplay(lib, previewDir, side, 1136, gray);
    // The narrow screen, where Gameplay takes its smaller board size.
    ok = ok && Gameplay(lib, previewDir, 6, 853, false);
    for (double w : {1136.0, 853.0})
        ok = ok && Select(lib, previewDir, w) && Menu(lib, previewDir, w) && Overlays(lib, previewDir, w);
    if (ok && lib.Ok()) LogInfo("previews written to " + previewDir);
    // Both are needed: `ok` tells that the pictures were written, lib.Ok() that no image or font
    // was missing from them.
    return ok && lib.Ok();
}

}  // namespace assetgen
