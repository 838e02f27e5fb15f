// The game's art as the player sees it: the real screens, each made by its own
// GetScene and entered through the scene manager as the game enters it, drawn by the
// desktop back end with no display. Each view is one screen: the gameplay screen with
// boards of sides 4, 7 and 10, on the wide and the 4:3 frame and turned once, and once
// with its boards in the gray set (which the game otherwise shows on locked previews
// only); level selection on the page of an open and a locked level; the main menu
// with sound and music on and off; the level-complete panel after a level's last move.
// The levels are made here: every colour on several layers, full columns at the layer
// limit in three corners, a selected gem. Level selection reads them from level files
// that the studio puts before the game's own in the search paths.
//
// What a view holds is taken from the live screen (its boards, buttons, captions and
// locks), so the view shows what the screen builds, wherever the screen puts it. For a
// still picture the gameplay screen's play board is held at its centre, what moves is
// left to come to rest (the selected gem risen, a turn done, the panel come in), and
// the screens' backgrounds can be hidden.
//
// A Studio owns the window (SDL's offscreen driver unless the caller picked another
// one), a progress store and the game's settings in its writable folder; one pixel of
// a shot is one unit of the virtual screen, so world points map to pixels by flipping
// y. The program art_screens writes the views as PNGs; the test renders the same views
// and measures them.
//
// Depends on the SDL back end (eng_sdl and its libpng codec), the screens
// (ZorbelGameplayLayer, ZorbelSelectLevelLayer, ZorbelMainMenuLayer, GameplayWinLayer)
// and the scene manager, BoxController, IconsHolder, Button, LevelProgress,
// CurrentGameState, LevelInfo.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/SharedPtr.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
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
inline void PrintTo(const ViewSpec& spec, std::ostream* out) {
    *out << spec.name;
}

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

class Studio {
public:
    Studio();
    ~Studio();
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    // Images come from `assets` (the generated asset folder); the writable folder is
    // `dataDir` (ending in a slash), which gets the progress store and the views' level
    // files. False with one log line when the folder has no icon sheet or the store
    // cannot be opened.
    bool Init(const std::string& assets, const std::string& dataDir);

    // Runs the view's screen as the first scene, opening the window at the view's frame
    // first when it differs. `background` false hides the scrolling picture (the test
    // measures against a plain black window). Null scene, with one log line, when no
    // window can be opened or the screen cannot be built.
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
    // A fresh world (world.h) on the studio's folders: the store opened again on its
    // file, the game's services brought up as start-up does. False as Init.
    bool OpenWorld();

    eng::SdlBackend backend_;
    eng::Size frame_;
    bool open_ = false;
    std::string assets_;
    std::string dataDir_;
    std::string levels_;  // the folder of the views' level files
};

}  // namespace artviews
