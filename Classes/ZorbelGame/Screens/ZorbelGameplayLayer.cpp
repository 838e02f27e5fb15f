/*
 * Plays one level: the player moves gems on a large board until it matches the small target board,
 * which turns along with it. OnEnter builds the boards, buttons and labels, and LoadLevel then
 * fills them and looks up the par. Touches and keys go to the play board, whose move event brings
 * OnBlockMoved to update the counter and judge a win. Two background solvers, for hints and for
 * the par, deliver their answers on the main thread. The pointers to boards, labels and panels
 * refer to children of this layer, so OnLeave clears them before the base step destroys those
 * children.
 */
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"

#include <algorithm>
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
#include "eng/utf8.h"
#include "puzzle/Difficulty.h"
#include "puzzle/LevelCheck.h"

namespace {

constexpr float kButtonScale = 0.8f;
// The turn arrows are smaller than the corner buttons.
constexpr float kArrowScale = 0.8f * 0.8f;
// A share of the window's height, like the play board's size, so the two boards keep their
// proportion when the window only becomes wider.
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
// Points from the middle of the window, not fractions: in a window 1136 wide MOVES stands at 568,
// the level label at 383 and the par at 743.
constexpr float kLevelLabelOffset = -185.0f;
constexpr float kParLabelOffset = 175.0f;
// A file's name in the level label's place keeps to the room between the back button
// and MOVES: smaller down to a point, then shortened in the middle.
constexpr float kLevelLabelRoom = 190.0f;
// An absolute label scale that replaces kCounterScale; it is not a factor on top of it.
constexpr float kLevelLabelSmallest = 0.35f;
constexpr float kHintWordAbove = 52.0f;
constexpr float kHintWordScale = 0.45f;
// The settings button sits under the back button, left of the play board.
constexpr float kSettingsX = 0.06f;
constexpr float kSettingsY = 0.72f;

// The screen's buttons: image, scale and place (fractions of the window).
struct ScreenButton {
    int tag;
    const char* image;
    float scale;
    float x, y;
};
// OnEnter creates the buttons from this table and ButtonPlace reads it again after a resize, so
// one entry serves both. A new entry also needs its tag handled in onClickAction.
const ScreenButton kScreenButtons[] = {
    {ZorbelGameplayLayer::kBackTag, "textures/gui/back_menu.png", kButtonScale, 0.06f, 0.88f},
    {ZorbelGameplayLayer::kRestartTag, "textures/gui/reset.png", kButtonScale, 0.94f, 0.88f},
    {ZorbelGameplayLayer::kTurnUpTag, "textures/gui/arrow_up.png", kArrowScale, 0.95f, 0.65f},
    {ZorbelGameplayLayer::kTurnDownTag, "textures/gui/arrow_down.png", kArrowScale, 0.95f, 0.35f},
    {ZorbelGameplayLayer::kUndoTag, "textures/gui/undo.png", kButtonScale, kUndoX, kCornerButtonsY},
    {ZorbelGameplayLayer::kHintTag, "textures/gui/hint.png", kButtonScale, kHintX, kCornerButtonsY},
    {ZorbelGameplayLayer::kSettingsTag, "textures/gui/settings.png", kButtonScale, kSettingsX, kSettingsY},
};

}  // namespace

// An empty return function makes the back button lead to the level selection; ButBackClick makes
// that choice.
SceneBase* ZorbelGameplayLayer::GetScene(const MemoryManagement::shared_ptr<LevelInfo>& level) {
    return GetScene(level, ReturnScene());
}

// The screen gets its own LevelInfo, set to the start grid, so the caller's object keeps its own
// choice of working grid. A null level is passed on as null, and the methods that need a level
// then do nothing.
SceneBase* ZorbelGameplayLayer::GetScene(const MemoryManagement::shared_ptr<LevelInfo>& level,
                                         ReturnScene returnTo, Keeper keeper, const std::string& title) {
    MemoryManagement::shared_ptr<LevelInfo> copy;
    if (level) copy = CopyWorkingOn(*level, LevelInfo::WorkingGrid::Start);
    return SceneBaseWithToucheableLayers::GetSceneWithLayer(
        -1, new ZorbelGameplayLayer(copy, returnTo, keeper, title));
}

// Returns null with a message in `error` when the file cannot be loaded or its grids cannot be
// played; only the first problem found is reported. The index -1 marks a level without a number,
// for which the counter shows the title or file name.
MemoryManagement::shared_ptr<LevelInfo> ZorbelGameplayLayer::ReadLevelToPlay(const std::string& path,
                                                                             std::string& error) {
    MemoryManagement::shared_ptr<LevelInfo> level(new LevelInfo);
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name; "a/b.txt" gives "b.txt".
    const std::string name = path.substr(path.find_last_of('/') + 1);
    LevelInfo::LoadReport report;
    if (!level->LoadFromPath(path, name, -1, &report)) {
        error = "cannot play " + path + ": " + report.error;
        return {};
    }
    const std::vector<std::string> problems =
        FindPlayProblems(level->startGrid, level->targetGrid, level->maxLayerCount, level->sideSize);
    if (!problems.empty()) {
        error = "cannot play " + path + ": " + problems.front();
        return {};
    }
    return level;
}

MemoryManagement::shared_ptr<LevelInfo> ZorbelGameplayLayer::CopyWorkingOn(const LevelInfo& level,
                                                                           LevelInfo::WorkingGrid grid) {
    MemoryManagement::shared_ptr<LevelInfo> copy(new LevelInfo(level));
    copy->workingGrid = grid;
    return copy;
}

// Does again what OnLeave does for the events, keys and solvers. OnLeave sets keyHandler_ to 0, so
// a handler already removed is not removed twice. The boards are handed drawer_ but this screen
// owns it, hence the delete here.
ZorbelGameplayLayer::~ZorbelGameplayLayer() {
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    if (keyHandler_) eng::Runtime::Inst().RemoveKeyHandler(keyHandler_);
    // The searches answer on this screen: they stop before it goes.
    hintSolver_.reset();
    parSolver_.reset();
    delete drawer_;
    level_.reset();
}

// Returns whole points. A 1024 by 768 window has the ratio 0.75 and takes three quarters of its
// height, 576; a 1092 by 614 window has about 0.56 and takes nine tenths, 552.6, cut to 552.
float ZorbelGameplayLayer::PlayBoardSize() const {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    // Squarer screens leave less room beside the board.
    float factor = window.height / window.width >= 0.74f ? 0.75f : 0.9f;
    return static_cast<float>(static_cast<int>(window.height * factor));
}

// A tag missing from the table lands in the middle of the window. OnScreenResized moves all direct
// child buttons through this function, so a button added outside the table would jump there.
eng::Vec2 ZorbelGameplayLayer::ButtonPlace(int tag, eng::Size window) {
    for (const ScreenButton& spec : kScreenButtons)
        if (spec.tag == tag) return {window.width * spec.x, window.height * spec.y};
    return {window.width * 0.5f, window.height * 0.5f};
}

eng::Vec2 ZorbelGameplayLayer::TargetBoardCentre() const {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    return {window.width * 0.19f, window.height * 0.19f};
}

void ZorbelGameplayLayer::PlaceLabels() {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;
    if (levelLabel_) levelLabel_->SetPosition(w * kMovesLabelX + kLevelLabelOffset, h * kCounterY);
    if (movesLabel_) movesLabel_->SetPosition(w * kMovesLabelX, h * kCounterY);
    if (parLabel_) parLabel_->SetPosition(w * kMovesLabelX + kParLabelOffset, h * kCounterY);
    if (hintLabel_) hintLabel_->SetPosition(w * kHintX, h * kCornerButtonsY + kHintWordAbove);
}

// Lays out the built screen again for a new window size without touching the level or the moves.
// What points into the gems or was made for the old size is taken down first, the boards are laid
// out, and then the marks, preview, guide and cursor are put back on top of them.
void ZorbelGameplayLayer::OnScreenResized() {
    TouchableLayerBase::OnScreenResized();
    if (!playBoard_ || !targetBoard_) return;  // nothing built yet
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    // Kept before it is overwritten, because the win panel and the settings panel move by half the
    // gain in width: from 1000 to 1200 points their parts shift by 100.
    const float oldWidth = laidOutWidth_;
    laidOutWidth_ = window.width;

    // A press on the board starts afresh: the gem it held stays picked up.
    dragCandidate_ = dragging_ = false;
    // The marks point into the board's gems, which are made anew: shown again after.
    std::optional<Move> marked;
    if (hintMarks_.Shown()) marked = Move{hintMarks_.From(), hintMarks_.To()};
    hintMarks_.Hide();
    const bool previewShown = targetPreview_ != nullptr;
    // HideTargetPreview sets the hold time to -1, so it is saved here and restored below. A finger
    // resting on the target board then goes on counting from where it was.
    const float held = targetHold_;
    HideTargetPreview();

    playBoard_->Relayout(PlayBoardCentre(0.0f), PlayBoardSize());
    // Update adds the floating offset to this base position in each frame; with the old one the
    // board would jump back to its former place.
    if (playBoard_->GetSpriteField()) boardBasePosition_ = playBoard_->GetSpriteField()->Position();
    targetBoard_->Relayout(TargetBoardCentre(), window.height * kTargetBoardSize);
    background_ = ScreenParts::ReplaceScrollingBackground(this, background_);
    ScreenParts::PlaceButtons(this, [window](int tag) { return ButtonPlace(tag, window); });
    PlaceLabels();

    if (marked) hintMarks_.Show(playBoard_, *marked);
    targetHold_ = held;
    if (previewShown) ShowTargetPreview();
    guide_.Relayout();
    cursor_.Follow();
    if (overlay_) overlay_->Relayout(oldWidth);
    if (settings_) ScreenParts::Recentre(settings_, oldWidth);
}

eng::Vec2 ZorbelGameplayLayer::PlayBoardCentre(float offset) const {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    return {window.width * kPlayBoardX, window.height * kPlayBoardY + offset};
}

// Builds the children, then connects the events and keys, and loads the level last: ButResetClick,
// the first step of LoadLevel, returns at once unless both boards exist.
void ZorbelGameplayLayer::OnEnter() {
    TouchableLayerBase::OnEnter();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float h = window.height;
    laidOutWidth_ = window.width;

    // A screen entered a second time still has the drawer of its first visit, since OnLeave keeps
    // it. The new one must exist before the boards, which receive the pointer.
    delete drawer_;
    drawer_ = new GLPrimitiveDraw;

    playBoard_ = BoxController::Create(drawer_, false);
    AddChild(playBoard_, 0);
    playBoard_->Init();
    playBoard_->SetCenterPoint(PlayBoardCentre(0.0f), PlayBoardSize());
    playBoard_->SetMotionEnabled(true);

    targetBoard_ = BoxController::Create(drawer_, false);
    AddChild(targetBoard_, 0);
    targetBoard_->Init();
    targetBoard_->SetCenterPoint(TargetBoardCentre(), h * kTargetBoardSize);
    // It turns with the play board.
    targetBoard_->SetMotionEnabled(true);

    background_ = ScreenParts::AddScrollingBackground(this);

    for (const ScreenButton& spec : kScreenButtons) {
        ig_interface::Button* button = ScreenParts::AddTextureButton(
            this, this, spec.image, ButtonPlace(spec.tag, window), spec.scale, spec.tag);
        // The turn is felt at once when the finger lifts.
        if (spec.tag == kTurnUpTag || spec.tag == kTurnDownTag) button->SetClickImmediately(true);
    }

    // The labels start empty and unplaced; PlaceLabels sets their positions and UpdateCounter,
    // called through LoadLevel, their words.
    levelLabel_ = ScreenParts::AddLabel(this, "", {}, kCounterScale);
    movesLabel_ = ScreenParts::AddLabel(this, "", {}, kCounterScale);
    parLabel_ = ScreenParts::AddLabel(this, "", {}, kCounterScale);
    // A press acts as the finger lifts, and the next press may come at once: a player
    // who taps undo six times quickly takes six moves back.
    for (ig_interface::Button* button : ScreenButtons()) button->SetActsAtOnce(true);
    hintLabel_ = ScreenParts::AddLabel(this, "", {}, kHintWordScale);
    hintLabel_->SetVisible(false);
    PlaceLabels();

    EventLocator::Inst()->RegisterCallback<Event_GameplayBlockMoved>(this,
                                                                     &ZorbelGameplayLayer::OnBlockMoved);
    keyHandler_ =
        eng::Runtime::Inst().AddKeyHandler([this](const eng::KeyPress& press) { OnKeyPressed(press); });
    ScheduleUpdate();
    LoadLevel();
}

// Takes the screen down in an order that lets nothing call into it halfway. Updates, events, keys
// and solver answers stop first, then the helpers that point into the boards, then the pointers
// are cleared, and the base step comes last.
void ZorbelGameplayLayer::OnLeave() {
    UnscheduleUpdate();
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    if (keyHandler_) eng::Runtime::Inst().RemoveKeyHandler(keyHandler_);
    keyHandler_ = 0;
    hintSolver_.reset();
    parSolver_.reset();
    // They hold pointers into the boards, which go with the other children.
    cursor_.Hide();
    guide_.Stop();
    settings_ = nullptr;
    dragCandidate_ = dragging_ = false;
    // The marks live on the play board, which goes with the other children.
    hintMarks_.Hide();
    // The base step destroys every child.
    playBoard_ = nullptr;
    targetBoard_ = nullptr;
    background_ = nullptr;
    overlay_ = nullptr;
    levelLabel_ = movesLabel_ = parLabel_ = hintLabel_ = nullptr;
    targetPreview_ = nullptr;
    targetVeil_ = nullptr;
    targetHold_ = -1.0f;
    TouchableLayerBase::OnLeave();
}

// Puts the level on both boards and starts everything that depends on it. The guide comes last
// because it is handed the two boards and needs them filled.
void ZorbelGameplayLayer::LoadLevel() {
    ButResetClick();
    if (playBoard_ && playBoard_->GetSpriteField())
        boardBasePosition_ = playBoard_->GetSpriteField()->Position();
    // Halfway between the two extremes: a freshly loaded board sits at its centre.
    floatPhase_ = 0.5f;
    // Runs before the counter is updated, so that a par from the shipped table shows at once; a
    // searched one appears when its answer arrives.
    FindPar();
    UpdateCounter();
    // A hint shown on this level before, in this visit or an earlier one, still caps
    // the next win.
    hintUsed_ = InSequence() ? level_ && LevelProgress::Inst()->HintUsed(level_->levelIndex)
                             : !keeper_.hintUsed.IsEmpty() && keeper_.hintUsed();
    if (LevelGuide::Allowed() && InSequence() && level_ && LevelGuide::WantedFor(level_->levelIndex))
        guide_.Start(this, playBoard_, targetBoard_);
}

std::optional<int> ZorbelGameplayLayer::ShippedPar(const LevelInfo& level) {
    const std::optional<ParEntry> entry = ShippedEntry(level);
    return entry ? std::optional<int>(entry->par) : std::nullopt;
}

// Reads and parses the table anew at each call. A missing file, a damaged table and a level that
// is not listed all give an empty result, and only the first two are logged.
std::optional<ParEntry> ZorbelGameplayLayer::ShippedEntry(const LevelInfo& level) {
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
    // The key is made from the grids, the layer count and the side size, not from the level's
    // number, so a level keeps its entry wherever it stands in the sequence.
    const ParEntry* entry = table.FindEntry(
        LevelFingerprint(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize));
    // The entry is copied because the pointer leads into `table`, which ends with this function.
    return entry ? std::optional<ParEntry>(*entry) : std::nullopt;
}

// Finds the par and the star limits in one of three ways. An entry with a two-star limit settles
// both at once; an entry with only a par leaves the median greedy game to the background; without
// an entry the background first searches for the par too. Until an answer comes, an unknown par
// stays empty and the counter hides it.
void ZorbelGameplayLayer::FindPar() {
    // Work still running for an earlier call ends here, before the values it would write are
    // cleared.
    parSolver_.reset();
    par_.reset();
    starLimits_.reset();
    if (!level_) return;
    const std::optional<ParEntry> entry = ShippedEntry(*level_);
    if (entry) {
        par_ = entry->par;
        if (entry->twoStars) {
            starLimits_ = StarLimits{entry->par, *entry->twoStars};
            return;
        }
    }
    // The par when the table does not give it, then the median greedy game, off the
    // main thread: the work's answer, read by the delivery.
    struct Answer {
        std::optional<SolveResult> search;
        std::optional<int> par;
        std::optional<int> medianGreedy;
    };
    // The worker fills this object and the delivery reads it afterwards. Both lambdas share
    // ownership, so it outlives whichever of them goes first.
    auto answer = std::make_shared<Answer>();
    SolveOptions options;
    options.maxStates = kParStates;
    options.maxBytes = kParBytes;
    parSolver_ = std::make_unique<BackgroundSolver>(ScreenParts::SolverMainThread());
    // The worker gets its own copies of the level, the par and the options and does not touch the
    // screen's members, which belong to the main thread.
    parSolver_->StartWork(
        [answer, level = *level_, known = par_, options](const std::atomic<bool>& cancel) mutable {
            answer->par = known;
            if (!known) {
                // The cancel flag exists only inside the work function, so it is put into the
                // options here; this is also why the lambda is mutable.
                options.cancel = &cancel;
                answer->search = SolveLevel(level.startGrid, level.targetGrid, level.maxLayerCount,
                                            level.sideSize, options);
                if (answer->search->status != SolveStatus::Solved) return;
                // The par is the length of the solution found: a search that returns seven moves
                // gives par 7.
                answer->par = static_cast<int>(answer->search->moves.size());
            }
            // The search and the median are separate pieces of work; a cancel that arrives between
            // them saves the second.
            if (cancel) return;
            const ColumnBoard board(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize);
            answer->medianGreedy = MedianGreedy(board, *answer->par);
        },
        [this, answer] {
            // Back on the main thread. A failed search leaves par_ empty and is only logged.
            // Otherwise the limits are made from the par and the median, and the median may be
            // absent.
            if (answer->search && answer->search->status != SolveStatus::Solved) {
                MY_LOG_WARNING("The par of level %d stays unknown: the search answered %s",
                               level_ ? level_->levelIndex + 1 : 0, SolveStatusName(answer->search->status));
            }
            if (answer->par) {
                par_ = answer->par;
                starLimits_ = StarLimitsFor(*answer->par, answer->medianGreedy);
            }
            UpdateCounter();
        });
}

// Serves a win that comes before the background has delivered the limits: the median is then
// worked out here, while the caller waits, and kept for the next call. The caller must know the
// par already.
StarLimits ZorbelGameplayLayer::StarLimitsNow(int par) {
    if (!starLimits_) {
        std::optional<int> median;
        if (level_)
            median = MedianGreedy(
                ColumnBoard(level_->startGrid, level_->targetGrid, level_->maxLayerCount, level_->sideSize),
                par);
        starLimits_ = StarLimitsFor(par, median);
    }
    return *starLimits_;
}

// The count is the length of the board's move history, so there is no second number to keep in
// step after an undo or a reset.
int ZorbelGameplayLayer::GetMoveCount() const {
    return playBoard_ ? static_cast<int>(playBoard_->GetMoveHistory().size()) : 0;
}

// Fits a name into the label's room in three stages: at the normal scale, then smaller, then with
// its middle cut out. The widths are measured unscaled, so each test multiplies by the scale in
// use.
void ZorbelGameplayLayer::ShowFileName(const std::string& name) {
    levelLabel_->SetScale(kCounterScale);
    levelLabel_->SetText(name);
    const float natural = levelLabel_->ContentSize().width;
    if (natural * kCounterScale <= kLevelLabelRoom) return;
    // A name 400 points wide gets 190 / 400 = 0.475 and fits. One of 600 would need about 0.317,
    // is held at 0.35, still takes 210 points, and goes on to be shortened.
    const float scale = std::max(kLevelLabelSmallest, kLevelLabelRoom / natural);
    levelLabel_->SetScale(scale);
    if (natural * scale <= kLevelLabelRoom) return;
    // Still too long: the start and the end of the name, the middle left out.
    std::vector<std::size_t> starts;  // where each character begins
    // Next moves `at` past one whole character, so the cuts below fall on these starts and do not
    // split a character of several bytes.
    for (std::size_t at = 0; at < name.size();) {
        starts.push_back(at);
        eng::utf8::Next(name, at);
    }
    // Tries to keep fewer and fewer characters until the text fits. Of ten characters with keep 7,
    // the head is the first 3 and the tail the last 4: "abcdefghij" becomes "abc...ghij". The loop
    // ends at 3 kept characters; if even those are too wide, that last text stays.
    for (std::size_t keep = starts.size(); keep > 2; --keep) {
        const std::size_t head = starts[keep / 2], tail = starts[starts.size() - (keep - keep / 2)];
        levelLabel_->SetText(name.substr(0, head) + "..." + name.substr(tail));
        if (levelLabel_->ContentSize().width * scale <= kLevelLabelRoom) return;
    }
}

// A title wins over a number, and a number over a file name. Indices count from 0 and the player's
// numbers from 1, so index 0 reads "LEVEL 1". Only the file name goes through the fitting of
// ShowFileName.
void ZorbelGameplayLayer::UpdateCounter() {
    if (levelLabel_ && level_) {
        // A level that is not one of the game's (a test-play, `varnoth --level`) shows its
        // file's name rather than a number it does not have; the daily level its own title.
        if (!title_.empty()) {
            levelLabel_->SetText(title_);
        } else if (level_->levelIndex >= 0) {
            levelLabel_->SetText(StringHelper::format("LEVEL %d", level_->levelIndex + 1));
        } else {
            ShowFileName(level_->fileName.empty() ? std::string("NEW LEVEL") : level_->fileName);
        }
    }
    if (movesLabel_) movesLabel_->SetText(StringHelper::format("MOVES %d", GetMoveCount()));
    if (parLabel_) {
        // Only the truth: nothing until the par is known.
        parLabel_->SetVisible(par_.has_value());
        parLabel_->SetText(par_ ? StringHelper::format("PAR %d", *par_) : std::string());
    }
}

// Starts the level afresh, for the player and as the first step of LoadLevel. Both boards are
// filled again but keep the side they are turned to. Nothing happens unless the level and both
// boards exist.
void ZorbelGameplayLayer::ButResetClick() {
    if (!level_ || !playBoard_ || !targetBoard_) return;
    // Comes before the boards are filled again, because the marks refer to the gems that stand
    // there now.
    DropHint();
    if (InSequence()) sk::SWLevelUp::shared()->onLevelStarted(level_->levelIndex);
    // The play board works on a copy, so level_ stays as it was given and can serve the next reset
    // or a retry. The target board gets another copy, set to the target grid.
    MemoryManagement::shared_ptr<LevelInfo> play = CopyWorkingOn(*level_, LevelInfo::WorkingGrid::Start);
    playBoard_->SetLevelInfo(play);
    playBoard_->ResetWithSameRotation(false);
    targetBoard_->SetLevelInfo(CopyWorkingOn(*play, LevelInfo::WorkingGrid::Target));
    targetBoard_->ResetWithSameRotation(false);
    UpdateCounter();
    dragCandidate_ = dragging_ = false;
    cursor_.Follow();
    guide_.BoardChanged(std::nullopt);
}

// The sign gives the direction: the up arrow and Q pass 1, the down arrow and E pass -1. An open
// preview turns too, and the hint marks are then placed again over the turned board.
void ZorbelGameplayLayer::ButRotateClick(int quarterTurns) {
    // Both boards always show the same side.
    if (playBoard_) playBoard_->RotateBoxField(quarterTurns);
    if (targetBoard_) targetBoard_->RotateBoxField(quarterTurns);
    if (targetPreview_) targetPreview_->RotateBoxField(quarterTurns);
    hintMarks_.Follow();
}

// Works in two steps: with a gem picked up, the first undo only puts it down and the move count
// stays; the next one takes back a move. A drag is ended first, which leaves its gem picked up and
// so falls under the first step.
void ZorbelGameplayLayer::ButUndoClick() {
    if (IsWon() || !playBoard_) return;
    EndDrag();
    if (playBoard_->ClearSelection()) {
        guide_.SelectionChanged();
        return;
    }
    // With nothing to take back the board is unchanged, so a hint on show stays valid and is left
    // alone.
    if (!playBoard_->UndoLastMove()) return;
    DropHint();
    UpdateCounter();
    guide_.BoardChanged(std::nullopt);
}

// Searches from the board as it stands now, not from the level's start. A press during a running
// search is ignored, so requests do not pile up.
void ZorbelGameplayLayer::ButHintClick() {
    if (IsWon() || !playBoard_ || !playBoard_->GetLevelInfo()) return;
    if (hintSolver_ && hintSolver_->Busy()) return;
    const LevelInfo& level = *playBoard_->GetLevelInfo();
    if (!level.GetWorkingGrid()) return;
    // A copy, because the player may go on moving during the search; OnHintFound compares it with
    // the board to tell whether the answer still applies.
    const LevelArray3D asked = *level.GetWorkingGrid();
    SolveOptions options;
    options.maxStates = hintStates_;
    options.maxBytes = hintBytes_;
    if (!hintSolver_) hintSolver_ = std::make_unique<BackgroundSolver>(ScreenParts::SolverMainThread());
    hintSolver_->Start(asked, level.targetGrid, level.maxLayerCount, level.sideSize, options,
                       [this, asked](const SolveResult& result) { OnHintFound(result, asked); });
}

void ZorbelGameplayLayer::OnHintFound(const SolveResult& result, const LevelArray3D& askedGrid) {
    // An answer for a board the player has changed since is no answer.
    if (IsWon() || !playBoard_ || !playBoard_->GetLevelInfo()) return;
    const LevelArray3D* grid = playBoard_->GetLevelInfo()->GetWorkingGrid();
    if (!grid || !grid->IsEqualTo(askedGrid)) return;
    switch (result.status) {
        case SolveStatus::Solved:
            // Only the first move of the solution is shown. When the marks cannot be placed the
            // method leaves here, before the hint is counted against the player.
            if (result.moves.empty() || !hintMarks_.Show(playBoard_, result.moves.front())) {
                MY_LOG_ERROR("The hint's move does not fit the board; no hint is shown");
                return;
            }
            eng::Trace::Emit("hint", {{"from_x", result.moves.front().from.x},
                                      {"from_y", result.moves.front().from.y},
                                      {"to_x", result.moves.front().to.x},
                                      {"to_y", result.moves.front().to.y}});
            // Set only once the marks are on the board. The other three outcomes just put words on
            // the hint button, so a hint that showed no move does not count in the stars.
            hintUsed_ = true;
            // Kept until the level's next win, wherever the player goes meanwhile.
            if (InSequence() && level_) {
                LevelProgress::Inst()->MarkHintUsed(level_->levelIndex);
            } else if (!keeper_.hintShown.IsEmpty()) {
                keeper_.hintShown();
            }
            hintMarksLeft_ = kHintSeconds;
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

// An empty text hides the label and stops its countdown. Any other text stays for kHintSeconds,
// after which Update calls this again with an empty one.
void ZorbelGameplayLayer::SayOnHintButton(const std::string& text) {
    if (!hintLabel_) return;
    hintLabel_->SetText(text);
    hintLabel_->SetVisible(!text.empty());
    hintLabelLeft_ = text.empty() ? 0.0f : kHintSeconds;
}

// Called whenever the board changes by a move, an undo or a reset. Cancelling the search matters
// as much as hiding the marks, since its answer would be for the old board.
void ZorbelGameplayLayer::DropHint() {
    if (hintSolver_) hintSolver_->Cancel();
    hintMarks_.Hide();
    hintMarksLeft_ = 0.0f;
    SayOnHintButton("");
}

// Keys go to the topmost layer: the settings panel, then the win panel, then the board. The check
// of IsWon after the overlay also covers a win without a panel, where the screen waits to go back.
void ZorbelGameplayLayer::OnKeyPressed(const eng::KeyPress& press) {
    if (settings_) {
        settings_->PressKey(press);
        return;
    }
    if (overlay_) {
        // The panel, once it shows; nothing during the 1.5 s before it.
        if (overlay_->GetScoreLabel()) overlay_->PressKey(press);
        return;
    }
    if (IsWon()) return;
    const eng::Key key = press.key;
    // Tested before the Ctrl check below, so Z undoes with and without Ctrl, while H, Q and the
    // other keys do nothing when Ctrl is held.
    if (key == eng::Key::BackSpace || (key == eng::Key::Z)) {
        ButUndoClick();
        return;
    }
    if (press.ctrl) return;
    switch (key) {
        case eng::Key::H:
            ButHintClick();
            break;
        case eng::Key::Q:
            ButRotateClick(1);
            break;
        case eng::Key::E:
            ButRotateClick(-1);
            break;
        case eng::Key::R:
            ButResetClick();
            break;
        case eng::Key::Escape:
            GoBack();
            break;
        case eng::Key::Space:
        case eng::Key::Return:
            TapAtCursor();
            break;
        case eng::Key::Up:
        case eng::Key::W:
        case eng::Key::Right:
        case eng::Key::D:
        case eng::Key::Down:
        case eng::Key::S:
        case eng::Key::Left:
        case eng::Key::A: {
            using Step = BoardCursor::Step;
            const Step step = key == eng::Key::Up || key == eng::Key::W      ? Step::Up
                              : key == eng::Key::Right || key == eng::Key::D ? Step::Right
                              : key == eng::Key::Down || key == eng::Key::S  ? Step::Down
                                                                             : Step::Left;
            // Read before Move, because the press may be the one that brings the cursor up. Such a
            // press is traced even when Move returns false.
            const bool wasShown = cursor_.Shown();
            if (cursor_.Move(playBoard_, step) || !wasShown) {
                eng::Trace::Emit("cursor", {{"x", cursor_.Cell().x}, {"y", cursor_.Cell().y}});
            }
            break;
        }
        default:
            break;
    }
}

void ZorbelGameplayLayer::TapAtCursor() {
    if (!playBoard_) return;
    // The first press shows where the cursor is; the next ones pick and put there.
    if (!cursor_.Shown()) {
        cursor_.Show(playBoard_);
        eng::Trace::Emit("cursor", {{"x", cursor_.Cell().x}, {"y", cursor_.Cell().y}});
        return;
    }
    EndDrag();
    // The history's length before the tap lets AfterBoardTap tell a move from a mere selection.
    // After a winning tap that step is skipped, since OnBlockMoved has already stopped the guide.
    const size_t before = playBoard_->GetMoveHistory().size();
    playBoard_->TapColumn(cursor_.Cell());
    if (!IsWon()) AfterBoardTap(before);
    cursor_.Follow();
}

// Tells the guide what a tap did. A history grown from 4 to 5 entries means a move, and the newest
// entry is passed on; an unchanged length means that at most the selection changed.
void ZorbelGameplayLayer::AfterBoardTap(size_t historyBefore) {
    if (!playBoard_) return;
    const std::vector<Move>& history = playBoard_->GetMoveHistory();
    if (history.size() > historyBefore) {
        guide_.BoardChanged(history.back());
    } else {
        guide_.SelectionChanged();
    }
}

// Reports the end of the level before leaving. ButBackClick is kept separate because GoToNextLevel
// uses it after a win, when ShowOverlay has already made that report.
void ZorbelGameplayLayer::GoBack() {
    if (level_ && InSequence()) sk::SWLevelUp::shared()->onLevelEnded(level_->levelIndex, true);
    ButBackClick();
}

// Opens the panel only while the level is still being played. Drag, preview and cursor are ended
// first, and the screen's own buttons stop hearing touches; the board's touch handlers look at
// settings_ themselves.
void ZorbelGameplayLayer::OpenSettings() {
    if (settings_ || IsWon()) return;
    EndDrag();
    HideTargetPreview();
    cursor_.Hide();
    ig_interface::Button::RegisterWithTouchDispatcherAllButtonsWithParent(false, this, false);
    const bool onLevelOne = InSequence() && level_ && level_->levelIndex == 0;
    settings_ = SettingsPanel::Create(InSequence());
    AddChild(settings_, kSettingsZ);
    settings_->SetCloseCallback([this] { CloseSettings(); });
    settings_->SetChangeCallback([this, onLevelOne](SettingsPanel::Change change) {
        switch (change) {
            case SettingsPanel::Change::HighContrast:
                if (playBoard_) playBoard_->ReloadGemImages();
                if (targetBoard_) targetBoard_->ReloadGemImages();
                break;
            case SettingsPanel::Change::Guide:
                // On the first level the guide can start on the boards already here. The delayed
                // action runs on this screen and not on the panel, so it does not go away with the
                // panel it closes.
                if (onLevelOne) {
                    // Not from inside the panel's own click: closing it destroys the panel.
                    RunAction(CCCallLambda::Create(0.01f, [this] {
                        CloseSettings();
                        guide_.Start(this, playBoard_, targetBoard_);
                    }));
                    return;
                }
                // The guide teaches on the first level: go there.
                RunAction(CCCallLambda::Create(0.01f, [] {
                    std::vector<std::string> names;
                    LevelInfo::GetLevelNames(names);
                    if (names.empty()) return;
                    MemoryManagement::shared_ptr<LevelInfo> first(new LevelInfo);
                    first->LoadFrom(names[0], 0);
                    // Set before the new screen is made, because its LoadLevel asks LevelGuide
                    // whether the guide is wanted.
                    LevelGuide::SetShowNext(true);
                    SceneManager::Inst()->ReplaceSceneWithDefaultTransition(
                        ZorbelGameplayLayer::GetScene(first));
                }));
                break;
            default:
                break;
        }
    });
}

// The panel is destroyed, its pointer cleared and the screen's buttons connected again. A second
// call returns at once, as when the guide's restart and the panel's own close both ask for it.
void ZorbelGameplayLayer::CloseSettings() {
    if (!settings_) return;
    settings_->RemoveFromParent(true);
    settings_ = nullptr;
    ig_interface::Button::RegisterWithTouchDispatcherAllButtonsWithParent(true, this, false);
}

// The short delay lets the click handler of the pressed button return before the scene is
// replaced. The lambda holds a copy of the return function rather than a pointer to this screen.
void ZorbelGameplayLayer::ButBackClick() {
    RunAction(CCCallLambda::Create(0.01f, [returnTo = returnTo_] {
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
            GoBack();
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
        case kSettingsTag:
            OpenSettings();
            break;
        default:
            break;
    }
}

// One press may do three things: pick or put a gem, become the start of a drag, and start the hold
// on the target board. Setting targetHold_ to 0 starts that count; a negative value means no hold.
// Only the first touch of the list is used.
void ZorbelGameplayLayer::OnTouchesBegan(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesBegan(touches);
    if (IsWon() || settings_ || touches.empty()) return;
    const eng::Vec2 point = touches.front()->Location();
    // The mouse or a finger is in use: the keyboard's cursor goes.
    cursor_.Hide();
    // A drag left over from an earlier press is put back first, so the new press meets a board
    // with its gems in their places.
    EndDrag();
    if (playBoard_) {
        const size_t before = playBoard_->GetMoveHistory().size();
        playBoard_->OnTouchBegin(point);
        if (IsWon()) return;  // the touch won the level
        AfterBoardTap(before);
        // A gem picked up by this press may be dragged to where it goes.
        if (playBoard_->LastTap().outcome == TapOutcome::Select && playBoard_->GetSelectedBox()) {
            dragCandidate_ = true;
            dragStart_ = point;
        }
    }
    // The touch also goes to the play board as it always did; resting on the target
    // board it will show the large target.
    if (targetBoard_ && targetBoard_->GetScreenExtent().Contains(point)) targetHold_ = 0.0f;
}

void ZorbelGameplayLayer::OnTouchesMoved(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesMoved(touches);
    if (!dragCandidate_ || IsWon() || settings_ || touches.empty() || !playBoard_) return;
    const eng::Vec2 point = touches.front()->Location();
    // Measured from where the press began, not from the last event, so the gem's place does not
    // depend on how many events arrive.
    const eng::Vec2 offset = point - dragStart_;
    // The small distance that separates a tap from a drag is compared in squares, which saves the
    // root. Once the drag has begun the test no longer applies, so the gem can be brought back
    // close to its start.
    if (!dragging_ && offset.x * offset.x + offset.y * offset.y < kDragStart * kDragStart) return;
    if (!playBoard_->DragSelected(offset)) {
        dragCandidate_ = false;
        return;
    }
    dragging_ = true;
    dragOffset_ = offset;
    // The column under the finger is where the gem would go.
    if (BoxIsometric* under = playBoard_->GetBoxByTouchPointThroughProjection(point)) {
        cursor_.SetCell(under->GetGridPosition());
        cursor_.Show(playBoard_);
    } else {
        cursor_.Hide();
    }
}

// Ends the press as a drop when a drag was under way, and otherwise passes it to the board as a
// plain touch end. The preview is hidden before the early return, so it also goes when the win
// panel exists.
void ZorbelGameplayLayer::OnTouchesEnded(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesEnded(touches);
    HideTargetPreview();
    if (overlay_ || !playBoard_ || touches.empty()) return;
    const eng::Vec2 point = touches.front()->Location();
    if (dragging_) {
        // Cleared before the drop, because the drop may win the level and run OnBlockMoved, which
        // should not find a drag still open.
        dragging_ = dragCandidate_ = false;
        cursor_.Hide();
        const size_t before = playBoard_->GetMoveHistory().size();
        playBoard_->DropSelected(point, dragOffset_);
        if (!IsWon()) AfterBoardTap(before);
        return;
    }
    dragCandidate_ = false;
    playBoard_->OnTouchEnd(point);
}

void ZorbelGameplayLayer::OnTouchesCancelled(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesCancelled(touches);
    HideTargetPreview();
    EndDrag();
}

// Called before other actions that use the selection, such as undo, a tap by keyboard or a new
// touch. Dropping at the point where the press began returns the gem to its own column; without a
// drag only the flags are cleared.
void ZorbelGameplayLayer::EndDrag() {
    // A drag cut short puts the gem back where it came from, still picked up.
    if (dragging_ && playBoard_ && playBoard_->GetSelectedBox())
        playBoard_->DropSelected(dragStart_, dragOffset_);
    if (dragging_) cursor_.Hide();
    dragging_ = dragCandidate_ = false;
}

void ZorbelGameplayLayer::ShowTargetPreview() {
    if (targetPreview_ || !targetBoard_ || !playBoard_) return;
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    // A veil over the play board, so that the large target is not read as part of it.
    targetVeil_ = eng::SolidLayer::Create(eng::Color4{12, 16, 34, 170}, window);
    // The veil and the preview share one drawing order, so the veil is added first and the preview
    // comes to lie over it.
    AddChild(targetVeil_, kTargetPreviewZ);
    targetPreview_ = BoxController::Create(drawer_, false);
    AddChild(targetPreview_, kTargetPreviewZ);
    targetPreview_->SetCenterPoint(PlayBoardCentre(0.0f), PlayBoardSize());
    // The target board's own level: the preview only reads it.
    targetPreview_->SetLevelInfo(targetBoard_->GetLevelInfo());
    targetPreview_->Reset();
    // A fresh preview is turned to the side the play board shows: with rotate index 3 it makes
    // three quarter turns. Later turns reach it through ButRotateClick.
    targetPreview_->RotateBoxField(playBoard_->GetRotateIndex());
    guide_.TargetShownLarge();
}

// Also ends a hold that has not yet opened the preview, so it can be called at any time, with or
// without a preview on screen.
void ZorbelGameplayLayer::HideTargetPreview() {
    targetHold_ = -1.0f;
    if (targetPreview_) targetPreview_->RemoveFromParent(true);
    if (targetVeil_) targetVeil_->RemoveFromParent(true);
    targetPreview_ = nullptr;
    targetVeil_ = nullptr;
}

// A wave that repeats every 2 units of phase and has no jump at whole numbers: phase 0 gives the
// lowest point, 0.5 the middle, 1 the highest, 1.5 the middle again and 2 the lowest.
float ZorbelGameplayLayer::FloatOffset(float phase) {
    int whole = static_cast<int>(phase);
    float d = phase - static_cast<float>(whole);
    // Up during even seconds of phase, down during odd ones.
    if (whole % 2 != 0) d = 1.0f - d;
    return Math::EasyInOut(-kFloatAmplitude, kFloatAmplitude, d, 2.0f);
}

void ZorbelGameplayLayer::Update(float dt) {
    if (background_) background_->Update(dt);
    floatPhase_ += TotalTimeCounter::NormalizeDeltaTime(dt) * kFloatPhasePerSecond;
    if (!playBoard_) return;
    // With reduced motion the board rests where it was loaded.
    const float offset = BoardMotion::Reduced() ? 0.0f : FloatOffset(floatPhase_);
    // The offset is added to the fixed base position and not to the last one, so small errors do
    // not add up. The centre point below takes the same offset, and the projections are then
    // brought up to it.
    if (eng::Sprite* field = playBoard_->GetSpriteField()) field->SetPositionY(boardBasePosition_.y + offset);
    playBoard_->SetCenterPoint(PlayBoardCentre(offset), playBoard_->GetBoardSize());
    playBoard_->UpdateProjectionsOnly();

    if (hintMarks_.Shown()) {
        hintMarksLeft_ -= dt;
        if (hintMarksLeft_ <= 0.0f) {
            hintMarks_.Hide();
        } else {
            hintMarks_.Follow();
        }
    }
    if (hintLabelLeft_ > 0.0f) {
        hintLabelLeft_ -= dt;
        if (hintLabelLeft_ <= 0.0f) SayOnHintButton("");
    }
    // The hold time grows only while the preview is not yet open; from then on the preview stays
    // until the finger lifts or something else hides it.
    if (targetHold_ >= 0.0f && !targetPreview_) {
        targetHold_ += TotalTimeCounter::NormalizeDeltaTime(dt);
        if (targetHold_ >= kTargetHoldSeconds) ShowTargetPreview();
    }
    cursor_.Follow(dt);
    guide_.Follow(dt);
}

// Runs after each move the board reports. The hint and the counter are brought up to date in any
// case; the rest is for a win, which is judged, saved, traced and only then shown. The IsWon check
// keeps a won level from being recorded twice.
void ZorbelGameplayLayer::OnBlockMoved() {
    if (IsWon() || !level_ || !playBoard_) return;
    // The hint was for the board before this move.
    DropHint();
    UpdateCounter();
    if (!playBoard_->IsWinSituation()) return;
    const int index = level_->levelIndex;
    const int moves = GetMoveCount();
    // Without a known par the win cannot be judged: it earns no stars rather than
    // made-up ones.
    const StarLimits limits = par_ ? StarLimitsNow(*par_) : StarLimits{};
    const int stars = par_ ? StarsForWin(moves, limits, hintUsed_) : 0;
    guide_.Stop();
    cursor_.Hide();
    // The level, its score and its result in one commit: a kill between two would keep
    // one without the other. A level from outside the sequence keeps what its caller
    // keeps, if anything. Either says whether the win beats every earlier one.
    bool newBest = false;
    if (InSequence()) {
        // Compared before RecordWin, since afterwards the stored best would already include this
        // win and it could not count as new.
        newBest = IsNewBest(LevelProgress::Inst()->GetBestResult(index), {moves, stars});
        LevelProgress::Inst()->RecordWin(index, {moves, stars});
    } else if (!keeper_.win.IsEmpty()) {
        newBest = keeper_.win(moves, stars);
    }
    eng::Trace::Emit("win",
                     {{"level", index}, {"moves", moves}, {"par", par_.value_or(0)}, {"stars", stars}});
    SoundManager::Inst()->PlaySoundEffect("win");

    // A win that is kept shows the panel; one that keeps nothing goes straight back.
    const bool panel = InSequence() || !keeper_.win.IsEmpty();
    if (panel) {
        // Created now but filled only in ShowOverlay. In between it already blocks touches and
        // keys, and OnKeyPressed tells the waiting panel from the finished one by its score label.
        overlay_ = GameplayWinLayer::Create(index);
        if (!InSequence()) {
            overlay_->SetOutsideSequence(title_, [returnTo = returnTo_] {
                SceneManager::Inst()->ReplaceSceneWithDefaultTransition(returnTo());
            });
        }
        overlay_->SetStars(stars);
        overlay_->SetResult({moves, par_, limits, hintUsed_, newBest});
        AddChild(overlay_);
    } else {
        // Marks the win where no panel exists to stand for it.
        wonOutOfSequence_ = true;
    }
    HideTargetPreview();
    playBoard_->StartWinWave(kWinWaveDelay);
    // Inert at once, still on screen until the panel comes up.
    ig_interface::Button::RegisterWithTouchDispatcherAllButtonsWithParent(false, this, false);
    if (!panel) {
        // Back to where the level came from.
        RunAction(CCCallLambda::Create(kOverlayDelay, [returnTo = returnTo_] {
            SceneManager::Inst()->ReplaceSceneWithDefaultTransition(returnTo());
        }));
        return;
    }
    RunAction(CCCallLambda::Create(kOverlayDelay, [this] { ShowOverlay(); }));
}

// Finds direct children only, so the buttons inside the settings or win panel are not among them.
std::vector<ig_interface::Button*> ZorbelGameplayLayer::ScreenButtons() const {
    std::vector<ig_interface::Button*> buttons;
    for (eng::Node* child : Children())
        if (auto* button = dynamic_cast<ig_interface::Button*>(child)) buttons.push_back(button);
    return buttons;
}

// Swaps the board for the win panel once the delay is over. The level's end is reported here for
// levels of the sequence, and OnLevelEnded is called for every level that shows a panel.
void ZorbelGameplayLayer::ShowOverlay() {
    for (ig_interface::Button* button : ScreenButtons()) button->SetVisible(false);
    if (playBoard_) playBoard_->SetVisible(false);
    if (targetBoard_) targetBoard_->SetVisible(false);
    if (!overlay_) return;
    overlay_->Init();
    overlay_->PlayEntrance();
    overlay_->SetNextLevelCallback([this] { GoToNextLevel(); });
    // The values are captured as copies because the retry replaces this screen. GetScene copies
    // the level once more and sets it to the start grid, so the new game begins from the
    // beginning.
    overlay_->SetRetryCallback([level = level_, returnTo = returnTo_, keeper = keeper_, title = title_] {
        SceneManager::Inst()->ReplaceSceneWithDefaultTransition(
            ZorbelGameplayLayer::GetScene(level, returnTo, keeper, title));
    });
    if (level_ && InSequence()) sk::SWLevelUp::shared()->onLevelEnded(level_->levelIndex, true);
    OnLevelEnded();
}

// The names are in playing order, so the next level is the next index. With 20 levels, index 18
// leads to 19, while 19 gives 20, which is past the end, and the player goes back instead.
void ZorbelGameplayLayer::GoToNextLevel() {
    std::vector<std::string> names;
    LevelInfo::GetLevelNames(names);
    const int next = level_ ? level_->levelIndex + 1 : 0;
    if (next < static_cast<int>(names.size())) {
        MemoryManagement::shared_ptr<LevelInfo> level(new LevelInfo);
        level->LoadFrom(names[next], next);
        SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelGameplayLayer::GetScene(level));
        return;
    }
    ButBackClick();
}
