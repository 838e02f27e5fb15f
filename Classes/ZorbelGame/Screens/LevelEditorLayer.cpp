#include "ZorbelGame/Screens/LevelEditorLayer.h"

#include <algorithm>
#include <functional>

#include "CommonClasses/CoreFerrox/UI/SaveLoadLevelUI.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/FileHelper.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/MathHelper.h"
#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "CommonClasses/Ferrox/CCLabelHelper.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "Utility/TextureHelper.h"
#include "ZorbelGame/Gameplay/BoxCommon.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/BoxIsometric.h"
#include "ZorbelGame/Gameplay/GLPrimitiveDraw.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/trace.h"
#include "puzzle/BackgroundSolver.h"
#include "puzzle/LevelCheck.h"
#include "puzzle/Solver.h"

namespace {

const char* const kAlertText = "Shuffle level will be destroyed. Do you really want to do editing?";
const float kBackDelay = 0.01f;
const float kRegulatorOffset = 110.0f;
const float kRegulatorScale = 1.0f;
const float kSwatchSize = 20.0f;
// The part of the window, as shares of its width and height, that no control takes:
// left of the colour column, above the bottom line (BACK and the solver line) and below
// the top rows (the menus and the regulators). The board is fitted into it.
const float kBoardAreaLeft = 0.02f;
const float kBoardAreaRight = 0.86f;
const float kBoardAreaBottom = 0.09f;
const float kBoardAreaTop = 0.82f;
// The solver line runs along the bottom, right of BACK and left of the colour column.
const float kSolverLineY = 0.04f;
const float kSolverLineLeft = 0.12f;
const float kSolverLineRight = 0.86f;
const float kSolverLineScale = 0.8f;  // that of the captions
// The gem of each colour stands left of its swatch, this high and this far from it; it
// is the button of gem mode, in an item a little larger than the gem.
const float kGemIconHeight = 24.0f;
const float kGemIconGap = 18.0f;
const float kGemItemSize = 26.0f;
const float kGemHighlightSize = 30.0f;
const float kGemHighlightLine = 2.0f;
const int kGemHighlightZOrder = LevelEditorLayer::kMenuZOrder - 1;
const eng::Color3 kHighlight{255, 0, 0};
const eng::Color3 kPlain{255, 255, 255};
const eng::Color3 kSolvable{130, 255, 130};
const eng::Color3 kNotSolvable{255, 140, 140};
const std::size_t kSolverMaxBytes = 64u << 20;

void Highlight(eng::MenuLabel* item, bool on) {
    item->Label()->SetColor(on ? kHighlight : kPlain);
}

const char* ModeName(int mode) {
    switch (mode) {
        case LevelEditorLayer::kHeightMode:
            return "height";
        case LevelEditorLayer::kColorMode:
            return "colour";
        case LevelEditorLayer::kShuffleMode:
            return "shuffle";
        case LevelEditorLayer::kAlertMode:
            return "alert";
        case LevelEditorLayer::kGemMode:
            return "gem";
    }
    return "none";
}

// Calls `visit` for every menu in the subtree of `node`.
void ForEachMenu(const eng::Node* node, const std::function<void(const eng::Menu*)>& visit) {
    for (const eng::Node* child : node->Children()) {
        if (auto* menu = dynamic_cast<const eng::Menu*>(child)) visit(menu);
        ForEachMenu(child, visit);
    }
}

// Where the board lies on the screen: its image, or its floor tiles without one.
eng::Rect BoardBounds(const BoxController& board) {
    if (const eng::Sprite* image = board.GetSpriteField()) return image->BoundingBox();
    return board.GetFloorOnScreen();
}

// Whether a grid has `layers` layers of `side` rows of `side` values.
bool HasSize(const LevelArray3D& grid, int layers, int side) {
    if (grid.LayerCount() != layers) return false;
    for (const auto& layer : grid.layers) {
        if (static_cast<int>(layer.size()) != side) return false;
        for (const auto& row : layer)
            if (static_cast<int>(row.size()) != side) return false;
    }
    return true;
}

bool SameLevel(const LevelInfo& a, const LevelInfo& b) {
    return a.maxLayerCount == b.maxLayerCount && a.sideSize == b.sideSize && a.startGrid == b.startGrid &&
           a.targetGrid == b.targetGrid;
}

}  // namespace

SceneBase* LevelEditorLayer::GetScene() {
    return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, new LevelEditorLayer);
}

SceneBase* LevelEditorLayer::GetScene(const Session& session) {
    return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, new LevelEditorLayer(session));
}

LevelEditorLayer::LevelEditorLayer()
    : m_solver(std::make_unique<BackgroundSolver>(ScreenParts::SolverMainThread())) {}

LevelEditorLayer::LevelEditorLayer(const Session& session) : LevelEditorLayer() {
    m_session = session;
}

LevelEditorLayer::~LevelEditorLayer() {
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    m_solver.reset();  // stops a search before the labels it would write to are gone
    delete m_panel;
    delete m_polygonDrawer;
}

LevelInfo* LevelEditorLayer::GetLevel() const {
    return m_board ? m_board->GetLevelInfo().get() : nullptr;
}

void LevelEditorLayer::SetMode(int mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    eng::Trace::Emit("editor_mode", {{"mode", ModeName(mode)}});
    RefreshGemHighlight();  // the marker shows in gem mode only
}

eng::Rect LevelEditorLayer::GetBoardArea() const {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    return eng::Rect(kBoardAreaLeft * window.width, kBoardAreaBottom * window.height,
                     (kBoardAreaRight - kBoardAreaLeft) * window.width,
                     (kBoardAreaTop - kBoardAreaBottom) * window.height);
}

void LevelEditorLayer::WaitForSolver() {
    m_solver->WaitIdle();
}

// --- building the screen ---

void LevelEditorLayer::OnEnter() {
    TouchableLayerBase::OnEnter();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;

    m_polygonDrawer = new GLPrimitiveDraw;
    m_board = BoxController::Create(m_polygonDrawer, false);
    AddChild(m_board, 0);
    m_board->Init();

    CreateSaveLoadLevelUI();

    m_shuffleToggleItem = CCLabelHelper::CreateMenuLabel("SHUFFLE MODE OFF", 0, {0.2f * w, 0.89f * h}, this,
                                                         &LevelEditorLayer::ButShuffleModeOnClick);
    // SAVE and LOAD act in every mode; an open alert is answered NO first, so that the
    // panel never opens under it and a loaded file's shuffle is never dropped by it.
    eng::MenuLabel* save =
        CCLabelHelper::CreateMenuLabel("SAVE", 0, {0.95f * w, 0.95f * h}, [this](eng::MenuItem* s) {
            CloseAlert();
            m_panel->ButSaveLevelClick(s);
        });
    eng::MenuLabel* load =
        CCLabelHelper::CreateMenuLabel("LOAD", 0, {0.85f * w, 0.95f * h}, [this](eng::MenuItem* s) {
            CloseAlert();
            m_panel->ButLoadLevelClick(s);
        });
    m_rotateItem = CCLabelHelper::CreateMenuLabel("ROTATE", 0, {0.55f * w, 0.95f * h}, this,
                                                  &LevelEditorLayer::ButRotateClick);
    eng::MenuLabel* play = CCLabelHelper::CreateMenuLabel("PLAY", 0, {0.42f * w, 0.95f * h}, this,
                                                          &LevelEditorLayer::ButPlayClick);
    eng::MenuLabel* back = CCLabelHelper::CreateMenuLabel("BACK", 0, {0.06f * w, 0.04f * h}, this,
                                                          &LevelEditorLayer::ButBackClick);
    eng::MenuLabel* clearAll = CCLabelHelper::CreateMenuLabel("CLEAR ALL", 0, {0.7f * w, 0.95f * h}, this,
                                                              &LevelEditorLayer::ButClearFieldClick);
    eng::MenuLabel* clearShuffle = CCLabelHelper::CreateMenuLabel(
        "CLEAR SHUFFLE MODE", 0, {0.2f * w, 0.97f * h}, this, &LevelEditorLayer::ButShuffleModeClearClick);

    m_mainMenu = eng::Menu::Create();
    for (eng::MenuLabel* item : {m_shuffleToggleItem, save, load, m_rotateItem, back, play})
        m_mainMenu->AddItem(item);
    m_mainMenu->SetPosition(0.0f, 0.0f);
    AddChild(m_mainMenu, kMenuZOrder);

    m_shuffleMenu = eng::Menu::Create();
    m_shuffleMenu->AddItem(clearShuffle);
    m_shuffleMenu->SetPosition(0.0f, 0.0f);
    m_shuffleMenu->SetVisible(false);
    AddChild(m_shuffleMenu, kMenuZOrder);

    m_editMenu = eng::Menu::Create();
    m_editMenu->AddItem(clearAll);
    m_editMenu->SetPosition(0.0f, 0.0f);
    AddChild(m_editMenu, kMenuZOrder);

    m_layerCountLabel =
        CCLabelHelper::CreateLabelRegulator(this, m_editMenu, {0.8f * w, 0.89f * h}, kRegulatorOffset,
                                            &LevelEditorLayer::ButAddZLevelClick, kRegulatorScale);
    m_sideSizeLabel =
        CCLabelHelper::CreateLabelRegulator(this, m_editMenu, {0.8f * w, 0.85f * h}, kRegulatorOffset,
                                            &LevelEditorLayer::ButAddSideSizeClick, kRegulatorScale);
    CCLabelHelper::CreateLabel(this, "Layer", {0.96f * w, 0.81f * h});
    m_selectedHeight = 1;

    // A frame, not a filled square: a red square beside the swatches would read as one.
    m_gemHighlight = eng::Node::Create();
    m_gemHighlight->SetContentSize({kGemHighlightSize, kGemHighlightSize});
    const eng::Color4 red{kHighlight.r, kHighlight.g, kHighlight.b, 255};
    const float far = kGemHighlightSize - kGemHighlightLine;
    for (const eng::Rect& bar : {eng::Rect(0, 0, kGemHighlightSize, kGemHighlightLine),
                                 eng::Rect(0, far, kGemHighlightSize, kGemHighlightLine),
                                 eng::Rect(0, 0, kGemHighlightLine, kGemHighlightSize),
                                 eng::Rect(far, 0, kGemHighlightLine, kGemHighlightSize)}) {
        eng::SolidLayer* line = eng::SolidLayer::Create(red, bar.size);
        line->SetPosition(bar.origin);
        m_gemHighlight->AddChild(line);
    }
    m_gemHighlight->SetVisible(false);
    AddChild(m_gemHighlight, kGemHighlightZOrder);
    for (int i = 1; i <= kColorCount; ++i) {
        const float y = 0.4f * h - (30.0f * i + 30.0f);
        eng::SolidLayer* swatch = eng::SolidLayer::Create(BoxCommon::Colors[i], {kSwatchSize, kSwatchSize});
        swatch->SetPosition(0.9f * w, y);
        AddChild(swatch, kSwatchZOrder);
        // The palette's plain colours are not the gems' own (5 is cyan on the swatch,
        // an orange gem on the board): the gem the colour puts down is its gem-mode button.
        eng::MenuItem* gemItem = eng::MenuItem::Create(
            {kGemItemSize, kGemItemSize}, [this](eng::MenuItem* sender) { ButSelectGemClick(sender); });
        gemItem->SetTag(i);
        gemItem->SetPosition(0.9f * w - kGemIconGap, y + kSwatchSize * 0.5f);
        const std::string gemImage = TextureHelper::Inst()->GetBoxImagePath(i, kGemIconHeight, false);
        if (eng::Sprite* gem = SpriteHelper::CreateSpriteWithTextureName(gemItem, 0, gemImage)) {
            const float imageHeight = gem->ContentSize().height;
            if (imageHeight > 0.0f) gem->SetScale(kGemIconHeight / imageHeight);
            gem->SetPosition(kGemItemSize * 0.5f, kGemItemSize * 0.5f);
        }
        m_editMenu->AddItem(gemItem);
        m_gemItems.push_back(gemItem);
        eng::MenuLabel* label = CCLabelHelper::CreateMenuLabel("[]", i, {0.95f * w, y + 5.0f}, this,
                                                               &LevelEditorLayer::ButSelectBlockColorClick);
        m_editMenu->AddItem(label);
        m_colorLabels.push_back(label);
    }
    m_selectedColor = 1;

    m_solverLabel = CCLabelHelper::CreateLabel(
        this, "", {0.5f * (kSolverLineLeft + kSolverLineRight) * w, kSolverLineY * h});

    if (m_session) {
        TakeUpSession(*m_session);
        m_session.reset();
    } else {
        SetMode(kHeightMode);
        // The regulators with a change of 0 set the value labels and lay the board out.
        ButAddZLevelClick(nullptr);
        ButAddSideSizeClick(nullptr);
        CreateZLayerLabels();
        RefreshHighlights();
    }
    // A move in shuffle mode changes the start grid without a rebuild.
    EventLocator::Inst()->RegisterCallback<Event_GameplayBlockMoved>(this,
                                                                     &LevelEditorLayer::UpdateSolverLine);
    UpdateSolverLine();
}

void LevelEditorLayer::OnLeave() {
    // No answer may arrive for a screen whose labels are gone.
    m_solver->Cancel();
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    TouchableLayerBase::OnLeave();
}

void LevelEditorLayer::TakeUpSession(const Session& session) {
    LevelInfo* level = GetLevel();
    *level = session.level;
    m_selectedHeight = session.selectedHeight;
    m_selectedColor = session.selectedColor;
    m_shuffleNeedsConfirmation = session.shuffleNeedsConfirmation;
    m_panel->SetCurrentName(session.proposedName);
    SetMode(session.mode == kShuffleMode || session.mode == kColorMode || session.mode == kGemMode
                ? session.mode
                : kHeightMode);
    ShowModeControls();
    ShowLevelSizes();
    LayOutBoard();
    m_board->RotateBoxField(session.rotation);
    UpdateRotateMenuItem();
    RefreshHighlights();
}

LevelEditorLayer::Session LevelEditorLayer::GetSession() const {
    Session session;
    if (const LevelInfo* level = GetLevel()) session.level = *level;
    session.mode = m_mode == kAlertMode ? kHeightMode : m_mode;
    session.selectedHeight = m_selectedHeight;
    session.selectedColor = m_selectedColor;
    session.rotation = m_board ? m_board->GetRotateIndex() : 0;
    session.shuffleNeedsConfirmation = m_shuffleNeedsConfirmation;
    if (m_panel) session.proposedName = m_panel->GetCurrentName();
    return session;
}

void LevelEditorLayer::CreateSaveLoadLevelUI() {
    m_panel = new SaveLoadLevelUI(this);
    m_panel->Init();
    m_panel->SetSaveHandler([this](const std::string& fileName) { return SaveLevel(fileName); });
    m_panel->SetLoadHandler([this](const std::string& fileName) { return LoadLevel(fileName); });
}

bool LevelEditorLayer::SaveLevel(const std::string& fileName) {
    LevelInfo* level = GetLevel();
    if (!level) return false;
    // A file whose two grids differ in size cannot be played as saved: refuse it rather
    // than write it.
    const bool targetFits = HasSize(level->targetGrid, level->maxLayerCount, level->sideSize);
    const bool startFits = level->startGrid.LayerCount() == 0 ||
                           HasSize(level->startGrid, level->maxLayerCount, level->sideSize);
    if (!targetFits || !startFits) {
        MY_LOG_ERROR("%s is not saved: its %s grid is not %d layers of %d by %d cells", fileName.c_str(),
                     targetFits ? "start" : "target", level->maxLayerCount, level->sideSize, level->sideSize);
        return false;
    }
    return level->SaveTo(fileName);
}

bool LevelEditorLayer::LoadLevel(const std::string& fileName) {
    LevelInfo* level = GetLevel();
    if (!level) return false;
    // The list shows the writable folder, where the editor saves: read the file from
    // there, not from the game's own level folder.
    if (!level->LoadFromPath(FileHelper::GetWritablePath() + fileName, fileName, -1)) return false;
    m_shuffleNeedsConfirmation = true;
    // In shuffle mode a file without a start shows its target to shuffle, as entering
    // shuffle mode does.
    if (m_mode == kShuffleMode && level->startGrid.IsEmpty()) level->startGrid = level->targetGrid;
    // The controls show the loaded sizes; the selected height stays within them (in
    // shuffle mode from the moment editing comes back).
    ShowLevelSizes();
    LayOutBoard();
    UpdateRotateMenuItem();
    UpdateSolverLine();
    return true;
}

void LevelEditorLayer::ShowLevelSizes() {
    LevelInfo* level = GetLevel();
    if (!level) return;
    m_layerCountLabel->SetText(StringHelper::format("MaxLayerCount = %d", level->maxLayerCount));
    m_sideSizeLabel->SetText(StringHelper::format("SideSize = %d", level->sideSize));
    CreateZLayerLabels();
}

void LevelEditorLayer::LayOutBoard() {
    // The board's screen extent grows with its size about its centre point: measure it
    // once at the area's height, then scale and move it into the area.
    const eng::Rect area = GetBoardArea();
    const eng::Vec2 centre(area.MidX(), area.MidY());
    const float probe = area.size.height;
    m_board->SetCenterPoint(centre, probe);
    m_board->ResetWithSameRotation(true);
    const eng::Rect bounds = BoardBounds(*m_board);
    if (bounds.size.width <= 0.0f || bounds.size.height <= 0.0f) return;
    const float scale = std::min(area.size.width / bounds.size.width, area.size.height / bounds.size.height);
    const eng::Vec2 offset(bounds.MidX() - centre.x, bounds.MidY() - centre.y);
    m_board->SetCenterPoint(eng::Vec2(centre.x - offset.x * scale, centre.y - offset.y * scale),
                            probe * scale);
    ResetWithSameRotation(true);
}

// --- touches ---

void LevelEditorLayer::OnTouchesBegan(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesBegan(touches);
    if (touches.empty()) return;
    const eng::Vec2 point = touches.front()->Location();
    // The menus hear the same touch; one on a button is that button's alone.
    if (IsOnMenuItem(point)) return;
    TouchLevelEditor(point);
}

void LevelEditorLayer::OnTouchesEnded(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesEnded(touches);
}

bool LevelEditorLayer::IsOnMenuItem(const eng::Vec2& point) const {
    bool hit = false;
    ForEachMenu(this, [&](const eng::Menu* menu) {
        if (!hit && menu->VisibleInTree() && menu->ItemAt(point)) hit = true;
    });
    return hit;
}

void LevelEditorLayer::TouchLevelEditor(const eng::Vec2& point) {
    if (m_panel && m_panel->IsMenuVisible()) return;
    if (m_mode == kShuffleMode) {
        m_board->OnTouchBegin(point);
        return;
    }
    if (!IsEditMode()) return;

    LevelInfo* level = GetLevel();
    if (!level) return;
    if (m_shuffleNeedsConfirmation) {
        // A start grid without a gem holds no work, so it goes without asking.
        const bool shuffleHoldsWork = level->startGrid.LayerCount() > 0 && !level->startGrid.IsEmpty() &&
                                      !level->startGrid.IsEqualTo(level->targetGrid);
        if (shuffleHoldsWork) {
            ShowAlert();
            return;
        }
        level->startGrid.Clear();
        m_shuffleNeedsConfirmation = false;
    }

    BoxIsometric* box = m_board->GetBoxByTouchPointThroughProjection(point);
    if (!box) {
        UpdateSolverLine();  // the start grid may have gone
        return;
    }
    const IntPoint cell = box->GetGridPosition();
    const bool onFloor = box->GetZLayer() == kFloorLayer;
    LevelArray3D& target = level->targetGrid;
    if (m_mode == kHeightMode) {
        const int colour = onFloor ? m_selectedColor : box->GetColorIndex();
        for (int i = 0; i < level->maxLayerCount; ++i)
            target.Set(i, cell.x, cell.y, i < m_selectedHeight ? colour : 0);
    } else if (m_mode == kColorMode) {
        for (int i = 0; i < level->maxLayerCount; ++i) {
            if (target.Get(i, cell.x, cell.y) != 0) target.Set(i, cell.x, cell.y, m_selectedColor);
        }
    } else {
        // Gem mode: the one gem touched, or a first gem on an empty cell.
        target.Set(onFloor ? 0 : box->GetZLayer(), cell.x, cell.y, m_selectedColor);
    }
    // Only this column changed: the board updates it alone.
    m_board->UpdateColumn(cell);
    UpdateSolverLine();
}

// --- highlights ---

void LevelEditorLayer::ButSelectBlockHeightClick(eng::MenuItem* sender) {
    if (!IsEditMode()) return;
    if (sender) {
        SetMode(kHeightMode);
        ButSelectBlockColorClick(nullptr);
        m_selectedHeight = sender->Tag();
        RefreshGemHighlight();
    }
    LevelInfo* level = GetLevel();
    m_selectedHeight = Math::Clamp(m_selectedHeight, 0, level ? level->maxLayerCount : 0);
    for (eng::MenuLabel* label : m_heightLabels)
        Highlight(label, m_mode == kHeightMode && label->Tag() == m_selectedHeight);
}

void LevelEditorLayer::ButSelectBlockColorClick(eng::MenuItem* sender) {
    if (!IsEditMode()) return;
    if (sender) {
        SetMode(kColorMode);
        ButSelectBlockHeightClick(nullptr);
        m_selectedColor = sender->Tag();
        RefreshGemHighlight();
    }
    for (eng::MenuLabel* label : m_colorLabels)
        Highlight(label, m_mode == kColorMode && label->Tag() == m_selectedColor);
}

void LevelEditorLayer::ButSelectGemClick(eng::MenuItem* sender) {
    if (!IsEditMode() || !sender) return;
    SetMode(kGemMode);
    m_selectedColor = sender->Tag();
    RefreshHighlights();
}

void LevelEditorLayer::RefreshHighlights() {
    // Both lists: coming back to height mode from colour mode (through shuffle mode or
    // the alert) must also clear the colour label's red.
    ButSelectBlockColorClick(nullptr);
    ButSelectBlockHeightClick(nullptr);
    RefreshGemHighlight();
}

void LevelEditorLayer::RefreshGemHighlight() {
    if (!m_gemHighlight) return;
    const bool on = m_mode == kGemMode && m_selectedColor >= 1 && m_selectedColor <= kColorCount;
    m_gemHighlight->SetVisible(on);
    if (!on) return;
    const eng::Vec2 at = m_gemItems[static_cast<std::size_t>(m_selectedColor - 1)]->Position();
    m_gemHighlight->SetPosition(at.x - kGemHighlightSize * 0.5f, at.y - kGemHighlightSize * 0.5f);
}

// --- regulators ---

void LevelEditorLayer::ResizeStartGrid() {
    LevelInfo* level = GetLevel();
    if (level && level->startGrid.LayerCount() > 0)
        level->startGrid.Init(level->maxLayerCount, level->sideSize);
}

void LevelEditorLayer::ButAddZLevelClick(eng::MenuItem* sender) {
    if (!IsEditMode()) return;
    LevelInfo* level = GetLevel();
    if (!level) return;
    const int change = sender ? sender->Tag() : 0;
    level->maxLayerCount = Math::Clamp(level->maxLayerCount + change, kMinLayerCount, kMaxLayerCount);
    ResizeStartGrid();
    ResetWithSameRotation(true);
    m_layerCountLabel->SetText(StringHelper::format("MaxLayerCount = %d", level->maxLayerCount));
    CreateZLayerLabels();
    UpdateSolverLine();
}

void LevelEditorLayer::ButAddSideSizeClick(eng::MenuItem* sender) {
    if (!IsEditMode()) return;
    LevelInfo* level = GetLevel();
    if (!level) return;
    const int change = sender ? sender->Tag() : 0;
    level->sideSize = Math::Clamp(level->sideSize + change, kMinSideSize, kMaxSideSize);
    ResizeStartGrid();
    // Each side has its own board margins: the board is fitted again.
    LayOutBoard();
    m_sideSizeLabel->SetText(StringHelper::format("SideSize = %d", level->sideSize));
    UpdateSolverLine();
}

void LevelEditorLayer::CreateZLayerLabels() {
    for (eng::MenuLabel* label : m_heightLabels) label->RemoveFromParent(true);
    m_heightLabels.clear();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    LevelInfo* level = GetLevel();
    const int top = level ? level->maxLayerCount : 0;
    for (int k = 0; k <= top; ++k) {
        const eng::Vec2 position(0.97f * window.width, 0.81f * window.height - (25.0f * k + 25.0f));
        eng::MenuLabel* label = CCLabelHelper::CreateMenuLabel(
            StringHelper::format("[%d]", k), k, position, this, &LevelEditorLayer::ButSelectBlockHeightClick);
        m_editMenu->AddItem(label);
        m_heightLabels.push_back(label);
    }
    ButSelectBlockHeightClick(nullptr);
}

// --- board commands ---

void LevelEditorLayer::ButClearFieldClick(eng::MenuItem*) {
    if (!IsEditMode()) return;
    LevelInfo* level = GetLevel();
    if (!level) return;
    level->targetGrid.SetToZero();
    level->startGrid.SetToZero();
    ResetWithSameRotation(false);
    UpdateSolverLine();
}

void LevelEditorLayer::ButRotateClick(eng::MenuItem*) {
    m_board->RotateBoxField(1);
    UpdateRotateMenuItem();
}

void LevelEditorLayer::UpdateRotateMenuItem() {
    if (m_rotateItem) m_rotateItem->SetText(StringHelper::format("ROTATE%d", m_board->GetRotateIndex()));
}

void LevelEditorLayer::ResetWithSameRotation(bool keepRotation) {
    m_board->ResetWithSameRotation(keepRotation);
    UpdateRotateMenuItem();
}

// --- shuffle mode ---

void LevelEditorLayer::ButShuffleModeOnClick(eng::MenuItem*) {
    if (m_mode == kShuffleMode) {
        SetMode(kHeightMode);
        m_shuffleNeedsConfirmation = true;
    } else if (IsEditMode()) {
        SetMode(kShuffleMode);
    } else {
        return;
    }
    RefreshHighlights();
    LevelInfo* level = GetLevel();
    // A start grid without a gem counts as none: the shuffle starts from the target.
    if (level && m_mode == kShuffleMode && level->startGrid.IsEmpty()) level->startGrid = level->targetGrid;
    ShowModeControls();
    ResetWithSameRotation(true);
    UpdateSolverLine();
}

void LevelEditorLayer::ShowModeControls() {
    const bool shuffle = m_mode == kShuffleMode;
    m_shuffleToggleItem->SetText(shuffle ? "SHUFFLE MODE ON" : "SHUFFLE MODE OFF");
    m_shuffleMenu->SetVisible(shuffle);
    m_editMenu->SetVisible(!shuffle);
    if (LevelInfo* level = GetLevel())
        level->workingGrid = shuffle ? LevelInfo::WorkingGrid::Start : LevelInfo::WorkingGrid::Target;
}

void LevelEditorLayer::ButShuffleModeClearClick(eng::MenuItem*) {
    if (m_mode != kShuffleMode) return;
    LevelInfo* level = GetLevel();
    if (!level) return;
    level->startGrid = level->targetGrid;
    ResetWithSameRotation(true);
    UpdateSolverLine();
}

// --- the alert ---

void LevelEditorLayer::ShowAlert() {
    SetMode(kAlertMode);
    m_alert = eng::Held<UIDebugAlert>(
        UIDebugAlert::ShowAlert(this, kAlertText, this, &LevelEditorLayer::OnAlertButtonClick));
}

void LevelEditorLayer::OnAlertButtonClick(bool yes) {
    m_alert = eng::Held<UIDebugAlert>();
    if (yes) {
        if (LevelInfo* level = GetLevel()) level->startGrid.Clear();
        m_shuffleNeedsConfirmation = false;
    }
    SetMode(kHeightMode);
    RefreshHighlights();
    UpdateSolverLine();
}

void LevelEditorLayer::CloseAlert() {
    if (m_mode != kAlertMode || !m_alert) return;
    eng::Held<UIDebugAlert> alert = m_alert;
    alert->Answer(false);
}

// --- the solver line ---

void LevelEditorLayer::UpdateSolverLine() {
    const LevelInfo* level = GetLevel();
    if (!level || !m_solverLabel) return;
    if (m_checkedLevel && SameLevel(*m_checkedLevel, *level)) return;
    m_checkedLevel = *level;

    const std::vector<std::string> problems =
        FindPlayProblems(level->startGrid, level->targetGrid, level->maxLayerCount, level->sideSize);
    if (!problems.empty()) {
        m_solver->Cancel();
        eng::Trace::Emit("editor_solver", {{"result", "unsolvable"}, {"reason", problems.front()}});
        ShowSolverLine("NOT SOLVABLE: " + problems.front(), kNotSolvable);
        return;
    }
    eng::Trace::Emit("editor_solver", {{"result", "searching"}});
    ShowSolverLine("SEARCHING", kPlain);
    SolveOptions options;
    options.maxStates = kSolverMaxStates;
    options.maxBytes = kSolverMaxBytes;
    m_solver->Start(level->startGrid, level->targetGrid, level->maxLayerCount, level->sideSize, options,
                    [this](const SolveResult& result) { OnSolverAnswer(result); });
}

void LevelEditorLayer::OnSolverAnswer(const SolveResult& result) {
    switch (result.status) {
        case SolveStatus::Solved: {
            const int moves = static_cast<int>(result.moves.size());
            eng::Trace::Emit("editor_solver", {{"result", "solvable"}, {"moves", moves}});
            ShowSolverLine(StringHelper::format("SOLVABLE IN %d %s", moves, moves == 1 ? "MOVE" : "MOVES"),
                           kSolvable);
            return;
        }
        case SolveStatus::Unsolvable: {
            const char* reason = kNoWayToTheTarget;
            eng::Trace::Emit("editor_solver", {{"result", "unsolvable"}, {"reason", reason}});
            ShowSolverLine(std::string("NOT SOLVABLE: ") + reason, kNotSolvable);
            return;
        }
        case SolveStatus::Unknown:
            eng::Trace::Emit("editor_solver", {{"result", "unknown"}});
            ShowSolverLine("NOT KNOWN: too many positions for the search", kPlain);
            return;
        case SolveStatus::Refused:
            eng::Trace::Emit("editor_solver", {{"result", "unsolvable"}, {"reason", result.reason}});
            ShowSolverLine("NOT SOLVABLE: " + result.reason, kNotSolvable);
            return;
    }
}

void LevelEditorLayer::ShowSolverLine(const std::string& text, const eng::Color3& colour) {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    m_solverLabel->SetText(text);
    m_solverLabel->SetColor(colour);
    // A long reason is made smaller rather than run under BACK or the colour column.
    m_solverLabel->SetScale(1.0f);
    const float natural = m_solverLabel->ContentSize().width;
    const float room = (kSolverLineRight - kSolverLineLeft) * window.width;
    m_solverLabel->SetScale(natural * kSolverLineScale > room ? room / natural : kSolverLineScale);
}

// --- leaving ---

void LevelEditorLayer::ButPlayClick(eng::MenuItem*) {
    if (m_mode == kAlertMode) return;
    const LevelInfo* level = GetLevel();
    if (!level) return;
    if (level->startGrid.IsEmpty()) {
        m_panel->ShowMessage("NOTHING TO PLAY: PREPARE A SHUFFLE FIRST");
        return;
    }
    const Session session = GetSession();
    MemoryManagement::shared_ptr<LevelInfo> played(new LevelInfo(session.level));
    played->levelIndex = -1;  // not one of the game's levels
    RunAction(CCCallLambda::Create(kBackDelay, [session, played] {
        SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelGameplayLayer::GetScene(
            played,
            ZorbelGameplayLayer::ReturnScene([session] { return LevelEditorLayer::GetScene(session); })));
    }));
}

void LevelEditorLayer::ButBackClick(eng::MenuItem*) {
    RunAction(CCCallLambda::Create(kBackDelay, [] {
        SceneManager::Inst()->ReplaceSceneWithNoTransition(ZorbelSelectLevelLayer::GetScene());
    }));
}
