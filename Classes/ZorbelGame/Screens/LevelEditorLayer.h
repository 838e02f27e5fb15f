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
// its height or colour; a swatch chooses its colour and keeps the mode. The choice shows
// red (a red frame around the chosen gem in gem mode); the chosen colour's swatch has a
// white frame. Outside shuffle mode the board shows and edits the target grid ("L" rows);
// in shuffle mode it shows the start grid ("S" rows), first copied from the target when
// it holds no gem. Editing the target after a shuffle was prepared asks first
// (UIDebugAlert) whether the shuffle may go, unless it holds no gem or equals the
// target. The regulators resize both grids, so the two always have the level's sizes;
// the side stops at 4, the smallest board the game draws.
//
// What is edited is kept apart from how: the Document (the level, its undo history, the
// file it is and the level as that file holds it) from the Choices (mode, height, colour,
// turn, the shuffle's moves and seed). Every change of the level is one step of the
// history (EditHistory): a touched column or gem, a regulator, CLEAR ALL, CLEAR SHUFFLE
// MODE, the alert's YES, a move of the shuffle, a made or generated shuffle, a loaded
// file. UNDO and REDO (bottom left; Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y) take them back and
// make them again, showing the grid each was made on.
//
// Nothing is lost without a question: BACK, choosing a file to LOAD and closing the window
// ask SAVE / DISCARD / CANCEL while the level differs from its file (or, new, holds
// anything); CLEAR ALL over gems and a regulator that would cut gems ask first (and stay
// undoable). While the name field, the file list or a question is open, no control
// changes the level.
//
// Below the board a line says whether the level can be won: "SOLVABLE IN N MOVES",
// "NOT SOLVABLE: <why>", "SEARCHING", or "NOT KNOWN" once kSolverMaxStates positions are
// searched, the search's one bound. After every change of either grid or the sizes it
// checks the level (LevelCheck) and, when nothing stands in the way, asks the solver on
// its worker thread (BackgroundSolver); a newer change cancels the older search, and no
// frame waits for one. Top left, the readouts: the cell under the pointer and what it
// holds, the stars of a win at each number of moves against the par (StarsForWin), and
// every problem of the level. With a solution known, SOLUTION steps through it on the
// board, move by move, the next move marked as a hint is (HintMarks), and DONE comes back.
//
// In shuffle mode SHUFFLE makes the start from the target by MOVES random legal moves
// and GENERATE searches random starts for the one that needs the most planning, both
// with the SEED shown (the level tool's `shuffle --moves N --seed S` and `generate
// --seed S` make the same start from the same file); a generation runs on its own worker.
//
// PLAY opens the level in the gameplay screen from its start grid, when the game could
// play it (the same check as the live line and `varnoth --level`); winning or going back
// there comes back to a new editor that takes up the Session the old one handed over.
//
// The board is fitted, at every side, into the part of the window that the controls
// leave free (left of the colour column, between the top rows and the bottom line), so
// that every cell is on screen and clear of every button on any frame shape.
// A touch that goes down on one of the screen's buttons belongs to that button, never
// to the board under it. Loading reads the chosen file from the writable folder, where
// the list found it, or a game's level from the asset tree (as a copy).
//
// No screen of the game opens the editor: the desktop program's --editor switch
// starts GetScene(). BACK goes to the level selection.
// Trace lines: "editor_mode" (mode) when the mode changes; "editor_solver" (result
// "searching", "solvable" with moves, "unsolvable" with reason, or "unknown" with the
// positions searched); "editor_history" (action "undo" or "redo", change);
// "editor_shuffle" (how "shuffle" or "generate", seed, moves, ok).
// Depends on TouchableLayerBase, SceneBaseWithToucheableLayers, SceneManager,
// ZorbelSelectLevelLayer, ZorbelGameplayLayer, BoxController, BoxIsometric, HintMarks,
// GLPrimitiveDraw, BoxCommon (the swatch colours), TextureHelper and SpriteHelper (the
// gems beside them), LevelInfo, LevelPack (the game's levels in the list), LevelCheck,
// BackgroundSolver, EditHistory, StartMaker, Par (the stars), SaveLoadLevelUI,
// UIDebugAlert, CCLabelHelper, CCCallLambda, EventLocator (Event_GameplayBlockMoved),
// FileHelper, InputHelper, StringHelper, Math::Clamp and the engine's Menu, SolidLayer,
// Dialogs, keys and trace.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonClasses/CoreFerrox/UI/SaveLoadLevelUI.h"
#include "CommonClasses/CoreFerrox/UI/UIDebugAlert.h"
#include "CommonClasses/Ferrox/SharedPtr.h"
#include "CommonClasses/Ferrox/TouchableLayerBase.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Screens/SceneBase.h"
#include "eng/geometry.h"
#include "eng/keys.h"
#include "eng/label.h"
#include "eng/layer.h"
#include "eng/menu.h"
#include "eng/runtime.h"
#include "puzzle/EditHistory.h"
#include "puzzle/LevelCheck.h"
#include "puzzle/Solver.h"

class BackgroundSolver;
class BoxController;
class GLPrimitiveDraw;
class HintMarks;
struct GenerateResult;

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
    // The live line's one bound: the positions its search may keep. Enough for every
    // shipped level many times over; the largest legal board takes about 230 MiB for it,
    // well inside the memory cap, which is only a guard and never the bound (a test holds
    // this).
    static constexpr unsigned kSolverMaxStates = 500'000;
    static constexpr std::size_t kSolverMaxBytes = std::size_t{1} << 30;
    // The shuffle's random moves, and the tries of a generated start.
    static constexpr int kDefaultShuffleMoves = 20;
    static constexpr int kMaxShuffleMoves = 500;
    static constexpr int kShuffleMovesStep = 5;
    static constexpr int kGenerateTries = 50;

    // What is edited: the level, its history, and the file it is.
    struct Document {
        LevelInfo level;
        EditHistory history;
        LevelIdentity identity;
    };
    // How it is edited: never saved, never undone.
    struct Choices {
        int mode = kHeightMode;  // height, colour, gem or shuffle mode
        int selectedHeight = 1;
        int selectedColor = 1;
        int rotation = 0;
        bool shuffleNeedsConfirmation = false;
        int shuffleMoves = kDefaultShuffleMoves;
        std::uint32_t seed = 1;
    };
    // What an editor hands to the test-play and the next editor takes up.
    struct Session {
        Document document;
        Choices choices;
    };

    static SceneBase* GetScene();
    static SceneBase* GetScene(const Session& session);
    // The live line's search budget.
    static SolveOptions SolverBudget();
    ~LevelEditorLayer() override;

    void OnEnter() override;
    void OnLeave() override;
    // Built anew for the new width from the session it hands itself, as after PLAY.
    void OnScreenResized() override;
    void OnTouchesBegan(const eng::TouchList& touches) override;
    void OnTouchesEnded(const eng::TouchList& touches) override;
    void Update(float dt) override;

    void CreateSaveLoadLevelUI();
    // The edit step for one touch at a world point.
    void TouchLevelEditor(const eng::Vec2& point);

    // Button handlers; a null sender refreshes (highlights) or applies a change of 0
    // (regulators).
    void ButSelectBlockHeightClick(eng::MenuItem* sender);
    void ButSelectBlockColorClick(eng::MenuItem* sender);
    void ButSelectGemClick(eng::MenuItem* sender);
    void ButSelectSwatchClick(eng::MenuItem* sender);
    void ButAddZLevelClick(eng::MenuItem* sender);
    void ButAddSideSizeClick(eng::MenuItem* sender);
    void ButClearFieldClick(eng::MenuItem* sender);
    void ButRotateClick(eng::MenuItem* sender);
    void ButShuffleModeOnClick(eng::MenuItem* sender);
    void ButShuffleModeClearClick(eng::MenuItem* sender);
    void ButPlayClick(eng::MenuItem* sender);
    void ButBackClick(eng::MenuItem* sender);
    void ButUndoClick(eng::MenuItem* sender);
    void ButRedoClick(eng::MenuItem* sender);
    void ButShuffleMovesClick(eng::MenuItem* sender);
    void ButSeedClick(eng::MenuItem* sender);
    void ButMakeShuffleClick(eng::MenuItem* sender);
    void ButGenerateClick(eng::MenuItem* sender);
    void ButSolutionClick(eng::MenuItem* sender);
    void ButStepClick(eng::MenuItem* sender);  // tag -1 back, +1 on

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
    // Whether the level holds work that its file does not.
    bool HasUnsavedChanges() const;

    // What the screen shows and holds, for tests.
    BoxController* GetBoard() const { return board_; }
    LevelInfo* GetLevel() const { return level_.get(); }
    SaveLoadLevelUI* GetPanel() const { return panel_; }
    const EditHistory& GetHistory() const { return history_; }
    int GetMode() const { return mode_; }
    int GetSelectedHeight() const { return selectedHeight_; }
    int GetSelectedColor() const { return selectedColor_; }
    bool GetShuffleNeedsConfirmation() const { return shuffleNeedsConfirmation_; }
    int GetShuffleMoves() const { return shuffleMoves_; }
    std::uint32_t GetSeed() const { return seed_; }
    eng::Menu* GetMainMenu() const { return mainMenu_; }
    eng::Menu* GetEditMenu() const { return editMenu_; }
    eng::Menu* GetShuffleMenu() const { return shuffleMenu_; }
    eng::Menu* GetSolutionMenu() const { return solutionMenu_; }
    eng::TextLabel* GetLayerCountLabel() const { return layerCountLabel_; }
    eng::TextLabel* GetSideSizeLabel() const { return sideSizeLabel_; }
    eng::TextLabel* GetShuffleMovesLabel() const { return shuffleMovesLabel_; }
    eng::TextLabel* GetSeedLabel() const { return seedLabel_; }
    eng::TextLabel* GetSolverLabel() const { return solverLabel_; }
    eng::TextLabel* GetCellLabel() const { return cellLabel_; }
    eng::TextLabel* GetStarsLabel() const { return starsLabel_; }
    eng::TextLabel* GetProblemsLabel() const { return problemsLabel_; }
    eng::TextLabel* GetStepLabel() const { return stepLabel_; }
    const std::vector<eng::MenuLabel*>& GetHeightLabels() const { return heightLabels_; }
    const std::vector<eng::MenuLabel*>& GetColorLabels() const { return colorLabels_; }
    const std::vector<eng::MenuItem*>& GetGemItems() const { return gemItems_; }
    eng::Node* GetGemHighlight() const { return gemHighlight_; }
    eng::Node* GetSwatchMarker() const { return swatchMarker_; }
    eng::MenuLabel* GetRotateItem() const { return rotateItem_; }
    eng::MenuLabel* GetShuffleToggleItem() const { return shuffleToggleItem_; }
    eng::MenuLabel* GetUndoItem() const { return undoItem_; }
    eng::MenuLabel* GetRedoItem() const { return redoItem_; }
    eng::MenuLabel* GetSolutionItem() const { return solutionItem_; }
    eng::MenuLabel* GetGenerateItem() const { return generateItem_; }
    // The solution on show while stepping: its moves and how many of them the board shows
    // made; -1 when not stepping.
    const std::vector<Move>& GetSolution() const { return solution_; }
    int GetStep() const { return stepping_ ? step_ : -1; }
    const HintMarks* GetStepMarks() const { return stepMarks_.get(); }
    // The part of the window the board is fitted into.
    eng::Rect GetBoardArea() const;
    // For tests and benchmarks: blocks until the solver's and the generator's workers are
    // idle; their answers then arrive with the next frame.
    void WaitForSolver();

private:
    LevelEditorLayer();
    explicit LevelEditorLayer(const Session& session);

    void SetMode(int mode);
    // Redraws both label lists' highlights and the gem marker for the current mode.
    void RefreshHighlights();
    void RefreshGemHighlight();
    bool IsEditMode() const { return mode_ == kHeightMode || mode_ == kColorMode || mode_ == kGemMode; }
    // Whether the editor's own controls act now: not while the panel's field or list, a
    // question, a generation or the solution on show stands in front of the level.
    bool ControlsAct() const;
    // Whether a world point lies on an item of a visible menu of this screen (its own,
    // the panel's list, the alert's buttons).
    bool IsOnMenuItem(const eng::Vec2& point) const;
    // The panel's load and save handlers: read the listed file (from the writable folder,
    // or a game's level from the asset tree) as the level, refusing what the editor could
    // not show; write the level, refusing grids that are not of the level's sizes.
    bool LoadLevel(const SaveLoadLevelUI::Entry& entry, std::string& why);
    bool SaveLevel(const std::string& fileName, std::string& why);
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

    // --- the document ---
    LevelDraft Draft() const;
    EditHistory::View View() const;
    // Puts `draft` into the level and shows it: the board (only the columns that differ
    // when the sizes stay), the sizes, the line.
    void Install(const LevelDraft& draft);
    // Shows the grid a change of history was made on.
    void ShowView(EditHistory::View view);
    // Takes the last change back, or makes the last one taken back again.
    void TakeStep(bool redo);
    void Undo();
    void Redo();
    void RefreshHistoryItems();
    // The level's identity (its file, proposed name and saved state) and back.
    LevelIdentity Identity() const;
    void SetIdentity(const LevelIdentity& identity);
    // Asks SAVE / DISCARD / CANCEL before `proceed` when the level has unsaved changes,
    // saying it is about to `doing`; runs `proceed` at once when it has none.
    void AskToKeepWork(const std::string& doing, std::function<void()> proceed);
    // A question with two answers: `go` runs on the first.
    void Confirm(const std::string& title, const std::string& message, const std::string& yes,
                 std::function<void()> go);
    // The gems of both grids a resize to these sizes would cut.
    void CountCut(int layers, int side, int& target, int& start) const;
    void Resize(int layers, int side, const std::string& what);
    void OnKey(const eng::KeyPress& press);
    bool OnQuitRequested();

    // --- the readouts ---
    // The live line: checks the level and asks the solver when the grids or sizes
    // changed since the last time; shows what it found.
    void UpdateSolverLine();
    void OnSolverAnswer(const SolveResult& result);
    void ShowSolverLine(const std::string& text, const eng::Color3& colour);
    void ShowProblems(const std::vector<std::string>& problems);
    void ShowStars(std::optional<int> par);
    void UpdateCellReadout();
    // --- the solution, stepped ---
    void StartStepping();
    void StopStepping();
    void ShowStep();
    // --- shuffle and generate ---
    void ShowShuffleTools();
    void OnGenerated(const GenerateResult& result, std::uint32_t seed);

    BoxController* board_ = nullptr;
    MemoryManagement::shared_ptr<LevelInfo> level_;  // the document's level, on the board
    eng::TextLabel* layerCountLabel_ = nullptr;
    eng::TextLabel* sideSizeLabel_ = nullptr;
    eng::Menu* mainMenu_ = nullptr;
    eng::Menu* editMenu_ = nullptr;
    eng::Menu* shuffleMenu_ = nullptr;
    eng::Menu* solutionMenu_ = nullptr;  // SOLUTION, and while stepping "[<]", "[>]", DONE
    std::vector<eng::MenuLabel*> heightLabels_;
    std::vector<eng::MenuLabel*> colorLabels_;
    std::vector<eng::MenuItem*> gemItems_;
    std::vector<eng::MenuItem*> swatchItems_;
    eng::Node* gemHighlight_ = nullptr;  // a red frame around the chosen gem
    eng::Node* swatchMarker_ = nullptr;  // a white frame around the chosen colour's swatch
    eng::MenuLabel* rotateItem_ = nullptr;
    eng::MenuLabel* undoItem_ = nullptr;
    eng::MenuLabel* redoItem_ = nullptr;
    eng::MenuLabel* solutionItem_ = nullptr;
    std::vector<eng::MenuLabel*> stepItems_;
    eng::MenuLabel* generateItem_ = nullptr;
    int selectedHeight_ = 0;
    int selectedColor_ = 0;
    eng::MenuLabel* shuffleToggleItem_ = nullptr;
    eng::TextLabel* solverLabel_ = nullptr;
    eng::TextLabel* cellLabel_ = nullptr;
    eng::TextLabel* starsLabel_ = nullptr;
    eng::TextLabel* problemsLabel_ = nullptr;
    eng::TextLabel* stepLabel_ = nullptr;
    eng::Node* shuffleTools_ = nullptr;  // the shuffle's value labels, in shuffle mode
    eng::TextLabel* shuffleMovesLabel_ = nullptr;
    eng::TextLabel* seedLabel_ = nullptr;
    int mode_ = 0;
    SaveLoadLevelUI* panel_ = nullptr;          // owned
    GLPrimitiveDraw* polygonDrawer_ = nullptr;  // owned
    bool shuffleNeedsConfirmation_ = false;
    int shuffleMoves_ = kDefaultShuffleMoves;
    std::uint32_t seed_ = 1;
    eng::Held<UIDebugAlert> alert_;
    std::unique_ptr<BackgroundSolver> solver_;
    std::unique_ptr<BackgroundSolver> generator_;
    bool generating_ = false;
    EditHistory history_;
    LevelIdentity saved_;  // the file the level is, and the level as it holds it
    bool asking_ = false;  // a question of this screen is open
    // What a SAVE started from a question goes on with once it has saved.
    std::function<void()> afterSave_;
    // What the live line last looked at; empty before the first look.
    std::optional<LevelInfo> checkedLevel_;
    // The shortest solution of the level as it is, once the solver found one.
    std::vector<Move> solution_;
    bool stepping_ = false;
    int step_ = 0;
    MemoryManagement::shared_ptr<LevelInfo> stepLevel_;  // what the board shows while stepping
    std::unique_ptr<HintMarks> stepMarks_;
    std::string cellShown_;
    eng::Runtime::KeyHandlerId keyHandler_ = 0;
    std::optional<Session> session_;  // taken up on entering
};
