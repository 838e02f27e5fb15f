#include "ZorbelGameplayLayer.h"

#include <string>
#include <vector>

#include "CustomActions.h"
#include "EventLocator.h"
#include "Events.h"
#include "InputHelper.h"
#include "LevelProgress.h"
#include "MathHelper.h"
#include "SWLevelUp.h"
#include "SceneBaseWithToucheableLayers.h"
#include "SceneManager.h"
#include "ScreenParts.h"
#include "SoundManager.h"
#include "TotalTimeCounter.h"
#include "ZorbelSelectLevelLayer.h"
#include "eng/layer.h"
#include "eng/trace.h"

namespace {

constexpr float kButtonScale = 0.8f;
// The turn arrows are smaller than the corner buttons.
constexpr float kArrowScale = 0.8f * 0.8f;
constexpr float kTargetBoardSize = 0.3f;

}  // namespace

SceneBase* ZorbelGameplayLayer::GetScene(const MemoryManagement::shared_ptr<LevelInfo>& level) {
    return GetScene(level, ReturnScene());
}

SceneBase* ZorbelGameplayLayer::GetScene(const MemoryManagement::shared_ptr<LevelInfo>& level,
                                         ReturnScene returnTo) {
    MemoryManagement::shared_ptr<LevelInfo> copy;
    if (level) copy = CopyWorkingOn(*level, LevelInfo::WorkingGrid::Start);
    return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, new ZorbelGameplayLayer(copy, returnTo));
}

MemoryManagement::shared_ptr<LevelInfo> ZorbelGameplayLayer::CopyWorkingOn(const LevelInfo& level,
                                                                           LevelInfo::WorkingGrid grid) {
    MemoryManagement::shared_ptr<LevelInfo> copy(new LevelInfo(level));
    copy->workingGrid = grid;
    return copy;
}

ZorbelGameplayLayer::~ZorbelGameplayLayer() {
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    delete m_drawer;
    m_level.reset();
}

float ZorbelGameplayLayer::PlayBoardSize() const {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    // Squarer screens leave less room beside the board.
    float factor = window.height / window.width >= 0.74f ? 0.75f : 0.9f;
    return static_cast<float>(static_cast<int>(window.height * factor));
}

eng::Vec2 ZorbelGameplayLayer::PlayBoardCentre(float offset) const {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    return {window.width * kPlayBoardX, window.height * kPlayBoardY + offset};
}

void ZorbelGameplayLayer::OnEnter() {
    TouchableLayerBase::OnEnter();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;

    delete m_drawer;
    m_drawer = new GLPrimitiveDraw;

    m_playBoard = BoxController::Create(m_drawer, false);
    AddChild(m_playBoard, 0);
    m_playBoard->Init();
    m_playBoard->SetCenterPoint(PlayBoardCentre(0.0f), PlayBoardSize());
    m_playBoard->SetMotionEnabled(true);

    m_targetBoard = BoxController::Create(m_drawer, false);
    AddChild(m_targetBoard, 0);
    m_targetBoard->Init();
    m_targetBoard->SetCenterPoint({w * 0.19f, h * 0.19f}, h * kTargetBoardSize);
    // It turns with the play board.
    m_targetBoard->SetMotionEnabled(true);

    m_background = ScreenParts::AddScrollingBackground(this);

    ScreenParts::AddTextureButton(this, this, "textures/gui/back_menu.png", {w * 0.06f, h * 0.88f}, kButtonScale,
                                  kBackTag);
    ScreenParts::AddTextureButton(this, this, "textures/gui/reset.png", {w * 0.94f, h * 0.88f}, kButtonScale,
                                  kRestartTag);
    ig_interface::Button* up = ScreenParts::AddTextureButton(this, this, "textures/gui/arrow_up.png",
                                                             {w * 0.95f, h * 0.65f}, kArrowScale, kTurnUpTag);
    ig_interface::Button* down = ScreenParts::AddTextureButton(this, this, "textures/gui/arrow_down.png",
                                                               {w * 0.95f, h * 0.35f}, kArrowScale, kTurnDownTag);
    // The turn is felt at once when the finger lifts.
    up->SetClickImmediately(true);
    down->SetClickImmediately(true);

    EventLocator::Inst()->RegisterCallback<Event_GameplayBlockMoved>(this, &ZorbelGameplayLayer::OnBlockMoved);
    ScheduleUpdate();
    LoadLevel();
}

void ZorbelGameplayLayer::OnLeave() {
    UnscheduleUpdate();
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    // The base step destroys every child.
    m_playBoard = nullptr;
    m_targetBoard = nullptr;
    m_background = nullptr;
    m_overlay = nullptr;
    m_targetPreview = nullptr;
    m_targetVeil = nullptr;
    m_targetHold = -1.0f;
    TouchableLayerBase::OnLeave();
}

void ZorbelGameplayLayer::LoadLevel() {
    ButResetClick();
    if (m_playBoard && m_playBoard->GetSpriteField()) m_boardBasePosition = m_playBoard->GetSpriteField()->Position();
    // Halfway between the two extremes: a freshly loaded board sits at its centre.
    m_floatPhase = 0.5f;
}

void ZorbelGameplayLayer::ButResetClick() {
    if (!m_level || !m_playBoard || !m_targetBoard) return;
    if (InSequence()) sk::SWLevelUp::shared()->onLevelStarted(m_level->levelIndex);
    MemoryManagement::shared_ptr<LevelInfo> play = CopyWorkingOn(*m_level, LevelInfo::WorkingGrid::Start);
    m_playBoard->SetLevelInfo(play);
    m_playBoard->ResetWithSameRotation(false);
    m_targetBoard->SetLevelInfo(CopyWorkingOn(*play, LevelInfo::WorkingGrid::Target));
    m_targetBoard->ResetWithSameRotation(false);
}

void ZorbelGameplayLayer::ButRotateClick(int quarterTurns) {
    // Both boards always show the same side.
    if (m_playBoard) m_playBoard->RotateBoxField(quarterTurns);
    if (m_targetBoard) m_targetBoard->RotateBoxField(quarterTurns);
    if (m_targetPreview) m_targetPreview->RotateBoxField(quarterTurns);
}

void ZorbelGameplayLayer::ButBackClick() {
    RunAction(CCCallLambda::Create(0.01f, [returnTo = m_returnTo] {
        SceneManager::Inst()->ReplaceSceneWithDefaultTransition(
            returnTo ? returnTo() : ZorbelSelectLevelLayer::GetScene());
    }));
}

void ZorbelGameplayLayer::onTouch(ig_interface::Button*, const ig_interface::TouchEvent& event) {
    if (event.type == ig_interface::TouchEvent::kBegan) SoundManager::Inst()->PlayButtonClick();
}

void ZorbelGameplayLayer::onClickAction(ig_interface::Button* button) {
    switch (button->Tag()) {
        case kBackTag:
            if (m_level && InSequence()) sk::SWLevelUp::shared()->onLevelEnded(m_level->levelIndex, true);
            ButBackClick();
            break;
        case kRestartTag:
            ButResetClick();
            break;
        case kTurnUpTag:
            ButRotateClick(1);
            break;
        case kTurnDownTag:
            ButRotateClick(-1);
            break;
        default:
            break;
    }
}

void ZorbelGameplayLayer::OnTouchesBegan(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesBegan(touches);
    if (m_overlay || m_wonOutOfSequence || touches.empty()) return;
    const eng::Vec2 point = touches.front()->Location();
    if (m_playBoard) m_playBoard->OnTouchBegin(point);
    // The touch also goes to the play board as it always did; resting on the target
    // board it will show the large target.
    if (!m_overlay && m_targetBoard && m_targetBoard->GetScreenExtent().Contains(point)) m_targetHold = 0.0f;
}

void ZorbelGameplayLayer::OnTouchesEnded(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesEnded(touches);
    HideTargetPreview();
    if (!m_overlay && m_playBoard && !touches.empty()) m_playBoard->OnTouchEnd(touches.front()->Location());
}

void ZorbelGameplayLayer::OnTouchesCancelled(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesCancelled(touches);
    HideTargetPreview();
}

void ZorbelGameplayLayer::ShowTargetPreview() {
    if (m_targetPreview || !m_targetBoard || !m_playBoard) return;
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    // A veil over the play board, so that the large target is not read as part of it.
    m_targetVeil = eng::SolidLayer::Create(eng::Color4{12, 16, 34, 170}, window);
    AddChild(m_targetVeil, kTargetPreviewZ);
    m_targetPreview = BoxController::Create(m_drawer, false);
    AddChild(m_targetPreview, kTargetPreviewZ);
    m_targetPreview->Init();
    m_targetPreview->SetCenterPoint(PlayBoardCentre(0.0f), PlayBoardSize());
    // The target board's own level: the preview only reads it.
    m_targetPreview->SetLevelInfo(m_targetBoard->GetLevelInfo());
    m_targetPreview->Reset();
    m_targetPreview->RotateBoxField(m_playBoard->GetRotateIndex());
}

void ZorbelGameplayLayer::HideTargetPreview() {
    m_targetHold = -1.0f;
    if (m_targetPreview) m_targetPreview->RemoveFromParent(true);
    if (m_targetVeil) m_targetVeil->RemoveFromParent(true);
    m_targetPreview = nullptr;
    m_targetVeil = nullptr;
}

float ZorbelGameplayLayer::FloatOffset(float phase) {
    int whole = static_cast<int>(phase);
    float d = phase - static_cast<float>(whole);
    // Up during even seconds of phase, down during odd ones.
    if (whole % 2 != 0) d = 1.0f - d;
    return Math::EasyInOut(-kFloatAmplitude, kFloatAmplitude, d, 2.0f);
}

void ZorbelGameplayLayer::Update(float dt) {
    if (m_background) m_background->Update(dt);
    m_floatPhase += TotalTimeCounter::NormalizeDeltaTime(dt) * kFloatPhasePerSecond;
    if (!m_playBoard) return;
    const float offset = FloatOffset(m_floatPhase);
    if (eng::Sprite* field = m_playBoard->GetSpriteField()) field->SetPositionY(m_boardBasePosition.y + offset);
    m_playBoard->SetCenterPoint(PlayBoardCentre(offset), m_playBoard->GetBoardSize());
    m_playBoard->UpdateProjectionsOnly();

    if (m_targetHold >= 0.0f && !m_targetPreview) {
        m_targetHold += TotalTimeCounter::NormalizeDeltaTime(dt);
        if (m_targetHold >= kTargetHoldSeconds) ShowTargetPreview();
    }
}

void ZorbelGameplayLayer::OnBlockMoved() {
    if (m_overlay || m_wonOutOfSequence || !m_level || !m_playBoard || !m_playBoard->IsWinSituation()) return;
    const int index = m_level->levelIndex;
    // The level and its score in one commit: a kill between two would open the level
    // and lose the score. A level from outside the sequence has nothing to record.
    if (InSequence()) LevelProgress::Inst()->RecordWin(index);
    eng::Trace::Emit("win", {{"level", index}});
    SoundManager::Inst()->PlaySoundEffect("win");

    if (InSequence()) {
        m_overlay = GameplayWinLayer::Create(index);
        AddChild(m_overlay);
    } else {
        m_wonOutOfSequence = true;
    }
    HideTargetPreview();
    m_playBoard->StartWinWave(kWinWaveDelay);
    // Inert at once, still on screen until the panel comes up.
    ig_interface::Button::RegisterWithTouchDispatcherAllButtonsWithParent(false, this, false);
    if (!InSequence()) {
        // No panel: back to where the level came from.
        RunAction(CCCallLambda::Create(kOverlayDelay, [returnTo = m_returnTo] {
            SceneManager::Inst()->ReplaceSceneWithDefaultTransition(returnTo());
        }));
        return;
    }
    RunAction(CCCallLambda::Create(kOverlayDelay, [this] { ShowOverlay(); }));
}

void ZorbelGameplayLayer::ShowOverlay() {
    for (eng::Node* child : Children()) {
        if (dynamic_cast<ig_interface::Button*>(child)) child->SetVisible(false);
    }
    if (m_playBoard) m_playBoard->SetVisible(false);
    if (m_targetBoard) m_targetBoard->SetVisible(false);
    if (!m_overlay) return;
    m_overlay->Init();
    m_overlay->PlayEntrance();
    m_overlay->SetNextLevelCallback([this] { GoToNextLevel(); });
    if (m_level) sk::SWLevelUp::shared()->onLevelEnded(m_level->levelIndex, true);
    OnLevelEnded();
}

void ZorbelGameplayLayer::GoToNextLevel() {
    std::vector<std::string> names;
    LevelInfo::GetLevelNames(names);
    const int next = m_level ? m_level->levelIndex + 1 : 0;
    if (next < static_cast<int>(names.size())) {
        MemoryManagement::shared_ptr<LevelInfo> level(new LevelInfo);
        level->LoadFrom(names[next], next);
        SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelGameplayLayer::GetScene(level));
        return;
    }
    ButBackClick();
}
