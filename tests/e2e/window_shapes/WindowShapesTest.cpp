// The game's screens on windows of other shapes than the default: a portrait window,
// 4:3 and 21:9, each showing the main menu, level selection and gameplay on the SDL back
// end with no display (its offscreen driver); and a 16:9 window resized to 4:3 and to
// portrait, each screen (the level editor too) laid out anew for the new shape as it is
// laid out when it opens in that shape, a level in play keeping its game. Every button the player can see
// (the drawn part of its images) must lie whole inside the window, and inside the part of it the screen is
// drawn on (not in a bar beside it), and no two may overlap; the screenshot must show the screen where the
// layout says it is: bars black, each button's centre drawn. The pictures are left in the build folder
// (window_shapes/) to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/Ferrox/Button.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Screens/LevelEditorLayer.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelMainMenuLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/label.h"
#include "eng/menu.h"
#include "eng/runtime.h"
#include "eng/sdl_backend.h"
#include "eng/sprite.h"
#include "game_world.h"
#include "gl_renderer.h"
#include "png_io.h"
#include "puzzle/Solver.h"
#include "temp_dir.h"

namespace {

struct Shape {
    const char* name;
    int width, height;
};
const Shape kShapes[] = {
    {"portrait", 640, 1136},
    {"four_three", 1024, 768},
    {"twenty_one_nine", 1680, 720},
};

// Panel and Settings: the gameplay screen with the level-complete panel over it, or the
// settings.
enum class Screen { Menu, Select, Gameplay, Editor, Panel, Settings };
const char* Name(Screen screen) {
    switch (screen) {
        case Screen::Menu:
            return "main_menu";
        case Screen::Select:
            return "level_selection";
        case Screen::Gameplay:
            return "gameplay";
        case Screen::Editor:
            return "level_editor";
        case Screen::Panel:
            return "win_panel";
        case Screen::Settings:
            return "settings";
    }
    return "";
}

// A rectangle in window pixels, y down.
struct Box {
    std::string what;
    float left, top, right, bottom;
    bool words = false;  // drawn as letters, which may leave the middle dark
    bool Overlaps(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

struct Case {
    Shape shape;
    Screen screen;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.shape.name << "/" << Name(c.screen);
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Shape& shape : kShapes)
        for (Screen screen : {Screen::Menu, Screen::Select, Screen::Gameplay})
            cases.push_back({shape, screen});
    return cases;
}

// A window of one shape on the offscreen driver, the game's world around it, and what
// the tests measure on its pictures.
class WindowFixture : public ::testing::Test {
protected:
    void Open(const Shape& shape) {
        ASSERT_NO_FATAL_FAILURE(testsupport::OpenGameWorld(
            dir.path(), {static_cast<float>(shape.width), static_cast<float>(shape.height)}));

        eng::SdlOptions options;
        options.frame = eng::Runtime::Inst().FrameSize();
        options.audio = false;
        ASSERT_TRUE(backend.Init(options));
        backend.SetKeepFrames(true);
        backend.SetPaced(false);
    }

    void TearDown() override {
        // The GL objects go while the window's context still exists.
        testsupport::CloseGameWorld();
        backend.Shutdown();
    }

    // Frames on, as the program runs them.
    void RunFrames(long frames) {
        backend.SetMaxFrames(frames);
        eng::Runtime::Inst().Run(backend);
    }

    SceneBase* MakeScene(Screen screen) {
        switch (screen) {
            case Screen::Menu:
                return ZorbelMainMenuLayer::GetScene();
            case Screen::Select:
                return ZorbelSelectLevelLayer::GetScene();
            case Screen::Gameplay:
            case Screen::Panel:
            case Screen::Settings: {
                std::vector<std::string> names;
                LevelInfo::GetLevelNames(names);
                MemoryManagement::shared_ptr<LevelInfo> level(new LevelInfo);
                EXPECT_TRUE(!names.empty() && level->LoadFrom(names[0], 0));
                return ZorbelGameplayLayer::GetScene(level);
            }
            case Screen::Editor:
                return LevelEditorLayer::GetScene();
        }
        return nullptr;
    }

    // The two taps of each move, as a player makes them.
    static void Play(BoxController* board, const std::vector<Move>& moves) {
        for (const Move& move : moves) {
            board->TapColumn({move.from.x, move.from.y});
            board->TapColumn({move.to.x, move.to.y});
        }
    }
    // A shortest solution from the board as it is.
    static std::vector<Move> Solution(const BoxController* board) {
        const LevelInfo& level = *board->GetLevelInfo();
        return SolveLevel(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize).moves;
    }

    static ZorbelGameplayLayer* Gameplay() {
        eng::Scene* scene = eng::Runtime::Inst().RunningScene();
        return scene && !scene->Children().empty()
                   ? dynamic_cast<ZorbelGameplayLayer*>(scene->Children().front())
                   : nullptr;
    }
    // The panel or the settings opened over the gameplay screen: level 1 won by a
    // shortest solution, or the cog pressed.
    void OpenOver(Screen screen) {
        ZorbelGameplayLayer* gameplay = Gameplay();
        if (screen == Screen::Panel) {
            ASSERT_NE(gameplay, nullptr);
            BoxController* board = gameplay->GetPlayBoard();
            Play(board, Solution(board));
            RunFrames(150);  // the win, the panel's delay and its entrance
            ASSERT_NE(gameplay->GetOverlay(), nullptr);
        } else if (screen == Screen::Settings) {
            ASSERT_NE(gameplay, nullptr);
            gameplay->OpenSettings();
            RunFrames(10);
            ASSERT_NE(gameplay->GetSettings(), nullptr);
        }
    }
    // What a screen's buttons are measured on: the panel over the screen, else the scene.
    static eng::Node* Measured(Screen screen) {
        if (screen == Screen::Panel && Gameplay()) return Gameplay()->GetOverlay();
        if (screen == Screen::Settings && Gameplay()) return Gameplay()->GetSettings();
        return eng::Runtime::Inst().RunningScene();
    }

    // World (design units, y up) to window pixels (y down).
    static eng::Vec2 ToPixel(eng::Vec2 world) {
        const eng::View view = eng::Runtime::Inst().CurrentView();
        return {view.offset.x + world.x * view.scale,
                view.frame.height - (view.offset.y + world.y * view.scale)};
    }

    // The part of a sprite's frame that is drawn (alpha above a trace), in window
    // pixels, grown into `box`. Button images have transparent margins (shadows'
    // room) that may overlap their neighbours' without anything showing there.
    void GrowByOpaquePart(eng::Sprite* sprite, Box& box) {
        eng::Frame* frame = sprite->GetFrame();
        if (!frame || !frame->GetTexture()) return;
        const std::string& path = frame->GetTexture()->Path();
        if (!images.count(path)) {
            std::string error;
            EXPECT_TRUE(eng::sdl::LoadImageFile(path, images[path], error)) << error;
        }
        const eng::sdl::Image& image = images[path];
        const eng::Rect rect = frame->PixelRect();
        int minX = image.width, minY = image.height, maxX = -1, maxY = -1;
        for (int y = static_cast<int>(rect.MinY()); y < static_cast<int>(rect.MaxY()) && y < image.height;
             ++y)
            for (int x = static_cast<int>(rect.MinX()); x < static_cast<int>(rect.MaxX()) && x < image.width;
                 ++x) {
                if (image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                static_cast<std::size_t>(x)) *
                                   4 +
                               3] <= 16)
                    continue;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        if (maxX < 0) return;
        // Frame pixels (y down from the frame's top) to the sprite's own units (y up).
        const float h = rect.size.height;
        eng::Vec2 a = ToPixel(sprite->ToWorld({minX - rect.MinX(), h - (maxY + 1 - rect.MinY())}));
        eng::Vec2 b = ToPixel(sprite->ToWorld({maxX + 1 - rect.MinX(), h - (minY - rect.MinY())}));
        box.left = std::min({box.left, a.x, b.x});
        box.right = std::max({box.right, a.x, b.x});
        box.top = std::min({box.top, a.y, b.y});
        box.bottom = std::max({box.bottom, a.y, b.y});
    }
    void GrowBySprites(eng::Node* node, Box& box) {
        if (!node->Visible()) return;
        if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) GrowByOpaquePart(sprite, box);
        for (eng::Node* child : node->Children()) GrowBySprites(child, box);
    }

    // Every button that shows, as the part of the window its images are drawn on.
    void CollectButtons(eng::Node* node, std::vector<Box>& out) {
        if (!node->Visible()) return;
        if (auto* button = dynamic_cast<ig_interface::Button*>(node)) {
            Box box{"button " + std::to_string(button->Tag()), 1e9f, 1e9f, -1e9f, -1e9f};
            GrowBySprites(button, box);
            EXPECT_LT(box.left, box.right) << box.what << " draws no image";
            if (box.left < box.right) out.push_back(box);
            return;
        }
        // The editor's buttons are menu items: words, or a gem, on a touch area.
        if (auto* item = dynamic_cast<eng::MenuItem*>(node)) {
            const eng::Size size = item->ContentSize();
            const eng::Vec2 a = ToPixel(item->ToWorld({0.0f, 0.0f}));
            const eng::Vec2 b = ToPixel(item->ToWorld({size.width, size.height}));
            Box box{"item " + std::to_string(item->Tag()),
                    std::min(a.x, b.x),
                    std::min(a.y, b.y),
                    std::max(a.x, b.x),
                    std::max(a.y, b.y),
                    true};
            if (auto* words = dynamic_cast<eng::MenuLabel*>(item))
                box.what = "item '" + words->Label()->Text() + "'";
            if (box.left < box.right) out.push_back(box);
            return;
        }
        for (eng::Node* child : node->Children()) CollectButtons(child, out);
    }

    // Takes the picture `shotName`.png of the window (in the build's window_shapes/)
    // and checks it: what lies beside the screen is black, and every button that shows
    // lies whole in the screen, is drawn, and overlaps no other. The buttons, for more.
    std::vector<Box> ExpectButtonsWholeApart(const Shape& shape, const std::string& shotName,
                                             eng::Node* measured = nullptr) {
        std::vector<Box> buttons;
        const std::string folder = std::string(VARNOTH_BINARY_DIR) + "/window_shapes";
        std::filesystem::create_directories(folder);
        const std::string shotPath = folder + "/" + shotName + ".png";

        EXPECT_TRUE(backend.Screenshot(shotPath));
        if (HasFailure()) return buttons;
        eng::sdl::Image shot;
        std::string error;
        EXPECT_TRUE(eng::sdl::LoadImageFile(shotPath, shot, error)) << error;
        EXPECT_EQ(shot.width, shape.width);
        EXPECT_EQ(shot.height, shape.height);
        if (HasFailure()) return buttons;
        auto pixel = [&shot](float x, float y) {
            const int px = std::clamp(static_cast<int>(x), 0, shot.width - 1);
            const int py = std::clamp(static_cast<int>(y), 0, shot.height - 1);
            const uint8_t* p =
                &shot.rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(shot.width) +
                            static_cast<std::size_t>(px)) *
                           4];
            return static_cast<int>(p[0]) + p[1] + p[2];
        };

        // The part of the window the screen is drawn on: the design area, centred.
        const eng::Runtime& runtime = eng::Runtime::Inst();
        const eng::Size design = runtime.DesignSize();
        const eng::Vec2 low = ToPixel({0, 0});
        const eng::Vec2 high = ToPixel({design.width, design.height});
        const Box screen{"screen", std::max(0.0f, low.x), std::max(0.0f, high.y),
                         std::min<float>(shape.width, high.x), std::min<float>(shape.height, low.y)};
        // What lies outside it is a bar, and black.
        if (screen.top >= 1) {
            EXPECT_EQ(pixel(shape.width / 2.0f, screen.top / 2), 0) << "the top bar";
        }
        if (screen.left >= 1) {
            EXPECT_EQ(pixel(screen.left / 2, shape.height / 2.0f), 0) << "the left bar";
        }

        CollectButtons(measured ? measured : runtime.RunningScene(), buttons);
        EXPECT_GE(buttons.size(), 4u) << "every screen here has at least four buttons";
        const float slack = 0.5f;  // pixels of rounding
        for (const Box& b : buttons) {
            EXPECT_GE(b.left, screen.left - slack) << b.what << " sticks out on the left";
            EXPECT_LE(b.right, screen.right + slack) << b.what << " sticks out on the right";
            EXPECT_GE(b.top, screen.top - slack) << b.what << " sticks out at the top";
            EXPECT_LE(b.bottom, screen.bottom + slack) << b.what << " sticks out at the bottom";
            int drawn = pixel((b.left + b.right) / 2, (b.top + b.bottom) / 2);
            for (float y = b.top; b.words && drawn == 0 && y < b.bottom; ++y)
                for (float x = b.left; drawn == 0 && x < b.right; ++x) drawn = pixel(x, y);
            EXPECT_GT(drawn, 0) << b.what << " is not drawn";
        }
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(buttons[i].Overlaps(buttons[j]))
                    << buttons[i].what << " overlaps " << buttons[j].what;
        return buttons;
    }

    std::map<std::string, eng::sdl::Image> images;

    eng::SdlBackend backend;
    testsupport::TempDir dir;
};

class WindowShapesTest : public WindowFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Open(GetParam().shape)); }
};

TEST_P(WindowShapesTest, EveryButtonShowsWholeInTheScreenAndNoTwoOverlap) {
    const Case& c = GetParam();
    SceneManager::Inst()->RunFirstScene(MakeScene(c.screen));
    RunFrames(30);  // past the screens' first steps (pages, the floating board)
    ExpectButtonsWholeApart(c.shape, std::string(c.shape.name) + "_" + Name(c.screen));
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapesTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.shape.name) + "_" + Name(param.param.screen);
                         });

// Resized from 16:9: each screen lays itself out for the new shape exactly as it does
// when it opens in that shape (a 4:3 window, and a portrait one, which gets the 4:3
// layout between bars), with its buttons whole and apart; a level in play keeps its
// moves and their history, the gem picked up, the turn of the boards and its counter.
class WindowResizeTest : public WindowFixture, public ::testing::WithParamInterface<Case> {
protected:
    // The offscreen driver's surface keeps the size the window was made with: made as
    // tall as the tallest shape, the window is then resized to 16:9 to start from.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Open({"square", 1136, 1136}));
        backend.ResizeWindow({1136, 640});
        RunFrames(2);
        ASSERT_EQ(eng::Runtime::Inst().FrameSize().height, 640);
    }

    // Where each button stands (world units), by what it is.
    std::map<std::string, eng::Vec2> Places(eng::Node* root) {
        std::map<std::string, eng::Vec2> places;
        std::vector<eng::Node*> pending{root};
        while (!pending.empty()) {
            eng::Node* node = pending.back();
            pending.pop_back();
            if (!node->Visible()) continue;
            if (auto* button = dynamic_cast<ig_interface::Button*>(node)) {
                places["button " + std::to_string(button->Tag())] = button->ToWorld({0.0f, 0.0f});
                continue;
            }
            if (auto* words = dynamic_cast<eng::MenuLabel*>(node)) {
                places["item '" + words->Label()->Text() + "'"] = words->ToWorld({0.0f, 0.0f});
                continue;
            }
            pending.insert(pending.end(), node->Children().begin(), node->Children().end());
        }
        return places;
    }
};

TEST_P(WindowResizeTest, EachScreenIsLaidOutAnewForTheNewShapeAndALevelKeepsItsGame) {
    const Case& c = GetParam();
    // How the screen is laid out when it opens in the new shape.
    std::map<std::string, eng::Vec2> fresh;
    {
        backend.ResizeWindow({static_cast<float>(c.shape.width), static_cast<float>(c.shape.height)});
        RunFrames(2);
        ASSERT_EQ(eng::Runtime::Inst().FrameSize().width, c.shape.width) << "the window took its new size";
        SceneManager::Inst()->RunFirstScene(MakeScene(c.screen));
        RunFrames(2);
        ASSERT_NO_FATAL_FAILURE(OpenOver(c.screen));
        fresh = Places(Measured(c.screen));
        backend.ResizeWindow({1136, 640});
        RunFrames(2);
        ASSERT_EQ(eng::Runtime::Inst().FrameSize().width, 1136);
        SceneManager::Inst()->ReplaceSceneWithNoTransition(MakeScene(c.screen));
        RunFrames(30);
        ASSERT_NO_FATAL_FAILURE(OpenOver(c.screen));
    }
    ASSERT_NEAR(InputHelper::GetUnscaledWindowSize().width, 640.0f * 1136 / 640, 0.5f);

    // A game under way: two moves of a shortest solution, the third's gem picked up,
    // the boards turned a quarter.
    ZorbelGameplayLayer* gameplay = c.screen == Screen::Gameplay ? Gameplay() : nullptr;
    std::vector<Move> history;
    IntPoint picked;
    if (gameplay) {
        BoxController* board = gameplay->GetPlayBoard();
        const std::vector<Move> solution = Solution(board);
        ASSERT_GE(solution.size(), 3u);
        Play(board, {solution[0], solution[1]});
        gameplay->ButRotateClick(1);
        picked = {solution[2].from.x, solution[2].from.y};
        board->TapColumn(picked);
        RunFrames(60);  // the glides and the turn over
        history = board->GetSession().History();
        ASSERT_EQ(history.size(), 2u);
        ASSERT_NE(board->GetSelectedBox(), nullptr);
        // A hint on the board, and the keyboard's cursor a cell over.
        gameplay->ButHintClick();
        ASSERT_NE(gameplay->GetHintSolver(), nullptr);
        gameplay->GetHintSolver()->WaitIdle();
        RunFrames(1);
        ASSERT_TRUE(gameplay->GetHintMarks().Shown());
        gameplay->OnKeyPressed(eng::Key::Right);
        ASSERT_TRUE(gameplay->GetCursor().Shown());
    }
    const Move hinted =
        gameplay ? Move{gameplay->GetHintMarks().From(), gameplay->GetHintMarks().To()} : Move{};
    const IntPoint cursorCell = gameplay ? gameplay->GetCursor().Cell() : IntPoint();
    const std::string counter = gameplay ? gameplay->GetMovesLabel()->Text() : "";

    backend.ResizeWindow({static_cast<float>(c.shape.width), static_cast<float>(c.shape.height)});
    RunFrames(3);
    ASSERT_EQ(eng::Runtime::Inst().FrameSize().width, c.shape.width);
    ASSERT_NEAR(InputHelper::GetUnscaledWindowSize().width, 640.0f * 4 / 3, 0.5f) << "the 4:3 layout";

    // Laid out as when it opens in this shape: every button where it stands then.
    const std::map<std::string, eng::Vec2> resized = Places(Measured(c.screen));
    EXPECT_EQ(resized.size(), fresh.size());
    for (const auto& [what, at] : fresh) {
        auto it = resized.find(what);
        ASSERT_NE(it, resized.end()) << what << " is gone";
        EXPECT_NEAR(it->second.x, at.x, 1.0f) << what;
        EXPECT_NEAR(it->second.y, at.y, 1.0f) << what;
    }
    ExpectButtonsWholeApart(c.shape, std::string("resized_") + c.shape.name + "_" + Name(c.screen),
                            Measured(c.screen));

    if (gameplay) {
        BoxController* board = gameplay->GetPlayBoard();
        EXPECT_EQ(board->GetSession().History(), history);
        ASSERT_NE(board->GetSelectedBox(), nullptr) << "the gem stays picked up";
        EXPECT_EQ(board->GetSelectedBox()->GetGridPosition(), picked);
        EXPECT_EQ(board->GetRotateIndex(), 1);
        EXPECT_EQ(gameplay->GetTargetBoard()->GetRotateIndex(), 1);
        EXPECT_EQ(gameplay->GetMovesLabel()->Text(), counter);
        ASSERT_TRUE(gameplay->GetHintMarks().Shown()) << "the hint still shows";
        EXPECT_EQ(gameplay->GetHintMarks().From(), hinted.from);
        EXPECT_EQ(gameplay->GetHintMarks().To(), hinted.to);
        EXPECT_EQ(gameplay->GetHintMarks().Gem(), board->GetGemAt(hinted.from)) << "on the board's own gem";
        EXPECT_TRUE(gameplay->GetCursor().Shown());
        EXPECT_EQ(gameplay->GetCursor().Cell(), cursorCell);
        // The game goes on: undo lets go of the gem, then takes back a move made before
        // the resize; the rest of a shortest solution then wins.
        gameplay->ButUndoClick();
        EXPECT_EQ(board->GetSelectedBox(), nullptr);
        EXPECT_EQ(board->GetSession().History().size(), 2u);
        gameplay->ButUndoClick();
        EXPECT_EQ(board->GetSession().History(), std::vector<Move>(history.begin(), history.begin() + 1));
        const std::vector<Move> rest = Solution(board);
        ASSERT_EQ(rest.size(), 2u);
        Play(board, rest);
        EXPECT_TRUE(board->IsWinSituation());
    }
}

std::vector<Case> ResizeCases() {
    std::vector<Case> cases;
    for (const Shape& shape : {Shape{"four_three", 1024, 768}, Shape{"portrait", 640, 1136}})
        for (Screen screen : {Screen::Menu, Screen::Select, Screen::Gameplay, Screen::Editor, Screen::Panel,
                              Screen::Settings})
            cases.push_back({shape, screen});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Resized, WindowResizeTest, ::testing::ValuesIn(ResizeCases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.shape.name) + "_" + Name(param.param.screen);
                         });

}  // namespace
