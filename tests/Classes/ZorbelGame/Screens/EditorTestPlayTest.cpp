// Test-play from the level editor with the game's real screens and assets: PLAY opens
// the level being edited in the gameplay screen from its shuffle; winning it, or going
// back, comes back to an editor holding the level, the mode, the choices, the view and
// the proposed name as they were, and nothing of the player's progress changes.
#include <gtest/gtest.h>

#include "CommonClasses/CoreFerrox/UI/SaveLoadLevelUI.h"
#include "Utility/TextureHelper.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/LevelEditorLayer.h"
#include "eng/files.h"
#include "eng/layer.h"
#include "gameplay_helpers.h"
#include "png_pixels.h"

namespace {

using screenstest::GameplayScreenTest;

class EditorTestPlayTest : public GameplayScreenTest {
protected:
    void SetUp() override {
        GameplayScreenTest::SetUp();
        Start(LevelEditorLayer::GetScene());
        Frames(2);
        editor = Screen<LevelEditorLayer>();
        ASSERT_NE(editor, nullptr);
        // A column of yellow under pink at (4, 4), shuffled by one move: the pink gem to
        // (0, 0). Turned once, in shuffle mode, with a name to propose.
        LevelInfo* level = editor->GetLevel();
        level->targetGrid.Set(0, 4, 4, 4);
        level->targetGrid.Set(1, 4, 4, 1);
        editor->ResetWithSameRotation(true);
        TapLabel(editor->GetShuffleToggleItem());
        ASSERT_EQ(editor->GetMode(), LevelEditorLayer::kShuffleMode);
        TapCell(*editor->GetBoard(), 4, 4, 1);
        TapFloorOf(*editor->GetBoard(), 0, 0);
        ASSERT_EQ(level->startGrid.Get(0, 0, 0), 1);
        TapLabel(editor->GetRotateItem());
        editor->GetPanel()->SetCurrentName("tower");
        before = editor->GetSession();
        SeedProgress(2, 4, 400);
        trace.clear();
    }

    void TapLabel(const eng::Node* item) {
        ASSERT_NE(item, nullptr);
        Tap(WorldOf(item));
        Frames(2);
    }
    static void TapCell(const BoxController& board, int x, int y, int layer) {
        BoxIsometric* gem = gameplaytest::GemAt(board, x, y, layer);
        ASSERT_NE(gem, nullptr) << x << "," << y << " layer " << layer;
        Tap(gameplaytest::TopCentre(*gem));
    }
    static void TapFloorOf(const BoxController& board, int x, int y) {
        BoxIsometric* tile = board.GetFloorTile({x, y});
        ASSERT_NE(tile, nullptr);
        Tap(gameplaytest::TopCentre(*tile));
    }
    eng::MenuLabel* MainItem(const std::string& text) const {
        for (eng::Node* child : editor->GetMainMenu()->Children())
            if (auto* label = dynamic_cast<eng::MenuLabel*>(child); label && label->Text() == text)
                return label;
        return nullptr;
    }

    // The editor that is on screen now holds what the one left held.
    void ExpectTheEditorAsItWas() {
        LevelEditorLayer* back = Screen<LevelEditorLayer>();
        ASSERT_NE(back, nullptr);
        const std::vector<std::string> entered = TraceOf("scene_enter");
        ASSERT_EQ(entered.size(), 2u);
        EXPECT_NE(entered[0].find("ZorbelGameplayLayer"), std::string::npos) << entered[0];
        EXPECT_NE(entered[1].find("LevelEditorLayer"), std::string::npos) << entered[1];
        const LevelInfo& level = *back->GetLevel();
        EXPECT_TRUE(level.targetGrid.IsEqualTo(before.document.level.targetGrid));
        EXPECT_TRUE(level.startGrid.IsEqualTo(before.document.level.startGrid))
            << "the shuffle, not the won board";
        EXPECT_EQ(level.maxLayerCount, before.document.level.maxLayerCount);
        EXPECT_EQ(level.sideSize, before.document.level.sideSize);
        EXPECT_EQ(level.workingGrid, LevelInfo::WorkingGrid::Start);
        EXPECT_EQ(back->GetMode(), LevelEditorLayer::kShuffleMode);
        EXPECT_EQ(back->GetShuffleToggleItem()->Text(), "SHUFFLE MODE ON");
        EXPECT_TRUE(back->GetShuffleMenu()->Visible());
        EXPECT_FALSE(back->GetEditMenu()->Visible());
        EXPECT_EQ(back->GetBoard()->GetRotateIndex(), 1);
        EXPECT_EQ(back->GetRotateItem()->Text(), "ROTATE1");
        EXPECT_NE(gameplaytest::GemAt(*back->GetBoard(), 0, 0, 0), nullptr);
        EXPECT_EQ(gameplaytest::GemAt(*back->GetBoard(), 4, 4, 1), nullptr);
        EXPECT_EQ(back->GetSelectedHeight(), before.choices.selectedHeight);
        EXPECT_EQ(back->GetSelectedColor(), before.choices.selectedColor);
        EXPECT_EQ(back->GetPanel()->GetCurrentName(), "tower");
        // Nothing of the player's progress moved.
        EXPECT_TRUE(TraceOf("progress").empty());
        EXPECT_TRUE(TraceOf("stats").empty());
        EXPECT_EQ(LevelProgress::Inst()->GetUnlockedLevelIndex(), 4);
    }

    LevelEditorLayer* editor = nullptr;
    LevelEditorLayer::Session before;
};

TEST_F(EditorTestPlayTest, WinningTheTestPlayComesBackToTheEditorAsItWas) {
    TapLabel(MainItem("PLAY"));
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->GetLevel()->levelIndex, -1);
    EXPECT_TRUE(Game()->GetLevel()->startGrid.IsEqualTo(before.document.level.startGrid));
    EXPECT_TRUE(Game()->GetLevel()->targetGrid.IsEqualTo(before.document.level.targetGrid));

    TapGem(0, 0, 0);
    TapGem(4, 4, 0);
    ASSERT_EQ(TraceOf("win").size(), 1u);
    EXPECT_NE(TraceOf("win")[0].find("\"level\":-1,\"moves\":1"), std::string::npos) << TraceOf("win")[0];
    // The won board stays as it is until the editor is back: no undo, no hint.
    PressKey({eng::Key::Z, true});
    PressKey(eng::Key::BackSpace);
    PressKey(eng::Key::H);
    Frames(1);
    EXPECT_TRUE(Play()->IsWinSituation());
    EXPECT_TRUE(TraceOf("undo").empty());
    EXPECT_TRUE(TraceOf("hint").empty());
    Frames(kOverlayFrames);
    EXPECT_EQ(Game() ? Game()->GetOverlay() : nullptr, nullptr) << "no level-complete panel";
    Frames(screenstest::kSceneChangeFrames);
    ExpectTheEditorAsItWas();
}

TEST_F(EditorTestPlayTest, GoingBackFromTheTestPlayComesBackToTheEditorAsItWas) {
    TapLabel(MainItem("PLAY"));
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);
    TapGem(0, 0, 0);  // a selection, no move
    Press(Game(), ZorbelGameplayLayer::kBackTag);
    Frames(screenstest::kSceneChangeFrames);
    ExpectTheEditorAsItWas();
    // The history came back too: the shuffle's move can be taken back.
    LevelEditorLayer* back = Screen<LevelEditorLayer>();
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->GetUndoItem()->Enabled());
    TapLabel(back->GetUndoItem());
    EXPECT_TRUE(back->GetLevel()->startGrid.IsEqualTo(back->GetLevel()->targetGrid));
}

TEST_F(EditorTestPlayTest, TheTestPlayShowsTheLevelsNameNotALevelNumber) {
    TapLabel(MainItem("PLAY"));
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->GetLevelLabel()->Text(), "NEW LEVEL") << "never saved: it has no file";
    Press(Game(), ZorbelGameplayLayer::kBackTag);
    Frames(screenstest::kSceneChangeFrames);

    // A level from a file shows the file's name, as `varnoth --level FILE` plays it.
    MemoryManagement::shared_ptr<LevelInfo> file(new LevelInfo(before.document.level));
    file->fileName = "château.lvl";
    file->levelIndex = -1;
    Start(ZorbelGameplayLayer::GetScene(file));
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->GetLevelLabel()->Text(), "château.lvl");

    // A long name keeps to its place: smaller, then shortened in the middle, and never
    // over MOVES or off the screen.
    file->fileName = "château des gemmes oubliées près de la rivière étoilée, au bout du chemin.lvl";
    Start(ZorbelGameplayLayer::GetScene(file));
    ASSERT_NE(Game(), nullptr);
    const eng::TextLabel* name = Game()->GetLevelLabel();
    const std::string shown = name->Text();
    EXPECT_EQ(shown.rfind("château", 0), 0u) << shown;
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), ".lvl") << shown;
    const eng::Rect box = name->BoundingBox();
    EXPECT_GE(box.MinX(), 0.0f);
    EXPECT_LT(box.MaxX(), Game()->GetMovesLabel()->BoundingBox().MinX());
}

// The swatch beside each gem shows the colour of the gem it puts down: the built gem
// image's colour is nearer its own swatch than any other.
TEST_F(EditorTestPlayTest, EachSwatchHasTheColourOfItsGem) {
    std::vector<eng::Color3> swatches;
    for (eng::Node* child : editor->Children()) {
        auto* swatch = dynamic_cast<eng::SolidLayer*>(child);
        if (swatch && swatch->ContentSize() == eng::Size(20.0f, 20.0f)) swatches.push_back(swatch->Color());
    }
    ASSERT_EQ(swatches.size(), 7u);
    for (int colour = 1; colour <= 7; ++colour) {
        const std::string image =
            eng::Files::Inst().FullPath(TextureHelper::Inst()->GetBoxImagePath(colour, 88, false));
        testsupport::Pixels pixels;
        ASSERT_TRUE(testsupport::ReadPng(image, pixels)) << image;
        double r = 0, g = 0, b = 0, weight = 0;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x) {
                const eng::Color4 p = pixels.At(x, y);
                r += p.r * p.a;
                g += p.g * p.a;
                b += p.b * p.a;
                weight += p.a;
            }
        ASSERT_GT(weight, 0.0);
        auto distance = [&](const eng::Color3& c) {
            const double dr = c.r - r / weight, dg = c.g - g / weight, db = c.b - b / weight;
            return dr * dr + dg * dg + db * db;
        };
        int nearest = 1;
        for (int other = 2; other <= 7; ++other)
            if (distance(swatches[static_cast<size_t>(other - 1)]) <
                distance(swatches[static_cast<size_t>(nearest - 1)]))
                nearest = other;
        EXPECT_EQ(nearest, colour) << "the gem of colour " << colour << " is nearest swatch " << nearest;
    }
}

}  // namespace
