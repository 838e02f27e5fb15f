// LevelEditorLayer: the level designers' screen. One board (BoxController) shows one
// level (LevelInfo); touching a column edits it, and the controls around the board
// choose the board's side and layer count, turn it, prepare the shuffled start grid,
// play the level and save or load level files through the save/load panel
// (SaveLoadLevelUI).
//
// Modes: 1 height mode (a touched column becomes the selected colour up to the
// selected height; height 0 clears it), 2 colour mode (the gems of a touched column
// take the selected colour), 5 gem mode (the touched gem alone takes the selected
// colour, so columns of mixed colours can be built; an empty cell gets one gem of it),
// 3 shuffle mode (touches play moves on the start grid exactly as in the game), 4 the
// alert is open (only ROTATE, SAVE, LOAD and BACK act; SAVE and LOAD first answer the
// alert with NO, which keeps the shuffle). The height labels choose height mode, the
// "[]" labels colour mode and the gems beside the colour swatches gem mode, each with
// its height or colour; the choice shows red (a red frame around the chosen gem).
// Outside shuffle mode the board shows and edits the target grid ("L" rows); in
// shuffle mode it shows the start grid ("S" rows), first copied from the target when it
// holds no gem. Editing the target after a shuffle was prepared asks first
// (UIDebugAlert) whether the shuffle may go, unless it holds no gem or equals the
// target. The regulators resize both grids, so the two always have the level's sizes;
// the side stops at 4, the smallest board the game draws.
//
// Below the board a line says whether the level can be won: "SOLVABLE IN N MOVES",
// "NOT SOLVABLE: <why>" or "SEARCHING". After every change of either grid or the sizes
// it checks the level (LevelCheck) and, when nothing stands in the way, asks the solver
// on its worker thread (BackgroundSolver) within a budget; a newer change cancels the
// older search, and no frame waits for one.
//
// PLAY opens the level in the gameplay screen from its start grid; winning or going
// back there comes back to a new editor that takes up the Session the old one handed
// over: the level, the mode, the choices, the view and the name SAVE proposes.
//
// The board is fitted, at every side, into the part of the window that the controls
// leave free (left of the colour column, between the top rows and the bottom line), so
// that every cell is on screen and clear of every button on any frame shape.
// A touch that goes down on one of the screen's buttons belongs to that button, never
// to the board under it. Touches are ignored while the panel's list or field is open.
// Loading reads the chosen file from the writable folder, where the list found it.
//
// No screen of the game opens the editor: the desktop program's --editor switch
// starts GetScene(). BACK goes to the level selection.
// Trace lines: "editor_mode" (mode) when the mode changes; "editor_solver" (result
// "searching", "solvable" with moves, "unsolvable" with reason, or "unknown").
// Depends on TouchableLayerBase, SceneBaseWithToucheableLayers, SceneManager,
// ZorbelSelectLevelLayer, ZorbelGameplayLayer, BoxController, BoxIsometric,
// GLPrimitiveDraw, BoxCommon (the palette), TextureHelper and SpriteHelper (the gems
// beside it), LevelInfo, LevelCheck, BackgroundSolver, SaveLoadLevelUI, UIDebugAlert,
// CCLabelHelper, CCCallLambda, EventLocator (Event_GameplayBlockMoved), FileHelper,
// InputHelper, StringHelper, Math::Clamp and the engine's Menu, SolidLayer and trace.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonClasses/CoreFerrox/UI/UIDebugAlert.h"
#include "CommonClasses/Ferrox/TouchableLayerBase.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Screens/SceneBase.h"
#include "eng/geometry.h"
#include "eng/label.h"
#include "eng/layer.h"
#include "eng/menu.h"
#include "puzzle/LevelCheck.h"

class BackgroundSolver;
class BoxController;
class GLPrimitiveDraw;
class SaveLoadLevelUI;
struct SolveResult;

class LevelEditorLayer : public TouchableLayerBase {
public:
    enum Mode { kHeightMode = 1, kColorMode = 2, kShuffleMode = 3, kAlertMode = 4, kGemMode = 5 };

    static constexpr int kMinLayerCount = 1;
    static constexpr int kMaxLayerCount = 10;
    static constexpr int kMinSideSize = kSmallestBoardSide;
    static constexpr int kMaxSideSize = kLargestBoardSide;
    static constexpr int kColorCount = 7;
    static constexpr int kMenuZOrder = 5;
    static constexpr int kSwatchZOrder = 5;
    // The solver's budget for the live line: enough for every shipped level many times
    // over, small enough to answer within about a second on any level.
    static constexpr unsigned kSolverMaxStates = 500'000;

    // What an editor hands to the test-play and the next editor takes up.
    struct Session {
        LevelInfo level;
        int mode = kHeightMode;  // height, colour, gem or shuffle mode
        int selectedHeight = 1;
        int selectedColor = 1;
        int rotation = 0;
        bool shuffleNeedsConfirmation = false;
        std::string proposedName;  // what SAVE proposes
    };

    static SceneBase* GetScene();
    static SceneBase* GetScene(const Session& session);
    ~LevelEditorLayer() override;

    void OnEnter() override;
    void OnLeave() override;
    void OnTouchesBegan(const eng::TouchList& touches) override;
    void OnTouchesEnded(const eng::TouchList& touches) override;

    void CreateSaveLoadLevelUI();
    // The edit step for one touch at a world point.
    void TouchLevelEditor(const eng::Vec2& point);

    // Button handlers; a null sender refreshes (highlights) or applies a change of 0
    // (regulators).
    void ButSelectBlockHeightClick(eng::MenuItem* sender);
    void ButSelectBlockColorClick(eng::MenuItem* sender);
    void ButSelectGemClick(eng::MenuItem* sender);
    void ButAddZLevelClick(eng::MenuItem* sender);
    void ButAddSideSizeClick(eng::MenuItem* sender);
    void ButClearFieldClick(eng::MenuItem* sender);
    void ButRotateClick(eng::MenuItem* sender);
    void ButShuffleModeOnClick(eng::MenuItem* sender);
    void ButShuffleModeClearClick(eng::MenuItem* sender);
    void ButPlayClick(eng::MenuItem* sender);
    void ButBackClick(eng::MenuItem* sender);

    // Rebuilds the height labels "[0]" .. "[MaxLayerCount]".
    void CreateZLayerLabels();
    // "ROTATE%d" with the board's rotation index.
    void UpdateRotateMenuItem();
    // Rebuilds the board from its working grid, turned back to its rotation or not.
    void ResetWithSameRotation(bool keepRotation);

    // The shuffle alert and its answer (true for YES).
    void ShowAlert();
    void OnAlertButtonClick(bool yes);

    // What PLAY hands over.
    Session GetSession() const;

    // What the screen shows and holds, for tests.
    BoxController* GetBoard() const { return board_; }
    LevelInfo* GetLevel() const;
    SaveLoadLevelUI* GetPanel() const { return panel_; }
    int GetMode() const { return mode_; }
    int GetSelectedHeight() const { return selectedHeight_; }
    int GetSelectedColor() const { return selectedColor_; }
    bool GetShuffleNeedsConfirmation() const { return shuffleNeedsConfirmation_; }
    eng::Menu* GetMainMenu() const { return mainMenu_; }
    eng::Menu* GetEditMenu() const { return editMenu_; }
    eng::Menu* GetShuffleMenu() const { return shuffleMenu_; }
    eng::TextLabel* GetLayerCountLabel() const { return layerCountLabel_; }
    eng::TextLabel* GetSideSizeLabel() const { return sideSizeLabel_; }
    eng::TextLabel* GetSolverLabel() const { return solverLabel_; }
    const std::vector<eng::MenuLabel*>& GetHeightLabels() const { return heightLabels_; }
    const std::vector<eng::MenuLabel*>& GetColorLabels() const { return colorLabels_; }
    const std::vector<eng::MenuItem*>& GetGemItems() const { return gemItems_; }
    eng::Node* GetGemHighlight() const { return gemHighlight_; }
    eng::MenuLabel* GetRotateItem() const { return rotateItem_; }
    eng::MenuLabel* GetShuffleToggleItem() const { return shuffleToggleItem_; }
    // The part of the window the board is fitted into.
    eng::Rect GetBoardArea() const;
    // For tests and benchmarks: blocks until the solver's worker is idle; its answer
    // then arrives with the next frame.
    void WaitForSolver();

private:
    LevelEditorLayer();
    explicit LevelEditorLayer(const Session& session);

    void SetMode(int mode);
    // Redraws both label lists' highlights and the gem marker for the current mode.
    void RefreshHighlights();
    void RefreshGemHighlight();
    bool IsEditMode() const { return mode_ == kHeightMode || mode_ == kColorMode || mode_ == kGemMode; }
    // Whether a world point lies on an item of a visible menu of this screen (its own,
    // the panel's list, the alert's buttons).
    bool IsOnMenuItem(const eng::Vec2& point) const;
    // The panel's load and save handlers: read the listed file from the writable folder;
    // write the level, refusing grids that are not of the level's sizes.
    bool LoadLevel(const std::string& fileName);
    bool SaveLevel(const std::string& fileName);
    // The shuffle toggle, the menus and the working grid for the current mode.
    void ShowModeControls();
    // The two value labels and the height labels for the level's sizes.
    void ShowLevelSizes();
    // Sizes and places the board for the level's side inside the board area, and
    // rebuilds it keeping its rotation.
    void LayOutBoard();
    // The start grid follows the level's sizes, unless there is none.
    void ResizeStartGrid();
    // SAVE and LOAD close an open alert first, keeping the shuffle.
    void CloseAlert();
    void TakeUpSession(const Session& session);

    // The live line: checks the level and asks the solver when the grids or sizes
    // changed since the last time; shows what it found.
    void UpdateSolverLine();
    void OnSolverAnswer(const SolveResult& result);
    void ShowSolverLine(const std::string& text, const eng::Color3& colour);

    BoxController* board_ = nullptr;
    eng::TextLabel* layerCountLabel_ = nullptr;
    eng::TextLabel* sideSizeLabel_ = nullptr;
    eng::Menu* mainMenu_ = nullptr;
    eng::Menu* editMenu_ = nullptr;
    eng::Menu* shuffleMenu_ = nullptr;
    std::vector<eng::MenuLabel*> heightLabels_;
    std::vector<eng::MenuLabel*> colorLabels_;
    std::vector<eng::MenuItem*> gemItems_;
    eng::Node* gemHighlight_ = nullptr;  // a red frame around the chosen gem
    eng::MenuLabel* rotateItem_ = nullptr;
    int selectedHeight_ = 0;
    int selectedColor_ = 0;
    eng::MenuLabel* shuffleToggleItem_ = nullptr;
    eng::TextLabel* solverLabel_ = nullptr;
    int mode_ = 0;
    SaveLoadLevelUI* panel_ = nullptr;          // owned
    GLPrimitiveDraw* polygonDrawer_ = nullptr;  // owned
    bool shuffleNeedsConfirmation_ = false;
    eng::Held<UIDebugAlert> alert_;
    std::unique_ptr<BackgroundSolver> solver_;
    // What the live line last looked at; empty before the first look.
    std::optional<LevelInfo> checkedLevel_;
    std::optional<Session> session_;  // taken up on entering
};
