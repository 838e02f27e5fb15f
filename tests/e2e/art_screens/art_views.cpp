#include "art_views.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "IconsHolder.h"
#include "InputHelper.h"
#include "ScreenParts.h"
#include "SpriteHelper.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/object.h"
#include "eng/runtime.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "gl_renderer.h"

namespace artviews {

eng::Color4 At(const Pixels& pixels, int x, int y) {
    if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return eng::Color4{0, 0, 0, 0};
    const uint8_t* p = &pixels.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) +
                                     static_cast<std::size_t>(x)) *
                                    4];
    return eng::Color4{p[0], p[1], p[2], p[3]};
}

bool ReadPng(const std::string& path, Pixels& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!eng::sdl::DecodePng(bytes.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const Pixels& pixels, std::string& error) {
    std::string bytes;
    if (!eng::sdl::EncodePng(pixels.width, pixels.height, 4, pixels.rgba.data(), bytes, error)) return false;
    // Beside the target first, then renamed over it: an interrupted run leaves no half file.
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.flush();
        if (!file) {
            error = "cannot write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code renameError;
    std::filesystem::rename(temporary, path, renameError);
    if (renameError) {
        error = "cannot rename " + temporary + " to " + path + ": " + renameError.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

Pixels Zoom(const Pixels& shot, int x, int y, int width, int height, int factor) {
    Pixels out;
    out.width = width * factor;
    out.height = height * factor;
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    for (int row = 0; row < out.height; ++row)
        for (int column = 0; column < out.width; ++column) {
            eng::Color4 c = At(shot, x + column / factor, y + row / factor);
            uint8_t* p = &out.rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width) +
                                    static_cast<std::size_t>(column)) *
                                   4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    return out;
}

std::vector<ViewSpec> AllViews() {
    std::vector<ViewSpec> views;
    const eng::Size wide{1136, 640};
    // 852 x 640 is 0.751 as high as wide: the play board takes 0.75 of the height.
    const eng::Size narrow{852, 640};
    for (int side : {4, 7, 10}) {
        const std::string s = std::to_string(side);
        views.push_back({"play_" + s, ViewKind::Gameplay, side, false, 0, false, wide});
        views.push_back({"play_" + s + "_gray", ViewKind::Gameplay, side, true, 0, false, wide});
        views.push_back({"play_" + s + "_4x3", ViewKind::Gameplay, side, false, 0, false, narrow});
        views.push_back({"select_" + s, ViewKind::Select, side, false, 0, false, wide});
    }
    views.push_back({"play_7_turned", ViewKind::Gameplay, 7, false, 1, false, wide});
    views.push_back({"menu", ViewKind::Menu, 0, false, 0, false, wide});
    views.push_back({"menu_muted", ViewKind::Menu, 0, false, 0, true, wide});
    views.push_back({"win", ViewKind::Win, 0, false, 0, false, wide});
    return views;
}

bool FindView(const std::string& name, ViewSpec& spec) {
    for (const ViewSpec& view : AllViews())
        if (view.name == name) {
            spec = view;
            return true;
        }
    return false;
}

namespace {

// Bottom to top.
void SetColumn(LevelArray3D& grid, int x, int y, const std::vector<int>& gems) {
    for (int layer = 0; layer < kLayers; ++layer)
        grid.Set(layer, x, y,
                 layer < static_cast<int>(gems.size()) ? gems[static_cast<std::size_t>(layer)] : 0);
}

}  // namespace

IntPoint SelectedCell(int side) {
    return IntPoint(side / 2, side / 2 - 1);
}

LevelArray3D ShowcaseGrid(int side) {
    LevelArray3D grid;
    grid.Init(kLayers, side);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            // Columns of none to three gems; the colours run through all seven.
            const int height = (x + 2 * y) % 4;
            std::vector<int> gems;
            for (int layer = 0; layer < height; ++layer) gems.push_back(1 + (x + 3 * y + 2 * layer) % 7);
            SetColumn(grid, x, y, gems);
        }
    const int last = side - 1;
    SetColumn(grid, last, last, {3, 3, 3, 3, 3});
    SetColumn(grid, last, 0, {7, 7, 6, 6, 5});
    SetColumn(grid, 0, 0, {1, 2, 4, 5, 6});
    SetColumn(grid, 0, last, {4, 4, 4});
    const IntPoint selected = SelectedCell(side);
    SetColumn(grid, selected.x, selected.y, {5, 2});
    return grid;
}

MemoryManagement::shared_ptr<LevelInfo> ShowcaseLevel(int side, LevelInfo::WorkingGrid working) {
    auto level = MemoryManagement::make_shared<LevelInfo>();
    level->maxLayerCount = kLayers;
    level->sideSize = side;
    level->targetGrid = ShowcaseGrid(side);
    level->startGrid.Init(kLayers, side);
    for (int layer = 0; layer < kLayers; ++layer)
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                level->startGrid.Set(layer, y, x, level->targetGrid.Get(layer, x, y));
    level->workingGrid = working;
    return level;
}

float PlayBoardSize(eng::Size screen) {
    const float h = screen.height;
    return static_cast<float>(static_cast<int>(h / screen.width >= 0.74f ? h * 0.75f : h * 0.9f));
}

namespace {

BoxController* AddBoard(eng::Node* parent, const MemoryManagement::shared_ptr<LevelInfo>& level,
                        eng::Vec2 centre, float size, bool gray, bool keepRotation) {
    BoxController* board = BoxController::Create(nullptr, gray);
    parent->AddChild(board, 0);
    board->Init();
    board->SetCenterPoint(centre, size);
    board->SetLevelInfo(level);
    board->ResetWithSameRotation(keepRotation);
    return board;
}

// The top gem of a cell, or null.
BoxIsometric* TopGem(const BoxController& board, const IntPoint& cell) {
    for (int layer = board.GetLayerListCount() - 1; layer >= 0; --layer)
        for (BoxIsometric* gem : board.GetLayerBoxes(layer))
            if (gem->GetGridPosition() == cell) return gem;
    return nullptr;
}

void AddButton(Screen& screen, const std::string& name, const char* image, eng::Vec2 position, float scale) {
    ig_interface::Button* button = ScreenParts::AddTextureButton(
        screen.scene, nullptr, image, position, scale, static_cast<int>(screen.buttons.size()));
    screen.buttons.push_back(button);
    screen.parts.push_back({name, {button}});
}

void BuildGameplay(Screen& screen, const ViewSpec& spec, eng::Size window) {
    const float w = window.width, h = window.height;
    auto play = ShowcaseLevel(spec.side, LevelInfo::WorkingGrid::Start);
    auto target = ShowcaseLevel(spec.side, LevelInfo::WorkingGrid::Target);
    const float playSize = PlayBoardSize(window);
    BoxController* playBoard =
        AddBoard(screen.scene, play, {w * 0.47f, h * 0.6f}, playSize, spec.gray, false);
    BoxController* targetBoard =
        AddBoard(screen.scene, target, {w * 0.19f, h * 0.19f}, h * 0.3f, spec.gray, false);
    if (spec.quarterTurns != 0) {
        playBoard->RotateBoxField(spec.quarterTurns);
        targetBoard->RotateBoxField(spec.quarterTurns);
    }
    // A locked level's gray board is never played, so only colour boards show a selection.
    if (!spec.gray) {
        const IntPoint cell = SelectedCell(spec.side);
        playBoard->SetNewSelectedBox(
            TopGem(*playBoard, IntPoint(cell.y, cell.x)));  // the start grid is mirrored
    }
    screen.boards.push_back({playBoard, Screen::Role::Play, playSize});
    screen.boards.push_back({targetBoard, Screen::Role::Target, h * 0.3f});
    screen.parts.push_back({"play board", {playBoard}});
    screen.parts.push_back({"target preview", {targetBoard}});
    const float scale = 0.8f;
    AddButton(screen, "back", "textures/gui/back_menu.png", {w * 0.06f, h * 0.88f}, scale);
    AddButton(screen, "restart", "textures/gui/reset.png", {w * 0.94f, h * 0.88f}, scale);
    AddButton(screen, "turn up", "textures/gui/arrow_up.png", {w * 0.95f, h * 0.65f}, scale * 0.8f);
    AddButton(screen, "turn down", "textures/gui/arrow_down.png", {w * 0.95f, h * 0.35f}, scale * 0.8f);
}

// A wide button as level selection makes it: the picture with its words over it.
void AddWideButton(Screen& screen, const char* image, const std::string& text, eng::Vec2 position,
                   float scale) {
    eng::Node* face = eng::Node::Create();
    eng::Sprite* picture = SpriteHelper::CreateSpriteWithTextureName(face, 0, image);
    eng::Size size = picture ? picture->ContentSize() : eng::Size();
    face->SetContentSize(size);
    if (picture) picture->SetPosition(size.width / 2, size.height / 2);
    ScreenParts::AddLabel(face, text, {size.width / 2, size.height / 2 - 5.0f}, 0.9f);
    ig_interface::Button* button = ig_interface::Button::MakeButtonWithNodes(face, nullptr, nullptr, "");
    screen.scene->AddChild(button);
    button->SetButtonDownScale(ScreenParts::kButtonDownScale);
    button->SetScale(scale);
    button->SetPosition(position);
    screen.buttons.push_back(button);
    screen.parts.push_back({text, {button}});
}

void BuildSelect(Screen& screen, const ViewSpec& spec, eng::Size window) {
    const float w = window.width, h = window.height;
    const float margin = w * 0.1f, gap = (w - 2 * margin) * 0.5f;
    // The bigger boards come later in the game, with two-digit captions beside the lock.
    const int firstLevel = spec.side <= 4 ? 1 : spec.side <= 7 ? 13 : 19;
    for (int i = 0; i < 2; ++i) {
        const bool locked = i == 1;
        eng::Node* node = eng::Node::Create();
        screen.scene->AddChild(node, 0, i);
        node->SetPosition(margin + gap * 0.5f + gap * static_cast<float>(i), h * 0.55f);
        auto level = ShowcaseLevel(spec.side, LevelInfo::WorkingGrid::Target);
        BoxController* preview = AddBoard(node, level, {0.0f, 0.0f}, 200.0f, locked, true);
        screen.boards.push_back({preview, Screen::Role::Preview, 200.0f});
        const std::string caption = "LEVEL " + std::to_string(firstLevel + i);
        screen.parts.push_back({caption + " preview", {preview}});
        screen.parts.push_back(
            {caption + " caption", {ScreenParts::AddLabel(node, caption, {0.0f, 100.0f}, 0.7f)}});
        if (locked) {
            eng::Sprite* lock = SpriteHelper::CreateSpriteWithTextureName(node, 0, "textures/gui/lock.png");
            if (lock) {
                lock->SetPosition(120.0f, 105.0f);
                lock->SetScale(0.6f);
                screen.parts.push_back({caption + " lock", {lock}});
            }
        }
    }
    const float base = ScreenParts::kBaseButtonScale;
    AddButton(screen, "previous page", "textures/gui/left.png", {w * 0.05f, h * 0.5f}, base * 0.65f);
    AddButton(screen, "next page", "textures/gui/right.png", {w * 0.95f, h * 0.5f}, base * 0.65f);
    AddButton(screen, "back", "textures/gui/back_menu.png", {w * 0.05f, h * 0.1f}, base * 0.72f);
    AddWideButton(screen, "textures/gui/orange.png", "UNLOCK POINTS: 2", {w * 0.32f, h * 0.1f}, base * 0.71f);
    AddWideButton(screen, "textures/gui/green.png", "UNLOCK NEXT LEVEL", {w * 0.77f, h * 0.1f}, base * 0.71f);
}

void AddIcon(Screen& screen, int cell, eng::Vec2 position) {
    ig_interface::Button* button = ScreenParts::AddIconButton(screen.scene, nullptr, cell, position,
                                                              ScreenParts::kIconButtonScale, cell);
    screen.buttons.push_back(button);
    screen.icons.push_back({cell, button});
    screen.parts.push_back({"icon " + std::to_string(cell), {button}});
}

void BuildMenu(Screen& screen, const ViewSpec& spec, eng::Size window) {
    const float w = window.width, h = window.height;
    const char* large[] = {"textures/gui/638x128_play.png", "textures/gui/638x128_more_games.png",
                           "textures/gui/638x128_rate_me.png"};
    const float step = h * 0.15f;
    for (int i = 0; i < 3; ++i)
        AddButton(screen, large[i], large[i],
                  {w * 0.5f, h * 0.5f + step * 1.5f - step * static_cast<float>(i)},
                  ScreenParts::kBaseButtonScale);
    const float row = h * 0.1f;
    AddIcon(screen, spec.muted ? IconType::SoundOff : IconType::SoundOn, {w * 0.84f, row});
    AddIcon(screen, spec.muted ? IconType::MusicOff : IconType::MusicOn, {w * 0.74f, row});
    AddIcon(screen, IconType::ShareFacebook, {w * 0.35f, row});
    AddIcon(screen, IconType::ShareTwitter, {w * 0.45f, row});
    AddIcon(screen, IconType::ShareEmail, {w * 0.55f, row});
}

void BuildWin(Screen& screen, eng::Size window) {
    const float w = window.width, h = window.height;
    screen.parts.push_back(
        {"SHARE",
         {ScreenParts::AddLabel(screen.scene, "SHARE", {w * 0.5f, h * 0.32f}, 0.7f, eng::TextAlign::Left)}});
    AddIcon(screen, IconType::ShareFacebook, {w * 0.4f, h * 0.2f});
    AddIcon(screen, IconType::ShareTwitter, {w * 0.5f, h * 0.2f});
    AddIcon(screen, IconType::ShareEmail, {w * 0.6f, h * 0.2f});
    AddButton(screen, "next level", "textures/gui/638x128_next_lvl.png", {w * 0.5f, h * 0.45f}, 0.75f);
    Screen::Part banner{"banner", {}};
    eng::Sprite* picture =
        SpriteHelper::CreateSpriteWithTextureName(screen.scene, 0, "textures/gui/lc_1.png");
    if (picture) {
        picture->SetPosition(w * 0.5f, h * 0.71f);
        picture->SetScale(0.75f);
        banner.nodes.push_back(picture);
    }
    // The score is written over the banner: the two are one part.
    banner.nodes.push_back(ScreenParts::AddLabel(screen.scene, "LEVEL COMPLETE!\nTOTAL SCORE: 300",
                                                 {w * 0.5f, h * 0.7f}, 0.75f, eng::TextAlign::Center, 1));
    screen.parts.push_back(banner);
}

}  // namespace

Studio::Studio() = default;

Studio::~Studio() {
    eng::Runtime::Inst().Reset();
    eng::Object::ReleasePending();
    IconsHolder::Inst()->ReleaseFrames();
    eng::Frames::Inst().Clear();
    eng::Textures::Inst().Clear();
    backend_.Shutdown();
}

bool Studio::Init(const std::string& assets, const std::string& dataDir) {
    // No window on anyone's screen and no sound: the views are for files.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    eng::Files& files = eng::Files::Inst();
    files.SetSearchPaths({assets});
    files.SetWritablePath(dataDir);
    return IconsHolder::Inst()->Init();
}

bool Studio::OpenWindow(eng::Size frame) {
    if (open_ && frame.width == frame_.width && frame.height == frame_.height) return true;
    backend_.Shutdown();
    open_ = false;
    eng::SdlOptions options;
    options.frame = frame;
    options.audio = false;
    if (!backend_.Init(options)) return false;  // it said why
    backend_.SetKeepFrames(true);
    backend_.SetPaced(false);
    frame_ = frame;
    open_ = true;
    return true;
}

Screen Studio::Build(const ViewSpec& spec, bool background) {
    Screen screen;
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.Reset();
    eng::Object::ReleasePending();
    // Each render uploads every cached image again: keep only those of this view.
    eng::Frames::Inst().RemoveUnused();
    eng::Textures::Inst().RemoveUnused();
    if (!OpenWindow(spec.frame)) return screen;
    // The virtual screen is the frame itself: one unit a pixel.
    runtime.SetDesignResolution(spec.frame);
    InputHelper::SetUnscaledWindowSize(spec.frame);
    screen.scene = eng::Scene::Create();
    screen.scene->SetName(spec.name);
    runtime.RunWithScene(screen.scene);
    if (background) screen.background = ScreenParts::AddScrollingBackground(screen.scene);
    switch (spec.kind) {
        case ViewKind::Gameplay:
            BuildGameplay(screen, spec, spec.frame);
            break;
        case ViewKind::Select:
            BuildSelect(screen, spec, spec.frame);
            break;
        case ViewKind::Menu:
            BuildMenu(screen, spec, spec.frame);
            break;
        case ViewKind::Win:
            BuildWin(screen, spec.frame);
            break;
    }
    return screen;
}

bool Studio::Render(Pixels& out) {
    std::vector<Pixels> shots;
    if (!Render({[] {}}, shots)) return false;
    out = std::move(shots.front());
    return true;
}

bool Studio::Render(const std::vector<std::function<void()>>& changes, std::vector<Pixels>& out) {
    out.clear();
    if (!open_) {
        eng::log::Console("art_views: no window to render in");
        return false;
    }
    if (changes.empty()) return true;
    // Each frame's handlers run before it is drawn: frame k reads back frame k - 1 and
    // makes the next change; one more frame than changes reads back the last.
    eng::Runtime& runtime = eng::Runtime::Inst();
    std::size_t next = 0;
    bool read = true;
    eng::Runtime::HandlerId id = runtime.AddFrameHandler(-1000, [&](float) {
        if (next > 0) {
            Pixels shot;
            read = read && backend_.Gl()->ReadFrame(shot.width, shot.height, shot.rgba);
            out.push_back(std::move(shot));
        }
        if (next < changes.size()) changes[next]();
        ++next;
    });
    backend_.SetMaxFrames(static_cast<long>(changes.size()) + 1);
    runtime.Run(backend_);
    runtime.RemoveFrameHandler(id);
    return read && out.size() == changes.size();
}

eng::Vec2 Studio::ToPixel(eng::Vec2 world) const {
    return eng::Vec2(world.x, frame_.height - world.y);
}

bool Studio::WriteViews(const std::vector<ViewSpec>& views, const std::string& folder, std::string& error) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    for (const ViewSpec& spec : views) {
        Screen screen = Build(spec);
        Pixels shot;
        if (!screen.scene || !Render(shot)) {
            error = "cannot render the view " + spec.name;
            return false;
        }
        if (!WritePng(folder + "/" + spec.name + ".png", shot, error)) return false;
        // Boards of preview size, enlarged three times: the smallest gem set up close.
        int zoomed = 0;
        for (const Screen::Board& board : screen.boards) {
            eng::Sprite* image = board.board->GetSpriteField();
            if (board.size > 200.0f || !image) continue;
            const eng::Rect box = image->BoundingBox();
            const eng::Vec2 topLeft =
                ToPixel(board.board->ToWorld(eng::Vec2(box.origin.x, box.origin.y + box.size.height)));
            // Room above for the columns that rise over the board image.
            const int lift = static_cast<int>(box.size.height * 0.3f);
            Pixels zoom =
                Zoom(shot, static_cast<int>(topLeft.x), static_cast<int>(topLeft.y) - lift,
                     static_cast<int>(box.size.width) + 1, static_cast<int>(box.size.height) + lift + 1, 3);
            const std::string name =
                spec.name + "_zoom" + (zoomed ? std::to_string(zoomed + 1) : "") + ".png";
            if (!WritePng(folder + "/" + name, zoom, error)) return false;
            ++zoomed;
        }
    }
    return true;
}

}  // namespace artviews
