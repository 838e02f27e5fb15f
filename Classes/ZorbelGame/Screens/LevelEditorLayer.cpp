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
    : solver_(std::make_unique<BackgroundSolver>(ScreenParts::SolverMainThread())) {}

LevelEditorLayer::LevelEditorLayer(const Session& session) : LevelEditorLayer() {
    session_ = session;
}

LevelEditorLayer::~LevelEditorLayer() {
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    solver_.reset();  // stops a search before the labels it would write to are gone
    delete panel_;
    delete polygonDrawer_;
}

LevelInfo* LevelEditorLayer::GetLevel() const {
    return board_ ? board_->GetLevelInfo().get() : nullptr;
}

void LevelEditorLayer::SetMode(int mode) {
    if (mode == mode_) return;
    mode_ = mode;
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
    solver_->WaitIdle();
}

// --- building the screen ---

void LevelEditorLayer::OnEnter() {
    TouchableLayerBase::OnEnter();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;

    polygonDrawer_ = new GLPrimitiveDraw;
    board_ = BoxController::Create(polygonDrawer_, false);
    AddChild(board_, 0);
    board_->Init();

    CreateSaveLoadLevelUI();

    shuffleToggleItem_ = CCLabelHelper::CreateMenuLabel("SHUFFLE MODE OFF", 0, {0.2f * w, 0.89f * h}, this,
                                                        &LevelEditorLayer::ButShuffleModeOnClick);
    // SAVE and LOAD act in every mode; an open alert is answered NO first, so that the
    // panel never opens under it and a loaded file's shuffle is never dropped by it.
    eng::MenuLabel* save =
        CCLabelHelper::CreateMenuLabel("SAVE", 0, {0.95f * w, 0.95f * h}, [this](eng::MenuItem* s) {
            CloseAlert();
            panel_->ButSaveLevelClick(s);
        });
    eng::MenuLabel* load =
        CCLabelHelper::CreateMenuLabel("LOAD", 0, {0.85f * w, 0.95f * h}, [this](eng::MenuItem* s) {
            CloseAlert();
            panel_->ButLoadLevelClick(s);
        });
    rotateItem_ = CCLabelHelper::CreateMenuLabel("ROTATE", 0, {0.55f * w, 0.95f * h}, this,
                                                 &LevelEditorLayer::ButRotateClick);
    eng::MenuLabel* play = CCLabelHelper::CreateMenuLabel("PLAY", 0, {0.42f * w, 0.95f * h}, this,
                                                          &LevelEditorLayer::ButPlayClick);
    eng::MenuLabel* back = CCLabelHelper::CreateMenuLabel("BACK", 0, {0.06f * w, 0.04f * h}, this,
                                                          &LevelEditorLayer::ButBackClick);
    eng::MenuLabel* clearAll = CCLabelHelper::CreateMenuLabel("CLEAR ALL", 0, {0.7f * w, 0.95f * h}, this,
                                                              &LevelEditorLayer::ButClearFieldClick);
    eng::MenuLabel* clearShuffle = CCLabelHelper::CreateMenuLabel(
        "CLEAR SHUFFLE MODE", 0, {0.2f * w, 0.97f * h}, this, &LevelEditorLayer::ButShuffleModeClearClick);

    mainMenu_ = eng::Menu::Create();
    for (eng::MenuLabel* item : {shuffleToggleItem_, save, load, rotateItem_, back, play})
        mainMenu_->AddItem(item);
    mainMenu_->SetPosition(0.0f, 0.0f);
    AddChild(mainMenu_, kMenuZOrder);

    shuffleMenu_ = eng::Menu::Create();
    shuffleMenu_->AddItem(clearShuffle);
    shuffleMenu_->SetPosition(0.0f, 0.0f);
    shuffleMenu_->SetVisible(false);
    AddChild(shuffleMenu_, kMenuZOrder);

    editMenu_ = eng::Menu::Create();
    editMenu_->AddItem(clearAll);
    editMenu_->SetPosition(0.0f, 0.0f);
    AddChild(editMenu_, kMenuZOrder);

    layerCountLabel_ =
        CCLabelHelper::CreateLabelRegulator(this, editMenu_, {0.8f * w, 0.89f * h}, kRegulatorOffset,
                                            &LevelEditorLayer::ButAddZLevelClick, kRegulatorScale);
    sideSizeLabel_ =
        CCLabelHelper::CreateLabelRegulator(this, editMenu_, {0.8f * w, 0.85f * h}, kRegulatorOffset,
                                            &LevelEditorLayer::ButAddSideSizeClick, kRegulatorScale);
    CCLabelHelper::CreateLabel(this, "Layer", {0.96f * w, 0.81f * h});
    selectedHeight_ = 1;

    // A frame, not a filled square: a red square beside the swatches would read as one.
    gemHighlight_ = eng::Node::Create();
    gemHighlight_->SetContentSize({kGemHighlightSize, kGemHighlightSize});
    const eng::Color4 red{kHighlight.r, kHighlight.g, kHighlight.b, 255};
    const float far = kGemHighlightSize - kGemHighlightLine;
    for (const eng::Rect& bar : {eng::Rect(0, 0, kGemHighlightSize, kGemHighlightLine),
                                 eng::Rect(0, far, kGemHighlightSize, kGemHighlightLine),
                                 eng::Rect(0, 0, kGemHighlightLine, kGemHighlightSize),
                                 eng::Rect(far, 0, kGemHighlightLine, kGemHighlightSize)}) {
        eng::SolidLayer* line = eng::SolidLayer::Create(red, bar.size);
        line->SetPosition(bar.origin);
        gemHighlight_->AddChild(line);
    }
    gemHighlight_->SetVisible(false);
    AddChild(gemHighlight_, kGemHighlightZOrder);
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
        editMenu_->AddItem(gemItem);
        gemItems_.push_back(gemItem);
        eng::MenuLabel* label = CCLabelHelper::CreateMenuLabel("[]", i, {0.95f * w, y + 5.0f}, this,
                                                               &LevelEditorLayer::ButSelectBlockColorClick);
        editMenu_->AddItem(label);
        colorLabels_.push_back(label);
    }
    selectedColor_ = 1;

    solverLabel_ = CCLabelHelper::CreateLabel(
        this, "", {0.5f * (kSolverLineLeft + kSolverLineRight) * w, kSolverLineY * h});

    if (session_) {
        TakeUpSession(*session_);
        session_.reset();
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
    solver_->Cancel();
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    TouchableLayerBase::OnLeave();
}

void LevelEditorLayer::TakeUpSession(const Session& session) {
    LevelInfo* level = GetLevel();
    *level = session.level;
    selectedHeight_ = session.selectedHeight;
    selectedColor_ = session.selectedColor;
    shuffleNeedsConfirmation_ = session.shuffleNeedsConfirmation;
    panel_->SetCurrentName(session.proposedName);
    SetMode(session.mode == kShuffleMode || session.mode == kColorMode || session.mode == kGemMode
                ? session.mode
                : kHeightMode);
    ShowModeControls();
    ShowLevelSizes();
    LayOutBoard();
    board_->RotateBoxField(session.rotation);
    UpdateRotateMenuItem();
    RefreshHighlights();
}

LevelEditorLayer::Session LevelEditorLayer::GetSession() const {
    Session session;
    if (const LevelInfo* level = GetLevel()) session.level = *level;
    session.mode = mode_ == kAlertMode ? kHeightMode : mode_;
    session.selectedHeight = selectedHeight_;
    session.selectedColor = selectedColor_;
    session.rotation = board_ ? board_->GetRotateIndex() : 0;
    session.shuffleNeedsConfirmation = shuffleNeedsConfirmation_;
    if (panel_) session.proposedName = panel_->GetCurrentName();
    return session;
}

void LevelEditorLayer::CreateSaveLoadLevelUI() {
    panel_ = new SaveLoadLevelUI(this);
    panel_->Init();
    panel_->SetSaveHandler([this](const std::string& fileName) { return SaveLevel(fileName); });
    panel_->SetLoadHandler([this](const std::string& fileName) { return LoadLevel(fileName); });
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
    shuffleNeedsConfirmation_ = true;
    // In shuffle mode a file without a start shows its target to shuffle, as entering
    // shuffle mode does.
    if (mode_ == kShuffleMode && level->startGrid.IsEmpty()) level->startGrid = level->targetGrid;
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
    layerCountLabel_->SetText(StringHelper::format("MaxLayerCount = %d", level->maxLayerCount));
    sideSizeLabel_->SetText(StringHelper::format("SideSize = %d", level->sideSize));
    CreateZLayerLabels();
}

void LevelEditorLayer::LayOutBoard() {
    // The board's screen extent grows with its size about its centre point: measure it
    // once at the area's height, then scale and move it into the area.
    const eng::Rect area = GetBoardArea();
    const eng::Vec2 centre(area.MidX(), area.MidY());
    const float probe = area.size.height;
    board_->SetCenterPoint(centre, probe);
    board_->ResetWithSameRotation(true);
    const eng::Rect bounds = BoardBounds(*board_);
    if (bounds.size.width <= 0.0f || bounds.size.height <= 0.0f) return;
    const float scale = std::min(area.size.width / bounds.size.width, area.size.height / bounds.size.height);
    const eng::Vec2 offset(bounds.MidX() - centre.x, bounds.MidY() - centre.y);
    board_->SetCenterPoint(eng::Vec2(centre.x - offset.x * scale, centre.y - offset.y * scale),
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
    if (panel_ && panel_->IsMenuVisible()) return;
    if (mode_ == kShuffleMode) {
        board_->OnTouchBegin(point);
        return;
    }
    if (!IsEditMode()) return;

    LevelInfo* level = GetLevel();
    if (!level) return;
    if (shuffleNeedsConfirmation_) {
        // A start grid without a gem holds no work, so it goes without asking.
        const bool shuffleHoldsWork = level->startGrid.LayerCount() > 0 && !level->startGrid.IsEmpty() &&
                                      !level->startGrid.IsEqualTo(level->targetGrid);
        if (shuffleHoldsWork) {
            ShowAlert();
            return;
        }
        level->startGrid.Clear();
        shuffleNeedsConfirmation_ = false;
    }

    BoxIsometric* box = board_->GetBoxByTouchPointThroughProjection(point);
    if (!box) {
        UpdateSolverLine();  // the start grid may have gone
        return;
    }
    const IntPoint cell = box->GetGridPosition();
    const bool onFloor = box->GetZLayer() == kFloorLayer;
    LevelArray3D& target = level->targetGrid;
    if (mode_ == kHeightMode) {
        const int colour = onFloor ? selectedColor_ : box->GetColorIndex();
        for (int i = 0; i < level->maxLayerCount; ++i)
            target.Set(i, cell.x, cell.y, i < selectedHeight_ ? colour : 0);
    } else if (mode_ == kColorMode) {
        for (int i = 0; i < level->maxLayerCount; ++i) {
            if (target.Get(i, cell.x, cell.y) != 0) target.Set(i, cell.x, cell.y, selectedColor_);
        }
    } else {
        // Gem mode: the one gem touched, or a first gem on an empty cell.
        target.Set(onFloor ? 0 : box->GetZLayer(), cell.x, cell.y, selectedColor_);
    }
    // Only this column changed: the board updates it alone.
    board_->UpdateColumn(cell);
    UpdateSolverLine();
}

// --- highlights ---

void LevelEditorLayer::ButSelectBlockHeightClick(eng::MenuItem* sender) {
    if (!IsEditMode()) return;
    if (sender) {
        SetMode(kHeightMode);
        ButSelectBlockColorClick(nullptr);
        selectedHeight_ = sender->Tag();
        RefreshGemHighlight();
    }
    LevelInfo* level = GetLevel();
    selectedHeight_ = Math::Clamp(selectedHeight_, 0, level ? level->maxLayerCount : 0);
    for (eng::MenuLabel* label : heightLabels_)
        Highlight(label, mode_ == kHeightMode && label->Tag() == selectedHeight_);
}

void LevelEditorLayer::ButSelectBlockColorClick(eng::MenuItem* sender) {
    if (!IsEditMode()) return;
    if (sender) {
        SetMode(kColorMode);
        ButSelectBlockHeightClick(nullptr);
        selectedColor_ = sender->Tag();
        RefreshGemHighlight();
    }
    for (eng::MenuLabel* label : colorLabels_)
        Highlight(label, mode_ == kColorMode && label->Tag() == selectedColor_);
}

void LevelEditorLayer::ButSelectGemClick(eng::MenuItem* sender) {
    if (!IsEditMode() || !sender) return;
    SetMode(kGemMode);
    selectedColor_ = sender->Tag();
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
    if (!gemHighlight_) return;
    const bool on = mode_ == kGemMode && selectedColor_ >= 1 && selectedColor_ <= kColorCount;
    gemHighlight_->SetVisible(on);
    if (!on) return;
    const eng::Vec2 at = gemItems_[static_cast<std::size_t>(selectedColor_ - 1)]->Position();
    gemHighlight_->SetPosition(at.x - kGemHighlightSize * 0.5f, at.y - kGemHighlightSize * 0.5f);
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
    layerCountLabel_->SetText(StringHelper::format("MaxLayerCount = %d", level->maxLayerCount));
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
    sideSizeLabel_->SetText(StringHelper::format("SideSize = %d", level->sideSize));
    UpdateSolverLine();
}

void LevelEditorLayer::CreateZLayerLabels() {
    for (eng::MenuLabel* label : heightLabels_) label->RemoveFromParent(true);
    heightLabels_.clear();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    LevelInfo* level = GetLevel();
    const int top = level ? level->maxLayerCount : 0;
    for (int k = 0; k <= top; ++k) {
        const eng::Vec2 position(0.97f * window.width, 0.81f * window.height - (25.0f * k + 25.0f));
        eng::MenuLabel* label = CCLabelHelper::CreateMenuLabel(
            StringHelper::format("[%d]", k), k, position, this, &LevelEditorLayer::ButSelectBlockHeightClick);
        editMenu_->AddItem(label);
        heightLabels_.push_back(label);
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
    board_->RotateBoxField(1);
    UpdateRotateMenuItem();
}

void LevelEditorLayer::UpdateRotateMenuItem() {
    if (rotateItem_) rotateItem_->SetText(StringHelper::format("ROTATE%d", board_->GetRotateIndex()));
}

void LevelEditorLayer::ResetWithSameRotation(bool keepRotation) {
    board_->ResetWithSameRotation(keepRotation);
    UpdateRotateMenuItem();
}

// --- shuffle mode ---

void LevelEditorLayer::ButShuffleModeOnClick(eng::MenuItem*) {
    if (mode_ == kShuffleMode) {
        SetMode(kHeightMode);
        shuffleNeedsConfirmation_ = true;
    } else if (IsEditMode()) {
        SetMode(kShuffleMode);
    } else {
        return;
    }
    RefreshHighlights();
    LevelInfo* level = GetLevel();
    // A start grid without a gem counts as none: the shuffle starts from the target.
    if (level && mode_ == kShuffleMode && level->startGrid.IsEmpty()) level->startGrid = level->targetGrid;
    ShowModeControls();
    ResetWithSameRotation(true);
    UpdateSolverLine();
}

void LevelEditorLayer::ShowModeControls() {
    const bool shuffle = mode_ == kShuffleMode;
    shuffleToggleItem_->SetText(shuffle ? "SHUFFLE MODE ON" : "SHUFFLE MODE OFF");
    shuffleMenu_->SetVisible(shuffle);
    editMenu_->SetVisible(!shuffle);
    if (LevelInfo* level = GetLevel())
        level->workingGrid = shuffle ? LevelInfo::WorkingGrid::Start : LevelInfo::WorkingGrid::Target;
}

void LevelEditorLayer::ButShuffleModeClearClick(eng::MenuItem*) {
    if (mode_ != kShuffleMode) return;
    LevelInfo* level = GetLevel();
    if (!level) return;
    level->startGrid = level->targetGrid;
    ResetWithSameRotation(true);
    UpdateSolverLine();
}

// --- the alert ---

void LevelEditorLayer::ShowAlert() {
    SetMode(kAlertMode);
    alert_ = eng::Held<UIDebugAlert>(
        UIDebugAlert::ShowAlert(this, kAlertText, this, &LevelEditorLayer::OnAlertButtonClick));
}

void LevelEditorLayer::OnAlertButtonClick(bool yes) {
    alert_ = eng::Held<UIDebugAlert>();
    if (yes) {
        if (LevelInfo* level = GetLevel()) level->startGrid.Clear();
        shuffleNeedsConfirmation_ = false;
    }
    SetMode(kHeightMode);
    RefreshHighlights();
    UpdateSolverLine();
}

void LevelEditorLayer::CloseAlert() {
    if (mode_ != kAlertMode || !alert_) return;
    eng::Held<UIDebugAlert> alert = alert_;
    alert->Answer(false);
}

// --- the solver line ---

void LevelEditorLayer::UpdateSolverLine() {
    const LevelInfo* level = GetLevel();
    if (!level || !solverLabel_) return;
    if (checkedLevel_ && SameLevel(*checkedLevel_, *level)) return;
    checkedLevel_ = *level;

    const std::vector<std::string> problems =
        FindPlayProblems(level->startGrid, level->targetGrid, level->maxLayerCount, level->sideSize);
    if (!problems.empty()) {
        solver_->Cancel();
        eng::Trace::Emit("editor_solver", {{"result", "unsolvable"}, {"reason", problems.front()}});
        ShowSolverLine("NOT SOLVABLE: " + problems.front(), kNotSolvable);
        return;
    }
    eng::Trace::Emit("editor_solver", {{"result", "searching"}});
    ShowSolverLine("SEARCHING", kPlain);
    SolveOptions options;
    options.maxStates = kSolverMaxStates;
    options.maxBytes = kSolverMaxBytes;
    solver_->Start(level->startGrid, level->targetGrid, level->maxLayerCount, level->sideSize, options,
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
    solverLabel_->SetText(text);
    solverLabel_->SetColor(colour);
    // A long reason is made smaller rather than run under BACK or the colour column.
    solverLabel_->SetScale(1.0f);
    const float natural = solverLabel_->ContentSize().width;
    const float room = (kSolverLineRight - kSolverLineLeft) * window.width;
    solverLabel_->SetScale(natural * kSolverLineScale > room ? room / natural : kSolverLineScale);
}

// --- leaving ---

void LevelEditorLayer::ButPlayClick(eng::MenuItem*) {
    if (mode_ == kAlertMode) return;
    const LevelInfo* level = GetLevel();
    if (!level) return;
    if (level->startGrid.IsEmpty()) {
        panel_->ShowMessage("NOTHING TO PLAY: PREPARE A SHUFFLE FIRST");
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
