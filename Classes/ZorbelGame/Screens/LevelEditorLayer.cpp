#include "LevelEditorLayer.h"

#include <functional>

#include "BoxCommon.h"
#include "BoxController.h"
#include "BoxIsometric.h"
#include "CCLabelHelper.h"
#include "CustomActions.h"
#include "FileHelper.h"
#include "GLPrimitiveDraw.h"
#include "InputHelper.h"
#include "LevelInfo.h"
#include "MathHelper.h"
#include "SaveLoadLevelUI.h"
#include "SceneBaseWithToucheableLayers.h"
#include "SceneManager.h"
#include "SpriteHelper.h"
#include "StringHelper.h"
#include "TextureHelper.h"
#include "UIDebugAlert.h"
#include "ZorbelSelectLevelLayer.h"
#include "eng/layer.h"
#include "eng/trace.h"

namespace {

const char* const kAlertText = "Shuffle level will be destroyed. Do you really want to do editing?";
const float kBackDelay = 0.01f;
const float kRegulatorOffset = 110.0f;
const float kRegulatorScale = 1.0f;
const float kSwatchSize = 20.0f;
// The largest board size, as a share of the window's width, that keeps every cell of
// a 10-side board inside the window and left of the colour column.
const float kBoardWidthShare = 0.62f;
// The gem of each colour stands left of its swatch, this high and this far from it.
const float kGemIconHeight = 24.0f;
const float kGemIconGap = 18.0f;
const eng::Color3 kHighlight{255, 0, 0};
const eng::Color3 kPlain{255, 255, 255};

void Highlight(eng::MenuLabel* item, bool on) { item->Label()->SetColor(on ? kHighlight : kPlain); }

const char* ModeName(int mode) {
    switch (mode) {
        case LevelEditorLayer::kHeightMode: return "height";
        case LevelEditorLayer::kColorMode: return "colour";
        case LevelEditorLayer::kShuffleMode: return "shuffle";
        case LevelEditorLayer::kAlertMode: return "alert";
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

}  // namespace

SceneBase* LevelEditorLayer::GetScene() {
    return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, new LevelEditorLayer);
}

LevelEditorLayer::~LevelEditorLayer() {
    delete m_panel;
    delete m_polygonDrawer;
}

LevelInfo* LevelEditorLayer::GetLevel() const { return m_board ? m_board->GetLevelInfo().get() : nullptr; }

void LevelEditorLayer::SetMode(int mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    eng::Trace::Emit("editor_mode", {{"mode", ModeName(mode)}});
}

// --- building the screen ---

void LevelEditorLayer::OnEnter() {
    TouchableLayerBase::OnEnter();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;

    SetMode(kHeightMode);

    m_polygonDrawer = new GLPrimitiveDraw;
    m_board = BoxController::Create(m_polygonDrawer, false);
    AddChild(m_board, 0);
    m_board->Init();
    // Sized by the height, a 10-side board is about 1.4 heights wide: on a frame
    // narrower than the 16:9 the layout was made for, its corner cells would fall off
    // the window's sides, out of the designer's reach. There it is sized by the width.
    if (w * kBoardWidthShare < h) {
        m_board->SetCenterPoint({0.5f * w, 0.5f * h}, w * kBoardWidthShare);
        m_board->ResetWithSameRotation(false);
    }

    CreateSaveLoadLevelUI();

    m_shuffleToggleItem = CCLabelHelper::CreateMenuLabel("SHUFFLE MODE OFF", 0, {0.2f * w, 0.89f * h}, this,
                                                         &LevelEditorLayer::ButShuffleModeOnClick);
    eng::MenuLabel* save = CCLabelHelper::CreateMenuLabel(
        "SAVE", 0, {0.95f * w, 0.95f * h}, [this](eng::MenuItem* sender) { m_panel->ButSaveLevelClick(sender); });
    eng::MenuLabel* load = CCLabelHelper::CreateMenuLabel(
        "LOAD", 0, {0.85f * w, 0.95f * h}, [this](eng::MenuItem* sender) { m_panel->ButLoadLevelClick(sender); });
    m_rotateItem =
        CCLabelHelper::CreateMenuLabel("ROTATE", 0, {0.55f * w, 0.95f * h}, this, &LevelEditorLayer::ButRotateClick);
    eng::MenuLabel* back =
        CCLabelHelper::CreateMenuLabel("BACK", 0, {0.3f * w, 0.1f * h}, this, &LevelEditorLayer::ButBackClick);
    eng::MenuLabel* clearAll = CCLabelHelper::CreateMenuLabel("CLEAR ALL", 0, {0.7f * w, 0.95f * h}, this,
                                                              &LevelEditorLayer::ButClearFieldClick);
    eng::MenuLabel* clearShuffle = CCLabelHelper::CreateMenuLabel(
        "CLEAR SHUFFLE MODE", 0, {0.2f * w, 0.97f * h}, this, &LevelEditorLayer::ButShuffleModeClearClick);

    m_mainMenu = eng::Menu::Create();
    for (eng::MenuLabel* item : {m_shuffleToggleItem, save, load, m_rotateItem, back}) m_mainMenu->AddItem(item);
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

    m_layerCountLabel = CCLabelHelper::CreateLabelRegulator(this, m_editMenu, {0.8f * w, 0.89f * h}, kRegulatorOffset,
                                                            &LevelEditorLayer::ButAddZLevelClick, kRegulatorScale);
    ButAddZLevelClick(nullptr);
    m_sideSizeLabel = CCLabelHelper::CreateLabelRegulator(this, m_editMenu, {0.8f * w, 0.85f * h}, kRegulatorOffset,
                                                          &LevelEditorLayer::ButAddSideSizeClick, kRegulatorScale);
    ButAddSideSizeClick(nullptr);

    CCLabelHelper::CreateLabel(this, "Layer", {0.96f * w, 0.81f * h});
    m_selectedHeight = 1;
    CreateZLayerLabels();

    for (int i = 1; i <= kColorCount; ++i) {
        const float y = 0.4f * h - (30.0f * i + 30.0f);
        eng::SolidLayer* swatch = eng::SolidLayer::Create(BoxCommon::Colors[i], {kSwatchSize, kSwatchSize});
        swatch->SetPosition(0.9f * w, y);
        AddChild(swatch, kSwatchZOrder);
        // The palette's plain colours are not the gems' own (5 is cyan on the swatch,
        // an orange gem on the board): show the gem the colour puts down.
        const std::string gemImage = TextureHelper::Inst()->GetBoxImagePath(i, kGemIconHeight, false);
        if (eng::Sprite* gem = SpriteHelper::CreateSpriteWithTextureName(this, kSwatchZOrder, gemImage)) {
            const float imageHeight = gem->ContentSize().height;
            if (imageHeight > 0.0f) gem->SetScale(kGemIconHeight / imageHeight);
            gem->SetPosition(0.9f * w - kGemIconGap, y + kSwatchSize * 0.5f);
        }
        eng::MenuLabel* label = CCLabelHelper::CreateMenuLabel("[]", i, {0.95f * w, y + 5.0f}, this,
                                                               &LevelEditorLayer::ButSelectBlockColorClick);
        m_editMenu->AddItem(label);
        m_colorLabels.push_back(label);
    }
    m_selectedColor = 1;
    ButSelectBlockColorClick(nullptr);
}

void LevelEditorLayer::OnLeave() { TouchableLayerBase::OnLeave(); }

void LevelEditorLayer::CreateSaveLoadLevelUI() {
    m_panel = new SaveLoadLevelUI(this);
    m_panel->Init();
    m_panel->SetSaveHandler([this](const std::string& fileName) {
        LevelInfo* level = GetLevel();
        return level && level->SaveTo(fileName);
    });
    m_panel->SetLoadHandler([this](const std::string& fileName) { return LoadLevel(fileName); });
}

bool LevelEditorLayer::LoadLevel(const std::string& fileName) {
    LevelInfo* level = GetLevel();
    if (!level) return false;
    // The list shows the writable folder, where the editor saves: read the file from
    // there, not from the game's own level folder.
    if (!level->LoadFromPath(FileHelper::GetWritablePath() + fileName, fileName, -1)) return false;
    ResetWithSameRotation(true);
    m_shuffleNeedsConfirmation = true;
    // The controls show the loaded sizes; the selected height stays within them (in
    // shuffle mode from the moment editing comes back).
    m_layerCountLabel->SetText(StringHelper::format("MaxLayerCount = %d", level->maxLayerCount));
    m_sideSizeLabel->SetText(StringHelper::format("SideSize = %d", level->sideSize));
    CreateZLayerLabels();
    return true;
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

void LevelEditorLayer::OnTouchesEnded(const eng::TouchList& touches) { TouchableLayerBase::OnTouchesEnded(touches); }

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
    if (!box) return;
    const IntPoint cell = box->GetGridPosition();
    LevelArray3D& target = level->targetGrid;
    if (m_mode == kHeightMode) {
        const int colour = box->GetZLayer() == -1 ? m_selectedColor : box->GetColorIndex();
        for (int i = 0; i < level->maxLayerCount; ++i) target.Set(i, cell.x, cell.y, i < m_selectedHeight ? colour : 0);
    } else {
        for (int i = 0; i < level->maxLayerCount; ++i) {
            if (target.Get(i, cell.x, cell.y) != 0) target.Set(i, cell.x, cell.y, m_selectedColor);
        }
    }
    ResetWithSameRotation(true);
}

// --- highlights ---

void LevelEditorLayer::ButSelectBlockHeightClick(eng::MenuItem* sender) {
    if (!IsEditMode()) return;
    if (sender) {
        SetMode(kHeightMode);
        ButSelectBlockColorClick(nullptr);
        m_selectedHeight = sender->Tag();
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
    }
    for (eng::MenuLabel* label : m_colorLabels)
        Highlight(label, m_mode == kColorMode && label->Tag() == m_selectedColor);
}

void LevelEditorLayer::RefreshHighlights() {
    // Both lists: coming back to height mode from colour mode (through shuffle mode or
    // the alert) must also clear the colour label's red.
    ButSelectBlockColorClick(nullptr);
    ButSelectBlockHeightClick(nullptr);
}

// --- regulators ---

void LevelEditorLayer::ButAddZLevelClick(eng::MenuItem* sender) {
    if (!IsEditMode()) return;
    LevelInfo* level = GetLevel();
    if (!level) return;
    const int change = sender ? sender->Tag() : 0;
    level->maxLayerCount = Math::Clamp(level->maxLayerCount + change, kMinLayerCount, kMaxLayerCount);
    ResetWithSameRotation(true);
    m_layerCountLabel->SetText(StringHelper::format("MaxLayerCount = %d", level->maxLayerCount));
    CreateZLayerLabels();
}

void LevelEditorLayer::ButAddSideSizeClick(eng::MenuItem* sender) {
    if (!IsEditMode()) return;
    LevelInfo* level = GetLevel();
    if (!level) return;
    const int change = sender ? sender->Tag() : 0;
    level->sideSize = Math::Clamp(level->sideSize + change, kMinSideSize, kMaxSideSize);
    ResetWithSameRotation(true);
    m_sideSizeLabel->SetText(StringHelper::format("SideSize = %d", level->sideSize));
}

void LevelEditorLayer::CreateZLayerLabels() {
    for (eng::MenuLabel* label : m_heightLabels) label->RemoveFromParent(true);
    m_heightLabels.clear();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    LevelInfo* level = GetLevel();
    const int top = level ? level->maxLayerCount : 0;
    for (int k = 0; k <= top; ++k) {
        const eng::Vec2 position(0.97f * window.width, 0.81f * window.height - (25.0f * k + 25.0f));
        eng::MenuLabel* label = CCLabelHelper::CreateMenuLabel(StringHelper::format("[%d]", k), k, position, this,
                                                               &LevelEditorLayer::ButSelectBlockHeightClick);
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

    const bool shuffle = m_mode == kShuffleMode;
    m_shuffleToggleItem->SetText(shuffle ? "SHUFFLE MODE ON" : "SHUFFLE MODE OFF");
    m_shuffleMenu->SetVisible(shuffle);
    m_editMenu->SetVisible(!shuffle);

    LevelInfo* level = GetLevel();
    if (!level) return;
    level->workingGrid = shuffle ? LevelInfo::WorkingGrid::Start : LevelInfo::WorkingGrid::Target;
    if (shuffle && level->startGrid.LayerCount() == 0) level->startGrid = level->targetGrid;
    ResetWithSameRotation(true);
}

void LevelEditorLayer::ButShuffleModeClearClick(eng::MenuItem*) {
    if (m_mode != kShuffleMode) return;
    LevelInfo* level = GetLevel();
    if (!level) return;
    level->startGrid = level->targetGrid;
    ResetWithSameRotation(true);
}

// --- the alert ---

void LevelEditorLayer::ShowAlert() {
    SetMode(kAlertMode);
    UIDebugAlert::ShowAlert(this, kAlertText, this, &LevelEditorLayer::OnAlertButtonClick);
}

void LevelEditorLayer::OnAlertButtonClick(bool yes) {
    if (yes) {
        if (LevelInfo* level = GetLevel()) level->startGrid.Clear();
        m_shuffleNeedsConfirmation = false;
    }
    SetMode(kHeightMode);
    RefreshHighlights();
}

// --- leaving ---

void LevelEditorLayer::ButBackClick(eng::MenuItem*) {
    RunAction(CCCallLambda::Create(kBackDelay, [] {
        SceneManager::Inst()->ReplaceSceneWithNoTransition(ZorbelSelectLevelLayer::GetScene());
    }));
}
