// The gameplay screen in motion, drawn by the desktop renderer with no display: each
// moment is compared with the still frame it leads to, so a motion that draws nothing
// (or draws the wrong thing) shows. The frames are written as PNGs, in a folder named
// by VARNOTH_MOTION_SHOTS or a temporary one:
//
//   VARNOTH_MOTION_SHOTS=/tmp/motion ctest --preset dev -R MotionScreens
//
// 01_mid_flight, 02_mid_turn, 03_selected, 04_target_preview_level20, 05_win_wave,
// 06_panel_fading_in, and 07_gems_gray / 08_gems_red_green: the 7-cell showcase board
// in the gray set and in colour as a deuteranope sees it (a colour matrix over the
// rendered frame), where gems under others show their symbols on their side faces;
// 09_selected_yellow_beside_orange, 10_refusal_mid_shake, 11_flight_level20_past_stack,
// 12_keyboard_cursor, 13_high_contrast (and 13_high_contrast_red_green), 14_guide_pick,
// 15_guide_put, 16_guide_hold, 17_panel and 18_drag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/Ferrox/GlobalUpdater.h"
#include "Utility/TextureHelper.h"
#include "ZorbelGame/Gameplay/BoardMotion.h"
#include "ZorbelGame/Gameplay/MoveRules.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/GameplayWinLayer.h"
#include "ZorbelGame/Screens/LevelGuide.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "art_views.h"
#include "board_helpers.h"
#include "eng/files.h"
#include "eng/runtime.h"
#include "eng/store.h"
#include "temp_dir.h"
#include "world.h"

namespace {

using artviews::Pixels;

// A frame of the run: what to do before it is drawn, and the name to keep it by.
struct Step {
    std::function<void()> act;
    std::string name;
};

// How many pixels differ by more than a little between two shots of the same size,
// within a rectangle of pixels (top-left origin).
int Differing(const Pixels& a, const Pixels& b, int x0 = 0, int y0 = 0, int x1 = 1 << 20, int y1 = 1 << 20) {
    int count = 0;
    x1 = std::min(x1, a.width), y1 = std::min(y1, a.height);
    for (int y = std::max(0, y0); y < y1; ++y)
        for (int x = std::max(0, x0); x < x1; ++x) {
            const eng::Color4 p = artviews::At(a, x, y), q = artviews::At(b, x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24) ++count;
        }
    return count;
}

// A deuteranope's view (the full-severity matrix of Machado, Oliveira and Fernandes,
// applied to the frame's values) and a plain luma gray.
Pixels Deuteranope(const Pixels& shot) {
    Pixels out = shot;
    for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        const double r = shot.rgba[i], g = shot.rgba[i + 1], b = shot.rgba[i + 2];
        auto clamp = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
        out.rgba[i] = clamp(0.367322 * r + 0.860646 * g - 0.227968 * b);
        out.rgba[i + 1] = clamp(0.280085 * r + 0.672501 * g + 0.047413 * b);
        out.rgba[i + 2] = clamp(-0.011820 * r + 0.042940 * g + 0.968881 * b);
    }
    return out;
}

class MotionScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* named = std::getenv("VARNOTH_MOTION_SHOTS");
        out = named && *named ? std::string(named) : dir / "shots";
        std::filesystem::create_directories(out);
        ASSERT_TRUE(studio.Init(MOTION_SCREENS_ASSETS, dir.path() + "/"));
        eng::Runtime::Inst().SetFrameInterval(1.0 / 60.0);
        // Level 1 in motion, without the guide's pointer moving too.
        LevelGuide::SetAllowed(false);
    }
    void TearDown() override {
        LevelGuide::SetAllowed(true);
        testsupport::DropWorld();
    }

    // Opens the real gameplay screen on `level` in the studio's window.
    void Open(const MemoryManagement::shared_ptr<LevelInfo>& level) {
        artviews::ViewSpec window;
        ASSERT_TRUE(artviews::FindView("play_4", window));
        ASSERT_NE(studio.Build(window, false).scene, nullptr);
        SceneManager::Inst()->RunFirstScene(ZorbelGameplayLayer::GetScene(level));
    }

    // Runs the steps one frame each and keeps the named frames (written as PNGs).
    void Run(const std::vector<Step>& steps) {
        std::vector<std::function<void()>> changes;
        for (const Step& step : steps) changes.push_back(step.act ? step.act : [] {});
        std::vector<Pixels> frames;
        ASSERT_TRUE(studio.Render(changes, frames));
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].name.empty()) continue;
            shots[steps[i].name] = frames[i];
            std::string error;
            EXPECT_TRUE(artviews::WritePng(out + "/" + steps[i].name + ".png", frames[i], error)) << error;
        }
    }
    static void Wait(std::vector<Step>& steps, int frames, const std::string& name = "") {
        for (int i = 0; i < frames; ++i) steps.push_back({{}, i + 1 == frames ? name : ""});
    }
    static void Tap(std::vector<Step>& steps, std::function<eng::Vec2()> where) {
        auto point = std::make_shared<eng::Vec2>();
        steps.push_back({[where, point] {
                             *point = where();
                             eng::Runtime& runtime = eng::Runtime::Inst();
                             runtime.InjectTouch(eng::TouchPhase::Began, 0, runtime.WorldToView(*point));
                         },
                         ""});
        steps.push_back({[point] {
                             eng::Runtime& runtime = eng::Runtime::Inst();
                             runtime.InjectTouch(eng::TouchPhase::Ended, 0, runtime.WorldToView(*point));
                         },
                         ""});
    }

    static ZorbelGameplayLayer* Game() {
        auto* scene = dynamic_cast<SceneBaseWithToucheableLayers*>(SceneManager::Inst()->GetCurrentScene());
        return scene && !scene->GetLayers().empty()
                   ? dynamic_cast<ZorbelGameplayLayer*>(scene->GetLayers().front())
                   : nullptr;
    }
    static std::function<eng::Vec2()> GemTop(int x, int y, int layer) {
        return [=] {
            return gameplaytest::TopCentre(*gameplaytest::GemAt(*Game()->GetPlayBoard(), x, y, layer));
        };
    }
    static std::function<eng::Vec2()> FloorTop(int x, int y) {
        return [=] { return gameplaytest::TopCentre(*Game()->GetPlayBoard()->GetFloorTile({x, y})); };
    }
    static MemoryManagement::shared_ptr<LevelInfo> Shipped(int index) {
        return gameplaytest::ShippedLevel(index);
    }
    static void Key(std::vector<Step>& steps, eng::KeyPress press) {
        steps.push_back({[press] { eng::Runtime::Inst().InjectKey(press); }, ""});
    }
    // Four cells a side: yellow in the middle (2, 2), orange beside it at (3, 2), and a
    // full column of two at (2, 3); as level 2, so that no guide shows.
    static MemoryManagement::shared_ptr<LevelInfo> YellowBesideOrange() {
        auto level = gameplaytest::MakeLevel(2, 4, {{2, 2, {4}}, {3, 2, {5}}, {2, 3, {1, 3}}},
                                             {{0, 0, {4}}, {0, 1, {5}}, {2, 3, {1, 3}}});
        level->levelIndex = 1;
        return level;
    }

    testsupport::TempDir dir;
    std::string out;
    artviews::Studio studio;
    std::map<std::string, Pixels> shots;
};

TEST_F(MotionScreensTest, LevelOneInMotion) {
    Open(Shipped(0));
    std::vector<Step> steps;
    Wait(steps, 20, "still");
    Tap(steps, GemTop(1, 1, 0));
    Wait(steps, 10, "03_selected");
    Tap(steps, FloorTop(0, 3));
    Wait(steps, 6, "01_mid_flight");
    bool flying = false;
    steps.push_back({[&flying] {
                         flying =
                             gameplaytest::GemAt(*Game()->GetPlayBoard(), 0, 3, 0)->View().flightTime >= 0.0f;
                     },
                     ""});
    Wait(steps, 20, "landed");
    // The turn button.
    Tap(steps, [] {
        const eng::Size window = InputHelper::GetUnscaledWindowSize();
        return eng::Vec2(window.width * 0.95f, window.height * 0.65f);
    });
    Wait(steps, 6, "02_mid_turn");
    Wait(steps, 20, "turned");
    Run(steps);

    EXPECT_TRUE(flying);
    // Each moment differs from the still frame it comes to, and by more than the
    // board's float.
    EXPECT_GT(Differing(shots["03_selected"], shots["still"]), 150) << "the lifted gem";
    EXPECT_GT(Differing(shots["01_mid_flight"], shots["landed"]), 1500) << "the gem on its way";
    EXPECT_GT(Differing(shots["02_mid_turn"], shots["turned"]), 5000) << "the board mid-turn";
    EXPECT_GT(Differing(shots["02_mid_turn"], shots["landed"]), 5000) << "neither before nor after";
}

TEST_F(MotionScreensTest, TheLargeTargetOfLevelTwenty) {
    Open(Shipped(19));
    std::vector<Step> steps;
    Wait(steps, 20, "without");
    auto onTarget = std::make_shared<eng::Vec2>();
    steps.push_back(
        {[onTarget] {
             const eng::Rect small = Game()->GetTargetBoard()->GetScreenExtent();
             *onTarget = {small.MinX() + small.size.width * 0.5f, small.MinY() + small.size.height * 0.5f};
             eng::Runtime& runtime = eng::Runtime::Inst();
             runtime.InjectTouch(eng::TouchPhase::Began, 0, runtime.WorldToView(*onTarget));
         },
         ""});
    Wait(steps, 20, "04_target_preview_level20");
    steps.push_back({[onTarget] {
                         eng::Runtime& runtime = eng::Runtime::Inst();
                         runtime.InjectTouch(eng::TouchPhase::Ended, 0, runtime.WorldToView(*onTarget));
                     },
                     ""});
    Wait(steps, 2);
    Run(steps);
    const int w = shots["without"].width, h = shots["without"].height;
    // Over the play board's middle most pixels change while it is shown.
    const int area = (w / 2) * (h / 2);
    EXPECT_GT(
        Differing(shots["04_target_preview_level20"], shots["without"], w / 4, h / 8, 3 * w / 4, 5 * h / 8),
        area / 3);
    EXPECT_EQ(Game()->GetTargetPreview(), nullptr) << "gone with the touch";
}

TEST_F(MotionScreensTest, TheWinWaveAndThePanelFadingIn) {
    // Level 1's target with one top gem set aside on an empty cell: one move wins.
    MemoryManagement::shared_ptr<LevelInfo> level = Shipped(0);
    const int side = level->sideSize, layers = level->maxLayerCount;
    level->startGrid = level->targetGrid;
    LevelArray3D& start = level->startGrid;
    GridCell from{}, to{};
    bool found = false;
    for (int x = 0; x < side && !found; ++x)
        for (int y = 0; y < side && !found; ++y) {
            int top = -1;
            for (int l = 0; l < layers; ++l)
                if (start.Get(l, x, y)) top = l;
            if (top < 0) continue;
            for (int fx = 0; fx < side && !found; ++fx)
                for (int fy = 0; fy < side && !found; ++fy) {
                    if (start.Get(0, fx, fy) || (fx == x && fy == y)) continue;
                    start.Set(0, fx, fy, start.Get(top, x, y));
                    start.Set(top, x, y, 0);
                    from = {fx, fy, 0};
                    to = {x, y, top};
                    found = true;
                }
        }
    ASSERT_TRUE(found);
    Open(level);
    std::vector<Step> steps;
    Wait(steps, 20);
    Tap(steps, GemTop(from.x, from.y, from.layer));
    Tap(steps, to.layer == 0 ? FloorTop(to.x, to.y) : GemTop(to.x, to.y, to.layer - 1));
    Wait(steps, 6, "won");
    Wait(steps, 34, "05_win_wave");
    Wait(steps, 45, "resting");
    Wait(steps, 10, "06_panel_fading_in");
    Wait(steps, 30, "panel");
    Run(steps);
    ASSERT_NE(Game()->GetOverlay(), nullptr);
    EXPECT_GT(Differing(shots["05_win_wave"], shots["resting"]), 800) << "the gems hop";
    const int w = shots["panel"].width, h = shots["panel"].height;
    // The banner is half drawn while it fades in.
    EXPECT_GT(Differing(shots["06_panel_fading_in"], shots["panel"], w / 4, 0, 3 * w / 4, h / 2), 2000);
}

// A selected yellow keeps the look of yellow beside an orange gem: its tint says it is
// picked up, the glow round it in its own colour says which colour it is.
TEST_F(MotionScreensTest, ASelectedYellowBesideAnOrangeAndARefusalMidShake) {
    Open(YellowBesideOrange());
    std::vector<Step> steps;
    Wait(steps, 20, "still");
    Key(steps, eng::Key::Return);  // shows the cursor in the middle, on yellow
    Key(steps, eng::Key::Return);  // picks yellow up
    Wait(steps, 12, "09_selected_yellow_beside_orange");
    // Onto the full column: the layer limit refuses it.
    steps.push_back({[] {
                         BoxController* board = Game()->GetPlayBoard();
                         board->TapColumn({2, 3});
                     },
                     ""});
    Wait(steps, 4, "10_refusal_mid_shake");
    Wait(steps, 30, "after");
    Run(steps);
    const int w = shots["still"].width, h = shots["still"].height;
    EXPECT_GT(Differing(shots["09_selected_yellow_beside_orange"], shots["still"]), 800)
        << "lifted, tinted and glowing";
    EXPECT_GT(Differing(shots["10_refusal_mid_shake"], shots["after"], 0, 0, w, h), 400) << "swung and red";
    std::string error;
    ASSERT_TRUE(artviews::WritePng(
        out + "/09_selected_yellow_beside_orange_zoom.png",
        artviews::Zoom(shots["09_selected_yellow_beside_orange"], 380, 150, 400, 260, 2), error))
        << error;
}

// Level 20 as it first shipped: the top gem of (7, 7) on its way to (3, 4), over the
// stacks it crosses.
TEST_F(MotionScreensTest, AFlightOnLevelTwentyPastAStack) {
    Open(gameplaytest::FirstShippedLevel(19));
    std::vector<Step> steps;
    Wait(steps, 20);
    Tap(steps, GemTop(7, 7, 4));
    Wait(steps, 8);
    Tap(steps, FloorTop(3, 4));
    Wait(steps, 6, "11_flight_level20_past_stack");
    Wait(steps, 30, "landed");
    Run(steps);
    EXPECT_GT(Differing(shots["11_flight_level20_past_stack"], shots["landed"]), 1000) << "on its way";
}

// The keyboard's cursor, moved off the middle, on the columns of level 3.
TEST_F(MotionScreensTest, TheKeyboardCursor) {
    Open(Shipped(2));
    std::vector<Step> steps;
    Wait(steps, 20, "no_cursor");
    Key(steps, eng::Key::Up);
    Key(steps, eng::Key::Right);
    Wait(steps, 10, "12_keyboard_cursor");
    Run(steps);
    EXPECT_TRUE(Game()->GetCursor().Shown());
    EXPECT_GT(Differing(shots["12_keyboard_cursor"], shots["no_cursor"]), 500) << "the outline shows";
}

// The showcase board in the high-contrast set, and as a deuteranope sees it.
TEST_F(MotionScreensTest, TheHighContrastSet) {
    artviews::ViewSpec spec;
    ASSERT_TRUE(artviews::FindView("play_7", spec));
    ASSERT_NE(studio.Build(spec).scene, nullptr);
    Pixels usual;
    ASSERT_TRUE(studio.Render(usual));
    TextureHelper::Inst()->SetHighContrast(true);
    Game()->GetPlayBoard()->ReloadGemImages();
    Game()->GetTargetBoard()->ReloadGemImages();
    Pixels contrast;
    ASSERT_TRUE(studio.Render(contrast));
    TextureHelper::Inst()->SetHighContrast(false);
    std::string error;
    ASSERT_TRUE(artviews::WritePng(out + "/13_high_contrast.png", contrast, error)) << error;
    ASSERT_TRUE(artviews::WritePng(out + "/13_high_contrast_red_green.png", Deuteranope(contrast), error))
        << error;
    EXPECT_GT(Differing(contrast, usual), 20000) << "every gem in its other colour";
}

// The first level's guide, step by step: the gem to pick, where it goes, the small board.
TEST_F(MotionScreensTest, TheGuideOnLevelOne) {
    LevelGuide::SetAllowed(true);
    Open(Shipped(0));
    std::vector<Step> steps;
    Wait(steps, 20, "14_guide_pick");
    steps.push_back({[] {
                         const std::optional<Move>& move = Game()->GetGuide().Pointed();
                         ASSERT_TRUE(move.has_value());
                         Game()->GetPlayBoard()->TapColumn({move->from.x, move->from.y});
                         Game()->GetPlayBoard()->GetSelectedBox();
                     },
                     ""});
    Run(steps);
    // The pointed gem picked up through the screen's own path: a tap on it.
    std::vector<Step> more;
    const std::optional<Move> move = Game()->GetGuide().Pointed();
    ASSERT_TRUE(move.has_value());
    Game()->GetPlayBoard()->ClearSelection();
    Tap(more, GemTop(move->from.x, move->from.y, move->from.layer));
    Wait(more, 10, "15_guide_put");
    Tap(more, move->to.layer == 0 ? FloorTop(move->to.x, move->to.y)
                                  : GemTop(move->to.x, move->to.y, move->to.layer - 1));
    Wait(more, 30, "16_guide_hold");
    Run(more);
    EXPECT_EQ(Game()->GetGuide().CurrentStep(), LevelGuide::Step::Hold);
    EXPECT_GT(Differing(shots["15_guide_put"], shots["14_guide_pick"]), 300);
}

// The level-complete panel once its stars have arrived, and a gem held under a finger.
TEST_F(MotionScreensTest, TheNewPanelAndADrag) {
    MemoryManagement::shared_ptr<LevelInfo> level = YellowBesideOrange();
    Open(level);
    std::vector<Step> steps;
    Wait(steps, 20);
    auto at = std::make_shared<eng::Vec2>();
    steps.push_back({[at] {
                         *at = GemTop(2, 2, 0)();
                         eng::Runtime& runtime = eng::Runtime::Inst();
                         runtime.InjectTouch(eng::TouchPhase::Began, 0, runtime.WorldToView(*at));
                     },
                     ""});
    for (int i = 1; i <= 8; ++i) {
        steps.push_back({[at, i] {
                             eng::Runtime& runtime = eng::Runtime::Inst();
                             runtime.InjectTouch(eng::TouchPhase::Moved, 0,
                                                 runtime.WorldToView(*at + eng::Vec2(-14.0f * i, 9.0f * i)));
                         },
                         ""});
    }
    Wait(steps, 2, "18_drag");
    steps.push_back({[at] {
                         eng::Runtime& runtime = eng::Runtime::Inst();
                         runtime.InjectTouch(eng::TouchPhase::Ended, 0,
                                             runtime.WorldToView(*at + eng::Vec2(-112.0f, 72.0f)));
                     },
                     ""});
    Wait(steps, 20, "dropped");
    Run(steps);
    EXPECT_TRUE(Game()->GetPlayBoard()->GetMoveHistory().size() == 1u) << "put where the finger let go";

    // The panel after a win at par with a hint before it, on level 2.
    MemoryManagement::shared_ptr<LevelInfo> win = gameplaytest::MakeLevel(2, 4, {{0, 0, {1}}}, {{3, 3, {1}}});
    win->levelIndex = 1;
    Open(win);
    std::vector<Step> play;
    Wait(play, 10);
    Tap(play, GemTop(0, 0, 0));
    Tap(play, FloorTop(3, 3));
    Wait(play, 180, "17_panel");
    Run(play);
    ASSERT_NE(Game()->GetOverlay(), nullptr);
    EXPECT_EQ(Game()->GetOverlay()->GetStarSprites().size(), 3u);
}

TEST_F(MotionScreensTest, GemsInGrayAndAsARedGreenBlindPlayerSeesThem) {
    for (const char* name : {"play_7_gray", "play_7"}) {
        artviews::ViewSpec spec;
        ASSERT_TRUE(artviews::FindView(name, spec));
        ASSERT_NE(studio.Build(spec).scene, nullptr);
        Pixels shot;
        ASSERT_TRUE(studio.Render(shot));
        std::string error;
        const bool gray = std::string(name) == "play_7_gray";
        const Pixels view = gray ? shot : Deuteranope(shot);
        ASSERT_TRUE(
            artviews::WritePng(out + (gray ? "/07_gems_gray.png" : "/08_gems_red_green.png"), view, error))
            << error;
        // The board up close, where the side faces of the buried gems are.
        const Pixels zoom = artviews::Zoom(view, 300, 120, 540, 400, 2);
        ASSERT_TRUE(artviews::WritePng(
            out + (gray ? "/07_gems_gray_zoom.png" : "/08_gems_red_green_zoom.png"), zoom, error))
            << error;
        // What each symbol measures on the gem images is the asset generator's test
        // (GemSymbolsTest); these are for looking at.
    }
}

}  // namespace
