#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"

#include <string>
#include <vector>

#include "Bridges/SWLevelUp.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/MathHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "CommonClasses/CorePlatform/TotalTimeCounter.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "Utility/SoundManager.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/files.h"
#include "eng/layer.h"
#include "eng/trace.h"

namespace {

constexpr float kButtonScale = 0.8f;
// The turn arrows are smaller than the corner buttons.
constexpr float kArrowScale = 0.8f * 0.8f;
constexpr float kTargetBoardSize = 0.3f;

// Undo and hint sit in the lower right corner, which no board reaches on any screen
// shape; the counter runs along the top, above the play board's highest corner.
constexpr float kUndoX = 0.94f;
constexpr float kHintX = 0.83f;
constexpr float kCornerButtonsY = 0.12f;
constexpr float kCounterY = 0.945f;
constexpr float kCounterScale = 0.6f;
// The three labels keep the same distance on every screen shape: on a squarer screen a
// share of its width would run them together.
constexpr float kMovesLabelX = 0.5f;
constexpr float kLevelLabelOffset = -185.0f;
constexpr float kParLabelOffset = 175.0f;
constexpr float kHintWordAbove = 52.0f;
constexpr float kHintWordScale = 0.45f;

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
    if (m_keyHandler) eng::Runtime::Inst().RemoveKeyHandler(m_keyHandler);
    // The searches answer on this screen: they stop before it goes.
    m_hintSolver.reset();
    m_parSolver.reset();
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

    ScreenParts::AddTextureButton(this, this, "textures/gui/back_menu.png", {w * 0.06f, h * 0.88f},
                                  kButtonScale, kBackTag);
    ScreenParts::AddTextureButton(this, this, "textures/gui/reset.png", {w * 0.94f, h * 0.88f}, kButtonScale,
                                  kRestartTag);
    ig_interface::Button* up = ScreenParts::AddTextureButton(this, this, "textures/gui/arrow_up.png",
                                                             {w * 0.95f, h * 0.65f}, kArrowScale, kTurnUpTag);
    ig_interface::Button* down = ScreenParts::AddTextureButton(
        this, this, "textures/gui/arrow_down.png", {w * 0.95f, h * 0.35f}, kArrowScale, kTurnDownTag);
    // The turn is felt at once when the finger lifts.
    up->SetClickImmediately(true);
    down->SetClickImmediately(true);
    ScreenParts::AddTextureButton(this, this, "textures/gui/undo.png", {w * kUndoX, h * kCornerButtonsY},
                                  kButtonScale, kUndoTag);
    ScreenParts::AddTextureButton(this, this, "textures/gui/hint.png", {w * kHintX, h * kCornerButtonsY},
                                  kButtonScale, kHintTag);

    m_levelLabel =
        ScreenParts::AddLabel(this, "", {w * kMovesLabelX + kLevelLabelOffset, h * kCounterY}, kCounterScale);
    m_movesLabel = ScreenParts::AddLabel(this, "", {w * kMovesLabelX, h * kCounterY}, kCounterScale);
    m_parLabel =
        ScreenParts::AddLabel(this, "", {w * kMovesLabelX + kParLabelOffset, h * kCounterY}, kCounterScale);
    m_hintLabel =
        ScreenParts::AddLabel(this, "", {w * kHintX, h * kCornerButtonsY + kHintWordAbove}, kHintWordScale);
    m_hintLabel->SetVisible(false);

    EventLocator::Inst()->RegisterCallback<Event_GameplayBlockMoved>(this,
                                                                     &ZorbelGameplayLayer::OnBlockMoved);
    m_keyHandler =
        eng::Runtime::Inst().AddKeyHandler([this](const eng::KeyPress& press) { OnKeyPressed(press); });
    ScheduleUpdate();
    LoadLevel();
}

void ZorbelGameplayLayer::OnLeave() {
    UnscheduleUpdate();
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    if (m_keyHandler) eng::Runtime::Inst().RemoveKeyHandler(m_keyHandler);
    m_keyHandler = 0;
    m_hintSolver.reset();
    m_parSolver.reset();
    // The marks live on the play board, which goes with the other children.
    m_hintMarks.Hide();
    // The base step destroys every child.
    m_playBoard = nullptr;
    m_targetBoard = nullptr;
    m_background = nullptr;
    m_overlay = nullptr;
    m_levelLabel = m_movesLabel = m_parLabel = m_hintLabel = nullptr;
    m_targetPreview = nullptr;
    m_targetVeil = nullptr;
    m_targetHold = -1.0f;
    TouchableLayerBase::OnLeave();
}

void ZorbelGameplayLayer::LoadLevel() {
    ButResetClick();
    if (m_playBoard && m_playBoard->GetSpriteField())
        m_boardBasePosition = m_playBoard->GetSpriteField()->Position();
    // Halfway between the two extremes: a freshly loaded board sits at its centre.
    m_floatPhase = 0.5f;
    FindPar();
    UpdateCounter();
}

std::optional<int> ZorbelGameplayLayer::ShippedPar(const LevelInfo& level) {
    std::string text;
    if (!eng::Files::Inst().ReadAll(eng::Files::Inst().FullPath(kParTablePath), text)) {
        MY_LOG_WARNING("No par table at %s; the par of level %d is searched instead", kParTablePath,
                       level.levelIndex + 1);
        return std::nullopt;
    }
    ParTable table;
    std::string error;
    if (!table.Parse(text, error)) {
        MY_LOG_ERROR("The par table %s is damaged (%s); the par of level %d is searched instead",
                     kParTablePath, error.c_str(), level.levelIndex + 1);
        return std::nullopt;
    }
    return table.Find(
        LevelFingerprint(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize));
}

void ZorbelGameplayLayer::FindPar() {
    m_parSolver.reset();
    m_par.reset();
    if (!m_level) return;
    m_par = ShippedPar(*m_level);
    if (m_par) return;
    SolveOptions options;
    options.maxStates = kParStates;
    options.maxBytes = kParBytes;
    m_parSolver = std::make_unique<BackgroundSolver>(ScreenParts::SolverMainThread());
    m_parSolver->Start(m_level->startGrid, m_level->targetGrid, m_level->maxLayerCount, m_level->sideSize,
                       options, [this](const SolveResult& result) {
                           if (result.status == SolveStatus::Solved) {
                               m_par = static_cast<int>(result.moves.size());
                           } else {
                               MY_LOG_WARNING("The par of level %d stays unknown: the search answered %s",
                                              m_level ? m_level->levelIndex + 1 : 0,
                                              SolveStatusName(result.status));
                           }
                           UpdateCounter();
                       });
}

int ZorbelGameplayLayer::GetMoveCount() const {
    return m_playBoard ? static_cast<int>(m_playBoard->GetMoveHistory().size()) : 0;
}

void ZorbelGameplayLayer::UpdateCounter() {
    if (m_levelLabel && m_level)
        m_levelLabel->SetText(StringHelper::format("LEVEL %d", m_level->levelIndex + 1));
    if (m_movesLabel) m_movesLabel->SetText(StringHelper::format("MOVES %d", GetMoveCount()));
    if (m_parLabel) {
        // Only the truth: nothing until the par is known.
        m_parLabel->SetVisible(m_par.has_value());
        m_parLabel->SetText(m_par ? StringHelper::format("PAR %d", *m_par) : std::string());
    }
}

void ZorbelGameplayLayer::ButResetClick() {
    if (!m_level || !m_playBoard || !m_targetBoard) return;
    DropHint();
    if (InSequence()) sk::SWLevelUp::shared()->onLevelStarted(m_level->levelIndex);
    MemoryManagement::shared_ptr<LevelInfo> play = CopyWorkingOn(*m_level, LevelInfo::WorkingGrid::Start);
    m_playBoard->SetLevelInfo(play);
    m_playBoard->ResetWithSameRotation(false);
    m_targetBoard->SetLevelInfo(CopyWorkingOn(*play, LevelInfo::WorkingGrid::Target));
    m_targetBoard->ResetWithSameRotation(false);
    UpdateCounter();
}

void ZorbelGameplayLayer::ButRotateClick(int quarterTurns) {
    // Both boards always show the same side.
    if (m_playBoard) m_playBoard->RotateBoxField(quarterTurns);
    if (m_targetBoard) m_targetBoard->RotateBoxField(quarterTurns);
    if (m_targetPreview) m_targetPreview->RotateBoxField(quarterTurns);
    m_hintMarks.Follow();
}

void ZorbelGameplayLayer::ButUndoClick() {
    if (IsWon() || !m_playBoard) return;
    if (m_playBoard->ClearSelection()) return;
    if (!m_playBoard->UndoLastMove()) return;
    DropHint();
    UpdateCounter();
}

void ZorbelGameplayLayer::ButHintClick() {
    if (IsWon() || !m_playBoard || !m_playBoard->GetLevelInfo()) return;
    if (m_hintSolver && m_hintSolver->Busy()) return;
    const LevelInfo& level = *m_playBoard->GetLevelInfo();
    if (!level.GetWorkingGrid()) return;
    const LevelArray3D asked = *level.GetWorkingGrid();
    SolveOptions options;
    options.maxStates = m_hintStates;
    options.maxBytes = m_hintBytes;
    if (!m_hintSolver) m_hintSolver = std::make_unique<BackgroundSolver>(ScreenParts::SolverMainThread());
    m_hintSolver->Start(asked, level.targetGrid, level.maxLayerCount, level.sideSize, options,
                        [this, asked](const SolveResult& result) { OnHintFound(result, asked); });
}

void ZorbelGameplayLayer::OnHintFound(const SolveResult& result, const LevelArray3D& askedGrid) {
    // An answer for a board the player has changed since is no answer.
    if (IsWon() || !m_playBoard || !m_playBoard->GetLevelInfo()) return;
    const LevelArray3D* grid = m_playBoard->GetLevelInfo()->GetWorkingGrid();
    if (!grid || !grid->IsEqualTo(askedGrid)) return;
    switch (result.status) {
        case SolveStatus::Solved:
            if (result.moves.empty() || !m_hintMarks.Show(m_playBoard, result.moves.front())) {
                MY_LOG_ERROR("The hint's move does not fit the board; no hint is shown");
                return;
            }
            eng::Trace::Emit("hint", {{"from_x", result.moves.front().from.x},
                                      {"from_y", result.moves.front().from.y},
                                      {"to_x", result.moves.front().to.x},
                                      {"to_y", result.moves.front().to.y}});
            m_hintUsed = true;
            m_hintMarksLeft = kHintSeconds;
            SayOnHintButton("");
            break;
        case SolveStatus::Unknown:
            eng::Trace::Emit("hint", {{"result", "budget"}});
            SayOnHintButton(kHintBudgetText);
            break;
        case SolveStatus::Unsolvable:
            eng::Trace::Emit("hint", {{"result", "none"}});
            SayOnHintButton(kHintNoneText);
            break;
        case SolveStatus::Refused:
            MY_LOG_WARNING("No hint: %s", result.reason.c_str());
            eng::Trace::Emit("hint", {{"result", "refused"}});
            SayOnHintButton(kHintRefusedText);
            break;
    }
}

void ZorbelGameplayLayer::SayOnHintButton(const std::string& text) {
    if (!m_hintLabel) return;
    m_hintLabel->SetText(text);
    m_hintLabel->SetVisible(!text.empty());
    m_hintLabelLeft = text.empty() ? 0.0f : kHintSeconds;
}

void ZorbelGameplayLayer::DropHint() {
    if (m_hintSolver) m_hintSolver->Cancel();
    m_hintMarks.Hide();
    m_hintMarksLeft = 0.0f;
    SayOnHintButton("");
}

void ZorbelGameplayLayer::OnKeyPressed(const eng::KeyPress& press) {
    const bool undo = press.key == eng::Key::BackSpace || (press.ctrl && press.key == eng::Key::Z);
    if (undo) {
        ButUndoClick();
    } else if (!press.ctrl && press.key == eng::Key::H) {
        ButHintClick();
    }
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
        case kUndoTag:
            ButUndoClick();
            break;
        case kHintTag:
            ButHintClick();
            break;
        default:
            break;
    }
}

void ZorbelGameplayLayer::OnTouchesBegan(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesBegan(touches);
    if (IsWon() || touches.empty()) return;
    const eng::Vec2 point = touches.front()->Location();
    if (m_playBoard) m_playBoard->OnTouchBegin(point);
    // The touch also goes to the play board as it always did; resting on the target
    // board it will show the large target.
    // The touch may have won the level: a won board shows no large target over it.
    if (!IsWon() && m_targetBoard && m_targetBoard->GetScreenExtent().Contains(point)) m_targetHold = 0.0f;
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
    if (eng::Sprite* field = m_playBoard->GetSpriteField())
        field->SetPositionY(m_boardBasePosition.y + offset);
    m_playBoard->SetCenterPoint(PlayBoardCentre(offset), m_playBoard->GetBoardSize());
    m_playBoard->UpdateProjectionsOnly();

    if (m_hintMarks.Shown()) {
        m_hintMarksLeft -= dt;
        if (m_hintMarksLeft <= 0.0f) {
            m_hintMarks.Hide();
        } else {
            m_hintMarks.Follow();
        }
    }
    if (m_hintLabelLeft > 0.0f) {
        m_hintLabelLeft -= dt;
        if (m_hintLabelLeft <= 0.0f) SayOnHintButton("");
    }
    if (m_targetHold >= 0.0f && !m_targetPreview) {
        m_targetHold += TotalTimeCounter::NormalizeDeltaTime(dt);
        if (m_targetHold >= kTargetHoldSeconds) ShowTargetPreview();
    }
}

void ZorbelGameplayLayer::OnBlockMoved() {
    if (IsWon() || !m_level || !m_playBoard) return;
    // The hint was for the board before this move.
    DropHint();
    UpdateCounter();
    if (!m_playBoard->IsWinSituation()) return;
    const int index = m_level->levelIndex;
    const int moves = GetMoveCount();
    // Without a known par the win cannot be judged: it earns no stars rather than
    // made-up ones.
    const int stars = m_par ? StarsForWin(moves, *m_par, m_hintUsed) : 0;
    // The level, its score and its result in one commit: a kill between two would keep
    // one without the other. A level from outside the sequence has nothing to record.
    if (InSequence()) LevelProgress::Inst()->RecordWin(index, {moves, stars});
    eng::Trace::Emit("win",
                     {{"level", index}, {"moves", moves}, {"par", m_par.value_or(0)}, {"stars", stars}});
    SoundManager::Inst()->PlaySoundEffect("win");

    if (InSequence()) {
        m_overlay = GameplayWinLayer::Create(index);
        m_overlay->SetStars(stars);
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
