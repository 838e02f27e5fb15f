// Playing on the gameplay screen in scene tests: shipped levels, a level one move from
// its win, taps on the play board's gems and floor tiles at their projected faces, keys,
// and waiting for the screen's searches.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CommonClasses/Ferrox/SharedPtr.h"
#include "ZorbelGame/Gameplay/MoveRules.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "board_helpers.h"
#include "screens_fixture.h"
#include "temp_dir.h"

namespace screenstest {

class GameplayScreenTest : public ScreensTest {
protected:
    ZorbelGameplayLayer* Game() { return Screen<ZorbelGameplayLayer>(); }
    BoxController* Play() { return Game() ? Game()->GetPlayBoard() : nullptr; }
    BoxController* Target() { return Game() ? Game()->GetTargetBoard() : nullptr; }

    static MemoryManagement::shared_ptr<LevelInfo> Shipped(int index) {
        return gameplaytest::ShippedLevel(index);
    }

    // A gem of colour 1 at (0, 0) whose target is (3, 3): one move wins.
    static MemoryManagement::shared_ptr<LevelInfo> OneMoveFromTheWin(int index) {
        auto level = gameplaytest::MakeLevel(2, 4, {{0, 0, {1}}}, {{3, 3, {1}}});
        level->levelIndex = index;
        level->fileName = "level" + std::to_string(index + 1) + ".lvl";
        return level;
    }

    // Opens the screen for `level`. A screen the test opened before is left first, as a
    // scene change would leave it, so that it hears no more keys and searches no more.
    void Open(const MemoryManagement::shared_ptr<LevelInfo>& level) {
        OpenWithNoFrame(level);
        Frames(1);
    }
    // The screen entered, its searches started, and no frame run yet: no answer of a
    // search can have arrived (answers come with a frame's tasks).
    void OpenWithNoFrame(const MemoryManagement::shared_ptr<LevelInfo>& level) {
        if (SceneBase* earlier = SceneManager::Inst()->GetCurrentScene()) earlier->Leave();
        SceneManager::Inst()->Destroy();
        SceneManager::Inst()->RunFirstScene(ZorbelGameplayLayer::GetScene(level));
    }

    void TapGem(int x, int y, int layer) {
        ASSERT_NE(Play(), nullptr);
        BoxIsometric* gem = gameplaytest::GemAt(*Play(), x, y, layer);
        ASSERT_NE(gem, nullptr) << "no gem at " << x << "," << y << " layer " << layer;
        Tap(gameplaytest::VisibleTopPoint(*Play(), *gem));
    }
    // A tap whose touch begins and ends with no frame run: what it does is done before
    // any answer of a search can arrive (answers come with a frame's tasks).
    void TapGemAtOnce(int x, int y, int layer) {
        ASSERT_NE(Play(), nullptr);
        BoxIsometric* gem = gameplaytest::GemAt(*Play(), x, y, layer);
        ASSERT_NE(gem, nullptr) << "no gem at " << x << "," << y << " layer " << layer;
        TapAtOnce(gameplaytest::TopCentre(*gem));
    }
    void TapFloorAtOnce(int x, int y) {
        ASSERT_NE(Play(), nullptr);
        TapAtOnce(gameplaytest::TopCentre(*Play()->GetFloorTile({x, y})));
    }
    static void TapAtOnce(eng::Vec2 world) {
        eng::Runtime::Inst().InjectTouch(eng::TouchPhase::Began, 0, ToView(world));
        eng::Runtime::Inst().InjectTouch(eng::TouchPhase::Ended, 0, ToView(world));
    }
    void TapFloor(int x, int y) {
        ASSERT_NE(Play(), nullptr);
        BoxIsometric* tile = Play()->GetFloorTile({x, y});
        ASSERT_NE(tile, nullptr);
        Tap(gameplaytest::VisibleTopPoint(*Play(), *tile));
    }
    // Makes `move` (of a grid without floating gems) by its two taps: the gem it takes,
    // then the top box of the column it lands on; the boards turn a quarter first while
    // taller columns hide either box, as a player would turn them.
    void TapMove(const Move& move) {
        auto box = [this](int x, int y, int layer) {
            return layer < 0 ? Play()->GetFloorTile({x, y}) : gameplaytest::GemAt(*Play(), x, y, layer);
        };
        for (int turns = 0; turns < 4; ++turns) {
            BoxIsometric* from = box(move.from.x, move.from.y, move.from.layer);
            BoxIsometric* to = box(move.to.x, move.to.y, move.to.layer - 1);
            if (!from || !to) break;
            if (gameplaytest::VisiblePoint(*Play(), *from) && gameplaytest::VisiblePoint(*Play(), *to)) break;
            Game()->ButRotateClick(1);
            Frames(kTurnFrames);
        }
        TapGem(move.from.x, move.from.y, move.from.layer);
        if (move.to.layer == 0)
            TapFloor(move.to.x, move.to.y);
        else
            TapGem(move.to.x, move.to.y, move.to.layer - 1);
    }
    // Makes `assets` the built asset tree with the par table `table` in it (none when
    // null): everything else links to the build's, and the engine looks there.
    static void UseAssetsWithParTable(testsupport::TempDir& assets, const char* table) {
        namespace fs = std::filesystem;
        const fs::path built = fs::path(VARNOTH_BINARY_DIR) / "assets";
        for (const auto& entry : fs::directory_iterator(built))
            if (entry.path().filename() != "levels")
                fs::create_symlink(entry.path(), fs::path(assets.path()) / entry.path().filename());
        fs::create_directories(fs::path(assets.path()) / "levels");
        for (const auto& entry : fs::directory_iterator(built / "levels"))
            if (entry.path().extension() == ".lvl")
                fs::create_symlink(entry.path(),
                                   fs::path(assets.path()) / "levels" / entry.path().filename());
        if (table) assets.Write("levels/par.txt", table);
        eng::Files::Inst().SetSearchPaths({assets.path()});
    }

    // Long enough for a quarter turn of the boards to end.
    static constexpr int kTurnFrames = 40;

    void WinOneMoveLevel() {
        TapGem(0, 0, 0);
        TapFloor(3, 3);
    }
    // Level 1: blue aside, green to its place, blue on top of it.
    void WinLevelOne() {
        TapGem(1, 1, 0);
        TapFloor(0, 3);
        TapGem(2, 2, 0);
        TapFloor(1, 1);
        TapGem(0, 3, 0);
        TapGem(1, 1, 0);
    }

    static void PressKey(eng::KeyPress press) { eng::Runtime::Inst().InjectKey(press); }
    // Lets the screen's searches (par, hint) finish and their answers arrive.
    void WaitForSearches() {
        for (BackgroundSolver* search : {Game()->GetParSolver(), Game()->GetHintSolver()})
            if (search) search->WaitIdle();
        Frames(1);
    }
    // The grid the play board plays on.
    const LevelArray3D& Grid() { return Play()->GetLevelInfo()->startGrid; }

    // The screen's own buttons (not the panel's).
    std::vector<ig_interface::Button*> ScreenButtons() {
        std::vector<ig_interface::Button*> buttons;
        for (eng::Node* child : Game()->Children()) {
            if (auto* button = dynamic_cast<ig_interface::Button*>(child)) buttons.push_back(button);
        }
        return buttons;
    }

    // 1.5 s after the win, and a frame more for the delayed step.
    static constexpr int kOverlayFrames = 92;
};

}  // namespace screenstest
