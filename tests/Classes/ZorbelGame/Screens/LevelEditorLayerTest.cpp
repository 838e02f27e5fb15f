// The level editor on the headless engine with the fixed clock: what it opens with,
// how touches re-stack columns in height and colour mode, the regulators and their
// bounds, turning and clearing, shuffle mode and the alert that guards a prepared
// shuffle, saving and loading through the panel, and touches that must not edit.
// Every touch goes through the engine's dispatch at a point computed from the board's
// projected faces or from a button's rectangle.
#include "LevelEditorLayer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "BoxCommon.h"
#include "BoxController.h"
#include "BoxIsometric.h"
#include "EventLocator.h"
#include "Events.h"
#include "LevelInfo.h"
#include "SaveLoadLevelUI.h"
#include "SceneBaseWithToucheableLayers.h"
#include "SceneManager.h"
#include "UIDebugAlert.h"
#include "board_helpers.h"
#include "editor_fixture.h"
#include "eng/layer.h"

namespace {

using gameplaytest::GemAt;
using gameplaytest::TopCentre;
using testsupport::Level;

const eng::Color3 kRed{255, 0, 0};
const eng::Color3 kWhite{255, 255, 255};
const std::string kSelectSound = "sound/gem_select.ogg";
const std::string kYellowMove = "sound/gem_move/yellow.ogg";

class LevelEditorTest : public editortest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        SceneManager::Inst()->RunFirstScene(LevelEditorLayer::GetScene());
        Frames(2);
        auto* scene = dynamic_cast<SceneBaseWithToucheableLayers*>(SceneManager::Inst()->GetCurrentScene());
        ASSERT_NE(scene, nullptr);
        editor = dynamic_cast<LevelEditorLayer*>(scene->GetLayers().front());
        ASSERT_NE(editor, nullptr);
        board = editor->GetBoard();
        level = editor->GetLevel();
        ASSERT_NE(board, nullptr);
        ASSERT_NE(level, nullptr);
        EventLocator::Inst()->RegisterCallback<Event_GameplayBlockMoved>(this, &LevelEditorTest::OnBlockMoved);
        audio.Clear();
        trace.clear();
        log.Clear();
    }
    void TearDown() override {
        SceneManager::Inst()->Destroy();
        EditorTest::TearDown();
    }

    void OnBlockMoved() { ++moves; }

    // The box a touch on cell (x, y) should hit: its top gem, or its floor tile.
    BoxIsometric* TopBox(int x, int y) const {
        for (int layer = board->GetLayerListCount() - 1; layer >= 0; --layer)
            if (BoxIsometric* gem = GemAt(*board, x, y, layer)) return gem;
        return board->GetFloorTile(IntPoint(x, y));
    }
    // A touch on the middle of the top face of cell (x, y)'s column.
    void TouchColumn(int x, int y) {
        BoxIsometric* box = TopBox(x, y);
        ASSERT_NE(box, nullptr) << x << "," << y;
        const eng::Vec2 point = TopCentre(*box);
        ASSERT_EQ(board->GetBoxByTouchPointThroughProjection(point), box) << "cell " << x << "," << y;
        Tap(point);
    }

    static std::vector<int> ColumnOf(const LevelArray3D& grid, int x, int y) {
        std::vector<int> column;
        for (int layer = 0; layer < grid.LayerCount(); ++layer) column.push_back(grid.Get(layer, x, y));
        return column;
    }
    std::vector<int> TargetColumn(int x, int y) const { return ColumnOf(level->targetGrid, x, y); }
    // Puts gems (bottom up) into the target grid at (x, y) and shows them.
    void SetTargetColumn(int x, int y, const std::vector<int>& gems) {
        for (int layer = 0; layer < level->targetGrid.LayerCount(); ++layer)
            level->targetGrid.Set(layer, x, y, layer < static_cast<int>(gems.size()) ? gems[layer] : 0);
        editor->ResetWithSameRotation(true);
    }

    eng::MenuLabel* HeightLabel(int height) const {
        for (eng::MenuLabel* label : editor->GetHeightLabels())
            if (label->Tag() == height) return label;
        return nullptr;
    }
    eng::MenuLabel* ColorLabel(int colour) const { return editor->GetColorLabels().at(colour - 1); }
    eng::MenuLabel* MainItem(const std::string& text) const { return ItemWithText(editor->GetMainMenu(), text); }
    eng::MenuLabel* EditItem(const std::string& text) const { return ItemWithText(editor->GetEditMenu(), text); }
    // The "[-]" or "[+]" button of a regulator, found beside its value label.
    eng::MenuLabel* RegulatorButton(eng::TextLabel* valueLabel, int tag) const {
        for (eng::Node* child : editor->GetEditMenu()->Children()) {
            auto* item = dynamic_cast<eng::MenuLabel*>(child);
            if (item && item->Tag() == tag && item->Position().y == valueLabel->Position().y) return item;
        }
        return nullptr;
    }
    void PressRegulator(eng::TextLabel* valueLabel, int tag, int times) {
        for (int i = 0; i < times; ++i) TapItem(RegulatorButton(valueLabel, tag));
    }
    // Selects colour then height by their labels: height mode with both chosen.
    void ChooseHeightAndColour(int height, int colour) {
        TapItem(ColorLabel(colour));
        TapItem(HeightLabel(height));
        ASSERT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
    }

    // The labels drawn red, as "[k]" for heights and "colour k" for the colour labels.
    std::vector<std::string> RedLabels() const {
        std::vector<std::string> red;
        for (eng::MenuLabel* label : editor->GetHeightLabels())
            if (label->Label()->Color() == kRed) red.push_back(label->Text());
        for (eng::MenuLabel* label : editor->GetColorLabels())
            if (label->Label()->Color() == kRed) red.push_back("colour " + std::to_string(label->Tag()));
        return red;
    }

    UIDebugAlert* Alert() const {
        for (eng::Node* child : editor->Children())
            if (auto* alert = dynamic_cast<UIDebugAlert*>(child)) return alert;
        return nullptr;
    }

    // Shuffle mode, one move of the gem on (x, y) to the empty cell (tx, ty), and back.
    void ShuffleOneMove(int x, int y, int tx, int ty) {
        TapItem(MainItem("SHUFFLE MODE OFF"));
        ASSERT_EQ(editor->GetMode(), LevelEditorLayer::kShuffleMode);
        TouchColumn(x, y);
        TouchColumn(tx, ty);
        TapItem(MainItem("SHUFFLE MODE ON"));
    }

    std::string SavedFile(const std::string& name) const { return testsupport::TempDir::Read(dir / ("data/" + name)); }
    // SAVE, the proposed name erased, `name` typed and confirmed.
    void SaveThroughPanel(const std::string& name) {
        TapItem(MainItem("SAVE"));
        eng::TextInput* field = editor->GetPanel()->GetNameField();
        while (!field->Text().empty()) Press(eng::Key::BackSpace);
        Type(name);
        Press(eng::Key::Return);
        Frames(1);
    }
    void LoadThroughPanel(const std::string& name) {
        TapItem(MainItem("LOAD"));
        eng::MenuLabel* entry = ItemWithText(editor->GetPanel()->GetFileMenu(), name);
        ASSERT_NE(entry, nullptr) << name;
        TapItem(entry);
    }

    LevelEditorLayer* editor = nullptr;
    BoxController* board = nullptr;
    LevelInfo* level = nullptr;
    int moves = 0;
};

// --- opening ---

TEST_F(LevelEditorTest, OpensInHeightModeOnAnEmptyTenByTenBoardOfFiveLayers) {
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
    EXPECT_EQ(editor->GetSelectedHeight(), 1);
    EXPECT_EQ(editor->GetSelectedColor(), 1);
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[1]"});
    EXPECT_EQ(level->maxLayerCount, 5);
    EXPECT_EQ(level->sideSize, 10);
    EXPECT_EQ(level->targetGrid.LayerCount(), 5);
    EXPECT_EQ(level->targetGrid.Side(), 10);
    EXPECT_TRUE(level->targetGrid.IsEmpty());
    EXPECT_EQ(level->startGrid.LayerCount(), 0);
    EXPECT_EQ(level->workingGrid, LevelInfo::WorkingGrid::Target);
    EXPECT_TRUE(board->GetAllGems().empty());
    EXPECT_NE(board->GetFloorTile(IntPoint(9, 9)), nullptr);
    EXPECT_EQ(board->Parent(), editor);
    EXPECT_EQ(board->Z(), 0);
    EXPECT_EQ(board->GetBoardSize(), editortest::kWindowHeight);  // the board as Init lays it out

    EXPECT_EQ(editor->GetShuffleToggleItem()->Text(), "SHUFFLE MODE OFF");
    EXPECT_EQ(editor->GetRotateItem()->Text(), "ROTATE0");
    EXPECT_EQ(editor->GetLayerCountLabel()->Text(), "MaxLayerCount = 5");
    EXPECT_EQ(editor->GetSideSizeLabel()->Text(), "SideSize = 10");
    EXPECT_EQ(ItemTexts(editor->GetMainMenu()),
              (std::vector<std::string>{"SHUFFLE MODE OFF", "SAVE", "LOAD", "ROTATE0", "BACK"}));
    EXPECT_TRUE(editor->GetEditMenu()->Visible());
    EXPECT_FALSE(editor->GetShuffleMenu()->Visible());
    EXPECT_EQ(ItemTexts(editor->GetShuffleMenu()), std::vector<std::string>{"CLEAR SHUFFLE MODE"});
    EXPECT_FALSE(editor->GetShuffleNeedsConfirmation());
    EXPECT_FALSE(editor->GetPanel()->IsMenuVisible());

    std::vector<std::string> heights;
    for (eng::MenuLabel* label : editor->GetHeightLabels()) heights.push_back(label->Text());
    EXPECT_EQ(heights, (std::vector<std::string>{"[0]", "[1]", "[2]", "[3]", "[4]", "[5]"}));
    ASSERT_EQ(editor->GetColorLabels().size(), 7u);
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(ColorLabel(i)->Text(), "[]");
        EXPECT_EQ(ColorLabel(i)->Tag(), i);
    }
}

TEST_F(LevelEditorTest, ControlsStandWhereDesignedAndTheSwatchesShowThePalette) {
    const float w = editortest::kWindowWidth, h = editortest::kWindowHeight;
    EXPECT_EQ(MainItem("SAVE")->Position(), eng::Vec2(0.95f * w, 0.95f * h));
    EXPECT_EQ(MainItem("LOAD")->Position(), eng::Vec2(0.85f * w, 0.95f * h));
    EXPECT_EQ(EditItem("CLEAR ALL")->Position(), eng::Vec2(0.7f * w, 0.95f * h));
    EXPECT_EQ(editor->GetRotateItem()->Position(), eng::Vec2(0.55f * w, 0.95f * h));
    EXPECT_EQ(ItemWithText(editor->GetShuffleMenu(), "CLEAR SHUFFLE MODE")->Position(), eng::Vec2(0.2f * w, 0.97f * h));
    EXPECT_EQ(editor->GetShuffleToggleItem()->Position(), eng::Vec2(0.2f * w, 0.89f * h));
    EXPECT_EQ(MainItem("BACK")->Position(), eng::Vec2(0.3f * w, 0.1f * h));
    EXPECT_EQ(editor->GetLayerCountLabel()->Position(), eng::Vec2(0.8f * w, 0.89f * h));
    EXPECT_EQ(editor->GetSideSizeLabel()->Position(), eng::Vec2(0.8f * w, 0.85f * h));
    EXPECT_EQ(RegulatorButton(editor->GetLayerCountLabel(), -1)->Position(), eng::Vec2(0.8f * w + 110.0f, 0.89f * h));
    EXPECT_EQ(RegulatorButton(editor->GetLayerCountLabel(), +1)->Position(), eng::Vec2(0.8f * w + 150.0f, 0.89f * h));
    for (int k = 0; k <= 5; ++k)
        EXPECT_EQ(HeightLabel(k)->Position(), eng::Vec2(0.97f * w, 0.81f * h - (25.0f * k + 25.0f))) << k;

    // The swatches are the layer's plain rectangles other than the panel's cards, and
    // each colour's gem stands just left of its swatch.
    std::vector<eng::SolidLayer*> swatches;
    std::vector<eng::Sprite*> gems;
    for (eng::Node* child : editor->Children()) {
        auto* swatch = dynamic_cast<eng::SolidLayer*>(child);
        if (swatch && swatch != editor->GetPanel()->GetListBackdrop() && swatch != editor->GetPanel()->GetFieldBackdrop())
            swatches.push_back(swatch);
        if (auto* gem = dynamic_cast<eng::Sprite*>(child)) gems.push_back(gem);
    }
    ASSERT_EQ(swatches.size(), 7u);
    ASSERT_EQ(gems.size(), 7u);
    const char* gemNames[] = {"pink", "green", "blue", "yellow", "orange", "cerulean", "white"};
    for (int i = 1; i <= 7; ++i) {
        eng::SolidLayer* swatch = swatches[static_cast<std::size_t>(i - 1)];
        eng::Sprite* gem = gems[static_cast<std::size_t>(i - 1)];
        ASSERT_NE(gem->GetTexture(), nullptr);
        EXPECT_NE(gem->GetTexture()->Path().find(std::string("/") + gemNames[i - 1] + ".png"), std::string::npos)
            << gem->GetTexture()->Path();
        const eng::Rect gemBox = gem->BoundingBox();
        EXPECT_LT(gemBox.MaxX(), swatch->Position().x) << i;
        EXPECT_NEAR(gemBox.MidY(), swatch->Position().y + 10.0f, 0.01f) << i;
        EXPECT_NEAR(gemBox.size.height, 24.0f, 0.01f) << i;
        const float y = 0.4f * h - (30.0f * i + 30.0f);
        EXPECT_EQ(swatch->Position(), eng::Vec2(0.9f * w, y)) << i;
        EXPECT_EQ(swatch->ContentSize(), eng::Size(20.0f, 20.0f));
        EXPECT_EQ(swatch->Z(), 5);
        const eng::Color4 colour = BoxCommon::Colors[i];
        EXPECT_EQ(swatch->Color(), (eng::Color3{colour.r, colour.g, colour.b})) << i;
        EXPECT_EQ(ColorLabel(i)->Position(), eng::Vec2(0.95f * w, y + 5.0f)) << i;
    }
}

// Every button a designer can press in height mode lies inside the window and clear of
// every other one, so each tap reaches the button it aims at.
TEST_F(LevelEditorTest, NoTwoVisibleButtonsOverlap) {
    std::vector<eng::MenuItem*> items;
    for (eng::Menu* menu : {editor->GetMainMenu(), editor->GetEditMenu()})
        for (eng::Node* child : menu->Children())
            if (auto* item = dynamic_cast<eng::MenuItem*>(child)) items.push_back(item);
    auto worldBox = [](const eng::MenuItem* item) {
        const eng::Vec2 low = item->ToWorld({0, 0});
        const eng::Vec2 high = item->ToWorld({item->ContentSize().width, item->ContentSize().height});
        return eng::Rect(low, eng::Size(high.x - low.x, high.y - low.y));
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const eng::Rect a = worldBox(items[i]);
        EXPECT_GE(a.MinX(), 0.0f) << dynamic_cast<eng::MenuLabel*>(items[i])->Text();
        EXPECT_LE(a.MaxX(), editortest::kWindowWidth) << dynamic_cast<eng::MenuLabel*>(items[i])->Text();
        EXPECT_GE(a.MinY(), 0.0f);
        EXPECT_LE(a.MaxY(), editortest::kWindowHeight);
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const eng::Rect b = worldBox(items[j]);
            const bool apart = a.MaxX() <= b.MinX() || b.MaxX() <= a.MinX() || a.MaxY() <= b.MinY() || b.MaxY() <= a.MinY();
            EXPECT_TRUE(apart) << dynamic_cast<eng::MenuLabel*>(items[i])->Text() << " overlaps "
                               << dynamic_cast<eng::MenuLabel*>(items[j])->Text();
        }
    }
}

// --- height and colour mode ---

struct HeightCase {
    const char* name;
    std::vector<int> before;  // the column at (4, 4), bottom up
    int height;
    int colour;
    std::vector<int> after;
};

void PrintTo(const HeightCase& height, std::ostream* out) {
    *out << height.name;
}

class LevelEditorHeightTest : public LevelEditorTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(LevelEditorHeightTest, ATouchReStacksTheColumnUpToTheSelectedHeight) {
    const HeightCase& c = GetParam();
    SetTargetColumn(4, 4, c.before);
    SetTargetColumn(5, 4, {7, 7});  // a neighbour that must stay as it is
    ChooseHeightAndColour(c.height, c.colour);
    TouchColumn(4, 4);
    EXPECT_EQ(TargetColumn(4, 4), c.after);
    EXPECT_EQ(TargetColumn(5, 4), (std::vector<int>{7, 7, 0, 0, 0}));
    // The board shows the new column.
    int shown = 0;
    for (BoxIsometric* gem : board->GetAllGems())
        if (gem->GetGridPosition() == IntPoint(4, 4)) ++shown;
    int expected = 0;
    for (int v : c.after) expected += v != 0 ? 1 : 0;
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, LevelEditorHeightTest,
    ::testing::Values(HeightCase{"EmptyCellTakesTheSelectedColour", {}, 3, 4, {4, 4, 4, 0, 0}},
                      HeightCase{"GemColumnTakesTheTouchedGemsColour", {2, 5}, 4, 1, {5, 5, 5, 5, 0}},
                      HeightCase{"MixedColumnBecomesOneColour", {1, 3, 7}, 2, 4, {7, 7, 0, 0, 0}},
                      HeightCase{"HeightZeroEmptiesAGemColumn", {4, 4, 4}, 0, 2, {0, 0, 0, 0, 0}},
                      HeightCase{"HeightZeroOnAnEmptyCell", {}, 0, 2, {0, 0, 0, 0, 0}},
                      HeightCase{"FullHeight", {}, 5, 6, {6, 6, 6, 6, 6}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LevelEditorTest, ColourModeRecoloursTheGemsOfAColumnAndLeavesEmptyCellsEmpty) {
    SetTargetColumn(4, 4, {2, 5});
    TapItem(ColorLabel(3));
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kColorMode);
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"colour 3"});
    TouchColumn(4, 4);
    EXPECT_EQ(TargetColumn(4, 4), (std::vector<int>{3, 3, 0, 0, 0}));

    // On an empty cell nothing changes, but the board is still rebuilt: a gem put into
    // the grid behind the board's back shows up afterwards.
    level->targetGrid.Set(0, 7, 7, 6);
    ASSERT_EQ(GemAt(*board, 7, 7, 0), nullptr);
    TouchColumn(2, 2);
    EXPECT_EQ(TargetColumn(2, 2), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_NE(GemAt(*board, 7, 7, 0), nullptr);
    EXPECT_EQ(TargetColumn(4, 4), (std::vector<int>{3, 3, 0, 0, 0}));
}

TEST_F(LevelEditorTest, ExactlyOneLabelIsRedAndItFollowsTheLastChoice) {
    TapItem(HeightLabel(3));
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[3]"});
    TapItem(ColorLabel(6));
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"colour 6"});
    EXPECT_EQ(editor->GetSelectedHeight(), 3);
    TapItem(HeightLabel(0));
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[0]"});
    EXPECT_EQ(editor->GetSelectedColor(), 6);
}

// --- regulators ---

TEST_F(LevelEditorTest, TheLayerRegulatorStopsAtOneAndTen) {
    eng::TextLabel* label = editor->GetLayerCountLabel();
    PressRegulator(label, -1, 6);  // one press past the bound
    EXPECT_EQ(level->maxLayerCount, 1);
    EXPECT_EQ(label->Text(), "MaxLayerCount = 1");
    EXPECT_EQ(level->targetGrid.LayerCount(), 1);
    EXPECT_EQ(editor->GetHeightLabels().size(), 2u);
    PressRegulator(label, +1, 10);
    EXPECT_EQ(level->maxLayerCount, 10);
    EXPECT_EQ(label->Text(), "MaxLayerCount = 10");
    EXPECT_EQ(level->targetGrid.LayerCount(), 10);
    EXPECT_EQ(editor->GetHeightLabels().size(), 11u);
    EXPECT_EQ(HeightLabel(10)->Text(), "[10]");
    EXPECT_EQ(board->GetLayerListCount(), 10);
}

TEST_F(LevelEditorTest, TheSideRegulatorStopsAtThreeAndTenAndKeepsTheCellsThatStillFit) {
    SetTargetColumn(1, 1, {4});
    SetTargetColumn(8, 8, {7});
    eng::TextLabel* label = editor->GetSideSizeLabel();
    PressRegulator(label, -1, 8);
    EXPECT_EQ(level->sideSize, 3);
    EXPECT_EQ(label->Text(), "SideSize = 3");
    EXPECT_EQ(level->targetGrid.Side(), 3);
    EXPECT_EQ(board->GetFloorTile(IntPoint(3, 0)), nullptr);
    EXPECT_NE(board->GetFloorTile(IntPoint(2, 2)), nullptr);
    PressRegulator(label, +1, 8);
    EXPECT_EQ(level->sideSize, 10);
    EXPECT_EQ(label->Text(), "SideSize = 10");
    EXPECT_EQ(TargetColumn(1, 1)[0], 4);  // inside both sizes: kept
    EXPECT_EQ(TargetColumn(8, 8)[0], 0);  // outside the small board: lost
}

TEST_F(LevelEditorTest, LoweringTheLayerCountBelowTheSelectedHeightClampsAndHighlightsIt) {
    SetTargetColumn(4, 4, {1, 1, 1, 1, 1});
    TapItem(HeightLabel(5));
    PressRegulator(editor->GetLayerCountLabel(), -1, 2);
    EXPECT_EQ(editor->GetSelectedHeight(), 3);
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[3]"});
    EXPECT_EQ(HeightLabel(4), nullptr);
    // The dropped layers' cells are gone for good.
    PressRegulator(editor->GetLayerCountLabel(), +1, 2);
    EXPECT_EQ(TargetColumn(4, 4), (std::vector<int>{1, 1, 1, 0, 0}));
}

// --- turning and clearing ---

TEST_F(LevelEditorTest, RotateCountsQuarterTurnsAndClearAllStartsOverUnturned) {
    for (const char* expected : {"ROTATE1", "ROTATE2", "ROTATE3", "ROTATE0", "ROTATE1", "ROTATE2"}) {
        TapItem(editor->GetRotateItem());
        EXPECT_EQ(editor->GetRotateItem()->Text(), expected);
    }
    EXPECT_EQ(board->GetRotateIndex(), 2);
    SetTargetColumn(3, 3, {2, 2});
    EXPECT_EQ(board->GetRotateIndex(), 2);  // edits keep the view
    TapItem(EditItem("CLEAR ALL"));
    EXPECT_EQ(board->GetRotateIndex(), 0);
    EXPECT_EQ(editor->GetRotateItem()->Text(), "ROTATE0");
    EXPECT_TRUE(level->targetGrid.IsEmpty());
    EXPECT_EQ(level->targetGrid.LayerCount(), 5);
    EXPECT_TRUE(board->GetAllGems().empty());
}

TEST_F(LevelEditorTest, ClearAllEmptiesAPreparedShuffleTooAndKeepsItsSize) {
    SetTargetColumn(4, 4, {4});
    ShuffleOneMove(4, 4, 2, 2);
    TapItem(EditItem("CLEAR ALL"));
    EXPECT_EQ(level->startGrid.LayerCount(), 5);
    EXPECT_TRUE(level->startGrid.IsEmpty());
    // Nothing is left to lose, so the next edit does not ask.
    TouchColumn(6, 6);
    EXPECT_EQ(Alert(), nullptr);
    EXPECT_EQ(TargetColumn(6, 6)[0], 1);
}

// --- shuffle mode ---

TEST_F(LevelEditorTest, ShuffleModeStartsFromACopyOfTheTargetAndPlaysMovesOnIt) {
    SetTargetColumn(4, 4, {4});
    SetTargetColumn(6, 6, {7});
    TapItem(MainItem("SHUFFLE MODE OFF"));
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kShuffleMode);
    EXPECT_EQ(editor->GetShuffleToggleItem()->Text(), "SHUFFLE MODE ON");
    EXPECT_TRUE(editor->GetShuffleMenu()->Visible());
    EXPECT_FALSE(editor->GetEditMenu()->Visible());
    EXPECT_EQ(level->workingGrid, LevelInfo::WorkingGrid::Start);
    EXPECT_TRUE(level->startGrid.IsEqualTo(level->targetGrid));

    audio.Clear();
    TouchColumn(4, 4);  // select the yellow gem
    TouchColumn(2, 2);  // and put it on the empty cell
    EXPECT_EQ(ColumnOf(level->startGrid, 4, 4)[0], 0);
    EXPECT_EQ(ColumnOf(level->startGrid, 2, 2)[0], 4);
    EXPECT_EQ(TargetColumn(4, 4)[0], 4);  // the target is untouched
    EXPECT_EQ(TargetColumn(2, 2)[0], 0);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(Effects(), (std::vector<std::string>{kSelectSound, kYellowMove}));
    EXPECT_EQ(TraceOf("move").size(), 1u);

    // CLEAR SHUFFLE MODE starts the shuffle again from the target.
    TapItem(ItemWithText(editor->GetShuffleMenu(), "CLEAR SHUFFLE MODE"));
    EXPECT_TRUE(level->startGrid.IsEqualTo(level->targetGrid));
    EXPECT_NE(GemAt(*board, 4, 4, 0), nullptr);
}

TEST_F(LevelEditorTest, LeavingShuffleModeComesBackToHeightModeWithOneHighlight) {
    TapItem(ColorLabel(4));
    ASSERT_EQ(RedLabels(), std::vector<std::string>{"colour 4"});
    TapItem(MainItem("SHUFFLE MODE OFF"));
    TapItem(MainItem("SHUFFLE MODE ON"));
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[1]"});
    EXPECT_EQ(editor->GetSelectedColor(), 4);  // the choice itself is kept
}

TEST_F(LevelEditorTest, ReEnteringShuffleModeKeepsThePreparedShuffle) {
    SetTargetColumn(4, 4, {4});
    ShuffleOneMove(4, 4, 2, 2);
    EXPECT_EQ(level->workingGrid, LevelInfo::WorkingGrid::Target);
    EXPECT_EQ(editor->GetEditMenu()->Visible(), true);
    TapItem(MainItem("SHUFFLE MODE OFF"));
    EXPECT_EQ(ColumnOf(level->startGrid, 2, 2)[0], 4);
    EXPECT_NE(GemAt(*board, 2, 2, 0), nullptr);
}

TEST_F(LevelEditorTest, EditingAfterAShuffleAsksAndYesDropsTheShuffleWithoutApplyingTheTouch) {
    SetTargetColumn(4, 4, {4});
    ShuffleOneMove(4, 4, 2, 2);
    EXPECT_TRUE(editor->GetShuffleNeedsConfirmation());
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);

    TouchColumn(6, 6);
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kAlertMode);
    ASSERT_NE(Alert(), nullptr);
    EXPECT_EQ(Alert()->GetTextLabel()->Text(), "Shuffle level will be destroyed. Do you really want to do editing?");
    EXPECT_EQ(TargetColumn(6, 6)[0], 0);

    TapItem(Alert()->GetYesItem());
    EXPECT_EQ(Alert(), nullptr);
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
    EXPECT_EQ(level->startGrid.LayerCount(), 0);
    EXPECT_FALSE(editor->GetShuffleNeedsConfirmation());
    EXPECT_EQ(TargetColumn(6, 6)[0], 0);  // the touch that asked is not replayed
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[1]"});

    TouchColumn(6, 6);
    EXPECT_EQ(TargetColumn(6, 6)[0], 1);
    EXPECT_EQ(Alert(), nullptr);
}

TEST_F(LevelEditorTest, NoKeepsTheShuffleAndTheNextEditAsksAgain) {
    SetTargetColumn(4, 4, {4});
    ShuffleOneMove(4, 4, 2, 2);
    const LevelArray3D shuffle = level->startGrid;
    TapItem(ColorLabel(5));  // the question comes from colour mode too
    TouchColumn(6, 6);
    ASSERT_NE(Alert(), nullptr);
    TapItem(Alert()->GetNoItem());
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[1]"});  // colour mode's highlight is gone
    EXPECT_TRUE(level->startGrid.IsEqualTo(shuffle));
    EXPECT_TRUE(editor->GetShuffleNeedsConfirmation());
    EXPECT_EQ(TargetColumn(6, 6)[0], 0);

    TouchColumn(6, 6);
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kAlertMode);
    EXPECT_NE(Alert(), nullptr);
}

TEST_F(LevelEditorTest, AShuffleEqualToTheTargetIsDroppedSilentlyAndTheTouchEdits) {
    SetTargetColumn(4, 4, {4});
    TapItem(MainItem("SHUFFLE MODE OFF"));
    TapItem(MainItem("SHUFFLE MODE ON"));
    ASSERT_TRUE(editor->GetShuffleNeedsConfirmation());
    TouchColumn(6, 6);
    EXPECT_EQ(Alert(), nullptr);
    EXPECT_EQ(level->startGrid.LayerCount(), 0);
    EXPECT_FALSE(editor->GetShuffleNeedsConfirmation());
    EXPECT_EQ(TargetColumn(6, 6)[0], 1);
}

TEST_F(LevelEditorTest, WhileTheAlertIsOpenOnlyRotateSaveLoadAndBackAct) {
    SetTargetColumn(4, 4, {4});
    ShuffleOneMove(4, 4, 2, 2);
    TouchColumn(6, 6);
    ASSERT_EQ(editor->GetMode(), LevelEditorLayer::kAlertMode);

    TapItem(MainItem("SHUFFLE MODE OFF"));
    TapItem(EditItem("CLEAR ALL"));
    TapItem(HeightLabel(3));
    TapItem(ColorLabel(2));
    PressRegulator(editor->GetLayerCountLabel(), +1, 1);
    TouchColumn(7, 7);
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kAlertMode);
    EXPECT_EQ(editor->GetShuffleToggleItem()->Text(), "SHUFFLE MODE OFF");
    EXPECT_EQ(TargetColumn(4, 4)[0], 4);
    EXPECT_EQ(level->maxLayerCount, 5);
    EXPECT_EQ(editor->GetSelectedHeight(), 1);
    EXPECT_EQ(editor->GetSelectedColor(), 1);
    EXPECT_EQ(TargetColumn(7, 7)[0], 0);

    TapItem(editor->GetRotateItem());
    EXPECT_EQ(editor->GetRotateItem()->Text(), "ROTATE1");
    SaveThroughPanel("during_alert");
    EXPECT_FALSE(SavedFile("during_alert.lvl").empty());
    EXPECT_NE(Alert(), nullptr);
}

// --- loading and saving ---

TEST_F(LevelEditorTest, SavingWritesTheTargetAndTheShuffleAndReadsBackTheSame) {
    SetTargetColumn(4, 4, {4, 7});
    SetTargetColumn(1, 8, {2});
    ShuffleOneMove(4, 4, 2, 2);
    SaveThroughPanel("castle");
    const std::string text = SavedFile("castle.lvl");
    EXPECT_EQ(text, level->ToText());
    EXPECT_NE(text.find("\nS0_0 = {"), std::string::npos);
    EXPECT_TRUE(log.Has(Level::Info, "Success saving file castle")) << log.All();

    LevelInfo back;
    ASSERT_TRUE(back.LoadFromPath(dir / "data/castle.lvl", "castle.lvl", -1));
    EXPECT_TRUE(back.targetGrid.IsEqualTo(level->targetGrid));
    EXPECT_TRUE(back.startGrid.IsEqualTo(level->startGrid));
    EXPECT_EQ(back.maxLayerCount, 5);
    EXPECT_EQ(back.sideSize, 10);
}

TEST_F(LevelEditorTest, AHostileNameWritesNothing) {
    SetTargetColumn(4, 4, {4});
    const std::vector<std::string> before = AllPaths();
    SaveThroughPanel("../escape");
    EXPECT_EQ(AllPaths(), before);
    EXPECT_TRUE(log.Has(Level::Error, "Error saving file ../escape")) << log.All();
}

TEST_F(LevelEditorTest, LoadingShowsTheLevelAndItsSizesAndProposesItsName) {
    LevelInfo made;
    made.maxLayerCount = 3;
    made.sideSize = 6;
    made.targetGrid.Init(3, 6);
    made.targetGrid.Set(0, 2, 3, 4);
    made.targetGrid.Set(1, 2, 3, 7);
    made.startGrid = made.targetGrid;
    made.startGrid.Set(1, 2, 3, 0);
    made.startGrid.Set(0, 5, 5, 7);
    ASSERT_TRUE(made.SaveTo("level3.lvl"));
    TapItem(HeightLabel(5));
    TapItem(editor->GetRotateItem());

    LoadThroughPanel("level3.lvl");
    EXPECT_TRUE(level->targetGrid.IsEqualTo(made.targetGrid));
    EXPECT_TRUE(level->startGrid.IsEqualTo(made.startGrid));
    EXPECT_EQ(level->levelIndex, -1);
    EXPECT_EQ(level->workingGrid, LevelInfo::WorkingGrid::Target);
    EXPECT_EQ(board->GetRotateIndex(), 1);
    EXPECT_NE(GemAt(*board, 2, 3, 1), nullptr);
    EXPECT_EQ(editor->GetLayerCountLabel()->Text(), "MaxLayerCount = 3");
    EXPECT_EQ(editor->GetSideSizeLabel()->Text(), "SideSize = 6");
    EXPECT_EQ(editor->GetHeightLabels().size(), 4u);
    EXPECT_EQ(editor->GetSelectedHeight(), 3);
    EXPECT_TRUE(editor->GetShuffleNeedsConfirmation());

    TapItem(MainItem("SAVE"));
    EXPECT_EQ(editor->GetPanel()->GetNameField()->Text(), "level3");
    Press(eng::Key::Escape);

    // The loaded shuffle differs from its target: editing asks first.
    TouchColumn(0, 0);
    EXPECT_NE(Alert(), nullptr);
}

TEST_F(LevelEditorTest, LoadingInShuffleModeShowsTheLoadedStartAndEditingComesBackWithItsSizes) {
    LevelInfo made;
    made.maxLayerCount = 2;
    made.sideSize = 5;
    made.targetGrid.Init(2, 5);
    made.targetGrid.Set(0, 1, 1, 4);
    made.startGrid.Init(2, 5);
    made.startGrid.Set(0, 3, 3, 4);
    ASSERT_TRUE(made.SaveTo("small.lvl"));
    TapItem(HeightLabel(4));
    TapItem(MainItem("SHUFFLE MODE OFF"));

    LoadThroughPanel("small.lvl");
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kShuffleMode);
    EXPECT_EQ(level->workingGrid, LevelInfo::WorkingGrid::Start);
    EXPECT_NE(GemAt(*board, 3, 3, 0), nullptr);  // the loaded start is what shows
    EXPECT_EQ(GemAt(*board, 1, 1, 0), nullptr);

    TapItem(MainItem("SHUFFLE MODE ON"));
    EXPECT_EQ(editor->GetHeightLabels().size(), 3u);
    EXPECT_EQ(editor->GetSelectedHeight(), 2);
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[2]"});
    EXPECT_NE(GemAt(*board, 1, 1, 0), nullptr);
}

TEST_F(LevelEditorTest, ALoadedLevelWhoseStartEqualsItsTargetDropsTheStartWithoutAskingAndSavesNoStartRows) {
    LevelInfo made;
    made.maxLayerCount = 2;
    made.sideSize = 4;
    made.targetGrid.Init(2, 4);
    made.targetGrid.Set(0, 1, 1, 4);
    made.startGrid = made.targetGrid;
    ASSERT_TRUE(made.SaveTo("solved.lvl"));
    ASSERT_NE(made.ToText().find("S0_0"), std::string::npos);

    LoadThroughPanel("solved.lvl");
    TouchColumn(2, 2);
    EXPECT_EQ(Alert(), nullptr);
    EXPECT_EQ(level->startGrid.LayerCount(), 0);
    EXPECT_EQ(TargetColumn(2, 2), (std::vector<int>{1, 0}));

    SaveThroughPanel("solved_edit");
    const std::string text = SavedFile("solved_edit.lvl");
    EXPECT_NE(text.find("L1_3 = {"), std::string::npos);
    EXPECT_EQ(text.find("S0_"), std::string::npos) << text;
}

TEST_F(LevelEditorTest, ALoadedLevelWithoutAShuffleEditsWithoutAsking) {
    dir.Write("data/bare.lvl", "MaxLayerCount = 2\nSideSize = 4\nL0_1 = { 0, 3, 0, 0, }\n");
    LoadThroughPanel("bare.lvl");
    ASSERT_EQ(level->startGrid.LayerCount(), 2);  // the loader fills a missing start with zeros
    TouchColumn(2, 2);
    EXPECT_EQ(Alert(), nullptr);
    EXPECT_EQ(TargetColumn(2, 2), (std::vector<int>{1, 0}));
    EXPECT_EQ(TargetColumn(1, 1), (std::vector<int>{3, 0}));
}

TEST_F(LevelEditorTest, AFileThatFailsToLoadLeavesTheBoardAsItWas) {
    SetTargetColumn(4, 4, {4, 4});
    const LevelArray3D before = level->targetGrid;
    dir.Write("data/broken.lvl", "MaxLayerCount = = 2\n");
    dir.Write("data/huge.lvl", "MaxLayerCount = 500\nSideSize = 4\n");
    for (const char* name : {"broken.lvl", "huge.lvl"}) {
        LoadThroughPanel(name);
        EXPECT_TRUE(level->targetGrid.IsEqualTo(before)) << name;
        EXPECT_EQ(level->maxLayerCount, 5);
        EXPECT_EQ(editor->GetLayerCountLabel()->Text(), "MaxLayerCount = 5");
        EXPECT_NE(GemAt(*board, 4, 4, 1), nullptr);
        EXPECT_FALSE(editor->GetShuffleNeedsConfirmation());
        EXPECT_TRUE(log.Has(Level::Error, std::string("Error loading file ") + name)) << log.All();
    }
}

// --- touches that must not edit ---

TEST_F(LevelEditorTest, TouchesWhileTheNameFieldOrTheListIsOpenDoNotEdit) {
    TapItem(MainItem("SAVE"));
    ASSERT_TRUE(editor->GetPanel()->IsMenuVisible());
    TouchColumn(4, 4);
    EXPECT_EQ(TargetColumn(4, 4)[0], 0);
    Press(eng::Key::Escape);  // ends editing (and saves under the empty name: refused)

    TapItem(MainItem("LOAD"));
    ASSERT_TRUE(editor->GetPanel()->IsMenuVisible());
    TouchColumn(2, 7);
    EXPECT_EQ(TargetColumn(2, 7)[0], 0);
    TapItem(ItemWithText(editor->GetPanel()->GetFileMenu(), "-----EXIT-----"));
    TouchColumn(2, 7);
    EXPECT_EQ(TargetColumn(2, 7)[0], 1);
}

TEST_F(LevelEditorTest, ATouchOnAButtonOverTheBoardIsTheButtonsAlone) {
    // The height label "[3]" moved over an empty cell: tapping it selects height 3 and
    // must not fill the column under it.
    BoxIsometric* tile = board->GetFloorTile(IntPoint(4, 4));
    eng::MenuLabel* label = HeightLabel(3);
    label->SetPosition(label->Parent()->ToLocal(TopCentre(*tile)));
    TapItem(label);
    EXPECT_EQ(editor->GetSelectedHeight(), 3);
    EXPECT_EQ(TargetColumn(4, 4)[0], 0);
    // The same point without the button on it edits.
    label->SetVisible(false);
    Tap(TopCentre(*tile));
    EXPECT_EQ(TargetColumn(4, 4), (std::vector<int>{1, 1, 1, 0, 0}));
}

TEST_F(LevelEditorTest, ATouchBesideTheBoardChangesNothing) {
    const LevelArray3D before = level->targetGrid;
    Tap({5.0f, 320.0f});
    EXPECT_TRUE(level->targetGrid.IsEqualTo(before));
}

// --- other frames ---

// A 4:3 frame: the virtual window is 640 high and only about 853 wide.
class LevelEditorNarrowFrameTest : public editortest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        const eng::Size window(640.0f * 4.0f / 3.0f, 640.0f);
        eng::Runtime::Inst().SetFrameSize({1024, 768});
        eng::Runtime::Inst().SetDesignResolution(window);
        InputHelper::SetUnscaledWindowSize(window);
        SceneManager::Inst()->RunFirstScene(LevelEditorLayer::GetScene());
        Frames(2);
        auto* scene = dynamic_cast<SceneBaseWithToucheableLayers*>(SceneManager::Inst()->GetCurrentScene());
        editor = dynamic_cast<LevelEditorLayer*>(scene->GetLayers().front());
    }
    void TearDown() override {
        SceneManager::Inst()->Destroy();
        EditorTest::TearDown();
    }
    LevelEditorLayer* editor = nullptr;
};

TEST_F(LevelEditorNarrowFrameTest, EveryCellOfTheBoardStaysInTheWindowAndTakesATouch) {
    ASSERT_NE(editor, nullptr);
    BoxController* board = editor->GetBoard();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) {
            const eng::Rect bounds = board->GetFloorTile(IntPoint(x, y))->GetScreenBounds();
            EXPECT_GE(bounds.MinX(), 0.0f) << x << "," << y;
            EXPECT_LE(bounds.MaxX(), window.width) << x << "," << y;
            EXPECT_GE(bounds.MinY(), 0.0f) << x << "," << y;
            EXPECT_LE(bounds.MaxY(), window.height) << x << "," << y;
        }
    }
    // The four corner cells, the first to fall off a board that is too wide, edit.
    for (IntPoint cell : {IntPoint(0, 0), IntPoint(9, 0), IntPoint(0, 9), IntPoint(9, 9)}) {
        BoxIsometric* tile = board->GetFloorTile(cell);
        const eng::Vec2 point = TopCentre(*tile);
        ASSERT_EQ(board->GetBoxByTouchPointThroughProjection(point), tile);
        Tap(point);
        EXPECT_EQ(editor->GetLevel()->targetGrid.Get(0, cell.x, cell.y), 1) << cell.x << "," << cell.y;
    }
}

// --- leaving ---

TEST_F(LevelEditorTest, BackGoesToTheLevelSelectionFromAnyMode) {
    SetTargetColumn(4, 4, {4});
    ShuffleOneMove(4, 4, 2, 2);
    TouchColumn(6, 6);
    ASSERT_EQ(editor->GetMode(), LevelEditorLayer::kAlertMode);
    trace.clear();
    TapItem(MainItem("BACK"));
    Frames(3);
    const std::vector<std::string> entered = TraceOf("scene_enter");
    ASSERT_FALSE(entered.empty());
    EXPECT_NE(entered.back().find("ZorbelSelectLevelLayer"), std::string::npos) << entered.back();
    EXPECT_TRUE(TraceOf("transition").empty());  // no fade
}

}  // namespace
