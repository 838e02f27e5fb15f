// The game's art as the player sees it: screens rebuilt from the game's own parts (real
// boards made by BoxController, icons cut by IconsHolder, buttons and labels made the
// way the screens make them) and drawn by the desktop back end with no display. Each
// view is one screen: the gameplay screen with boards of sides 4, 7 and 10 in colour
// and in gray, on the wide and the 4:3 frame and turned once; level selection with an
// open and a locked preview; the main menu with sound and music on and off; the
// level-complete panel. The level records are made here: every colour on several
// layers, full columns at the layer limit in three corners, a selected gem.
//
// A Studio owns the window (SDL's offscreen driver unless the caller picked another
// one); one pixel of a shot is one unit of the virtual screen, so world points map to
// pixels by flipping y. The program art_screens writes the views as PNGs; the test
// renders the same views and measures them.
//
// Depends on the SDL back end (eng_sdl and its libpng codec), BoxController,
// IconsHolder, ScreenParts, Button, SpriteHelper, InputHelper, LevelInfo.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "BoxController.h"
#include "Button.h"
#include "LevelInfo.h"
#include "SharedPtr.h"
#include "eng/geometry.h"
#include "eng/node.h"
#include "eng/sdl_backend.h"
#include "png_io.h"

namespace artviews {

// RGBA pixels, top row first, as the PNG stores them: the back end's decoded image.
using Pixels = eng::sdl::Image;

// The pixel at (x, y) from the top left; transparent black outside the image.
eng::Color4 At(const Pixels& pixels, int x, int y);

// Reads and writes PNG files through the back end's own codec. False with the reason.
bool ReadPng(const std::string& path, Pixels& out, std::string& error);
bool WritePng(const std::string& path, const Pixels& pixels, std::string& error);

// An enlarged copy of a rectangle of `shot` (pixels, top-left origin), each pixel
// repeated `factor` times both ways, so that small gems can be looked at closely.
Pixels Zoom(const Pixels& shot, int x, int y, int width, int height, int factor);

enum class ViewKind { Gameplay, Select, Menu, Win };

struct ViewSpec {
    std::string name;  // the PNG's name without ".png"
    ViewKind kind = ViewKind::Gameplay;
    int side = 0;          // Gameplay and Select
    bool gray = false;     // Gameplay: both boards in the gray set
    int quarterTurns = 0;  // Gameplay: both boards turned by this much
    bool muted = false;    // Menu: sound and music off
    eng::Size frame{1136, 640};
};

// Test output names a view by its name rather than by its bytes.
inline void PrintTo(const ViewSpec& spec, std::ostream* out) { *out << spec.name; }

// Every view, in the order the program writes them.
std::vector<ViewSpec> AllViews();
// The view of that name; false when there is none.
bool FindView(const std::string& name, ViewSpec& spec);

// The layer limit of every level made here.
constexpr int kLayers = 5;

// The arrangement the views show on a board of `side` cells (4 to 10): every colour on
// several layers, and full columns in three corners: the front one of five identical
// blue gems, the right one of white, white, cerulean, cerulean, orange, and the back one
// of five different colours (it rises highest above the board image).
LevelArray3D ShowcaseGrid(int side);
// A level whose target is the showcase and whose start is it mirrored along the board's
// diagonal, its working grid `working`.
MemoryManagement::shared_ptr<LevelInfo> ShowcaseLevel(int side, LevelInfo::WorkingGrid working);
// The cell whose top gem the gameplay views select.
IntPoint SelectedCell(int side);

// What a view is made of, for the test; every pointer is held by the scene.
struct Screen {
    enum class Role { Play, Target, Preview };
    struct Board {
        BoxController* board = nullptr;
        Role role = Role::Play;
        float size = 0;  // the size given to SetCenterPoint
    };
    struct Icon {
        int cell = 0;
        ig_interface::Button* button = nullptr;
    };
    // A piece of the screen that nothing else may be drawn over and that must stay in
    // the window: a board with its gems, a button, a caption, the lock, the banner with
    // its text.
    struct Part {
        std::string name;
        std::vector<eng::Node*> nodes;
    };
    eng::Scene* scene = nullptr;
    eng::Node* background = nullptr;  // null when built without one
    std::vector<Board> boards;
    std::vector<ig_interface::Button*> buttons;  // every button, icons included
    std::vector<Icon> icons;
    std::vector<Part> parts;
};

// The play board's size on a virtual screen: 0.75 of its height on frames at least
// 0.74 as high as wide, else 0.9, truncated to whole units.
float PlayBoardSize(eng::Size screen);

class Studio {
public:
    Studio();
    ~Studio();
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    // Images come from `assets` (the generated asset folder); the writable folder is
    // `dataDir`. False with one log line when the folder has no icon sheet.
    bool Init(const std::string& assets, const std::string& dataDir);

    // Builds a view into a new running scene, opening the window at the view's frame
    // first when it differs. `background` false leaves the scrolling picture out (the
    // test measures against a plain black window). Null scene, with one log line, when
    // no window can be opened.
    Screen Build(const ViewSpec& spec, bool background = true);

    // Draws one frame of the running scene and reads it back.
    bool Render(Pixels& out);
    // Draws one frame after each change of the scene, in order, and reads each back:
    // one run of the back end, so the images are uploaded once for all of them.
    bool Render(const std::vector<std::function<void()>>& changes, std::vector<Pixels>& out);

    // World point (design units, y up) to the shot's pixel coordinates (y down).
    eng::Vec2 ToPixel(eng::Vec2 world) const;
    eng::Size Frame() const { return frame_; }

    // Writes every view (and an enlarged copy of each small board) into `folder`, made
    // if missing. False, with the reason, at the first view that cannot be rendered or
    // written.
    bool WriteViews(const std::vector<ViewSpec>& views, const std::string& folder, std::string& error);

private:
    bool OpenWindow(eng::Size frame);

    eng::SdlBackend backend_;
    eng::Size frame_;
    bool open_ = false;
};

}  // namespace artviews
