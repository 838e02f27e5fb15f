// The level editor on the headless engine with the fixed clock: what it opens with,
// how touches re-stack columns in height and colour mode, the regulators and their
// bounds, turning and clearing, shuffle mode and the alert that guards a prepared
// shuffle, saving and loading through the panel, and touches that must not edit.
// Every touch goes through the engine's dispatch at a point computed from the board's
// projected faces or from a button's rectangle.
#include "ZorbelGame/Screens/LevelEditorLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "CommonClasses/CoreFerrox/UI/SaveLoadLevelUI.h"
#include "CommonClasses/CoreFerrox/UI/UIDebugAlert.h"
#include "CommonClasses/CorePlatform/FileHelper.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "ZorbelGame/Gameplay/BoxCommon.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/BoxIsometric.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "board_helpers.h"
#include "dense_board.h"
#include "eng/layer.h"
#include "level_editor_fixture.h"
#include "puzzle/Solver.h"

namespace {

using gameplaytest::GemAt;
using gameplaytest::TopCentre;
using testsupport::Level;

using editortest::kRed;
using editortest::kWhite;
using editortest::LevelEditorTest;
const std::string kSelectSound = "sound/gem_select.ogg";
// Yellow is colour 4 in the editor's numbering, the value the shuffle test places at (4, 4), so
// moving that gem must play this sound right after the select sound.
const std::string kYellowMove = "sound/gem_move/yellow.ogg";

// A node's rectangle in world units.
eng::Rect WorldBox(const eng::Node* node) {
    // Both corners go through the node's own ToWorld, so rectangles of nodes with different
    // parents can be compared directly. The size is the difference of the two corners, which gives
    // the true box only for a node that is not turned.
    const eng::Vec2 low = node->ToWorld({0, 0});
    const eng::Vec2 high = node->ToWorld({node->ContentSize().width, node->ContentSize().height});
    return eng::Rect(low, eng::Size(high.x - low.x, high.y - low.y));
}
bool Overlap(const eng::Rect& a, const eng::Rect& b) {
    // The comparisons are strict, so rectangles that merely share an edge do not overlap: for
    // spans 0 to 10 and 10 to 20 the test 10 > 10 fails. Buttons may therefore touch without
    // failing the layout tests.
    return a.MaxX() > b.MinX() && b.MaxX() > a.MinX() && a.MaxY() > b.MinY() && b.MaxY() > a.MinY();
}
// `inner` lies within `outer`, give or take the rounding of the fit.
bool Inside(const eng::Rect& outer, const eng::Rect& inner) {
    const float slack = 0.01f;
    return inner.MinX() >= outer.MinX() - slack && inner.MaxX() <= outer.MaxX() + slack &&
           inner.MinY() >= outer.MinY() - slack && inner.MaxY() <= outer.MaxY() + slack;
}
std::string Name(const eng::MenuItem* item) {
    // Names an item in failure messages. The gem items carry a sprite instead of text, so they are
    // told apart by their tag, which is the colour number.
    if (auto* label = dynamic_cast<const eng::MenuLabel*>(item)) return label->Text();
    return "the gem item " + std::to_string(item->Tag());
}
// The items of the editor's visible menus.
std::vector<eng::MenuItem*> VisibleItems(const LevelEditorLayer* editor) {
    std::vector<eng::MenuItem*> items;
    // An item counts only when it and its menu are both visible. The edit menu and the shuffle
    // menu take turns, so without the check on the menu, buttons that are never on screen together
    // would be reported as overlapping.
    for (eng::Menu* menu : {editor->GetMainMenu(), editor->GetEditMenu(), editor->GetShuffleMenu(),
                            editor->GetSolutionMenu()}) {
        if (!menu->Visible()) continue;
        for (eng::Node* child : menu->Children())
            if (auto* item = dynamic_cast<eng::MenuItem*>(child); item && item->Visible())
                items.push_back(item);
    }
    return items;
}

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
    // Zero layers is how the level says that no shuffle has been prepared. That differs from a
    // start grid that has its layers but holds no gems, which is what CLEAR ALL leaves behind and
    // what the loader makes for a file without start rows.
    EXPECT_EQ(level->startGrid.LayerCount(), 0);
    EXPECT_EQ(level->workingGrid, LevelInfo::WorkingGrid::Target);
    EXPECT_TRUE(board->GetAllGems().empty());
    // Cell (9, 9) is the far corner, so its tile shows that the floor reaches the full side of
    // ten.
    EXPECT_NE(board->GetFloorTile(IntPoint(9, 9)), nullptr);
    EXPECT_EQ(board->Parent(), editor);
    EXPECT_EQ(board->Z(), 0);
    EXPECT_TRUE(Inside(editor->GetBoardArea(), board->GetSpriteField()->BoundingBox()));

    EXPECT_EQ(editor->GetShuffleToggleItem()->Text(), "SHUFFLE MODE OFF");
    EXPECT_EQ(editor->GetRotateItem()->Text(), "ROTATE0");
    EXPECT_EQ(editor->GetLayerCountLabel()->Text(), "MaxLayerCount = 5");
    EXPECT_EQ(editor->GetSideSizeLabel()->Text(), "SideSize = 10");
    EXPECT_EQ(ItemTexts(editor->GetMainMenu()),
              (std::vector<std::string>{"SHUFFLE MODE OFF", "SAVE", "LOAD", "ROTATE0", "BACK", "PLAY", "UNDO",
                                        "REDO"}));
    EXPECT_FALSE(editor->GetUndoItem()->Enabled()) << "nothing to take back yet";
    EXPECT_FALSE(editor->GetRedoItem()->Enabled());
    EXPECT_TRUE(editor->GetEditMenu()->Visible());
    EXPECT_FALSE(editor->GetShuffleMenu()->Visible());
    // The texts can be read although the menu is hidden, so the tools of shuffle mode are checked
    // here without entering the mode.
    EXPECT_EQ(
        ItemTexts(editor->GetShuffleMenu()),
        (std::vector<std::string>{"CLEAR SHUFFLE MODE", "[-]", "[+]", "[-]", "[+]", "SHUFFLE", "GENERATE"}));
    EXPECT_FALSE(editor->GetShuffleNeedsConfirmation());
    EXPECT_FALSE(editor->GetPanel()->IsMenuVisible());
    EXPECT_EQ(editor->GetSolverLabel()->Text(), "NOT SOLVABLE: no start grid");
    EXPECT_FALSE(editor->GetGemHighlight()->Visible());

    std::vector<std::string> heights;
    // There is one label more than there are layers, because height 0 is a choice too: it empties
    // a column. Five layers give the six labels [0] to [5].
    for (eng::MenuLabel* label : editor->GetHeightLabels()) heights.push_back(label->Text());
    EXPECT_EQ(heights, (std::vector<std::string>{"[0]", "[1]", "[2]", "[3]", "[4]", "[5]"}));
    ASSERT_EQ(editor->GetColorLabels().size(), 7u);
    // Every colour label shows the same "[]", so the tag is what identifies it. Colours run from 1
    // to 7, since 0 stands for an empty cell in the grids.
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(ColorLabel(i)->Text(), "[]");
        EXPECT_EQ(ColorLabel(i)->Tag(), i);
    }
}

TEST_F(LevelEditorTest, ControlsStandWhereDesignedAndTheSwatchesShowThePalette) {
    // The expected places are fractions of the window with fixed offsets added in units. A change
    // of the layout in the editor has to be repeated here, as the positions are compared one by
    // one.
    const float w = editortest::kWindowWidth, h = editortest::kWindowHeight;
    EXPECT_EQ(MainItem("SAVE")->Position(), eng::Vec2(0.95f * w, 0.95f * h));
    EXPECT_EQ(MainItem("LOAD")->Position(), eng::Vec2(0.85f * w, 0.95f * h));
    EXPECT_EQ(EditItem("CLEAR ALL")->Position(), eng::Vec2(0.7f * w, 0.95f * h));
    EXPECT_EQ(editor->GetRotateItem()->Position(), eng::Vec2(0.55f * w, 0.95f * h));
    EXPECT_EQ(MainItem("PLAY")->Position(), eng::Vec2(0.42f * w, 0.95f * h));
    EXPECT_EQ(ItemWithText(editor->GetShuffleMenu(), "CLEAR SHUFFLE MODE")->Position(),
              eng::Vec2(0.2f * w, 0.97f * h));
    EXPECT_EQ(editor->GetShuffleToggleItem()->Position(), eng::Vec2(0.2f * w, 0.89f * h));
    // BACK in the bottom corner, off the board.
    EXPECT_EQ(MainItem("BACK")->Position(), eng::Vec2(0.06f * w, 0.04f * h));
    EXPECT_EQ(editor->GetLayerCountLabel()->Position(), eng::Vec2(0.8f * w, 0.89f * h));
    EXPECT_EQ(editor->GetSideSizeLabel()->Position(), eng::Vec2(0.8f * w, 0.85f * h));
    EXPECT_EQ(RegulatorButton(editor->GetLayerCountLabel(), -1)->Position(),
              eng::Vec2(0.8f * w + 110.0f, 0.89f * h));
    EXPECT_EQ(RegulatorButton(editor->GetLayerCountLabel(), +1)->Position(),
              eng::Vec2(0.8f * w + 150.0f, 0.89f * h));
    // The labels run downwards from height 0, 25 units apart: [0] stands 25 units below 0.81 of
    // the window height and [5] stands 150 units below it.
    for (int k = 0; k <= 5; ++k)
        EXPECT_EQ(HeightLabel(k)->Position(), eng::Vec2(0.97f * w, 0.81f * h - (25.0f * k + 25.0f))) << k;

    // Each colour's gem, the button of gem mode, stands just left of its swatch.
    const std::vector<eng::SolidLayer*> swatches = Swatches();
    ASSERT_EQ(swatches.size(), 7u);
    ASSERT_EQ(editor->GetGemItems().size(), 7u);
    const char* gemNames[] = {"pink", "green", "blue", "yellow", "orange", "cerulean", "white"};
    for (int i = 1; i <= 7; ++i) {
        // Colours count from 1 and vectors from 0, hence the step back by one here and in
        // gemNames.
        eng::SolidLayer* swatch = swatches[static_cast<std::size_t>(i - 1)];
        eng::MenuItem* item = GemItem(i);
        EXPECT_EQ(item->Tag(), i);
        EXPECT_EQ(item->Parent(), editor->GetEditMenu());
        ASSERT_EQ(item->Children().size(), 1u);
        auto* gem = dynamic_cast<eng::Sprite*>(item->Children().front());
        ASSERT_NE(gem, nullptr);
        ASSERT_NE(gem->GetTexture(), nullptr);
        EXPECT_NE(gem->GetTexture()->Path().find(std::string("/") + gemNames[i - 1] + ".png"),
                  std::string::npos)
            << gem->GetTexture()->Path();
        const eng::Rect gemBox = WorldBox(gem);
        EXPECT_LT(gemBox.MaxX(), swatch->Position().x) << i;
        // The swatch is 20 units high, so adding 10 to its position gives its middle, and the gem
        // must be centred on that line.
        EXPECT_NEAR(gemBox.MidY(), swatch->Position().y + 10.0f, 0.01f) << i;
        EXPECT_NEAR(gemBox.size.height, 24.0f, 0.01f) << i;
        // The swatches go down in steps of 30 units: colour 1 stands 60 units below 0.4 of the
        // window height and colour 7 stands 240 units below it.
        const float y = 0.4f * h - (30.0f * i + 30.0f);
        EXPECT_EQ(swatch->Position(), eng::Vec2(0.9f * w, y)) << i;
        EXPECT_EQ(swatch->ContentSize(), eng::Size(20.0f, 20.0f));
        EXPECT_EQ(swatch->Z(), 5);
        // The gems' own colours (the built gems are held to them by EditorTestPlayTest).
        const eng::Color4 colour = BoxCommon::GemSwatchColors[i];
        EXPECT_EQ(swatch->Color(), (eng::Color3{colour.r, colour.g, colour.b})) << i;
        EXPECT_EQ(ColorLabel(i)->Position(), eng::Vec2(0.95f * w, y + 5.0f)) << i;
    }
}

// Every button a designer can press in height mode lies inside the window and clear of
// every other one, so each tap reaches the button it aims at.
// Every visible button lies in the window, clear of every other button and of every
// caption and value label of the screen.
void ExpectNothingOverlaps(const LevelEditorLayer* editor) {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    std::vector<eng::MenuItem*> items = VisibleItems(editor);
    std::vector<const eng::TextLabel*> captions;
    // Captions hang on two parents, the editor itself and the node that holds the shuffle moves
    // label, and only their direct children are looked at. VisibleInTree also drops a label whose
    // parent is hidden, and a label without text is left out because it covers nothing.
    for (const eng::Node* node : {static_cast<const eng::Node*>(editor),
                                  static_cast<const eng::Node*>(editor->GetShuffleMovesLabel()->Parent())})
        for (const eng::Node* child : node->Children())
            if (auto* label = dynamic_cast<const eng::TextLabel*>(child);
                label && label->VisibleInTree() && !label->Text().empty())
                captions.push_back(label);
    // Each pair of buttons is compared once, since the inner loop starts behind the outer index.
    // Captions are held against the buttons only, not against each other or the window edge.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const eng::Rect a = WorldBox(items[i]);
        EXPECT_GE(a.MinX(), 0.0f) << Name(items[i]);
        EXPECT_LE(a.MaxX(), window.width) << Name(items[i]);
        EXPECT_GE(a.MinY(), 0.0f) << Name(items[i]);
        EXPECT_LE(a.MaxY(), window.height) << Name(items[i]);
        for (std::size_t j = i + 1; j < items.size(); ++j)
            EXPECT_FALSE(Overlap(a, WorldBox(items[j]))) << Name(items[i]) << " overlaps " << Name(items[j]);
        for (const eng::TextLabel* caption : captions)
            EXPECT_FALSE(Overlap(a, WorldBox(caption)))
                << Name(items[i]) << " overlaps \"" << caption->Text() << "\"";
    }
}

TEST_F(LevelEditorTest, NoTwoVisibleButtonsOverlap) {
    // The fixture leaves the editor in height mode as it opens. The other modes and frame shapes
    // are covered by LevelEditorLayoutTest, which uses the same helper.
    ExpectNothingOverlaps(editor);
}

// --- height and colour mode ---

struct HeightCase {
    // One touch on the column at (4, 4): what stands there, the chosen height and colour, and what
    // must stand there afterwards. `before` may be shorter than the five layers, and the layers
    // above it are empty; `after` lists all five.
    const char* name;
    std::vector<int> before;  // the column at (4, 4), bottom up
    int height;
    int colour;
    std::vector<int> after;
};

// GoogleTest finds this overload when it prints a parameter, so a failing case shows its name
// instead of the raw bytes of the struct.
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
    // Only the number of gems on the board is compared here; the colours were checked in the grid
    // above. A column {5, 5, 5, 5, 0} must show four gems.
    for (BoxIsometric* gem : board->GetAllGems())
        if (gem->GetGridPosition() == IntPoint(4, 4)) ++shown;
    int expected = 0;
    for (int v : c.after) expected += v != 0 ? 1 : 0;
    EXPECT_EQ(shown, expected);
}

// The selected colour counts only on an empty cell. On a column with gems the touched gem, the top
// one, gives the colour to the whole new stack: {2, 5} with height 4 and colour 1 becomes four 5s,
// and {1, 3, 7} with height 2 shrinks to two 7s. Height 0 empties a column whatever the colour and
// does nothing to an empty cell.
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
    // The selected height is still 1 at this point, yet the column keeps both of its gems. Colour
    // mode ignores the height and changes only the cells that are filled.
    TapItem(ColorLabel(3));
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kColorMode);
    // RedLabels reports a colour label by its number, because the text of the label itself is "[]"
    // for all seven.
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"colour 3"});
    TouchColumn(4, 4);
    EXPECT_EQ(TargetColumn(4, 4), (std::vector<int>{3, 3, 0, 0, 0}));

    // On an empty cell nothing changes.
    const LevelArray3D before = level->targetGrid;
    TouchColumn(2, 2);
    EXPECT_TRUE(level->targetGrid.IsEqualTo(before));
    ExpectBoardShows(level->targetGrid);
}

// An edit touch updates the one column it changed; every other gem stays the object it
// was, and the board still shows the grid exactly, in a valid drawing order.
TEST_F(LevelEditorTest, AnEditTouchRebuildsOnlyItsColumn) {
    SetTargetColumn(4, 4, {2, 5});
    SetTargetColumn(5, 4, {7, 7, 7});
    SetTargetColumn(4, 5, {1});
    // The board is turned before the edit so that a rebuild of the whole board that lost the view
    // would show in the rotate index at the end.
    TapItem(editor->GetRotateItem());
    // The addresses of the gems outside the touched column are remembered and only compared later.
    // If the edit rebuilt the whole board, they would no longer be found among its gems.
    std::vector<BoxIsometric*> others;
    for (BoxIsometric* gem : board->GetAllGems())
        if (gem->GetGridPosition() != IntPoint(4, 4)) others.push_back(gem);
    const std::size_t sprites = board->Children().size();

    ChooseHeightAndColour(4, 3);
    TouchColumn(4, 4);
    EXPECT_EQ(TargetColumn(4, 4), (std::vector<int>{5, 5, 5, 5, 0}));
    ExpectBoardShows(level->targetGrid);
    // The column grows from two gems to four, and each gem adds one child to the board, so the
    // count must rise by exactly two. A larger number would mean that the old gems of the column
    // were left behind.
    EXPECT_EQ(board->Children().size(), sprites + 2);
    for (BoxIsometric* gem : others)
        EXPECT_NE(std::find(board->GetAllGems().begin(), board->GetAllGems().end(), gem),
                  board->GetAllGems().end());
    EXPECT_EQ(board->GetRotateIndex(), 1);
}

TEST_F(LevelEditorTest, ExactlyOneLabelIsRedAndItFollowsTheLastChoice) {
    // The red label shows the mode as well as the choice: picking a colour takes the red from the
    // height, but the height 3 itself is kept, and picking a height afterwards keeps colour 6.
    TapItem(HeightLabel(3));
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[3]"});
    TapItem(ColorLabel(6));
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"colour 6"});
    EXPECT_EQ(editor->GetSelectedHeight(), 3);
    TapItem(HeightLabel(0));
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[0]"});
    EXPECT_EQ(editor->GetSelectedColor(), 6);
}

// --- gem mode ---

// Gem mode sets the colour of the one gem touched, so a column of mixed colours can be
// built; the other modes keep doing what they did.
TEST_F(LevelEditorTest, GemModeSetsTheColourOfTheOneGemTouchedAndBuildsMixedColumns) {
    // Height 3 stays selected throughout the part in gem mode, which lets the empty cell further
    // down show that gem mode does not use it.
    ChooseHeightAndColour(3, 4);
    TouchColumn(4, 4);
    ASSERT_EQ(TargetColumn(4, 4), (std::vector<int>{4, 4, 4, 0, 0}));

    TapItem(GemItem(1));
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kGemMode);
    EXPECT_EQ(editor->GetSelectedColor(), 1);
    // In gem mode no height or colour label is red; the marker around the chosen gem item takes
    // over that part.
    EXPECT_TRUE(RedLabels().empty());
    ASSERT_TRUE(editor->GetGemHighlight()->Visible());
    EXPECT_TRUE(Inside(WorldBox(editor->GetGemHighlight()), WorldBox(GemItem(1))));
    EXPECT_NE(TraceOf("editor_mode").back().find(R"("type":"editor_mode","mode":"gem"})"), std::string::npos);

    // The middle gem, by its side face below the top gem.
    BoxIsometric* middle = GemAt(*board, 4, 4, 1);
    ASSERT_NE(middle, nullptr);
    const eng::Vec2 side = gameplaytest::FaceMaxXCentre(*middle);
    // Confirms that the point really picks the middle gem before it is tapped. A failure below
    // then lies in the editing and not in the aim.
    ASSERT_EQ(board->GetBoxByTouchPointThroughProjection(side), middle);
    Tap(side);
    EXPECT_EQ(TargetColumn(4, 4), (std::vector<int>{4, 1, 4, 0, 0}));
    TapItem(GemItem(3));
    TouchColumn(4, 4);  // the top gem
    EXPECT_EQ(TargetColumn(4, 4), (std::vector<int>{4, 1, 3, 0, 0}));
    EXPECT_TRUE(Inside(WorldBox(editor->GetGemHighlight()), WorldBox(GemItem(3))));
    // One gem appears although height 3 is selected, because gem mode adds a single gem of the
    // chosen colour on the floor.
    TouchColumn(6, 2);  // an empty cell gets one gem
    EXPECT_EQ(TargetColumn(6, 2), (std::vector<int>{3, 0, 0, 0, 0}));
    ExpectBoardShows(level->targetGrid);

    // A height label goes back to height mode, and the marker goes.
    TapItem(HeightLabel(2));
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
    EXPECT_FALSE(editor->GetGemHighlight()->Visible());
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[2]"});
    // Gem mode is entered a second time to check its other way out, through a colour label, which
    // must hide the marker as well.
    TapItem(GemItem(5));
    TapItem(ColorLabel(6));
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kColorMode);
    EXPECT_FALSE(editor->GetGemHighlight()->Visible());
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"colour 6"});
}

TEST_F(LevelEditorTest, GemModeAsksBeforeItDropsAPreparedShuffleAndIsHiddenInShuffleMode) {
    SetTargetColumn(4, 4, {4, 4});
    ShuffleOneMove(4, 4, 2, 2);
    // Choosing a gem item changes the mode but no grid, so it raises no question. The alert comes
    // with the first touch on the board.
    TapItem(GemItem(2));
    ASSERT_EQ(editor->GetMode(), LevelEditorLayer::kGemMode);
    TouchColumn(4, 4);
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kAlertMode);
    EXPECT_EQ(TargetColumn(4, 4)[0], 4);
    EXPECT_FALSE(editor->GetGemHighlight()->Visible());
    // NO closes the alert and keeps the shuffle. The toggle works again after that, while it does
    // nothing as long as the alert is open.
    TapItem(Alert()->GetNoItem());
    TapItem(MainItem("SHUFFLE MODE OFF"));
    // VisibleInTree is asked instead of the item's own flag, because it is the edit menu above the
    // item that is hidden in shuffle mode.
    EXPECT_FALSE(GemItem(1)->VisibleInTree());
    EXPECT_FALSE(editor->GetGemHighlight()->Visible());
}

// --- regulators ---

TEST_F(LevelEditorTest, TheLayerRegulatorStopsAtOneAndTen) {
    eng::TextLabel* label = editor->GetLayerCountLabel();
    PressRegulator(label, -1, 6);  // one press past the bound
    EXPECT_EQ(level->maxLayerCount, 1);
    EXPECT_EQ(label->Text(), "MaxLayerCount = 1");
    EXPECT_EQ(level->targetGrid.LayerCount(), 1);
    // The height labels follow the layer count: [0] and [1] are left for one layer, and ten layers
    // give eleven labels.
    EXPECT_EQ(editor->GetHeightLabels().size(), 2u);
    // Nine presses lead from 1 to 10, so the tenth must be refused.
    PressRegulator(label, +1, 10);
    EXPECT_EQ(level->maxLayerCount, 10);
    EXPECT_EQ(label->Text(), "MaxLayerCount = 10");
    EXPECT_EQ(level->targetGrid.LayerCount(), 10);
    EXPECT_EQ(editor->GetHeightLabels().size(), 11u);
    EXPECT_EQ(HeightLabel(10)->Text(), "[10]");
    EXPECT_EQ(board->GetLayerListCount(), 10);
}

// Side 3 has no board image or margins: the game would draw a level of it without its
// floor, so the regulator stops at the smallest board the game draws.
TEST_F(LevelEditorTest, TheSideRegulatorStopsAtFourAndTenAndKeepsTheCellsThatStillFit) {
    // The two gems tell the cells apart: (1, 1) lies inside both board sizes, while (8, 8) is lost
    // when the side goes from 9 to 8, because a side of 8 has only the indexes 0 to 7.
    SetTargetColumn(1, 1, {4});
    SetTargetColumn(8, 8, {7});
    eng::TextLabel* label = editor->GetSideSizeLabel();
    PressRegulatorAndCut(label, -1, 7);  // one press past the bound
    EXPECT_EQ(level->sideSize, 4);
    EXPECT_EQ(label->Text(), "SideSize = 4");
    EXPECT_EQ(level->targetGrid.Side(), 4);
    // A side of 4 has the indexes 0 to 3, so (4, 0) is the first tile beyond the edge and (3, 3)
    // is the last corner.
    EXPECT_EQ(board->GetFloorTile(IntPoint(4, 0)), nullptr);
    EXPECT_NE(board->GetFloorTile(IntPoint(3, 3)), nullptr);
    EXPECT_NE(board->GetSpriteField(), nullptr) << "side 4 has its board image";
    PressRegulator(label, +1, 7);
    EXPECT_EQ(level->sideSize, 10);
    EXPECT_EQ(label->Text(), "SideSize = 10");
    EXPECT_EQ(TargetColumn(1, 1)[0], 4);  // inside both sizes: kept
    EXPECT_EQ(TargetColumn(8, 8)[0], 0);  // outside the small board: lost
}

TEST_F(LevelEditorTest, LoweringTheLayerCountBelowTheSelectedHeightClampsAndHighlightsIt) {
    SetTargetColumn(4, 4, {1, 1, 1, 1, 1});
    TapItem(HeightLabel(5));
    // Two presses lower five layers to three. The selected height 5 is then above the tallest
    // possible column and has to follow down to 3, with the red label, since the label [5] is
    // gone.
    PressRegulatorAndCut(editor->GetLayerCountLabel(), -1, 2);
    EXPECT_EQ(editor->GetSelectedHeight(), 3);
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[3]"});
    EXPECT_EQ(HeightLabel(4), nullptr);
    // The dropped layers' cells are gone for good.
    PressRegulator(editor->GetLayerCountLabel(), +1, 2);
    EXPECT_EQ(TargetColumn(4, 4), (std::vector<int>{1, 1, 1, 0, 0}));
}

// With a shuffle prepared, both regulators resize the start grid with the target, so a
// saved file holds rows of the level's side only and reads back whole.
TEST_F(LevelEditorTest, TheRegulatorsResizeAPreparedShuffleWithTheTarget) {
    SetTargetColumn(1, 1, {4, 4, 7});
    SetTargetColumn(8, 8, {2});
    // Moves the top gem of {4, 4, 7}, so the start grid holds a 7 on the floor at (3, 3), a cell
    // that survives the shrinking to a side of 8 and four layers.
    ShuffleOneMove(1, 1, 3, 3);  // the white gem to (3, 3)
    PressRegulatorAndCut(editor->GetSideSizeLabel(), -1, 2);
    PressRegulatorAndCut(editor->GetLayerCountLabel(), -1, 1);
    for (const LevelArray3D* grid : {&level->targetGrid, &level->startGrid}) {
        EXPECT_EQ(grid->LayerCount(), 4);
        EXPECT_EQ(grid->Side(), 8);
        // The rows are measured directly. Reading cells through Get would not reveal a row that
        // kept its old length, and such a row would be written to the file as it is.
        for (const auto& rows : grid->layers)
            for (const auto& row : rows) EXPECT_EQ(row.size(), 8u);
    }
    EXPECT_EQ(level->startGrid.Get(0, 3, 3), 7);  // the shuffle is kept where it fits
    // Cell (8, 8) is outside a side of 8 now. The gem that stood there is dropped from the start
    // as it is from the target, and Get reads 0 for the place.
    EXPECT_EQ(level->startGrid.Get(0, 8, 8), 0);

    SaveThroughPanel("smaller");
    LevelInfo back;
    // Clears what was logged so far, so the check for the warning sees only what this reading of
    // the file reports.
    log.Clear();
    ASSERT_TRUE(back.LoadFromPath(dir / "data/smaller.lvl", "smaller.lvl", -1));
    EXPECT_FALSE(log.Has(Level::Warning, "cut or padded")) << log.All();
    EXPECT_TRUE(back.startGrid.IsEqualTo(level->startGrid));
    EXPECT_TRUE(back.targetGrid.IsEqualTo(level->targetGrid));
}

// Grids of different sizes are never written, however they came about.
TEST_F(LevelEditorTest, ASaveOfGridsOfDifferentSizesIsRefused) {
    SetTargetColumn(1, 1, {4});
    ShuffleOneMove(1, 1, 3, 3);
    // The regulators cannot produce a side of 11 and they resize both grids together, so the
    // mismatch has to be put into the level directly. The save must compare the grids itself and
    // refuse before a file is created.
    level->startGrid.Init(5, 11);  // behind the editor's back
    SaveThroughPanel("uneven");
    EXPECT_FALSE(std::filesystem::exists(dir / "data/uneven.lvl"));
    EXPECT_TRUE(log.Has(Level::Error, "uneven.lvl is not saved: its start grid is not 5 layers of 10 by 10"))
        << log.All();
    ASSERT_NE(editor->GetPanel()->GetMessage(), nullptr);
    EXPECT_EQ(editor->GetPanel()->GetMessage()->Text(),
              "COULD NOT SAVE uneven.lvl: its start grid is not 5 layers of 10 by 10 cells");
}

// --- turning and clearing ---

TEST_F(LevelEditorTest, RotateCountsQuarterTurnsAndClearAllStartsOverUnturned) {
    // Six turns pass the wrap from 3 back to 0 and stop at 2. The board is therefore really turned
    // when CLEAR ALL has to put it back to 0.
    for (const char* expected : {"ROTATE1", "ROTATE2", "ROTATE3", "ROTATE0", "ROTATE1", "ROTATE2"}) {
        TapItem(editor->GetRotateItem());
        EXPECT_EQ(editor->GetRotateItem()->Text(), expected);
    }
    EXPECT_EQ(board->GetRotateIndex(), 2);
    SetTargetColumn(3, 3, {2, 2});
    EXPECT_EQ(board->GetRotateIndex(), 2);  // edits keep the view
    TapItem(EditItem("CLEAR ALL"));
    // CLEAR ALL asks first, and nothing is cleared until the dialog is answered with the item of
    // the same name.
    AnswerDialog("CLEAR ALL");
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
    AnswerDialog("CLEAR ALL");
    // The start grid is emptied but keeps its five layers. This differs from YES in the shuffle
    // alert, which leaves a start grid of zero layers.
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
    // The text of the toggle names the present state, so tapping "SHUFFLE MODE OFF" turns the mode
    // on, and the text must change to ON.
    TapItem(MainItem("SHUFFLE MODE OFF"));
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kShuffleMode);
    EXPECT_EQ(editor->GetShuffleToggleItem()->Text(), "SHUFFLE MODE ON");
    EXPECT_TRUE(editor->GetShuffleMenu()->Visible());
    EXPECT_FALSE(editor->GetEditMenu()->Visible());
    EXPECT_EQ(level->workingGrid, LevelInfo::WorkingGrid::Start);
    EXPECT_TRUE(level->startGrid.IsEqualTo(level->targetGrid));

    audio.Clear();
    // A move takes two touches. The first only selects the gem and plays the select sound; the
    // second places it, and only then do the grid, the counter, the move sound and the trace line
    // follow.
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
    // Colour mode is chosen first so that coming back cannot pass by accident: the editor returns
    // to height mode, not to the mode it was in before the shuffle.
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
    // The helper makes its move and returns to editing, which the next two checks confirm.
    // Entering shuffle mode again must then find the existing start grid and keep it instead of
    // copying the target over it.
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

    editor->GetPanel()->ShowMessage("SAVED a.lvl");  // still on show when the alert comes
    TouchColumn(6, 6);
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kAlertMode);
    ASSERT_NE(Alert(), nullptr);
    EXPECT_EQ(Alert()->GetTextLabel()->Text(),
              "Shuffle level will be destroyed. Do you really want to do editing?");
    EXPECT_EQ(Message(), "") << "the message card stands where the alert does";
    EXPECT_EQ(TargetColumn(6, 6)[0], 0);

    // YES drops the start grid down to zero layers and clears the need for confirmation. Both have
    // to happen, or the next edit would ask about a shuffle that is gone.
    TapItem(Alert()->GetYesItem());
    EXPECT_EQ(Alert(), nullptr);
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
    EXPECT_EQ(level->startGrid.LayerCount(), 0);
    EXPECT_FALSE(editor->GetShuffleNeedsConfirmation());
    EXPECT_EQ(TargetColumn(6, 6)[0], 0);  // the touch that asked is not replayed
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[1]"});

    // The same touch once more. It edits now, which shows that the first one was held back by the
    // question and not by a bad aim.
    TouchColumn(6, 6);
    EXPECT_EQ(TargetColumn(6, 6)[0], 1);
    EXPECT_EQ(Alert(), nullptr);
}

TEST_F(LevelEditorTest, NoKeepsTheShuffleAndTheNextEditAsksAgain) {
    SetTargetColumn(4, 4, {4});
    ShuffleOneMove(4, 4, 2, 2);
    // A copy taken before the alert, so the comparison after NO covers every cell of the shuffle
    // and not just the moved gem.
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
    // Entering and leaving shuffle mode without a move leaves a start grid equal to the target.
    // The flag is set all the same: it says that a start grid has to be looked at before an edit,
    // not that the alert will come. The touch compares the grids, finds nothing to lose, drops the
    // start and edits at once.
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

    // These taps, the regulator and the touch on the board would each change the mode, the choice,
    // the sizes or the grid if they got through. The checks that follow cover each of these
    // values.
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

    TapItem(MainItem("PLAY"));
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kAlertMode) << "no test-play with the question open";

    TapItem(editor->GetRotateItem());
    EXPECT_EQ(editor->GetRotateItem()->Text(), "ROTATE1");
    // SAVE answers the question with NO first: the shuffle stays and is saved with it.
    const LevelArray3D shuffle = level->startGrid;
    SaveThroughPanel("during_alert");
    Frames(2);
    EXPECT_EQ(Alert(), nullptr);
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
    EXPECT_TRUE(level->startGrid.IsEqualTo(shuffle));
    // The file must equal the level as it now stands in the editor, start rows included, since NO
    // kept the shuffle.
    EXPECT_EQ(SavedFile("during_alert.lvl"), level->ToText());
}

// --- the solver line ---

// The line says NOT KNOWN only after the number of positions the README gives: no other
// budget of the search (its memory) may stop it first, on any legal level. The densest
// legal board searched a tenth of the way shows its memory per position, which the
// search's larger tables only make smaller.
TEST(LevelEditorSolverBudget, ItsPositionsAreItsOneBoundOnAnyLegalLevel) {
    const SolveOptions budget = LevelEditorLayer::SolverBudget();
    EXPECT_EQ(budget.maxStates, 500'000u);
    LevelArray3D start, target;
    testsupport::DenseBoard(start, target);
    SolveOptions probe = budget;
    // A tenth of 500,000 is 50,000 positions, enough to measure the memory that one position takes
    // without running the whole search.
    probe.maxStates = budget.maxStates / 10;
    // The memory limit is lifted for the probe, so the number of positions is what stops it. The
    // two assertions below confirm this: the search gave up as Unknown with exactly maxStates
    // positions stored.
    probe.maxBytes = std::numeric_limits<std::size_t>::max();
    const SolveResult result = SolveLevel(start, target, 10, 10, probe);
    ASSERT_EQ(result.status, SolveStatus::Unknown);
    ASSERT_EQ(result.stored, probe.maxStates);
    // The peak is spread over the stored positions and scaled up to the full budget. A reading of
    // 100 bytes a position, for example, would stand for 50 million bytes, and that figure must
    // stay below maxBytes.
    const double perPosition = static_cast<double>(result.peakBytes) / static_cast<double>(result.stored);
    EXPECT_LT(perPosition * static_cast<double>(budget.maxStates), static_cast<double>(budget.maxBytes))
        << perPosition << " bytes a position";
}

TEST_F(LevelEditorTest, TheSolverLineFollowsEveryChangeOfTheGrids) {
    EXPECT_EQ(SolverLine(), "NOT SOLVABLE: no start grid");
    SetTargetColumn(4, 4, {4});
    TapItem(MainItem("SHUFFLE MODE OFF"));
    EXPECT_EQ(SolverLine(), "NOT SOLVABLE: the start already equals the target");
    // Emptied here so that the lines counted below belong to the move alone and not to the edit
    // and the change of mode before it.
    trace.clear();
    // The first touch only selects and leaves the grids as they are, so it starts no search. The
    // second changes the start grid and produces the two lines, "searching" and then the answer.
    TouchColumn(4, 4);
    TouchColumn(2, 2);  // one move away: "SEARCHING" until the answer comes
    AnswerSolver();
    EXPECT_EQ(SolverLine(), "SOLVABLE IN 1 MOVE");
    EXPECT_EQ(editor->GetSolverLabel()->Color(), (eng::Color3{130, 255, 130}));
    std::vector<std::string> lines = TraceOf("editor_solver");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("type":"editor_solver","result":"searching"})"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(R"("type":"editor_solver","result":"solvable","moves":1})"), std::string::npos)
        << lines[1];

    // What changes no grid asks nothing: turning, leaving shuffle mode, choosing.
    TapItem(editor->GetRotateItem());
    TapItem(MainItem("SHUFFLE MODE ON"));
    TapItem(ColorLabel(3));
    // The count is still two because none of these three actions changed a grid. A search started
    // without need would add lines here.
    EXPECT_EQ(TraceOf("editor_solver").size(), 2u);

    // An edit whose alert drops the shuffle: no start grid again.
    TouchColumn(6, 6);
    TapItem(Alert()->GetYesItem());
    EXPECT_EQ(SolverLine(), "NOT SOLVABLE: no start grid");
    EXPECT_NE(TraceOf("editor_solver").back().find(R"("result":"unsolvable","reason":"no start grid"})"),
              std::string::npos);
}

// One level file and what the solver line and the trace must say about it. When `first` and
// `traced` are equal, the answer was found without a search and only one trace line is expected.
struct SolverCase {
    const char* name;
    std::string file;      // the level file's text
    std::string first;     // the fields of the first editor_solver line after the load
    std::string answered;  // the line once the solver has answered
    std::string traced;    // the fields of the last editor_solver line
};
void PrintTo(const SolverCase& c, std::ostream* out) {
    *out << c.name;
}

class LevelEditorSolverTest : public LevelEditorTest, public ::testing::WithParamInterface<SolverCase> {};

TEST_P(LevelEditorSolverTest, ALoadedLevelGetsItsAnswer) {
    const SolverCase& c = GetParam();
    dir.Write("data/case.lvl", c.file);
    LoadThroughPanel("case.lvl");
    AnswerSolver();
    EXPECT_EQ(SolverLine(), c.answered);
    // The answer may come while the load's frames still run; the trace keeps the order.
    const std::vector<std::string> lines = TraceOf("editor_solver");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find(c.first), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find(c.traced), std::string::npos) << lines.back();
    // A fault found in the grids gives its reason at once, in one line; a search gives a
    // "searching" line and its answer, so two.
    EXPECT_EQ(lines.size(), c.first == c.traced ? 1u : 2u);
}

// In the rows, L is the target and S the start, followed by the layer and x, with y running along
// the row. "Solvable" needs each gem moved once: 2 from (0, 0) to (0, 1), 1 from (1, 0) to (0, 0),
// then 3 from (1, 1) on top of it, three moves. The next two fail the checks made before
// searching. "NoWayToTheTarget" has equal gem counts and passes those checks, so only the search
// can tell.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelEditorSolverTest,
    ::testing::Values(
        SolverCase{"Solvable",
                   "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 2, 0, 0, }\nL1_0 = { 3, 0, 0, 0, }\n"
                   "S0_0 = { 2, 0, 0, 0, }\nS0_1 = { 1, 3, 0, 0, }\n",
                   R"("result":"searching"})", "SOLVABLE IN 3 MOVES", R"("result":"solvable","moves":3})"},
        SolverCase{"GemsDiffer",
                   "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 1, 0, 0, }\nS0_1 = { 1, 0, 0, 0, }\n",
                   R"("result":"unsolvable","reason":"pink gems: 1 in the start, 2 in the target"})",
                   "NOT SOLVABLE: pink gems: 1 in the start, 2 in the target",
                   R"("result":"unsolvable","reason":"pink gems: 1 in the start, 2 in the target"})"},
        SolverCase{"FloatingGem",
                   "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 2, 0, 0, }\nS0_0 = { 1, 0, 0, 0, }\n"
                   "S1_3 = { 2, 0, 0, 0, }\n",
                   R"("reason":"the start grid has a floating gem at (3, 0, 1): nothing below it"})",
                   "NOT SOLVABLE: the start grid has a floating gem at (3, 0, 1): nothing below it",
                   R"("reason":"the start grid has a floating gem at (3, 0, 1): nothing below it"})"},
        // Every cell full on one layer: no move at all.
        SolverCase{"NoWayToTheTarget",
                   "MaxLayerCount = 1\nSideSize = 4\nL0_0 = { 2, 1, 1, 1, }\nL0_1 = { 1, 1, 1, 1, }\n"
                   "L0_2 = { 1, 1, 1, 1, }\nL0_3 = { 1, 1, 1, 1, }\nS0_0 = { 1, 1, 1, 1, }\n"
                   "S0_1 = { 1, 1, 1, 1, }\nS0_2 = { 1, 1, 1, 1, }\nS0_3 = { 1, 1, 1, 2, }\n",
                   R"("result":"searching"})", "NOT SOLVABLE: no sequence of moves reaches the target",
                   R"("result":"unsolvable","reason":"no sequence of moves reaches the target"})"}),
    [](const auto& param) { return std::string(param.param.name); });

// A level whose search runs far past a frame (testsupport::DenseBoard).
std::string DenseLevelText() {
    // Made from the grids through ToText rather than written out by hand, so the text always has
    // the form that the loader reads. The sizes are set to match the 10 by 10 board of ten layers.
    LevelInfo dense;
    dense.maxLayerCount = 10;
    dense.sideSize = 10;
    testsupport::DenseBoard(dense.startGrid, dense.targetGrid);
    return dense.ToText();
}

TEST_F(LevelEditorTest, AFrameNeverWaitsForTheSearchAndANewerChangeCancelsIt) {
    dir.Write("data/dense.lvl", DenseLevelText());
    LoadThroughPanel("dense.lvl");
    ASSERT_EQ(SolverLine(), "SEARCHING");
    Frames(1);
    EXPECT_EQ(SolverLine(), "SEARCHING");  // the frame went on without the answer
    // Fewer layers drop gems of the start and the target: a fault found at once, which
    // cancels the search; its answer never shows.
    PressRegulatorAndCut(editor->GetLayerCountLabel(), -1, 1);
    // The line is kept and compared again after the cancelled search has had time to answer. A
    // late result would replace the text.
    const std::string line = SolverLine();
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // line. The exact reason after it is left open.
    EXPECT_EQ(line.rfind("NOT SOLVABLE: ", 0), 0u) << line;
    AnswerSolver();
    Frames(2);
    EXPECT_EQ(SolverLine(), line);
    EXPECT_EQ(TraceOf("editor_solver").back().find("searching"), std::string::npos);
    for (const std::string& traced : TraceOf("editor_solver")) {
        // The opening quote belongs to the searched text; without it the word would also be found
        // inside "unsolvable", which is the answer expected here.
        EXPECT_EQ(traced.find("\"solvable\""), std::string::npos) << traced;
        EXPECT_EQ(traced.find("\"unknown\""), std::string::npos) << traced;
    }
}

// --- loading and saving ---

TEST_F(LevelEditorTest, SavingWritesTheTargetAndTheShuffleAndReadsBackTheSame) {
    SetTargetColumn(4, 4, {4, 7});
    SetTargetColumn(1, 8, {2});
    // The top gem 7 goes to (2, 2), so the start differs from the target and the two cannot be
    // mixed up when the file is read back.
    ShuffleOneMove(4, 4, 2, 2);
    SaveThroughPanel("castle");
    const std::string text = SavedFile("castle.lvl");
    EXPECT_EQ(text, level->ToText());
    // The leading line break makes sure the start row begins a line of its own, in the form the
    // loader reads.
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
    // All paths are listed before and after the attempt, so a file written outside the data
    // folder, where "../escape" would lead, is noticed too.
    const std::vector<std::string> before = AllPaths();
    SaveThroughPanel("../escape");
    EXPECT_EQ(AllPaths(), before);
    EXPECT_TRUE(log.Has(Level::Error, "Error saving file ../escape")) << log.All();
}

// A level with a target and a prepared shuffle, as the editor saves one.
LevelInfo ShuffledLevel() {
    LevelInfo made;
    made.maxLayerCount = 3;
    made.sideSize = 6;
    made.targetGrid.Init(3, 6);
    made.targetGrid.Set(0, 2, 3, 4);
    made.targetGrid.Set(1, 2, 3, 7);
    // Copying the target also gives the start its three layers and its side of 6. The next two
    // lines then move the 7 from the top of (2, 3) to the floor at (5, 5), so the two grids are
    // one move apart and the gem counts stay equal.
    made.startGrid = made.targetGrid;
    made.startGrid.Set(1, 2, 3, 0);
    made.startGrid.Set(0, 5, 5, 7);
    return made;
}
std::string ShuffledLevelText() {
    return ShuffledLevel().ToText();
}

TEST_F(LevelEditorTest, LoadingShowsTheLevelAndItsSizesAndProposesItsName) {
    const LevelInfo made = ShuffledLevel();
    ASSERT_TRUE(made.SaveTo("level3.lvl"));
    // Height 5 and one turn are set before loading to see what a load does to them: the height is
    // lowered to the three layers of the new level, while the view stays turned.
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
    // The proposed name is the file name without its ending, so that saving it again does not add
    // a second ".lvl".
    EXPECT_EQ(editor->GetPanel()->GetNameField()->Text(), "level3");
    // Closes the name field without saving. While it is open, a touch on the board would not reach
    // the editing.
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
    // The same gem stands at (1, 1) in the target and at (3, 3) in the start, so the board shows
    // at a glance which of the two grids it was built from.
    made.targetGrid.Set(0, 1, 1, 4);
    made.startGrid.Init(2, 5);
    made.startGrid.Set(0, 3, 3, 4);
    ASSERT_TRUE(made.SaveTo("small.lvl"));
    // Height 4 is more than the two layers of the file allow. Back in height mode the choice must
    // be lowered to 2, with three labels left.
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
    // Makes sure the file really carries start rows, so their absence from the second file further
    // down comes from the edit and not from the way the level was made.
    ASSERT_NE(made.ToText().find("S0_0"), std::string::npos);

    LoadThroughPanel("solved.lvl");
    TouchColumn(2, 2);
    EXPECT_EQ(Alert(), nullptr);
    EXPECT_EQ(level->startGrid.LayerCount(), 0);
    // The columns have two entries because the loaded level has two layers. Height 1 and colour 1
    // are still selected from the opening.
    EXPECT_EQ(TargetColumn(2, 2), (std::vector<int>{1, 0}));

    SaveThroughPanel("solved_edit");
    const std::string text = SavedFile("solved_edit.lvl");
    // L1_3 is the last row of the last layer for two layers and a side of 4, so the target was
    // written to its end although no start rows follow.
    EXPECT_NE(text.find("L1_3 = {"), std::string::npos);
    EXPECT_EQ(text.find("S0_"), std::string::npos) << text;
}

TEST_F(LevelEditorTest, ALoadedLevelWithoutAShuffleEditsWithoutAsking) {
    dir.Write("data/bare.lvl", "MaxLayerCount = 2\nSideSize = 4\nL0_1 = { 0, 3, 0, 0, }\n");
    LoadThroughPanel("bare.lvl");
    ASSERT_EQ(level->startGrid.LayerCount(), 2);  // the loader fills a missing start with zeros
    TouchColumn(2, 2);
    // The start grid has layers but no gems, and such a grid does not count as a shuffle. A check
    // of the layer count alone would ask here without need.
    EXPECT_EQ(Alert(), nullptr);
    EXPECT_EQ(TargetColumn(2, 2), (std::vector<int>{1, 0}));
    EXPECT_EQ(TargetColumn(1, 1), (std::vector<int>{3, 0}));
}

TEST_F(LevelEditorTest, AFileThatFailsToLoadLeavesTheBoardAsItWas) {
    SetTargetColumn(4, 4, {4, 4});
    const LevelArray3D before = level->targetGrid;
    // The two files fail in different ways: the first cannot be read because of the doubled equals
    // sign, while the second is well formed but asks for 500 layers. In both cases the level, the
    // labels and the board must stay as they were.
    dir.Write("data/broken.lvl", "MaxLayerCount = = 2\n");
    dir.Write("data/huge.lvl", "MaxLayerCount = 500\nSideSize = 4\n");
    for (const char* name : {"broken.lvl", "huge.lvl"}) {
        LoadThroughPanel(name);
        AnswerDialog("DISCARD");  // the change above is not saved
        EXPECT_TRUE(level->targetGrid.IsEqualTo(before)) << name;
        EXPECT_EQ(level->maxLayerCount, 5);
        EXPECT_EQ(editor->GetLayerCountLabel()->Text(), "MaxLayerCount = 5");
        EXPECT_NE(GemAt(*board, 4, 4, 1), nullptr);
        EXPECT_FALSE(editor->GetShuffleNeedsConfirmation());
        EXPECT_TRUE(log.Has(Level::Error, std::string("Error loading file ") + name)) << log.All();
    }
}

TEST_F(LevelEditorTest, EscapeInTheSaveFieldCancelsAndLeavesTheLoadedFileAsItWas) {
    const std::string text = ShuffledLevelText();
    dir.Write("data/castle.lvl", text);
    LoadThroughPanel("castle.lvl");
    // The level is emptied first, so a save that happened by mistake would overwrite the file with
    // an empty level and show up in the comparison of the texts.
    TapItem(EditItem("CLEAR ALL"));
    AnswerDialog("CLEAR ALL");
    trace.clear();
    TapItem(MainItem("SAVE"));
    ASSERT_EQ(editor->GetPanel()->GetNameField()->Text(), "castle");
    Press(eng::Key::Escape);
    Frames(1);
    EXPECT_EQ(SavedFile("castle.lvl"), text);
    EXPECT_TRUE(TraceOf("level_save").empty());
    EXPECT_FALSE(editor->GetPanel()->IsMenuVisible());
    // The board takes touches again.
    TouchColumn(1, 1);
    EXPECT_EQ(TargetColumn(1, 1)[0], 1);
}

TEST_F(LevelEditorTest, LoadWhileTheAlertIsOpenAnswersNoAndTheLoadedShuffleIsKept) {
    const std::string text = ShuffledLevelText();
    dir.Write("data/castle.lvl", text);
    SetTargetColumn(4, 4, {4});
    ShuffleOneMove(4, 4, 2, 2);
    TouchColumn(6, 6);
    ASSERT_NE(Alert(), nullptr);

    TapItem(MainItem("LOAD"));
    // The question is answered NO and gone before the list comes up over its place.
    ASSERT_EQ(Alert(), nullptr);
    // Exactly one answer must be traced. The tap on LOAD has to close the alert by itself, and it
    // has to answer NO, because YES would have dropped the shuffle.
    ASSERT_EQ(TraceOf("alert_answer").size(), 1u);
    EXPECT_NE(TraceOf("alert_answer")[0].find(R"("yes":false)"), std::string::npos);
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
    ASSERT_TRUE(editor->GetPanel()->GetFileMenu()->Visible());
    TapItem(ItemWithText(editor->GetPanel()->GetFileMenu(), "castle.lvl"));
    AnswerDialog("DISCARD");  // the shuffle made here is not saved
    // The file is read a second time on its own, and its start grid is the measure for what the
    // editor now holds. This shows that the closed alert did not remove the start grid that was
    // loaded after it.
    LevelInfo file;
    ASSERT_TRUE(file.LoadFromPath(dir / "data/castle.lvl", "castle.lvl", -1));
    EXPECT_TRUE(level->startGrid.IsEqualTo(file.startGrid));

    // Saving under the proposed name writes the file back as it was, shuffle and all.
    TapItem(MainItem("SAVE"));
    ASSERT_EQ(editor->GetPanel()->GetNameField()->Text(), "castle");
    Press(eng::Key::Return);
    Frames(1);
    EXPECT_EQ(SavedFile("castle.lvl"), text);
}

TEST_F(LevelEditorTest, LoadWhileTheNameFieldIsOpenClosesTheFieldWithoutSaving) {
    dir.Write("data/castle.lvl", ShuffledLevelText());
    TapItem(MainItem("SAVE"));
    Type("half");
    TapItem(MainItem("LOAD"));
    eng::TextInput* field = editor->GetPanel()->GetNameField();
    EXPECT_FALSE(field->Visible());
    EXPECT_FALSE(field->Attached());
    TapItem(ItemWithText(editor->GetPanel()->GetFileMenu(), "castle.lvl"));
    EXPECT_FALSE(editor->GetPanel()->IsMenuVisible());
    // Nothing may go on listening to the keys once the field is closed. The typing below would
    // otherwise end up in the hidden field, and Return would save it.
    EXPECT_EQ(eng::Runtime::Inst().KeyboardTarget(), nullptr);
    Type("more");
    Press(eng::Key::Return);
    // Both names are looked for: "half" would be the text typed before LOAD, "halfmore" the field
    // having kept it and taken the later keys as well.
    EXPECT_FALSE(std::filesystem::exists(dir / "data/half.lvl"));
    EXPECT_FALSE(std::filesystem::exists(dir / "data/halfmore.lvl"));
    EXPECT_TRUE(TraceOf("level_save").empty());
}

TEST_F(LevelEditorTest, ShuffleModeAfterLoadingAFileWithoutAStartShufflesItsTarget) {
    dir.Write("data/bare.lvl", "MaxLayerCount = 2\nSideSize = 4\nL0_1 = { 0, 3, 0, 0, }\n");
    LoadThroughPanel("bare.lvl");
    // The loader has filled the start with zeros. Shuffle mode must treat that like having no
    // start at all and copy the target, or the designer would face an empty board.
    ASSERT_TRUE(level->startGrid.IsEmpty());
    TapItem(MainItem("SHUFFLE MODE OFF"));
    EXPECT_TRUE(level->startGrid.IsEqualTo(level->targetGrid));
    EXPECT_NE(GemAt(*board, 1, 1, 0), nullptr);
    // The same when the file is loaded in shuffle mode.
    dir.Write("data/bare2.lvl", "MaxLayerCount = 2\nSideSize = 5\nL0_4 = { 0, 0, 0, 0, 6, }\n");
    LoadThroughPanel("bare2.lvl");
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kShuffleMode);
    EXPECT_NE(GemAt(*board, 4, 4, 0), nullptr);
}

TEST_F(LevelEditorTest, TheOutcomeOfASaveAndARefusedNameShowOnScreen) {
    SetTargetColumn(4, 4, {4});
    struct Case {
        std::string name;
        std::string shown;
    } cases[] = {
        {"castle", "SAVED castle.lvl"},
        {"../escape", "NAME REFUSED: ../escape"},
    };
    for (const Case& c : cases) {
        SaveThroughPanel(c.name);
        ASSERT_NE(editor->GetPanel()->GetMessage(), nullptr) << c.name;
        EXPECT_EQ(editor->GetPanel()->GetMessage()->Text(), c.shown);
    }
    FileHelper::SetWritablePath(dir / "no/such/folder/");
    SaveThroughPanel("lost");
    // Put back before the assertions, since a failed ASSERT leaves the test at once and the
    // setting would stay for the tests that follow.
    FileHelper::SetWritablePath("");
    ASSERT_NE(editor->GetPanel()->GetMessage(), nullptr);
    EXPECT_EQ(editor->GetPanel()->GetMessageText(),
              "COULD NOT SAVE lost.lvl: the folder " + (dir / "no/such/folder") + " does not exist");
    // The message takes itself away after a time. The clock is fixed, so a number of frames is
    // enough to wait for that.
    Frames(125);
    EXPECT_EQ(editor->GetPanel()->GetMessage(), nullptr);
}

TEST_F(LevelEditorTest, TheLoadListIsSortedByName) {
    // Written out of order on purpose. A plain comparison of characters would put "Bridge" before
    // "arch" and "tower10" before "tower2"; the list ignores the case of letters and compares the
    // numbers in names by their value.
    for (const char* name : {"tower10", "arch", "tower2", "Bridge", "tower1"})
        dir.Write(std::string("data/") + name + ".lvl", "MaxLayerCount = 1\nSideSize = 4\n");
    TapItem(MainItem("LOAD"));
    // The designer's files by name; then, after them, the game's own levels in their order.
    EXPECT_EQ(ItemTexts(editor->GetPanel()->GetFileMenu()),
              (std::vector<std::string>{"arch.lvl", "Bridge.lvl", "tower1.lvl", "tower2.lvl", "tower10.lvl",
                                        "level1.lvl (game)", "level2.lvl (game)", "level3.lvl (game)",
                                        "level4.lvl (game)", "level5.lvl (game)", "-----NEXT-----",
                                        "-----EXIT-----"}));
}

TEST_F(LevelEditorTest, PlayWithoutAShuffleSaysSoAndStaysInTheEditor) {
    SetTargetColumn(4, 4, {4});
    TapItem(MainItem("PLAY"));
    // A few frames pass so that a change of scene, had PLAY begun one, would have left its line in
    // the trace.
    Frames(5);
    ASSERT_NE(editor->GetPanel()->GetMessage(), nullptr);
    EXPECT_EQ(editor->GetPanel()->GetMessage()->Text(), "NOTHING TO PLAY: PREPARE A SHUFFLE FIRST");
    EXPECT_TRUE(TraceOf("scene_enter").empty());
}

// PLAY opens only what the live line and `varnoth --level` would play: the same check.
TEST_F(LevelEditorTest, PlayRefusesALevelTheGameCannotPlayAndSaysWhy) {
    struct Case {
        const char* what;
        const char* file;
        const char* says;
    } cases[] = {
        {"colours differ",
         "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 0, 0, 0, }\nS0_0 = { 2, 0, 0, 0, }\n",
         "CANNOT PLAY: pink gems: 0 in the start, 1 in the target"},
        {"start is the target",
         "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 0, 0, 0, }\nS0_0 = { 1, 0, 0, 0, }\n",
         "CANNOT PLAY: the start already equals the target"},
        {"a floating gem",
         "MaxLayerCount = 2\nSideSize = 4\nL1_0 = { 1, 0, 0, 0, }\nS0_1 = { 1, 0, 0, 0, }\n",
         "CANNOT PLAY: the target grid has a floating gem at (0, 0, 1)"},
    };
    // Each round writes the same file name anew and loads it. The first file holds colour 2
    // against colour 1, so the pink count is 0 to 1; the third has a gem on layer 1 of the target
    // with nothing under it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write(std::string("data/") + "play.lvl", c.file);
        LoadThroughPanel("play.lvl");
        ASSERT_EQ(level->sideSize, 4);
        TapItem(MainItem("PLAY"));
        Frames(5);
        // Only the beginning is compared, as the message may go on after the reason; the whole
        // text is printed when the check fails.
        EXPECT_EQ(Message().rfind(c.says, 0), 0u) << Message();
        EXPECT_TRUE(TraceOf("scene_enter").empty()) << "the game was opened";
    }
}

// A swatch chooses its colour for the mode on show: height mode stays height mode.
TEST_F(LevelEditorTest, ASwatchChoosesItsColourAndKeepsTheMode) {
    ChooseHeightAndColour(2, 1);
    TouchColumn(1, 1);
    ASSERT_EQ(Swatches().size(), 7u);
    // The vector counts from 0 and the colours from 1, so index 2 is colour 3, and index 4 further
    // down is colour 5.
    TapItem(Swatches()[2]);
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
    EXPECT_EQ(editor->GetSelectedColor(), 3);
    TouchColumn(2, 2);
    EXPECT_EQ(TargetColumn(2, 2), (std::vector<int>{3, 3, 0, 0, 0}));
    EXPECT_EQ(RedLabels(), std::vector<std::string>{"[2]"});
    // In gem mode a swatch changes the gem's colour and the marker follows.
    TapItem(GemItem(1));
    TapItem(Swatches()[4]);
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kGemMode);
    EXPECT_EQ(editor->GetSelectedColor(), 5);
    EXPECT_TRUE(editor->GetGemHighlight()->Visible());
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
    // The same touch as before, now with the list closed. It edits, so the earlier one was stopped
    // by the open list and not by a wrong point.
    TouchColumn(2, 7);
    EXPECT_EQ(TargetColumn(2, 7)[0], 1);
}

TEST_F(LevelEditorTest, ATouchOnAButtonOverTheBoardIsTheButtonsAlone) {
    // The height label "[3]" moved over an empty cell: tapping it selects height 3 and
    // must not fill the column under it.
    BoxIsometric* tile = board->GetFloorTile(IntPoint(4, 4));
    eng::MenuLabel* label = HeightLabel(3);
    // A node's position is given in the space of its parent, so the point on the tile, which is in
    // world units, has to be converted first. Without that the label would not stand over the
    // cell.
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
    // A point close to the left edge of the window, away from the board and from the buttons.
    Tap({5.0f, 320.0f});
    EXPECT_TRUE(level->targetGrid.IsEqualTo(before));
}

// --- other frames ---

// The whole board on screen and clear of every control, at every side, on a 16:9 and
// a 4:3 frame (a 640-high virtual window 1136 or about 853 wide).
struct FrameCase {
    const char* name;
    eng::Size pixels;
};
void PrintTo(const FrameCase& c, std::ostream* out) {
    *out << c.name;
}

// Derives from EditorTest and opens the scene itself, because the size of the frame must be chosen
// before the editor is built and lays out its controls.
class LevelEditorLayoutTest : public editortest::EditorTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        const eng::Size pixels = GetParam().pixels;
        // The height is held at 640 units and the width follows the shape of the frame: 1136 by
        // 640 pixels gives 640 * 1136 / 640 = 1136, and 1024 by 768 gives 640 * 1024 / 768, about
        // 853.
        const eng::Size window(640.0f * pixels.width / pixels.height, 640.0f);
        // The engine's frame, its design resolution and InputHelper's window size have to agree
        // and must all be set before the scene is made, or the layout and the touches would refer
        // to different windows.
        eng::Runtime::Inst().SetFrameSize(pixels);
        eng::Runtime::Inst().SetDesignResolution(window);
        InputHelper::SetUnscaledWindowSize(window);
        SceneManager::Inst()->RunFirstScene(LevelEditorLayer::GetScene());
        Frames(2);
        auto* scene = dynamic_cast<SceneBaseWithToucheableLayers*>(SceneManager::Inst()->GetCurrentScene());
        // The editor is the front layer of its scene. If the cast fails the pointer is null, which
        // every test of this class asserts before using it.
        editor = dynamic_cast<LevelEditorLayer*>(scene->GetLayers().front());
    }
    void TearDown() override {
        // The scenes go before the base fixture is taken down, in the reverse order of SetUp.
        SceneManager::Inst()->Destroy();
        EditorTest::TearDown();
    }
    LevelEditorLayer* editor = nullptr;
};

TEST_P(LevelEditorLayoutTest, TheWholeBoardIsOnScreenAndClearOfEveryControlAtEverySide) {
    ASSERT_NE(editor, nullptr);
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const eng::Rect screen(0, 0, window.width, window.height);
    eng::MenuItem* less = eng::MenuItem::Create({1, 1}, nullptr);
    // ButAddSideSizeClick takes its step from the tag of the item that sent it, so this item makes
    // each call lower the side by one without a tap on the screen.
    less->SetTag(-1);
    // Goes through the sides from 10 down to 4, the range of the regulator. The click comes after
    // the checks, so each pass sees the side named by the counter; the click at side 4 meets the
    // bound and changes nothing. Level and board are asked for anew on each pass and not kept
    // across a resize.
    for (int side = 10; side >= 4; --side) {
        LevelInfo* level = editor->GetLevel();
        ASSERT_EQ(level->sideSize, side);
        BoxController* board = editor->GetBoard();
        ASSERT_NE(board->GetSpriteField(), nullptr) << side;
        const eng::Rect image = board->GetSpriteField()->BoundingBox();
        EXPECT_TRUE(Inside(screen, image)) << "side " << side;
        EXPECT_TRUE(Inside(editor->GetBoardArea(), image)) << "side " << side;
        for (eng::MenuItem* item : VisibleItems(editor))
            EXPECT_FALSE(Overlap(image, WorldBox(item))) << "side " << side << ": " << Name(item);
        EXPECT_FALSE(Overlap(image, editor->GetSolverLabel()->BoundingBox())) << "side " << side;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                EXPECT_TRUE(Inside(image, board->GetFloorTile(IntPoint(x, y))->GetScreenBounds()))
                    << "side " << side << " cell " << x << "," << y;
        editor->ButAddSideSizeClick(less);
    }
    // The solver line and BACK fit the window too.
    EXPECT_TRUE(Inside(screen, editor->GetSolverLabel()->BoundingBox()));
}

TEST_P(LevelEditorLayoutTest, EveryCellOfTheBoardStaysInTheWindowAndTakesATouch) {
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
        // Makes sure the point picks this very tile before it is tapped, so a gem that does not
        // appear is due to the editing and not to the projection.
        ASSERT_EQ(board->GetBoxByTouchPointThroughProjection(point), tile);
        Tap(point);
        // Height 1 and colour 1 are selected from the opening, so the touch puts one gem of colour
        // 1 on the floor of the cell.
        EXPECT_EQ(editor->GetLevel()->targetGrid.Get(0, cell.x, cell.y), 1) << cell.x << "," << cell.y;
    }
}

// In every state a designer meets, on both frames: a level with a solution (SOLUTION
// shows), shuffle mode with its tools, the solution stepped in the bottom line.
TEST_P(LevelEditorLayoutTest, NoButtonOverlapsAnotherOrACaptionInAnyMode) {
    ASSERT_NE(editor, nullptr);
    dir.Write("data/three.lvl",
              "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 2, 0, 0, }\nL1_0 = { 3, 0, 0, 0, }\n"
              "S0_0 = { 2, 0, 0, 0, }\nS0_1 = { 1, 3, 0, 0, }\n");
    SaveLoadLevelUI::Entry entry{"three.lvl", false};
    editor->GetPanel()->Load(entry);
    // SOLUTION appears only when the search has found a way, so the answer is awaited and one
    // frame is run to show it. The assertion below keeps the test from passing with that button
    // absent from the comparison.
    editor->WaitForSolver();
    Frames(1);
    ASSERT_TRUE(editor->GetSolutionItem()->Visible());
    {
        SCOPED_TRACE("height mode");
        ExpectNothingOverlaps(editor);
    }
    // The handlers are called directly, without a sending item, because only the resulting layout
    // matters here.
    editor->ButShuffleModeOnClick(nullptr);
    ASSERT_EQ(editor->GetMode(), LevelEditorLayer::kShuffleMode);
    {
        SCOPED_TRACE("shuffle mode");
        ExpectNothingOverlaps(editor);
    }
    editor->ButSolutionClick(nullptr);
    // Stepping begins at step 0, before the first move of the solution, and the bottom line now
    // shows the controls for it.
    ASSERT_EQ(editor->GetStep(), 0);
    {
        SCOPED_TRACE("stepping");
        ExpectNothingOverlaps(editor);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, LevelEditorLayoutTest,
                         ::testing::Values(FrameCase{"Wide16By9", {1136, 640}},
                                           FrameCase{"Squarer4By3", {1024, 768}}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- leaving ---

TEST_F(LevelEditorTest, BackGoesToTheLevelSelectionFromAnyMode) {
    SetTargetColumn(4, 4, {4});
    ShuffleOneMove(4, 4, 2, 2);
    // This touch opens the alert, the mode in which most of the buttons do nothing. BACK has to
    // work even there, and it still asks about the unsaved level first.
    TouchColumn(6, 6);
    ASSERT_EQ(editor->GetMode(), LevelEditorLayer::kAlertMode);
    // Drops the trace so far, so the scene entered last below can only be the one that BACK led
    // to.
    trace.clear();
    TapItem(MainItem("BACK"));
    AnswerDialog("DISCARD");  // the level is not saved
    Frames(3);
    const std::vector<std::string> entered = TraceOf("scene_enter");
    ASSERT_FALSE(entered.empty());
    EXPECT_NE(entered.back().find("ZorbelSelectLevelLayer"), std::string::npos) << entered.back();
    EXPECT_TRUE(TraceOf("transition").empty());  // no fade
}

}  // namespace
