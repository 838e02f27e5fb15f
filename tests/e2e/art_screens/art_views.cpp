#include "art_views.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Bridges/SWLevelUp.h"
#include "CommonClasses/CorePlatform/FileHelper.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/Ferrox/CCTileScroller.h"
#include "CommonClasses/Ferrox/GlobalUpdater.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "ZorbelGame/Gameplay/MathIsometric.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/GameplayWinLayer.h"
#include "ZorbelGame/Screens/LevelGuide.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelMainMenuLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/files.h"
#include "eng/label.h"
#include "eng/log.h"
#include "eng/object.h"
#include "eng/runtime.h"
#include "eng/sprite.h"
#include "eng/store.h"
#include "eng/texture.h"
#include "gl_renderer.h"
#include "puzzle/BackgroundSolver.h"
#include "world.h"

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

namespace {

// The top gem of a cell, or null.
BoxIsometric* TopGem(const BoxController& board, const IntPoint& cell) {
    for (int layer = board.GetLayerListCount() - 1; layer >= 0; --layer)
        for (BoxIsometric* gem : board.GetLayerBoxes(layer))
            if (gem->GetGridPosition() == cell) return gem;
    return nullptr;
}

// The screen's layer of the scene the scene manager runs, as a T.
template <class T>
T* LayerOf(SceneBase* scene) {
    auto* withLayers = dynamic_cast<SceneBaseWithToucheableLayers*>(scene);
    if (!withLayers || withLayers->GetLayers().empty()) return nullptr;
    return dynamic_cast<T*>(withLayers->GetLayers().front());
}

// The button child of `parent` with `tag`, or null.
ig_interface::Button* ButtonWithTag(const eng::Node* parent, int tag) {
    for (eng::Node* child : parent->Children()) {
        auto* button = dynamic_cast<ig_interface::Button*>(child);
        if (button && button->Tag() == tag) return button;
    }
    return nullptr;
}

// The screen's buttons as parts, by the names given to their tags; the icon buttons
// among them are also listed with their cells.
void AddButtons(Screen& screen, const eng::Node* parent,
                const std::vector<std::pair<int, std::string>>& named) {
    for (const auto& [tag, name] : named) {
        ig_interface::Button* button = ButtonWithTag(parent, tag);
        if (!button) {
            eng::log::Console("art_views: the screen has no button " + name);
            continue;
        }
        screen.buttons.push_back(button);
        screen.parts.push_back({name, {button}});
        auto* image = dynamic_cast<eng::Sprite*>(button->GetNormalImage());
        for (int cell = 0; image && cell < IconsHolder::kCellCount; ++cell)
            if (image->GetFrame() == IconsHolder::Inst()->GetFrame(static_cast<IconType::Type>(cell)))
                screen.icons.push_back({cell, button});
    }
}

// The drifting picture every screen has behind it, hidden when not wanted.
void FindBackground(Screen& screen, eng::Node* layer, bool shown) {
    for (eng::Node* child : layer->Children())
        if (dynamic_cast<CCTileScroller*>(child)) screen.background = child;
    if (screen.background && !shown) screen.background->SetVisible(false);
}

// Frames of the fixed step until what moves has come to rest: a selected gem risen, a
// turn done, a panel come in.
void Settle() {
    for (int i = 0; i < 40; ++i) eng::Runtime::Inst().RunFrame(1.0f / 60.0f);
}

void SeedProgress(int points, int unlockedIndex, int score) {
    eng::Store& store = eng::Store::Inst();
    store.SetInt(LevelProgress::kUnlockPointsKey, points);
    store.SetInt(LevelProgress::kUnlockedLevelIndexKey, unlockedIndex);
    store.SetInt(LevelProgress::kTotalScoreKey, score);
    store.Flush();
    LevelProgress::Inst()->Reload();
}

void BuildGameplay(Screen& screen, const ViewSpec& spec, bool background) {
    SceneManager::Inst()->RunFirstScene(
        ZorbelGameplayLayer::GetScene(ShowcaseLevel(spec.side, LevelInfo::WorkingGrid::Start)));
    ZorbelGameplayLayer* game = LayerOf<ZorbelGameplayLayer>(SceneManager::Inst()->GetCurrentScene());
    if (!game || !game->GetPlayBoard() || !game->GetTargetBoard()) return;
    // A still picture: the play board is held at the centre it floats about, and the
    // screen is shown before a search has found its par (which it shows once known, at
    // whatever frame the search ends).
    game->UnscheduleUpdate();
    if (BackgroundSolver* search = game->GetParSolver()) {
        search->Cancel();
        search->WaitIdle();
    }
    FindBackground(screen, game, background);
    BoxController* play = game->GetPlayBoard();
    BoxController* target = game->GetTargetBoard();
    if (spec.gray) {
        // The game shows its gray gems on locked previews only; here they are seen at
        // the sizes of the gameplay boards.
        for (BoxController* board : {play, target}) {
            board->SetGray(true);
            board->ResetWithSameRotation(true);
        }
    }
    if (spec.quarterTurns != 0) game->ButRotateClick(spec.quarterTurns);
    // A locked level's gray board is never played, so only colour boards show a selection.
    if (!spec.gray) {
        const IntPoint cell = SelectedCell(spec.side);
        play->SetNewSelectedBox(TopGem(*play, IntPoint(cell.y, cell.x)));  // the start grid is mirrored
    }
    Settle();
    screen.boards.push_back({play, Screen::Role::Play, play->GetBoardSize()});
    screen.boards.push_back({target, Screen::Role::Target, target->GetBoardSize()});
    screen.parts.push_back({"play board", {play}});
    screen.parts.push_back({"target preview", {target}});
    AddButtons(screen, game,
               {{ZorbelGameplayLayer::kBackTag, "back"},
                {ZorbelGameplayLayer::kRestartTag, "restart"},
                {ZorbelGameplayLayer::kTurnUpTag, "turn up"},
                {ZorbelGameplayLayer::kTurnDownTag, "turn down"}});
}

void BuildSelect(Screen& screen, const ViewSpec& spec, const std::string& levelsFolder, bool background) {
    // The bigger boards come later in the game, with two-digit captions beside the lock:
    // the page of levels 1 and 2, of 13 and 14, of 19 and 20, the left one open. Their
    // files hold the showcase of the view's side, read by the screen as it reads any.
    const int firstLevel = spec.side <= 4 ? 1 : spec.side <= 7 ? 13 : 19;
    for (int level : {firstLevel, firstLevel + 1}) {
        auto showcase = ShowcaseLevel(spec.side, LevelInfo::WorkingGrid::Target);
        const std::string path = levelsFolder + "/levels/level" + std::to_string(level) + ".lvl";
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << showcase->ToText();
        if (!file) eng::log::Console("art_views: cannot write " + path);
    }
    SeedProgress(2, firstLevel - 1, 0);
    SceneManager::Inst()->RunFirstScene(ZorbelSelectLevelLayer::GetScene());
    ZorbelSelectLevelLayer* select = LayerOf<ZorbelSelectLevelLayer>(SceneManager::Inst()->GetCurrentScene());
    if (!select) return;
    FindBackground(screen, select, background);
    Settle();
    for (int level : {firstLevel, firstLevel + 1}) {
        const auto& [preview, lock] = select->GetPreviews()[static_cast<std::size_t>(level - 1)];
        const std::string caption = "LEVEL " + std::to_string(level);
        screen.boards.push_back({preview, Screen::Role::Preview, preview->GetBoardSize()});
        screen.parts.push_back({caption + " preview", {preview}});
        for (eng::Node* child : preview->Parent()->Children()) {
            auto* label = dynamic_cast<eng::TextLabel*>(child);
            if (label && label->Text() == caption) screen.parts.push_back({caption + " caption", {label}});
        }
        if (lock) screen.parts.push_back({caption + " lock", {lock}});
    }
    AddButtons(screen, select,
               {{ZorbelSelectLevelLayer::kPreviousPageTag, "previous page"},
                {ZorbelSelectLevelLayer::kNextPageTag, "next page"},
                {ZorbelSelectLevelLayer::kBackTag, "back"},
                {ZorbelSelectLevelLayer::kUnlockPointsTag, "UNLOCK POINTS: 2"},
                {ZorbelSelectLevelLayer::kUnlockNextLevelTag, "UNLOCK NEXT LEVEL"}});
}

void BuildMenu(Screen& screen, const ViewSpec& spec, bool background) {
    CurrentGameState::Inst()->SetIsSoundOn(!spec.muted);
    CurrentGameState::Inst()->SetIsMusicOn(!spec.muted);
    SceneManager::Inst()->RunFirstScene(ZorbelMainMenuLayer::GetScene());
    ZorbelMainMenuLayer* menu = LayerOf<ZorbelMainMenuLayer>(SceneManager::Inst()->GetCurrentScene());
    if (!menu) return;
    FindBackground(screen, menu, background);
    AddButtons(screen, menu,
               {{ZorbelMainMenuLayer::kPlayTag, "play"},
                {ZorbelMainMenuLayer::kMoreGamesTag, "more games"},
                {ZorbelMainMenuLayer::kRateTag, "rate"},
                {ZorbelMainMenuLayer::kSoundTag, "sound"},
                {ZorbelMainMenuLayer::kMusicTag, "music"},
                {ZorbelMainMenuLayer::kFacebookTag, "Facebook"},
                {ZorbelMainMenuLayer::kTwitterTag, "Twitter"},
                {ZorbelMainMenuLayer::kEmailTag, "e-mail"}});
}

// Level 3 won with its last move, and the panel up 1.5 s later: the total score is
// then 300. The move goes through the board's own taps.
void BuildWin(Screen& screen, bool background) {
    SeedProgress(0, 2, 200);
    auto level = MemoryManagement::make_shared<LevelInfo>();
    level->maxLayerCount = 2;
    level->sideSize = 4;
    level->levelIndex = 2;
    level->fileName = "level3.lvl";
    level->startGrid.Init(2, 4);
    level->targetGrid.Init(2, 4);
    level->startGrid.Set(0, 0, 0, 1);
    level->targetGrid.Set(0, 3, 3, 1);
    SceneManager::Inst()->RunFirstScene(ZorbelGameplayLayer::GetScene(level));
    ZorbelGameplayLayer* game = LayerOf<ZorbelGameplayLayer>(SceneManager::Inst()->GetCurrentScene());
    if (!game || !game->GetPlayBoard()) return;
    FindBackground(screen, game, background);
    // The par of so small a level is found at once; with it the win earns its stars.
    if (BackgroundSolver* search = game->GetParSolver()) search->WaitIdle();
    eng::Runtime::Inst().RunFrame(1.0f / 60.0f);
    BoxController* play = game->GetPlayBoard();
    if (BoxIsometric* gem = TopGem(*play, IntPoint(0, 0)))
        play->OnTouchBegin(MathIsometric::GetMeanPoint(gem->GetTopFace(), 4));
    if (BoxIsometric* tile = play->GetFloorTile({3, 3}))
        play->OnTouchBegin(MathIsometric::GetMeanPoint(tile->GetTopFace(), 4));
    eng::Runtime& runtime = eng::Runtime::Inst();
    for (int i = 0; i < 100 && (!game->GetOverlay() || game->GetOverlay()->Children().empty()); ++i)
        runtime.RunFrame(1.0f / 60.0f);
    GameplayWinLayer* panel = game->GetOverlay();
    if (!panel || panel->Children().empty()) {
        eng::log::Console("art_views: the level-complete panel did not come up");
        return;
    }
    game->UnscheduleUpdate();
    Settle();
    Screen::Part banner{"banner", {}};
    for (eng::Node* child : panel->Children()) {
        auto* label = dynamic_cast<eng::TextLabel*>(child);
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        // The score and the stars are drawn over the banner: they are one part.
        if ((sprite && !dynamic_cast<ig_interface::Button*>(child)) || label == panel->GetScoreLabel())
            banner.nodes.push_back(child);
        else if (label)
            screen.parts.push_back({label->Text(), {label}});
    }
    screen.parts.push_back(banner);
    AddButtons(screen, panel,
               {{GameplayWinLayer::kNextLevelTag, "next level"},
                {GameplayWinLayer::kFacebookTag, "Facebook"},
                {GameplayWinLayer::kTwitterTag, "Twitter"},
                {GameplayWinLayer::kEmailTag, "e-mail"}});
}

}  // namespace

Studio::Studio() = default;

Studio::~Studio() {
    testsupport::DropWorld();
    backend_.Shutdown();
}

bool Studio::Init(const std::string& assets, const std::string& dataDir) {
    // No window on anyone's screen and no sound: the views are for files.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The views show the screens' art; the first level's guide is a screen of its own.
    LevelGuide::SetAllowed(false);
    // The level files a view writes come before the game's own.
    assets_ = assets;
    dataDir_ = dataDir;
    levels_ = dataDir + "showcase";
    std::error_code made;
    std::filesystem::create_directories(levels_ + "/levels", made);
    return OpenWorld();
}

bool Studio::OpenWorld() {
    testsupport::DropWorld();
    eng::Files& files = eng::Files::Inst();
    files.SetSearchPaths({levels_, assets_});
    files.SetWritablePath(dataDir_);
    FileHelper::SetWritablePath("");
    if (!eng::Store::Inst().Open(dataDir_ + "store.db")) return false;  // it said why
    SceneManager::StartServices();
    if (!IconsHolder::Inst()->GetFrame(IconType::SoundOn)) return false;  // Init said why
    sk::SWLevelUp::shared()->init(LevelInfo::GetLevelCount());
    return true;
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
    // Each view in a world of its own; its progress stays in the store for the next.
    if (!OpenWorld()) return screen;
    if (!OpenWindow(spec.frame)) return screen;
    // The virtual screen is the frame itself: one unit a pixel.
    runtime.SetFrameSize(spec.frame);
    runtime.SetDesignResolution(spec.frame);
    InputHelper::SetUnscaledWindowSize(spec.frame);
    switch (spec.kind) {
        case ViewKind::Gameplay:
            BuildGameplay(screen, spec, background);
            break;
        case ViewKind::Select:
            BuildSelect(screen, spec, levels_, background);
            break;
        case ViewKind::Menu:
            BuildMenu(screen, spec, background);
            break;
        case ViewKind::Win:
            BuildWin(screen, background);
            break;
    }
    screen.scene = SceneManager::Inst()->GetCurrentScene();
    if (screen.scene) screen.scene->SetName(spec.name);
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
