// The level editor on the headless engine, as its scene tests drive it: the editor
// fixture (editor_fixture.h) with the level editor running as the first scene, and the
// ways a designer reaches it: touches on a column's top face, taps on its labels and
// regulators, the save and load panel, the shuffle alert, the solver's answer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonClasses/CoreFerrox/UI/SaveLoadLevelUI.h"
#include "CommonClasses/CoreFerrox/UI/UIDebugAlert.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/BoxIsometric.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Screens/LevelEditorLayer.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "board_helpers.h"
#include "editor_fixture.h"
#include "eng/dialogs.h"
#include "eng/layer.h"
#include "eng/runtime.h"

namespace editortest {

using gameplaytest::GemAt;
using gameplaytest::TopCentre;

const eng::Color3 kRed{255, 0, 0};
const eng::Color3 kWhite{255, 255, 255};

class LevelEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // However fast a worker is, its answer comes only when a test lets it
        // (AnswerSolver), so that what shows while a search runs can be looked at.
        ScreenParts::HoldSolverAnswers(true);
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
        EventLocator::Inst()->RegisterCallback<Event_GameplayBlockMoved>(this,
                                                                         &LevelEditorTest::OnBlockMoved);
        audio.Clear();
        trace.clear();
        log.Clear();
    }
    void TearDown() override {
        ScreenParts::HoldSolverAnswers(false);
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
    eng::MenuLabel* MainItem(const std::string& text) const {
        return ItemWithText(editor->GetMainMenu(), text);
    }
    eng::MenuLabel* EditItem(const std::string& text) const {
        return ItemWithText(editor->GetEditMenu(), text);
    }
    // The "[-]" or "[+]" button of a regulator, found beside its value label (the edit
    // menu's, or the shuffle menu's in shuffle mode).
    eng::MenuLabel* RegulatorButton(eng::TextLabel* valueLabel, int tag) const {
        for (eng::Menu* menu : {editor->GetEditMenu(), editor->GetShuffleMenu()})
            for (eng::Node* child : menu->Children()) {
                auto* item = dynamic_cast<eng::MenuLabel*>(child);
                if (item && item->Tag() == tag && item->Position().y == valueLabel->Position().y) return item;
            }
        return nullptr;
    }
    void PressRegulator(eng::TextLabel* valueLabel, int tag, int times) {
        for (int i = 0; i < times; ++i) TapItem(RegulatorButton(valueLabel, tag));
    }
    // The same, answering CUT whenever a press would cut gems and asks.
    void PressRegulatorAndCut(eng::TextLabel* valueLabel, int tag, int times) {
        for (int i = 0; i < times; ++i) {
            TapItem(RegulatorButton(valueLabel, tag));
            if (eng::Runtime::Inst().GetDialogs().Open()) AnswerDialog("CUT");
        }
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

    // The colour swatches: the layer's plain rectangles other than the panel's cards.
    std::vector<eng::SolidLayer*> Swatches() const {
        std::vector<eng::SolidLayer*> swatches;
        for (eng::Node* child : editor->Children()) {
            auto* swatch = dynamic_cast<eng::SolidLayer*>(child);
            SaveLoadLevelUI* panel = editor->GetPanel();
            if (swatch && swatch != panel->GetListBackdrop() && swatch != panel->GetFieldBackdrop() &&
                swatch != panel->GetMessageBackdrop())
                swatches.push_back(swatch);
        }
        return swatches;
    }

    eng::MenuItem* GemItem(int colour) const {
        return editor->GetGemItems().at(static_cast<size_t>(colour - 1));
    }

    // The solver's answer, once its worker is done, arrives with the next frame.
    void AnswerSolver() {
        editor->WaitForSolver();
        ScreenParts::ReleaseSolverAnswers();
        Frames(1);
    }
    std::string SolverLine() const { return editor->GetSolverLabel()->Text(); }

    // The board shows exactly the gems of `grid`, each in its cell and colour.
    void ExpectBoardShows(const LevelArray3D& grid) const {
        size_t gems = 0;
        for (int layer = 0; layer < grid.LayerCount(); ++layer)
            for (int x = 0; x < grid.Side(); ++x)
                for (int y = 0; y < grid.Side(); ++y) {
                    const int value = grid.Get(layer, x, y);
                    BoxIsometric* gem = GemAt(*board, x, y, layer);
                    if (value == 0) {
                        EXPECT_EQ(gem, nullptr) << x << "," << y << " layer " << layer;
                        continue;
                    }
                    ++gems;
                    ASSERT_NE(gem, nullptr) << x << "," << y << " layer " << layer;
                    EXPECT_EQ(gem->GetColorIndex(), value) << x << "," << y << " layer " << layer;
                }
        EXPECT_EQ(board->GetAllGems().size(), gems);
        gameplaytest::ExpectConsistentDrawingOrder(*board);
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

    std::string SavedFile(const std::string& name) const {
        return testsupport::TempDir::Read(dir / ("data/" + name));
    }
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

    // --- dialogs, keys and the screen on show ---

    static eng::Dialogs& Dialogs() { return eng::Runtime::Inst().GetDialogs(); }
    static std::vector<std::string> DialogButtons() {
        std::vector<std::string> texts;
        for (int i = 0; i < Dialogs().ButtonCount(); ++i) texts.push_back(Dialogs().ButtonText(i));
        return texts;
    }
    // A tap on the open dialog's button with this text, and the frames for what it starts.
    static void AnswerDialog(const std::string& text) {
        for (int i = 0; i < Dialogs().ButtonCount(); ++i) {
            if (Dialogs().ButtonText(i) != text) continue;
            Tap(Dialogs().ButtonLocation(i));
            Frames(2);
            return;
        }
        ADD_FAILURE() << "no dialog button " << text << " (title: " << Dialogs().Title() << ")";
    }
    static void PressKey(const eng::KeyPress& press) {
        eng::Runtime::Inst().InjectKey(press);
        Frames(1);
    }
    // The layer of the screen on show when it is a T, else null.
    template <class T>
    static T* Showing() {
        auto* scene = dynamic_cast<SceneBaseWithToucheableLayers*>(SceneManager::Inst()->GetCurrentScene());
        if (!scene || scene->GetLayers().empty()) return nullptr;
        return dynamic_cast<T*>(scene->GetLayers().front());
    }
    // What the message on show says, or "" when none is on show.
    std::string Message() const { return editor->GetPanel()->GetMessageText(); }
    // A file in the data folder, written as a designer or another program left it.
    std::string WriteDataFile(const std::string& name, const std::string& text) {
        return dir.Write("data/" + name, text);
    }
    // Builds a small level: a column of pink under blue at (4, 4) and one green gem at (2, 5).
    void BuildSmallLevel() {
        ChooseHeightAndColour(2, 1);
        TouchColumn(4, 4);
        TapItem(GemItem(3));
        TouchColumn(4, 4);
        ChooseHeightAndColour(1, 2);
        TouchColumn(2, 5);
        ASSERT_EQ(TargetColumn(4, 4), (std::vector<int>{1, 3, 0, 0, 0}));
        ASSERT_EQ(TargetColumn(2, 5), (std::vector<int>{2, 0, 0, 0, 0}));
    }

    LevelEditorLayer* editor = nullptr;
    BoxController* board = nullptr;
    LevelInfo* level = nullptr;
    int moves = 0;
};

}  // namespace editortest
