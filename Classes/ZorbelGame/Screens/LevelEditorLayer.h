// LevelEditorLayer: the level designers' screen. One board (BoxController) shows one
// level (LevelInfo); touching a column re-stacks it, and the controls around the board
// choose the board's side and layer count, turn it, prepare the shuffled start grid
// and save or load level files through the save/load panel (SaveLoadLevelUI).
//
// Modes: 1 height mode (a touched column becomes the selected colour up to the
// selected height; height 0 clears it), 2 colour mode (the gems of a touched column
// take the selected colour), 3 shuffle mode (touches play moves on the start grid
// exactly as in the game), 4 the alert is open (only ROTATE, SAVE, LOAD and BACK act).
// Outside shuffle mode the board shows and edits the target grid ("L" rows); in
// shuffle mode it shows the start grid ("S" rows), first copied from the target.
// Editing the target after a shuffle was prepared asks first (UIDebugAlert) whether
// the shuffle may go, unless it holds no gem or equals the target.
//
// The board is laid out as BoxController::Init does (centred, sized by the height);
// on a frame narrower than 16:9 it is sized by the width instead, so that every cell
// stays on screen and within reach.
// A touch that goes down on one of the screen's buttons belongs to that button, never
// to the board under it. Touches are ignored while the panel's list or field is open.
// Loading reads the chosen file from the writable folder, where the list found it.
// Beside each colour's swatch stands the gem that colour puts on the board.
//
// No screen of the game opens the editor: the desktop program's --editor switch
// starts GetScene(). BACK goes to the level selection.
// Trace lines: "editor_mode" (mode) when the mode changes.
// Depends on TouchableLayerBase, SceneBaseWithToucheableLayers, SceneManager,
// ZorbelSelectLevelLayer, BoxController, BoxIsometric, GLPrimitiveDraw, BoxCommon
// (the palette), TextureHelper and SpriteHelper (the gems beside it), LevelInfo,
// SaveLoadLevelUI, UIDebugAlert, CCLabelHelper, CCCallLambda, FileHelper, InputHelper,
// StringHelper, Math::Clamp and the engine's Menu, SolidLayer and trace.
#pragma once

#include <string>
#include <vector>

#include "SceneBase.h"
#include "TouchableLayerBase.h"
#include "eng/geometry.h"
#include "eng/label.h"
#include "eng/menu.h"

class BoxController;
class GLPrimitiveDraw;
class LevelInfo;
class SaveLoadLevelUI;

class LevelEditorLayer : public TouchableLayerBase {
public:
    enum Mode { kHeightMode = 1, kColorMode = 2, kShuffleMode = 3, kAlertMode = 4 };

    static constexpr int kMinLayerCount = 1;
    static constexpr int kMaxLayerCount = 10;
    static constexpr int kMinSideSize = 3;
    static constexpr int kMaxSideSize = 10;
    static constexpr int kColorCount = 7;
    static constexpr int kMenuZOrder = 5;
    static constexpr int kSwatchZOrder = 5;

    static SceneBase* GetScene();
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
    void ButAddZLevelClick(eng::MenuItem* sender);
    void ButAddSideSizeClick(eng::MenuItem* sender);
    void ButClearFieldClick(eng::MenuItem* sender);
    void ButRotateClick(eng::MenuItem* sender);
    void ButShuffleModeOnClick(eng::MenuItem* sender);
    void ButShuffleModeClearClick(eng::MenuItem* sender);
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

    // What the screen shows and holds, for tests.
    BoxController* GetBoard() const { return m_board; }
    LevelInfo* GetLevel() const;
    SaveLoadLevelUI* GetPanel() const { return m_panel; }
    int GetMode() const { return m_mode; }
    int GetSelectedHeight() const { return m_selectedHeight; }
    int GetSelectedColor() const { return m_selectedColor; }
    bool GetShuffleNeedsConfirmation() const { return m_shuffleNeedsConfirmation; }
    eng::Menu* GetMainMenu() const { return m_mainMenu; }
    eng::Menu* GetEditMenu() const { return m_editMenu; }
    eng::Menu* GetShuffleMenu() const { return m_shuffleMenu; }
    eng::TextLabel* GetLayerCountLabel() const { return m_layerCountLabel; }
    eng::TextLabel* GetSideSizeLabel() const { return m_sideSizeLabel; }
    const std::vector<eng::MenuLabel*>& GetHeightLabels() const { return m_heightLabels; }
    const std::vector<eng::MenuLabel*>& GetColorLabels() const { return m_colorLabels; }
    eng::MenuLabel* GetRotateItem() const { return m_rotateItem; }
    eng::MenuLabel* GetShuffleToggleItem() const { return m_shuffleToggleItem; }

private:
    LevelEditorLayer() = default;

    void SetMode(int mode);
    // Redraws both label lists' highlights for the current mode.
    void RefreshHighlights();
    bool IsEditMode() const { return m_mode == kHeightMode || m_mode == kColorMode; }
    // Whether a world point lies on an item of a visible menu of this screen (its own,
    // the panel's list, the alert's buttons).
    bool IsOnMenuItem(const eng::Vec2& point) const;
    // The panel's load handler: reads the listed file from the writable folder.
    bool LoadLevel(const std::string& fileName);

    BoxController* m_board = nullptr;
    eng::TextLabel* m_layerCountLabel = nullptr;
    eng::TextLabel* m_sideSizeLabel = nullptr;
    eng::Menu* m_mainMenu = nullptr;
    eng::Menu* m_editMenu = nullptr;
    eng::Menu* m_shuffleMenu = nullptr;
    std::vector<eng::MenuLabel*> m_heightLabels;
    std::vector<eng::MenuLabel*> m_colorLabels;
    eng::MenuLabel* m_rotateItem = nullptr;
    int m_selectedHeight = 0;
    int m_selectedColor = 0;
    eng::MenuLabel* m_shuffleToggleItem = nullptr;
    int m_mode = 0;
    SaveLoadLevelUI* m_panel = nullptr;              // owned
    GLPrimitiveDraw* m_polygonDrawer = nullptr;      // owned
    bool m_shuffleNeedsConfirmation = false;
};
