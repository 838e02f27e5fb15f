/*
 * Builds and runs the screen on which the player picks a level. OnEnter loads the pack into
 * levels_, creates the pages, buttons and page marks, then calls ReloadPage, which adds one node
 * per level to the pages; OnLeave drops these pointers before the base class destroys the nodes.
 * Touches, keys and buttons meet in a few shared steps: ChooseLevel starts an open level or
 * answers for a locked one, and a page turn is followed by refreshing the previews and the marks.
 * Update drives what depends on time: the length of a touch, the shaking lock, the words that
 * expire and the refresh after a swipe. While unlockPointsWindow_ is set, this screen's own tap
 * and key handling stands aside for that window.
 */
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "Bridges/Helper.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "CommonClasses/CorePlatform/TotalTimeCounter.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "Utility/SoundManager.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelMainMenuLayer.h"
#include "eng/trace.h"

// Not reset on entry, so the first periodic refresh may come anywhere from one to ten frames after
// the screen opens. ReloadPage therefore sets the visibility itself instead of waiting for it.
int ZorbelSelectLevelLayer::ms_frameCounter = 0;

namespace {

// A swipe calls no refresh of its own, so a preview that comes into view can lag by up to this
// many frames.
constexpr int kVisibilityRefreshFrames = 10;
constexpr float kPreviewSize = 200.0f;
// The best stars sit between the caption and the preview's top corner.
constexpr float kResultStarsY = 74.0f;
constexpr float kResultStarsGap = 27.0f;
constexpr float kResultStarSize = 22.0f;
constexpr float kUnderPreviewScale = 0.45f;
// A shaking lock swings this far either way, this many times.
constexpr float kLockSwing = 9.0f;
constexpr float kLockSwings = 3.0f;
constexpr float kPi = std::numbers::pi_v<float>;
// The keyboard's frame round a level: a little larger than what a tap hits.
constexpr float kFocusCorner = 32.0f;
const eng::Color3 kLockedWordsColour{255, 214, 200};

}  // namespace

// Division rounded up: 5 levels give (5 + 1) / 2 = 3 pages. An empty pack gives (0 + 1) / 2 = 0,
// which max raises to 1, so the page arithmetic elsewhere has at least one page to work with.
int ZorbelSelectLevelLayer::PageCount(int levelCount) {
    return std::max(1, (levelCount + kLevelsPerPage - 1) / kLevelsPerPage);
}

SceneBase* ZorbelSelectLevelLayer::GetScene() {
    return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, new ZorbelSelectLevelLayer);
}

// A non-null pages_ is what tells an entered screen from one not yet entered or already left,
// since OnEnter sets it and OnLeave clears it. The dynamic_cast of a null or different scene
// yields null, so both end in the early return.
ZorbelSelectLevelLayer* ZorbelSelectLevelLayer::Current() {
    auto* scene = dynamic_cast<SceneBaseWithToucheableLayers*>(SceneManager::Inst()->GetCurrentScene());
    if (!scene) return nullptr;
    for (TouchableLayerBase* layer : scene->GetLayers()) {
        auto* screen = dynamic_cast<ZorbelSelectLevelLayer*>(layer);
        if (screen && screen->pages_) return screen;
    }
    return nullptr;
}

// Repeats the unregistering done in OnLeave, so that an instance destroyed without leaving first
// does not stay registered. The drawer is freed here because OnLeave keeps it.
ZorbelSelectLevelLayer::~ZorbelSelectLevelLayer() {
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    delete drawer_;
}

// Also runs a second time on the same object, from OnScreenResized, so whatever it fills must be
// cleared or replaced first. The order matters near the end: the label, arrows and marks must
// exist before OnUnlockPointsChanged and ReloadPage write to them.
void ZorbelSelectLevelLayer::OnEnter() {
    TouchableLayerBase::OnEnter();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;

    // On the first entry this deletes null, which does nothing. On a later one it frees the drawer
    // of the previous entry, whose previews OnLeave has already given up.
    delete drawer_;
    drawer_ = new GLPrimitiveDraw;

    std::vector<std::string> names;
    LevelInfo::GetLevelNames(names);
    pageCount_ = PageCount(static_cast<int>(names.size()));
    pages_ = SlideScrollLayer::create(w, pageCount_);
    AddChild(pages_, 0);

    levels_.clear();
    // The position in levels_ is the level's 0-based index everywhere else: the node tags,
    // previews_, underPreview_ and the progress lookups all use it.
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        MemoryManagement::shared_ptr<LevelInfo> level(new LevelInfo);
        // A level that fails to load still gets its preview: it shows whatever the
        // record holds, and the load has already said why.
        level->LoadFrom(names[i], i);
        // The preview shows the arrangement to reach. RunGameplayScene later passes on this same
        // entry of levels_, so the gameplay screen receives it with this setting.
        level->workingGrid = LevelInfo::WorkingGrid::Target;
        levels_.push_back(level);
    }

    bgScroller_ = ScreenParts::AddScrollingBackground(this);

    const float base = ScreenParts::kBaseButtonScale;
    ig_interface::Button* previous = ScreenParts::AddTextureButton(
        this, this, "textures/gui/left.png", {w * 0.05f, h * 0.5f}, base * 0.65f, kPreviousPageTag);
    ig_interface::Button* next = ScreenParts::AddTextureButton(
        this, this, "textures/gui/right.png", {w * 0.95f, h * 0.5f}, base * 0.65f, kNextPageTag);
    // A page turns as soon as the finger lifts.
    previous->SetClickImmediately(true);
    next->SetClickImmediately(true);
    previousArrow_ = previous;
    nextArrow_ = next;
    ScreenParts::AddTextureButton(this, this, "textures/gui/back_menu.png", {w * 0.05f, h * 0.1f},
                                  base * 0.72f, kBackTag);
    // The caption starts empty and the label is stored in unlockPointsLabel_, which
    // OnUnlockPointsChanged fills in below and again at each change of the balance.
    ScreenParts::AddWideButton(this, this, "textures/gui/orange.png", "", {w * 0.32f, h * 0.1f},
                               kUnlockPointsTag, &unlockPointsLabel_);
    ScreenParts::AddWideButton(this, this, "textures/gui/green.png", "UNLOCK NEXT LEVEL",
                               {w * 0.77f, h * 0.1f}, kUnlockNextLevelTag);

    // The spacing example: in a window 1000 wide, 10 pages allow 700 / 9 = 77.8, so the normal 26
    // is used; 41 pages allow 700 / 40 = 17.5, so the marks close up to that. A single page skips
    // the division by zero.
    pageMarks_.clear();
    markedPage_ = -1;
    // A long pack's marks close up so that the row stays between the arrows.
    const float spacing =
        pageCount_ > 1
            ? std::min(kPageMarkSpacing, w * kPageMarksWidthShare / static_cast<float>(pageCount_ - 1))
            : 0.0f;
    // Half the row's length left of the middle: 41 marks at 17.5 in a window 1000 wide start at
    // 500 - 350 = 150 and end at 850.
    const float firstMark = w * 0.5f - spacing * static_cast<float>(pageCount_ - 1) * 0.5f;
    for (int page = 0; page < pageCount_; ++page) {
        eng::Sprite* mark = SpriteHelper::CreateSpriteWithTextureName(this, 1, "textures/gui/page_dot.png");
        if (mark) mark->SetPosition(firstMark + spacing * page, h * kPageMarksY);
        // A null mark is stored too, so that a position in pageMarks_ stays equal to its page
        // number. Code that walks the list has to check for null.
        pageMarks_.push_back(mark);
    }

    OnUnlockPointsChanged();
    ReloadPage();
    EventLocator::Inst()->RegisterCallback<Event_UnlockPointsChanged>(
        this, &ZorbelSelectLevelLayer::OnUnlockPointsChanged);
    // The handler captures this, so OnLeave must remove it by the id kept here; otherwise a key
    // press could reach a screen that is gone.
    keyHandler_ =
        eng::Runtime::Inst().AddKeyHandler([this](const eng::KeyPress& press) { OnKeyPressed(press); });
    ScheduleUpdate();
}

// Stops the sources of calls first (updates, events, keys), then forgets the child nodes, and lets
// the base class destroy them last. A new member that points at a child node must be cleared here
// as well, or it dangles after a resize. levels_ and drawer_ stay until the next OnEnter or the
// destructor.
void ZorbelSelectLevelLayer::OnLeave() {
    UnscheduleUpdate();
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    if (keyHandler_) eng::Runtime::Inst().RemoveKeyHandler(keyHandler_);
    keyHandler_ = 0;
    // Every node below is a child that the base step destroys.
    previews_.clear();
    resultStars_.clear();
    underPreview_.clear();
    focusRing_ = nullptr;
    focused_ = -1;
    shakingLock_ = -1;
    // The countdown in lockedWordsLeft_ may still be running; with no level recorded, it runs out
    // in Update without touching a label.
    lockedWordsLevel_ = -1;
    touchHeld_ = -1.0f;
    bgScroller_ = nullptr;
    pages_ = nullptr;
    unlockPointsLabel_ = nullptr;
    unlockPointsWindow_ = nullptr;
    pageMarks_.clear();
    previousArrow_ = nullptr;
    nextArrow_ = nullptr;
    TouchableLayerBase::OnLeave();
}

void ZorbelSelectLevelLayer::Update(float dt) {
    if (bgScroller_) bgScroller_->Update(dt);
    // The game's own time: a stalled frame counts no longer than any motion sees it.
    const float step = TotalTimeCounter::NormalizeDeltaTime(dt);
    // A negative value means no touch is being timed, so time is added just between a touch going
    // down and its end.
    if (touchHeld_ >= 0.0f) touchHeld_ += step;
    if (shakingLock_ >= 0 && shakingLock_ < static_cast<int>(previews_.size())) {
        lockTime_ += step;
        eng::Sprite* lock = previews_[static_cast<size_t>(shakingLock_)].second;
        // Progress of the shake from 0 to 1. The swing fades with 1 - t: after 0.1 s of 0.4 s, t
        // is 0.25, the sine of 1.5 pi is -1 and the lock stands 9 * 0.75 = 6.75 to the left. At t
        // = 1 the offset is zero, so the lock ends where it started.
        const float t = std::min(1.0f, lockTime_ / kLockShakeSeconds);
        if (lock)
            lock->SetPosition(lockHome_.x + kLockSwing * std::sin(2.0f * kPi * kLockSwings * t) * (1.0f - t),
                              lockHome_.y);
        // Runs even when the lock is null, as it is after TryUnlockNextLevel removes it in the
        // middle of a shake.
        if (t >= 1.0f) shakingLock_ = -1;
    }
    if (lockedWordsLeft_ > 0.0f) {
        lockedWordsLeft_ -= step;
        if (lockedWordsLeft_ <= 0.0f && lockedWordsLevel_ >= 0) {
            if (eng::TextLabel* words = GetUnderPreviewLabel(lockedWordsLevel_)) words->SetText("");
            lockedWordsLevel_ = -1;
        }
    }
    ++ms_frameCounter;
    if (ms_frameCounter % kVisibilityRefreshFrames == 0) UpdateBoxControllersVisibility();
    // A swipe changes the page without a button: the marks follow every frame.
    if (pages_ && pages_->getCurrentStep() != markedPage_) UpdatePageMarks();
}

// Records the page in markedPage_, which Update compares with the current step, so the marks are
// redrawn on a change and not on each frame.
void ZorbelSelectLevelLayer::UpdatePageMarks() {
    if (!pages_) return;
    const int page = pages_->getCurrentStep();
    markedPage_ = page;
    for (int i = 0; i < static_cast<int>(pageMarks_.size()); ++i) {
        eng::Sprite* mark = pageMarks_[i];
        if (!mark) continue;
        const bool current = i == page;
        mark->SetScale(current ? kCurrentMarkScale : kOtherMarkScale);
        mark->SetOpacity(current ? 255 : kOtherMarkOpacity);
    }
    // With a single page both conditions hold and both arrows are dimmed.
    if (previousArrow_) previousArrow_->setOpactity(page <= 0 ? kDimArrowOpacity : 255);
    if (nextArrow_) nextArrow_->setOpactity(page >= pages_->getStepCount() - 1 ? kDimArrowOpacity : 255);
}

// Fills previews_, resultStars_ and underPreview_ side by side, one entry per level, so that one
// index serves all three. It adds nodes without removing earlier ones, so it counts on the fresh
// pages_ that OnEnter has just made.
void ZorbelSelectLevelLayer::ReloadPage() {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;
    const float margin = w * 0.1f;
    const float gap = (w - 2.0f * margin) * 0.5f;

    previews_.clear();
    resultStars_.clear();
    underPreview_.clear();
    for (int i = 0; i < static_cast<int>(levels_.size()); ++i) {
        bool locked = CurrentGameState::Inst()->IsLevelLocked(i);
        eng::Node* node = eng::Node::Create();
        // The third argument tags the node with its level index. The tap test and PlaceFocusRing
        // read that tag to tell which level a node stands for.
        pages_->AddChild(node, 0, i);
        // The integer division picks the page and the remainder the column. With w = 1000, margin
        // is 100 and gap 400, so level index 3 sits at 1 * 1000 + 100 + 200 + 400 = 1700, the
        // right half of the second page.
        node->SetPosition((i / kLevelsPerPage) * w + margin + gap * 0.5f + gap * (i % kLevelsPerPage),
                          h * 0.55f);

        BoxController* preview = BoxController::Create(drawer_, locked);
        node->AddChild(preview);
        preview->Init();
        preview->SetLevelInfo(levels_[i]);
        preview->SetCenterPoint({0.0f, 0.0f}, kPreviewSize);
        preview->ResetWithSameRotation(true);

        ScreenParts::AddLabel(node, StringHelper::format("LEVEL %d", i + 1), {0.0f, 100.0f}, 0.7f);
        resultStars_.push_back(ScreenParts::AddStars(node, LevelProgress::Inst()->GetBestResult(i).stars,
                                                     {0.0f, kResultStarsY}, kResultStarsGap, kResultStarSize,
                                                     1));
        // The fewest moves of any win, under the preview.
        const int best = LevelProgress::Inst()->GetBestResult(i).moves;
        eng::TextLabel* under = ScreenParts::AddLabel(
            node, best > 0 ? StringHelper::format("BEST %d %s", best, best == 1 ? "MOVE" : "MOVES") : "",
            {0.0f, kUnderPreviewTop}, kUnderPreviewScale, eng::TextAlign::Center, 1);
        // Anchored at the middle of its top edge, so the second line that ChooseLevel may add
        // grows downwards and not up into the preview.
        under->SetAnchor(eng::Vec2(0.5f, 1.0f));
        underPreview_.push_back(under);
        eng::Sprite* lock = nullptr;
        if (locked) {
            lock = SpriteHelper::CreateSpriteWithTextureName(node, 0, "textures/gui/lock.png");
            if (lock) {
                lock->SetPosition(120.0f, 105.0f);
                lock->SetScale(0.6f);
            }
        }
        // An open level, or a missing picture, stores a null lock, so users of the pair must check
        // it.
        previews_.emplace_back(preview, lock);
    }

    int shown = LevelProgress::Inst()->GetUnlockedLevelIndex();
    // The upper bound comes first and the lower one second: for an empty pack the first gives -1
    // and the second brings it back to 0.
    if (shown > LevelInfo::GetLevelCount() - 1) shown = LevelInfo::GetLevelCount() - 1;
    if (shown < 0) shown = 0;
    pages_->SetCurrentStepImmediately(shown / kLevelsPerPage);
    UpdateBoxControllersVisibility();
    UpdatePageMarks();
}

std::vector<eng::Sprite*> ZorbelSelectLevelLayer::GetResultStars(int levelIndex) const {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(resultStars_.size())) return {};
    return resultStars_[static_cast<size_t>(levelIndex)];
}

void ZorbelSelectLevelLayer::UpdateBoxControllersVisibility() {
    if (!pages_) return;
    const int page = pages_->getCurrentStep();
    for (int i = 0; i < static_cast<int>(previews_.size()); ++i) {
        // The current page's two, the right one of the page before, the left one after.
        bool nearby = 2 * (page - 1) < i && i <= 2 * page + 2;
        previews_[i].first->SetVisible(nearby);
    }
}

void ZorbelSelectLevelLayer::OnUnlockPointsChanged() {
    if (unlockPointsLabel_) {
        unlockPointsLabel_->SetText(
            StringHelper::format("UNLOCK POINTS: %d", LevelProgress::Inst()->GetUnlockPoints()));
    }
}

void ZorbelSelectLevelLayer::OnTouchesBegan(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesBegan(touches);
    if (unlockPointsWindow_ || touches.empty()) return;
    touchStartLocation_ = touches.front()->Location();
    touchHeld_ = 0.0f;
}

void ZorbelSelectLevelLayer::OnTouchesCancelled(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesCancelled(touches);
    touchHeld_ = -1.0f;
}

void ZorbelSelectLevelLayer::OnTouchesEnded(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesEnded(touches);
    if (unlockPointsWindow_ || touches.empty() || !pages_) return;
    // Copied and reset at once, so each return below leaves no touch being timed.
    const float held = touchHeld_;
    touchHeld_ = -1.0f;
    if (held < 0.0f) return;  // no touch went down on this screen
    eng::Vec2 end = touches.front()->Location();
    float dx = end.x - touchStartLocation_.x;
    float dy = end.y - touchStartLocation_.y;
    // Compares squares, which saves a square root. A move of 3 and 4 gives 25, equal to the limit,
    // and still counts as a tap.
    bool shortMove = dx * dx + dy * dy <= kTapDistance * kTapDistance;
    bool quick = held < kTapSeconds;
    if (!shortMove || !quick) return;

    // A page mark turns to its page. A long pack's marks stand closer than that width,
    // and then each takes only its own share of the row.
    float hitWidth = kPageMarkHitWidth;
    if (pageMarks_.size() > 1 && pageMarks_[0] && pageMarks_[1])
        hitWidth = std::min(hitWidth, pageMarks_[1]->Position().x - pageMarks_[0]->Position().x);
    for (int page = 0; page < static_cast<int>(pageMarks_.size()); ++page) {
        const eng::Sprite* mark = pageMarks_[static_cast<size_t>(page)];
        // SetButtonsShown hides the marks along with the buttons, and a hidden mark takes no tap.
        if (!mark || !mark->Visible()) continue;
        const eng::Vec2 at = mark->Position();
        const eng::Rect area(at.x - hitWidth / 2, at.y - kPageMarkHitHeight / 2, hitWidth,
                             kPageMarkHitHeight);
        if (!area.Contains(end)) continue;
        pages_->scrollToStep(page, SlideScrollLayer::LongSwipe);
        UpdateBoxControllersVisibility();
        UpdatePageMarks();
        SoundManager::Inst()->PlayButtonClick();
        return;
    }

    // The level nodes are placed relative to pages_, which moves as it scrolls, so the tap is
    // shifted into the same coordinates before it is compared.
    eng::Vec2 onPages(end.x - pages_->Position().x, end.y - pages_->Position().y);
    for (eng::Node* node : pages_->Children()) {
        // The keyboard's frame is also a child of the pages, but it is no level and its position
        // is a corner, not a centre.
        if (node == focusRing_) continue;
        eng::Vec2 centre = node->Position();
        eng::Rect area(centre.x - kPreviewHitWidth / 2, centre.y - kPreviewHitHeight / 2, kPreviewHitWidth,
                       kPreviewHitHeight);
        if (!area.Contains(onPages)) continue;
        // The first node under the point decides.
        ChooseLevel(node->Tag());
        return;
    }
}

// Taps and the keyboard both end here. The range check covers tags and indices that match no
// loaded level.
void ZorbelSelectLevelLayer::ChooseLevel(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(levels_.size())) return;
    if (!CurrentGameState::Inst()->IsLevelLocked(levelIndex)) {
        RunGameplayScene(levelIndex);
        return;
    }
    // A locked level answers: its lock shakes and the words under it say what opens it.
    // Winning the level before it opens it, and the next one can be bought with points.
    if (shakingLock_ >= 0 && shakingLock_ < static_cast<int>(previews_.size())) {
        // If a lock is still swinging, it goes back to its resting place first. Otherwise a second
        // tap on the same level would store the displaced position as lockHome_, and the lock
        // would wander with repeated taps.
        if (eng::Sprite* lock = previews_[static_cast<size_t>(shakingLock_)].second)
            lock->SetPosition(lockHome_);
    }
    eng::Sprite* lock = previews_[static_cast<size_t>(levelIndex)].second;
    shakingLock_ = lock ? levelIndex : -1;
    lockTime_ = 0.0f;
    if (lock) lockHome_ = lock->Position();
    if (lockedWordsLevel_ >= 0 && lockedWordsLevel_ != levelIndex) {
        if (eng::TextLabel* words = GetUnderPreviewLabel(lockedWordsLevel_)) words->SetText("");
    }
    // The 0-based index of this level equals the 1-based number of the one before it: index 3 is
    // captioned LEVEL 4 and asks for a win in level 3.
    std::string words = StringHelper::format("WIN LEVEL %d TO OPEN IT", levelIndex);
    // Points open levels one at a time in order, so the offer is made just for the level right
    // after the highest open one.
    if (levelIndex == LevelProgress::Inst()->GetUnlockedLevelIndex() + 1)
        words += StringHelper::format("\nOR SPEND %d UNLOCK POINTS", LevelProgress::PointsToUnlockLevel);
    if (eng::TextLabel* label = GetUnderPreviewLabel(levelIndex)) {
        label->SetText(words);
        label->SetColor(kLockedWordsColour);
    }
    lockedWordsLevel_ = levelIndex;
    lockedWordsLeft_ = kLockedWordsSeconds;
    eng::Trace::Emit("locked", {{"level", levelIndex}, {"opened_by", levelIndex - 1}});
    SoundManager::Inst()->PlaySoundEffect("denied");
}

eng::TextLabel* ZorbelSelectLevelLayer::GetUnderPreviewLabel(int levelIndex) const {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(underPreview_.size())) return nullptr;
    return underPreview_[static_cast<size_t>(levelIndex)];
}

// Creates the frame once and then moves it to the node whose tag is focused_. If the picture
// cannot be made, focusRing_ stays null, the focus still works without a frame, and the next call
// tries again.
void ZorbelSelectLevelLayer::PlaceFocusRing() {
    if (!pages_) return;
    if (!focusRing_) {
        if (eng::SlicedSprite* ring =
                eng::SlicedSprite::Create("textures/gui/focus_ring.png", kFocusCorner)) {
            ring->SetContentSize(eng::Size(kPreviewHitWidth, kPreviewHitHeight));
            pages_->AddChild(ring, 1);
            focusRing_ = ring;
        }
    }
    for (eng::Node* node : pages_->Children()) {
        if (node == focusRing_ || node->Tag() != focused_) continue;
        if (focusRing_)
            focusRing_->SetPosition(node->Position() -
                                    eng::Vec2(kPreviewHitWidth / 2, kPreviewHitHeight / 2));
        break;
    }
}

void ZorbelSelectLevelLayer::OnScreenResized() {
    if (!pages_) {
        TouchableLayerBase::OnScreenResized();
        return;
    }
    // Made anew for the new width, as on entering, showing what it showed: the page,
    // the keyboard's frame, the unlock-points window.
    const int page = pages_->getCurrentStep();
    const int focused = focused_;
    const bool windowOpen = unlockPointsWindow_ != nullptr;
    OnLeave();
    TouchableLayerBase::OnScreenResized();
    OnEnter();
    if (!pages_) return;
    // Replaces the page that ReloadPage chose from the player's progress.
    pages_->SetCurrentStepImmediately(page);
    UpdateBoxControllersVisibility();
    UpdatePageMarks();
    if (focused >= 0) {
        // Set directly and not through FocusLevel, which could scroll to another page and would
        // emit a trace event for a move the player did not make.
        focused_ = focused;
        PlaceFocusRing();
    }
    if (windowOpen) ShowGetUnlockPointsWindow();
}

void ZorbelSelectLevelLayer::FocusLevel(int levelIndex) {
    if (!pages_ || levels_.empty()) return;
    // Stops at either end and does not wrap: with 20 levels, 20 becomes 19 and -1 becomes 0. The
    // empty pack is turned away above, because clamp needs a lower bound no greater than the upper
    // one.
    focused_ = std::clamp(levelIndex, 0, static_cast<int>(levels_.size()) - 1);
    PlaceFocusRing();
    const int page = focused_ / kLevelsPerPage;
    if (page != pages_->getCurrentStep()) {
        pages_->scrollToStep(page, SlideScrollLayer::LongSwipe);
        UpdateBoxControllersVisibility();
        UpdatePageMarks();
    }
    eng::Trace::Emit("level_focus", {{"level", focused_}});
}

void ZorbelSelectLevelLayer::OnKeyPressed(const eng::KeyPress& press) {
    if (press.ctrl) return;
    // While the window is open, Escape closes it and other keys are swallowed, so the frame cannot
    // move on the hidden pages behind it.
    if (unlockPointsWindow_) {
        if (press.key == eng::Key::Escape) unlockPointsWindow_->Close();
        return;
    }
    switch (press.key) {
        case eng::Key::Escape:
            SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelMainMenuLayer::GetScene());
            break;
        case eng::Key::Left:
        case eng::Key::A:
        case eng::Key::Right:
        case eng::Key::D: {
            const bool forward = press.key == eng::Key::Right || press.key == eng::Key::D;
            // The first key shows the frame: on the highest open level when it is on the
            // page in view, else on the page's first level.
            if (focused_ < 0) {
                const int open = std::min(LevelProgress::Inst()->GetUnlockedLevelIndex(),
                                          static_cast<int>(levels_.size()) - 1);
                const int page = pages_ ? pages_->getCurrentStep() : 0;
                // With level index 6 the highest open one and page 3 in view, 6 / 2 = 3 matches
                // and 6 is framed. With page 1 in view, its first level, 1 * 2 = 2, is framed, and
                // the page does not jump away.
                FocusLevel(open / kLevelsPerPage == page ? open : page * kLevelsPerPage);
            } else {
                FocusLevel(focused_ + (forward ? 1 : -1));
            }
            break;
        }
        case eng::Key::Return:
        case eng::Key::Space:
            // The first press shows the frame on the highest open level; a second one chooses it.
            if (focused_ < 0) {
                FocusLevel(std::min(LevelProgress::Inst()->GetUnlockedLevelIndex(),
                                    static_cast<int>(levels_.size()) - 1));
            } else {
                ChooseLevel(focused_);
            }
            break;
        default:
            break;
    }
}

void ZorbelSelectLevelLayer::onTouch(ig_interface::Button*, const ig_interface::TouchEvent& event) {
    if (event.type == ig_interface::TouchEvent::kBegan) SoundManager::Inst()->PlayButtonClick();
    // Pressing a button never also drags a page.
    if (pages_) pages_->CancelDragging();
}

void ZorbelSelectLevelLayer::onClickAction(ig_interface::Button* button) {
    // The tag is copied because the lambda runs later as an action and should not depend on the
    // button still being there.
    const int tag = button->Tag();
    RunAction(CCCallLambda::Create(0.01f, [this, tag] {
        switch (tag) {
            case kPreviousPageTag:
                pages_->scrollToPrev(SlideScrollLayer::LongSwipe);
                UpdateBoxControllersVisibility();
                UpdatePageMarks();
                break;
            case kNextPageTag:
                pages_->scrollToNext(SlideScrollLayer::LongSwipe);
                UpdateBoxControllersVisibility();
                UpdatePageMarks();
                break;
            case kBackTag:
                SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelMainMenuLayer::GetScene());
                break;
            case kUnlockPointsTag:
                ShowGetUnlockPointsWindow();
                break;
            case kUnlockNextLevelTag:
                TryUnlockNextLevel();
                break;
            default:
                break;
        }
    }));
}

void ZorbelSelectLevelLayer::RunGameplayScene(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(levels_.size())) return;
    SceneManager::Inst()->ReplaceSceneWithDefaultTransition(
        ZorbelGameplayLayer::GetScene(levels_[levelIndex]));
}

void ZorbelSelectLevelLayer::TryUnlockNextLevel() {
    LevelProgress* progress = LevelProgress::Inst();
    // The index is 0-based: with 20 levels, 19 + 1 reaches the count and there is nothing left to
    // buy. Checking this before spending keeps the points.
    if (progress->GetUnlockedLevelIndex() + 1 >= LevelInfo::GetLevelCount()) {
        ScreenParts::ShowMessage("All levels are unlocked!", "");
        return;
    }
    if (progress->SpendPointsForNextLevel()) {
        // Read after the purchase, so it is taken to be the index of the level just opened; the
        // message adds 1 for the number shown to the player.
        const int opened = progress->GetUnlockedLevelIndex();
        if (opened >= 0 && opened < static_cast<int>(previews_.size())) {
            // Bound by reference, so setting lock to null below changes the entry in previews_.
            // Without that, Update or ChooseLevel could move a sprite already removed.
            auto& [preview, lock] = previews_[opened];
            preview->SetGray(false);
            preview->Reset();
            if (lock) lock->RemoveFromParent(true);
            lock = nullptr;
        }
        ScreenParts::ShowMessage(StringHelper::format("Level %d is unlocked!", opened + 1), "");
        return;
    }
    // The answer comes back from the host on the main thread. The screen may be gone
    // by then: the callback asks the scene manager for the current screen rather than
    // keeping a pointer that could dangle.
    sk::Helper::shared()->showDialogBox(
        "",
        StringHelper::format(
            "You need %d more unlock points to unlock next level.\nDo you want to get unlock points?",
            LevelProgress::PointsToUnlockLevel),
        "Yes", "No", [](sk::Helper::DialogBoxButtons answer) {
            if (answer != sk::Helper::DialogBoxButton1) return;
            if (ZorbelSelectLevelLayer* screen = ZorbelSelectLevelLayer::Current())
                screen->ShowGetUnlockPointsWindow();
        });
}

// Touch registration and visibility are switched separately, and both must change together. The
// background is not a Button, so it stays visible behind the window.
void ZorbelSelectLevelLayer::SetButtonsShown(bool shown) {
    ig_interface::Button::RegisterWithTouchDispatcherAllButtonsWithParent(shown, this, false);
    // The marks belong to the pages: hidden with them.
    for (eng::Sprite* mark : pageMarks_)
        if (mark) mark->SetVisible(shown);
    for (eng::Node* child : Children()) {
        if (dynamic_cast<ig_interface::Button*>(child)) child->SetVisible(shown);
    }
}

void ZorbelSelectLevelLayer::ShowGetUnlockPointsWindow() {
    // A second request while the window is open is ignored, for example a late answer from the
    // dialog.
    if (unlockPointsWindow_ || !pages_) return;
    pages_->CancelDragging();
    pages_->SetVisible(false);
    SetButtonsShown(false);

    auto* window = new GetUnlockPointsLayer;
    // Gives up the reference from new at the end of the frame; AddChild below, in the same frame,
    // makes this layer the parent that keeps the window.
    window->ReleaseAtFrameEnd();
    window->Init();
    unlockPointsWindow_ = window;
    AddChild(window, 30);
    window->SetCloseCallback([this] {
        // Undoes the steps above. Clearing the pointer is what lets taps and keys work on this
        // screen again.
        if (unlockPointsWindow_) unlockPointsWindow_->RemoveFromParent(true);
        unlockPointsWindow_ = nullptr;
        if (pages_) pages_->SetVisible(true);
        SetButtonsShown(true);
    });
}
