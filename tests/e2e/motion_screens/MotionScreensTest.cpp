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
// rendered frame), where gems under others show their symbols on their side faces.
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
#include "ZorbelGame/Gameplay/BoardMotion.h"
#include "ZorbelGame/Gameplay/MoveRules.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/GameplayWinLayer.h"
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
    }
    void TearDown() override { testsupport::DropWorld(); }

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
                         flying = static_cast<bool>(
                             gameplaytest::GemAt(*Game()->GetPlayBoard(), 0, 3, 0)->View().standIn);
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
